// The school-structure data sets, the attendance codes and period attendance,
// run against a fixture district (StructureCases.sql on the sample SIS schema)
// through the real ODBC stack: the SQLite ODBC driver under unixODBC.
//
// The fixture gets its own data source, "StructureSIS": the suite points the ini
// variables of the driver manager at its folder for its own length and gives
// them back afterwards, to the other engine tests' data source.
#include <sqlite3.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExpEngine.h"
#include "XClock.h"
#include "XException.h"

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string SourcePath(const std::string& relative) { return std::string(KORVATH_SOURCE_DIR) + "/" + relative; }

std::string Golden(const std::string& name) { return ReadBytes(SourcePath("tests/engine/golden/structure/" + name)); }

// The lines of a file ending in CR LF, without their ends, sorted: the rows of a
// query without ORDER BY come in whatever order the database chooses.
std::vector<std::string> SortedLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// "Now" of the tests: 20 March 2014, a Thursday in the second term.
XClock::Reading clockReading;
XClock::Reading TestNow() { return clockReading; }

// One variable of the environment, set for a while and given back.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : name_(name) {}
    // Keeps the value it has now (the other suites' data source), then sets value.
    void Set(const std::string& value)
    {
        const char* now = std::getenv(name_);
        had_ = now != nullptr;
        saved_ = had_ ? now : "";
        setenv(name_, value.c_str(), 1);
    }
    void Restore() const
    {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// The engine as a run drives it, with a way to run only the data sets of this
// suite (the others belong to their own tests) and a record of every statement
// that it built.
class StructureEngine : public ExpEngine {
public:
    typedef void (ExpEngine::*DataSet)();

    StructureEngine()
    {
        QObject::connect(this, &AppTaskBase::writeLog, [this](int level, const QString& message, const QString&) {
            log.push_back(std::to_string(level) + "|" + message.toStdString());
        });
    }
    // The bases log while they go; the log is gone by then.
    ~StructureEngine() override { QObject::disconnect(this, &AppTaskBase::writeLog, nullptr, nullptr); }

    // The lines logged at level that begin with start.
    std::vector<std::string> Logged(int level, const std::string& start) const
    {
        std::vector<std::string> lines;
        const std::string prefix = std::to_string(level) + "|" + start;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size() - start.size()));
        return lines;
    }

    // What a run does around its data sets: connect, the look-up tables, the
    // import with the given sets, the main import file, the finish.
    void Import(const std::string& folder, const char* school, const std::vector<DataSet>& sets)
    {
        ASSERT_TRUE(SetGRXFolder(QString::fromStdString(folder)));
        schoolNumber = school;
        dataSource = "StructureSIS";
        SetDataSource(dataSource);
        StartExtraction(BuildConnectionString(dataSource, "", ""), false);
        LoadLUTs();
        StartImport();
        for (DataSet set : sets) (this->*set)();
        FinishImport();
        FinishExtraction();
    }

    XString BuildQuery() override
    {
        XString sql = ExpEngine::BuildQuery();
        statements.push_back(sql.CStr());
        if (onStatement) onStatement(statements.back());
        return sql;
    }
    // Called with each statement built (a test's hand on the run in the middle).
    std::function<void(const std::string&)> onStatement;

    // The first statement built whose text contains part.
    std::string Statement(const std::string& part) const
    {
        for (const std::string& s : statements)
            if (s.find(part) != std::string::npos) return s;
        return "<none with " + part + ">";
    }

    std::vector<std::string> statements;
    std::vector<std::string> log;  // "level|message"
};

class StructureDataSetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/structure-sis-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        sisFolder = pattern;
        {
            std::ofstream sql(sisFolder + "/structure.sql", std::ios::binary);
            sql << ReadBytes(SourcePath("samples/sis/schema.sql")) << "\n;\n"
                << ReadBytes(SourcePath("tests/engine/StructureCases.sql"));
        }
        const std::string command = "bash '" + SourcePath("samples/make-sis.sh") + "' '" + sisFolder +
                                    "/structure.sql' '" + sisFolder + "' StructureSIS >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        sysIni.Set(sisFolder);
        userIni.Set(sisFolder + "/odbc.ini");
    }

    static void TearDownTestSuite()
    {
        sysIni.Restore();
        userIni.Restore();
        if (!sisFolder.empty()) std::filesystem::remove_all(sisFolder);
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/structure-out-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        output = std::string(pattern) + "/";
        clockReading = {2014, 3, 20, 10, 0, 0, 0};
        XClock::Now = TestNow;
    }

    void TearDown() override
    {
        XClock::Now = XClock::SystemNow;
        std::filesystem::remove_all(output);
    }

    std::string Output(const std::string& name) const { return ReadBytes(output + name); }

    // Attendance rows added to the fixture SIS for one test ("(suniq, meetuniq,
    // 'ddate', 'attendc'), ..."), taken out again by their dates whatever happens.
    struct AddedAttendance {
        AddedAttendance(const std::string& rows, const std::string& addedDates) : dates(addedDates)
        {
            ExecuteOnSis("INSERT INTO attend (suniq, meetuniq, ddate, attendc) VALUES " + rows);
        }
        ~AddedAttendance() { ExecuteOnSis("DELETE FROM attend WHERE ddate IN (" + dates + ")"); }
        std::string dates;
    };

    // Changes the fixture SIS itself (for the second of two runs).
    static void ExecuteOnSis(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((sisFolder + "/sis.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        std::string text = error != nullptr ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }

    // The rows of PERIOD_ATT as "stdkey|attdate|perkey|newcode", sorted.
    std::vector<std::string> CachedPeriodRows() const
    {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((output + "Attendance/Attendance.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            return {"<no cache>"};
        }
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT stdkey, attdate, perkey, newcode FROM PERIOD_ATT ORDER BY 1, 2, 3", -1,
                           &statement, nullptr);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < 4; ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                row += (c > 0 ? "|" : "") + std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

    // The update files of the output folder, oldest name first.
    std::vector<std::string> UpdateFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("Update ", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".GRU")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // An update run (ExtractFlags 2) through the task's execution wrapper, as
    // the "run" command starts it.
    bool UpdateRun(StructureEngine& engine, const char* school)
    {
        ParamMap params;
        params.insert("path", QString::fromStdString(output));
        params.insert("dsn", "StructureSIS");
        params.insert("school", school);
        params.insert("district", "1");
        return engine.Execute(params, 2);
    }

    // The cached-period-attendance block of an update file: the lines between
    // its header comment and its "*".
    static std::vector<std::string> PeriodBlockRows(const std::string& update)
    {
        std::vector<std::string> rows;
        size_t at = update.find("Cached Period Attendance");
        if (at == std::string::npos) return {"<no block>"};
        at = update.find("\r\n", at) + 2;
        at = update.find("\r\n", at) + 2;  // the field-name line
        while (at < update.size()) {
            size_t end = update.find("\r\n", at);
            std::string line = update.substr(at, end - at);
            if (line == "*" || end == std::string::npos) break;
            rows.push_back(line);
            at = end + 2;
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static std::string sisFolder;
    static EnvironmentVariable sysIni;
    static EnvironmentVariable userIni;
    std::string output;
};

std::string StructureDataSetsTest::sisFolder;
EnvironmentVariable StructureDataSetsTest::sysIni("ODBCSYSINI");
EnvironmentVariable StructureDataSetsTest::userIni("ODBCINI");

struct TableFile {
    StructureEngine::DataSet set;
    const char* file;
};

// Every file is the golden one, line for line in any order. The cases of the
// fixture that each file shows are listed in StructureCases.sql beside the rows.
TEST_F(StructureDataSetsTest, EachTableFileHoldsTheRowsOfTheSchoolsTracks)
{
    const TableFile files[] = {
        {&ExpEngine::ExportTerms, "Terms.grt"},
        {&ExpEngine::ExportDays, "Days.grt"},
        {&ExpEngine::ExportPeriods, "Periods.grt"},
        {&ExpEngine::ExportTumble, "Tumbles.grt"},
        {&ExpEngine::ExportBellSchedule, "BellSchedule.grt"},
        {&ExpEngine::ExportCalendar, "Calendar.grt"},
        {&ExpEngine::ExportCourses, "Courses.grt"},
        {&ExpEngine::ExportSections, "Sections.grt"},
        {&ExpEngine::ExportSectionSchedules, "SectionSchedule.grt"},
        {&ExpEngine::ExportAttendanceCodes, "AttCodes.grt"},
    };
    std::vector<StructureEngine::DataSet> sets;
    for (const TableFile& f : files) sets.push_back(f.set);
    StructureEngine engine;
    ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", sets));
    for (const TableFile& f : files) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(SortedLines(Output(f.file)), SortedLines(Golden(f.file)));
    }
}

// The header blocks of the main import file name the host fields in column
// order, and only the sections declare the "Size" custom field.
TEST_F(StructureDataSetsTest, MainImportFileListsTheHostFieldsAndTheSizeCustomField)
{
    StructureEngine engine;
    ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", {&ExpEngine::ExportTumble, &ExpEngine::ExportCalendar,
                                                        &ExpEngine::ExportSections}));
    std::string grx;
    // Outside the execution wrapper the file is named without the application's short name.
    for (const auto& entry : std::filesystem::directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".GRX") == 0) grx = ReadBytes(entry.path().string());
    }
    ASSERT_FALSE(grx.empty());
    EXPECT_NE(grx.find("TumKey\tTumName\tTumPerRef\tTumPerOrder\r\n"), std::string::npos);
    EXPECT_NE(grx.find("CalKey\tCalDate\tCalDateDayRef\tCalDateTumRef\tCalDateBellRef\tCalDateAttValue\r\n"),
              std::string::npos);
    EXPECT_NE(grx.find("SecKey\tSecCrsRef\tSecStaffRef\tSecSize\tSecCalRef\r\n"), std::string::npos);
    EXPECT_NE(grx.find("#custombasicfield \"Size\" \"Size\" \"noformat\""), std::string::npos);
}

// The fixture database without one column while the object lives; a copy
// of the file brings it back.
class SisWithoutColumn {
public:
    SisWithoutColumn(const std::string& folder, const std::string& table, const std::string& column)
        : database_(folder + "/sis.db"), backup_(folder + "/sis.db.keep")
    {
        std::filesystem::copy_file(database_, backup_, std::filesystem::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(database_.c_str(), &db);
        // Renamed rather than dropped: SQLite cannot drop a last column that a
        // comment follows, and for the bridge a renamed column is a missing one.
        const std::string sql = "ALTER TABLE " + table + " RENAME COLUMN " + column + " TO " + column + "_gone";
        ok_ = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
    }
    ~SisWithoutColumn()
    {
        std::filesystem::copy_file(backup_, database_, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(backup_);
    }
    bool Dropped() const { return ok_; }

private:
    std::string database_;
    std::string backup_;
    bool ok_ = false;
};

struct OptionalColumn {
    const char* table;
    const char* column;
    StructureEngine::DataSet set;
    const char* file;
    const char* hostField;  // the field that goes with the column
    size_t fields;          // the fields of a line without it
};

// A column that the data sets declare optional and that the SIS lacks leaves
// its field out of every line and out of the header block; the run goes on.
TEST_F(StructureDataSetsTest, OptionalColumnsThatTheSisLacksAreLeftOut)
{
    const OptionalColumn cases[] = {
        {"zterm", "descript", &ExpEngine::ExportTerms, "Terms.grt", "TermName", 3},
        {"zterm", "trmend", &ExpEngine::ExportTerms, "Terms.grt", "TermEndDate", 3},
        {"trkcycle", "cycldayc", &ExpEngine::ExportDays, "Days.grt", "DayCode", 2},
        {"trkper", "periodc", &ExpEngine::ExportPeriods, "Periods.grt", "PerCode", 1},
        {"trkbelld", "descript", &ExpEngine::ExportTumble, "Tumbles.grt", "TumName", 3},
        {"trkbelld", "descript", &ExpEngine::ExportBellSchedule, "BellSchedule.grt", "BellName", 4},
        {"trkcal", "belluniq", &ExpEngine::ExportCalendar, "Calendar.grt", "CalDateBellRef", 4},
        {"trkcal", "isschday", &ExpEngine::ExportCalendar, "Calendar.grt", "CalDateAttValue", 5},
        {"course", "deptc", &ExpEngine::ExportCourses, "Courses.grt", "CrsSubject", 3},
        {"mstsched", "sectsize", &ExpEngine::ExportSections, "Sections.grt", "SecSize", 4},
        {"mstsched", "funiq", &ExpEngine::ExportSections, "Sections.grt", "SecStaffRef", 4},
        {"zattend", "descript", &ExpEngine::ExportAttendanceCodes, "AttCodes.grt", "AttCodeDesc", 4},
    };
    for (const OptionalColumn& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        SisWithoutColumn sis(sisFolder, c.table, c.column);
        ASSERT_TRUE(sis.Dropped());
        StructureEngine engine;
        ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", {c.set}));
        const std::vector<std::string> lines = SortedLines(Output(c.file));
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines)
            EXPECT_EQ(static_cast<size_t>(std::count(line.begin(), line.end(), '\t')) + 1, c.fields) << line;
        std::string grx;
        for (const auto& entry : std::filesystem::directory_iterator(output)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".GRX") == 0)
                grx = ReadBytes(entry.path().string());
        }
        EXPECT_EQ(grx.find(std::string(c.hostField) + "\t"), std::string::npos);
        EXPECT_EQ(grx.find(std::string("\t") + c.hostField + "\r\n"), std::string::npos);
        if (std::string(c.column) == "sectsize") {
            EXPECT_EQ(grx.find("\"Size\""), std::string::npos);
        }
    }
}

// A column that a data set needs ends the run when the SIS lacks it.
TEST_F(StructureDataSetsTest, ARequiredColumnThatTheSisLacksEndsTheRun)
{
    struct RequiredColumn {
        const char* table;
        const char* column;
        StructureEngine::DataSet set;
    };
    const RequiredColumn cases[] = {
        {"zterm", "termc", &ExpEngine::ExportTerms},
        {"trkbell", "begtime", &ExpEngine::ExportTumble},
        {"trkbell", "endtime", &ExpEngine::ExportBellSchedule},
        {"mstmeet", "classroom", &ExpEngine::ExportSectionSchedules},
        {"zattend", "istardy", &ExpEngine::ExportAttendanceCodes},
    };
    for (const RequiredColumn& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        SisWithoutColumn sis(sisFolder, c.table, c.column);
        ASSERT_TRUE(sis.Dropped());
        StructureEngine engine;
        try {
            engine.Import(output, "7", {c.set});
            ADD_FAILURE() << "the run went on";
        } catch (const XException& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Required Field does not exist : ") + c.column + " in table " + c.table);
        }
        engine.Disconnect();
    }
}

// Puts back what a test changed in the fixture SIS, also when it fails.
struct Undo {
    std::function<void()> undo;
    ~Undo() { undo(); }
};

// An integer that does not fit the 32-bit value it is read as is never
// wrapped to its low bits or stopped at the end of the range, and text that is
// no number is never made one ("4294967297a" once was 1): the run fails,
// naming the data set, the column and the value as the SIS holds it. SQLite
// keeps such values in a SMALLINT column, as it keeps any 64-bit integer.
TEST_F(StructureDataSetsTest, AnIntegerBeyondTheRangeItIsReadAsFailsTheRun)
{
    const struct {
        const char* stored;
        const char* why;
    } cases[] = {
        {"9223372036854775807", "The value 9223372036854775807 does not fit a 32-bit integer."},
        {"4294967297", "The value 4294967297 does not fit a 32-bit integer."},
        {"2147483648", "The value 2147483648 does not fit a 32-bit integer."},
        {"-2147483649", "The value -2147483649 does not fit a 32-bit integer."},
        {"-99999999999999999999.5", "The value -1.0e+20 does not fit a 32-bit integer."},  // kept as a real
        {"1e30", "The value 1.0e+30 does not fit a 32-bit integer."},
        {"'4294967297a'", "The value \"4294967297a\" is not a number."},
        {"'2147483648x'", "The value \"2147483648x\" is not a number."},
        {"'99999999999999999999a'", "The value \"99999999999999999999a\" is not a number."},
        {"'12a'", "The value \"12a\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_NO_FATAL_FAILURE(ExecuteOnSis(std::string("UPDATE zattend SET inclass = ") + c.stored +
                                             " WHERE attendc = 'T'"));
        Undo undo{[] { ExecuteOnSis("UPDATE zattend SET inclass = 1 WHERE attendc = 'T'"); }};
        StructureEngine engine;
        try {
            engine.Import(output, "7", {&ExpEngine::ExportAttendanceCodes});
            ADD_FAILURE() << "the run went on: " << Output("AttCodes.grt");
        } catch (const XException& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(std::string("Failed with error [Attendance Codes, column inclass: ") + c.why +
                                     "] while writing file [AttCodes.grt] with query: SELECT ",
                                 0),
                      0u)
                << what;
        }
        engine.Disconnect();
    }
}

// What fits the 32 bits an integer is read as is written, whatever the
// column's declared type: SQLite keeps 70000 in a SMALLINT column. Text holding
// a number reads as that number, a fraction dropped toward zero; empty text
// reads as 0.
TEST_F(StructureDataSetsTest, AnIntegerThatFitsTheIntItIsReadAsIsWritten)
{
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"70000", "70000"},
        {"-2147483648", "-2147483648"},
        {"' -12 '", "-12"},
        {"2147483647.5", "2147483647"},
        {"-12.7", "-12"},
        {"''", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_NO_FATAL_FAILURE(ExecuteOnSis(std::string("UPDATE zattend SET inclass = ") + c.stored +
                                             " WHERE attendc = 'T'"));
        Undo undo{[] { ExecuteOnSis("UPDATE zattend SET inclass = 1 WHERE attendc = 'T'"); }};
        StructureEngine engine;
        ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", {&ExpEngine::ExportAttendanceCodes}));
        engine.Disconnect();
        EXPECT_NE(Output("AttCodes.grt").find(std::string("\r\nT\tT\tTardy\t") + c.written + "\t1\r\n"),
                  std::string::npos)
            << Output("AttCodes.grt");
    }
}

// The statements of the sets whose shape is easiest to get wrong: the
// begin-time condition of the bell tables and the nine tables of attendance.
TEST_F(StructureDataSetsTest, StatementsAreTheDeclaredQueries)
{
    StructureEngine engine;
    ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", {&ExpEngine::ExportTumble, &ExpEngine::ExportBellSchedule,
                                                        &ExpEngine::ExportSectionSchedules,
                                                        &ExpEngine::ExportAttendanceCodes}));
    EXPECT_EQ(engine.Statement("\"trkbelld\" TD "), Golden("Tumbles.sql"));
    EXPECT_EQ(engine.Statement("\"trkbelld\" BD "), Golden("BellSchedule.sql"));
    EXPECT_EQ(engine.Statement("\"mstmeet\" M "), Golden("SectionSchedule.sql"));
    EXPECT_EQ(engine.Statement("\"zattend\" AC "), Golden("AttCodes.sql"));
}

// The cached period attendance of the included students in the fixture SIS.
const std::vector<std::string> kIncludedPeriodRows = {
    "1001|2014-03-17|11-1|A", "1001|2014-03-17|11-2|T", "1001|2014-03-19|11-0|A",
    "1002|2014-03-10|11-1|T", "1002|2014-03-18|11-1|_*___", "1004|2014-03-19|12-1|T",
};

// Period attendance of the included students goes into the cache: the track
// scopes the period key (period 0 too), "*" becomes "_*___", two periods of
// one day are two rows, and neither the other track's meeting nor a student who
// left or who is not included gives a row.
TEST_F(StructureDataSetsTest, PeriodAttendanceFillsTheCacheWithTheIncludedStudentsMeetings)
{
    StructureEngine engine;
    ASSERT_TRUE(UpdateRun(engine, "7"));
    EXPECT_EQ(CachedPeriodRows(), kIncludedPeriodRows);
    // The first window's statement: the school's first week.
    EXPECT_EQ(engine.Statement("\"attend\" ATT "), Golden("PeriodAttendance.sql"));
}

// A school without calendar dates reads its attendance over 1 August to 30 June
// of the school year around today.
TEST_F(StructureDataSetsTest, PeriodAttendanceOfASchoolWithAnEmptyCalendar)
{
    StructureEngine engine;
    ASSERT_TRUE(UpdateRun(engine, "10"));
    EXPECT_EQ(CachedPeriodRows(), (std::vector<std::string>{"1006|2014-03-18|41-3|T"}));
}

// Two runs in a row: the second update file carries only the one code that
// changed in the SIS between them.
TEST_F(StructureDataSetsTest, SecondRunCarriesOnlyTheChangedCode)
{
    {
        StructureEngine first;
        ASSERT_TRUE(UpdateRun(first, "7"));
    }
    ASSERT_EQ(UpdateFiles().size(), 1u);
    EXPECT_EQ(PeriodBlockRows(Output(UpdateFiles()[0])).size(), 6u);

    {
        // The fixture is shared by the suite: the code goes back whatever happens.
        struct ChangedCode {
            ChangedCode() { ExecuteOnSis(Set("T")); }
            ~ChangedCode() { ExecuteOnSis(Set("A")); }
            static std::string Set(const char* code)
            {
                return std::string("UPDATE attend SET attendc = '") + code +
                       "' WHERE suniq = 1001 AND meetuniq = 801 AND ddate = '2014-03-17'";
            }
        } changed;
        clockReading.minute += 5;
        StructureEngine second;
        ASSERT_TRUE(UpdateRun(second, "7"));
    }
    const std::vector<std::string> updates = UpdateFiles();
    ASSERT_EQ(updates.size(), 2u);
    const std::vector<std::string> rows = PeriodBlockRows(Output(updates[1]));
    ASSERT_EQ(rows.size(), 1u) << rows[0];
    EXPECT_NE(rows[0].find("1001\t"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("11-1"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("03/17/2014"), std::string::npos) << rows[0];
    EXPECT_EQ(CachedPeriodRows()[0], "1001|2014-03-17|11-1|T");
}

// A period-attendance row whose date cannot be read (an impossible date, given
// as its text) is neither cached nor sent: with an empty date it would merge with the
// student's rows of that period on other days. It is counted, and the count
// with the first rows' keys and texts goes into the log.
TEST_F(StructureDataSetsTest, PeriodAttendanceWithoutAReadableDateIsLeftOutAndLogged)
{
    // The SQL Server of a real SIS holds no such rows; a damaged or hand-made one may.
    const AddedAttendance added("(1001, 801, '2014-02-30', 'A'), (1002, 801, '2014-02-29', 'T')",
                                "'2014-02-30', '2014-02-29'");
    ASSERT_FALSE(HasFatalFailure());
    StructureEngine engine;
    ASSERT_TRUE(UpdateRun(engine, "7"));
    EXPECT_EQ(CachedPeriodRows(), kIncludedPeriodRows);
    ASSERT_EQ(UpdateFiles().size(), 1u);
    EXPECT_EQ(PeriodBlockRows(Output(UpdateFiles()[0])).size(), 6u);
    // Counted as read: the windows share their boundary days, and both texts
    // sort into the boundary day 2014-02-28 (after it, before 2014-03-01),
    // which each of its two windows reads whole.
    EXPECT_EQ(engine.Logged(4, "Student Period Attendance: "),
              (std::vector<std::string>{"Student Period Attendance: 4 rows left out: their date cannot be read "
                                        "(student 1001 AttPerRef 11-1: \"2014-02-30\"; student 1002 AttPerRef "
                                        "11-1: \"2014-02-29\"; student 1001 AttPerRef 11-1: \"2014-02-30\"; "
                                        "student 1002 AttPerRef 11-1: \"2014-02-29\")."}));
}

// A row with a time of day is read by the window of its day: the last window
// ends on the run's day (2014-03-20, the clock at 10:00), and a row at 10:00
// that day once fell outside "ddate <= '2014-03-20'" on every run of the day.
TEST_F(StructureDataSetsTest, PeriodAttendanceAtATimeOfDayOnTheLastWindowsLastDayIsRead)
{
    const AddedAttendance added("(1004, 805, '2014-03-20 10:00:00', 'A')", "'2014-03-20 10:00:00'");
    ASSERT_FALSE(HasFatalFailure());
    StructureEngine engine;
    ASSERT_TRUE(UpdateRun(engine, "7"));
    std::vector<std::string> expected = kIncludedPeriodRows;
    expected.push_back("1004|2014-03-20|12-1|A");
    EXPECT_EQ(CachedPeriodRows(), expected);
}

// The cache file removed or replaced while the run reads attendance into it
// (after the re-read span was blanked): what the run stored went with the file
// the run still held. The run once reported success and recorded its update
// date, leaving the next run a cache without those rows. It now fails before
// the update file gets its name and records nothing.
TEST_F(StructureDataSetsTest, ACacheRemovedOrReplacedDuringTheRunFailsIt)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        std::filesystem::remove_all(output);
        std::filesystem::create_directories(output);
        {
            StructureEngine first;
            ASSERT_TRUE(UpdateRun(first, "7"));
        }
        const std::string recorded = Output("SchoolConfig.xml");
        clockReading.minute += 5;
        const std::string cache = output + "Attendance/Attendance.db";
        StructureEngine engine;
        engine.onStatement = [&](const std::string& sql) {
            if (sql.find("\"attend\" ATT ") == std::string::npos) return;
            std::filesystem::remove(cache);
            if (replaced) std::ofstream(cache, std::ios::binary) << "another file";
            engine.onStatement = nullptr;
        };
        EXPECT_FALSE(UpdateRun(engine, "7"));
        EXPECT_EQ(engine.Logged(3, "Attendance: The attendance cache "),
                  (std::vector<std::string>{"Attendance: The attendance cache " + cache +
                                            " was removed or replaced while this run used it. Nothing of this "
                                            "update was sent; run again."}));
        EXPECT_EQ(UpdateFiles().size(), 1u);
        EXPECT_EQ(Output("SchoolConfig.xml"), recorded);
        clockReading.minute -= 5;
    }
}

// The cache removed after the run's start found it and before attendance
// opens it (here while the school dates are read): the run once made a new,
// empty cache there, re-read only the overlap and succeeded, and what was
// deleted in the SIS since the last run was never sent. It now fails as for a
// cache removed while it ran, makes no cache and records nothing; the next run
// finds the cache lost and reads the whole year again.
TEST_F(StructureDataSetsTest, ACacheRemovedBeforeAttendanceBeginsFailsTheRun)
{
    {
        StructureEngine first;
        ASSERT_TRUE(UpdateRun(first, "7"));
    }
    const std::string recorded = Output("SchoolConfig.xml");
    const std::string cache = output + "Attendance/Attendance.db";
    clockReading.minute += 5;
    StructureEngine engine;
    bool removed = false;
    engine.onStatement = [&](const std::string& sql) {
        if (removed || sql.find("trkcal") == std::string::npos || engine.Logged(7, "Import Folder: ").empty())
            return;
        removed = std::filesystem::remove(cache);
    };
    EXPECT_FALSE(UpdateRun(engine, "7"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(engine.Logged(3, "Attendance: The attendance cache "),
              (std::vector<std::string>{"Attendance: The attendance cache " + cache +
                                        " was removed or replaced while this run used it. Nothing of this "
                                        "update was sent; run again."}));
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_EQ(UpdateFiles().size(), 1u);
    EXPECT_EQ(Output("SchoolConfig.xml"), recorded);

    clockReading.minute += 5;
    StructureEngine next;
    ASSERT_TRUE(UpdateRun(next, "7"));
    EXPECT_EQ(next.Logged(4, "The attendance cache ").size(), 1u);
    EXPECT_EQ(CachedPeriodRows(), kIncludedPeriodRows);
    EXPECT_EQ(UpdateFiles().size(), 2u);
}

// One calendar date far from the school year makes the attendance windows span
// every week between. The dates stay as the calendar gives them; a level-4
// line names both and the number of windows the run reads, which is the number
// of window queries it then runs.
TEST_F(StructureDataSetsTest, ACalendarOfMoreThan400DaysIsNamedWithItsWindows)
{
    ASSERT_NO_FATAL_FAILURE(
        ExecuteOnSis("INSERT INTO trkcal (trkuniq, ddate, yearday, termnum, cycldayn, belluniq, isschday) "
                     "VALUES (11, '2012-06-01', 1, NULL, 1, 101, 1)"));
    Undo undo{[] { ExecuteOnSis("DELETE FROM trkcal WHERE ddate = '2012-06-01'"); }};
    StructureEngine engine;
    ASSERT_TRUE(UpdateRun(engine, "7"));
    const std::vector<std::string> warnings = engine.Logged(4, "The school calendar");
    ASSERT_EQ(warnings.size(), 1u);
    size_t windows = 0;
    for (const std::string& sql : engine.statements)
        if (sql.find("\"attend\" ATT ") != std::string::npos) ++windows;
    EXPECT_EQ(warnings[0], "The school calendar's first and last dates, 2012-06-01 and 2014-06-13, lie more than "
                           "400 days apart: this run reads " +
                               std::to_string(windows) +
                               " attendance windows. Check the calendar for a wrong date.");
    EXPECT_GT(windows, 100u);
    EXPECT_EQ(CachedPeriodRows(), kIncludedPeriodRows);
}

// Calendar rows whose date cannot be read are written as before, with an
// empty date, and counted and logged with their text. A row without a date
// (NULL) is written the same way but is no date that cannot be read: it is
// not counted, as no other missing value is.
TEST_F(StructureDataSetsTest, CalendarDatesThatCannotBeReadAreWrittenEmptyAndLogged)
{
    ASSERT_NO_FATAL_FAILURE(
        ExecuteOnSis("INSERT INTO trkcal (trkuniq, ddate, yearday, termnum, cycldayn, belluniq, isschday) "
                     "VALUES (11, 'first day', 3, NULL, 1, 101, 1), (12, '2013-09-31', 2, NULL, 1, 201, 1), "
                     "(12, NULL, 4, NULL, 1, 201, 1)"));
    Undo undo{[] {
        ExecuteOnSis("DELETE FROM trkcal WHERE ddate IN ('first day', '2013-09-31') OR ddate IS NULL");
    }};
    StructureEngine engine;
    ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", {&ExpEngine::ExportCalendar}));
    std::vector<std::string> lines = SortedLines(Output("Calendar.grt"));
    std::vector<std::string> golden = SortedLines(Golden("Calendar.grt"));
    EXPECT_EQ(lines.size(), golden.size() + 3);
    int empty = 0;
    for (const std::string& line : lines)
        if (line.find("\t\t") != std::string::npos && (line.rfind("11\t\t", 0) == 0 || line.rfind("12\t\t", 0) == 0))
            ++empty;
    EXPECT_EQ(empty, 3);
    EXPECT_EQ(engine.Logged(4, "Calendar: "),
              (std::vector<std::string>{"Calendar: 2 rows written with an empty date: their date cannot be read "
                                        "(track 11: \"first day\"; track 12: \"2013-09-31\")."}));
}

// A calendar date outside the calendar the program keeps (year 1) is written
// empty and cannot be read like any other: it goes on the calendar's one line,
// by its track, beside the dates that name no day. It once went on a line of
// its own as well, in the data sets' form, and a calendar with one of each
// logged two near-identical lines.
TEST_F(StructureDataSetsTest, ACalendarDateOutsideTheCalendarIsWrittenEmptyAndLoggedOnce)
{
    const struct {
        const char* what;
        const char* rows;
        size_t added;
        const char* logged;
    } cases[] = {
        {"outside the calendar", "(11, '0001-01-01', 3, NULL, 1, 101, 1)", 1,
         "Calendar: 1 rows written with an empty date: their date cannot be read (track 11: The date 0001-01-01 "
         "is outside the range of an OLE date)."},
        {"and one that names no day", "(11, '0001-01-01', 3, NULL, 1, 101, 1), (12, '2013-09-31', 2, NULL, 1, 201, 1)",
         2,
         "Calendar: 2 rows written with an empty date: their date cannot be read (track 11: The date 0001-01-01 "
         "is outside the range of an OLE date; track 12: \"2013-09-31\")."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(
            ExecuteOnSis(std::string("INSERT INTO trkcal (trkuniq, ddate, yearday, termnum, cycldayn, belluniq, "
                                     "isschday) VALUES ") +
                         c.rows));
        Undo undo{[] { ExecuteOnSis("DELETE FROM trkcal WHERE ddate IN ('0001-01-01', '2013-09-31')"); }};
        std::filesystem::remove_all(output);
        StructureEngine engine;
        ASSERT_NO_FATAL_FAILURE(engine.Import(output, "7", {&ExpEngine::ExportCalendar}));
        EXPECT_EQ(SortedLines(Output("Calendar.grt")).size(), SortedLines(Golden("Calendar.grt")).size() + c.added);
        // Every level-4 line that names a date that cannot be read.
        std::vector<std::string> warnings;
        for (const std::string& line : engine.log)
            if (line.rfind("4|", 0) == 0 && line.find("cannot be read") != std::string::npos)
                warnings.push_back(line.substr(2));
        EXPECT_EQ(warnings, std::vector<std::string>{c.logged});
    }
}

}  // namespace
