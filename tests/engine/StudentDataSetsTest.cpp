// The student data sets against their own SIS rows (golden/students/fixture.sql,
// swapped in for the engine tests' tables for the length of the suite), through
// the real ODBC stack: each .grt file against its golden file (as a multiset of
// lines: no query orders its rows), the statements that ran, the custom-field
// and header blocks of the main GRX file, and the fixture's cases one by one.
//
// To see what changed after an intended change, run the suite with
// KORVATH_UPDATE_GOLDEN=1: it rewrites the golden files instead of comparing.
#include "EngineSis.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "XException.h"

using namespace enginetest;

namespace {

typedef void (ExpEngine::*ExportSet)();

// Runs a data set. (A call through the member pointer written out inside a
// test's member function trips a false alarm of GCC's sanitizer build.)
void Call(ExpEngine* engine, ExportSet exportSet)
{
    (engine->*exportSet)();
}

const std::string kGoldenFolder = std::string(KORVATH_SOURCE_DIR) + "/tests/engine/golden/students/";

// The data sets, in run order, with the files they write.
const struct {
    ExportSet exportSet;
    const char* file;
} kStudentSets[] = {
    {&ExpEngine::ExportStudentDemographics, "Students.grt"},
    {&ExpEngine::ExportStudentLockers, "StudentLockers.grt"},
    {&ExpEngine::ExportStudentContacts, "StudentCon.grt"},
    {&ExpEngine::ExportStudentContactPhone, "StudentConPhone.grt"},
    {&ExpEngine::ExportStudentConductIncidents, "StudentCndIncident.grt"},
    {&ExpEngine::ExportStudentConductOutcomes, "StudentCndOutcome.grt"},
    {&ExpEngine::ExportStudentDoctorContact, "StudentDoctor.grt"},
    {&ExpEngine::ExportStudentDentistContact, "StudentDentist.grt"},
    {&ExpEngine::ExportStudentSchedules, "StudentSched.grt"},
    {&ExpEngine::ExportHealthHistory, "StudentMedHist.grt"},
    {&ExpEngine::ExportHealthOfficeVisits, "StudentMedExam.grt"},
    {&ExpEngine::ExportHealthImmunizations, "StudentMedImmun.grt"},
    {&ExpEngine::ExportStudentGrades, "StudentGrades.grt"},
    {&ExpEngine::ExportStudentGradeCommentsAndSummaryAttendance, "StudentGradesAtt.grt"},
    {&ExpEngine::ExportGradeComments, "GradeComments.grt"},
};

bool UpdatingGoldens()
{
    const char* update = std::getenv("KORVATH_UPDATE_GOLDEN");
    return update != nullptr && *update != '\0';
}

// Compares actual with the golden file, or rewrites the golden file.
void ExpectGolden(const std::string& name, const std::string& actual, bool asMultiset)
{
    const std::string path = kGoldenFolder + name;
    if (UpdatingGoldens()) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    const std::string golden = ReadBytes(path);
    if (!asMultiset) {
        EXPECT_EQ(actual, golden) << name;
        return;
    }
    // Lines with their CR LF, sorted.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line + "\n");
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(lines(actual), lines(golden)) << name;
    EXPECT_EQ(actual.size(), golden.size()) << name;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// The first field of every line, sorted.
std::vector<std::string> FirstFields(const std::string& text)
{
    std::vector<std::string> keys;
    for (const std::string& line : Lines(text)) keys.push_back(Fields(line)[0]);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string SisPath()
{
    const std::string ini = std::getenv("ODBCINI");
    return ini.substr(0, ini.rfind('/')) + "/sis.db";
}

void SqliteExec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        FAIL() << text << " in " << sql.substr(0, 200);
    }
}

bool TableExists(sqlite3* db, const std::string& name)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool exists = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return exists;
}

// The tables the fixture creates.
std::vector<std::string> FixtureTables(const std::string& sql)
{
    std::vector<std::string> names;
    const std::string create = "CREATE TABLE ";
    for (auto at = sql.find(create); at != std::string::npos; at = sql.find(create, at + 1)) {
        const auto begin = at + create.size();
        names.push_back(sql.substr(begin, sql.find_first_of(" (", begin) - begin));
    }
    return names;
}

// Every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const char* const kSavedSuffix = "__engine_rows";

// Runs statements on the fixture database.
void OnSis(const std::function<void(sqlite3*)>& work)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SisPath().c_str(), &db), SQLITE_OK);
    work(db);
    sqlite3_close(db);
}

// The rows of a query, each as its fields joined by TABs (NULL as "NULL").
std::vector<std::string> QueryRows(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            row += (i ? "\t" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

// Makes the SIS lack table.column: the table steps aside behind a view of its
// other columns (the catalog lists views as it lists tables).
void HideColumn(const std::string& table, const std::string& column)
{
    OnSis([&](sqlite3* db) {
        std::string columns;
        for (const std::string& name : QueryRows(db, "SELECT name FROM pragma_table_info('" + table + "')"))
            if (name != column) columns += (columns.empty() ? "" : ", ") + name;
        SqliteExec(db, "ALTER TABLE " + table + " RENAME TO " + table + "__full; CREATE VIEW " + table + " AS SELECT " +
                           columns + " FROM " + table + "__full");
    });
}

void RestoreTable(const std::string& table)
{
    OnSis([&](sqlite3* db) {
        SqliteExec(db, "DROP VIEW " + table + "; ALTER TABLE " + table + "__full RENAME TO " + table);
    });
}

}  // namespace

class StudentDataSetsTest : public EngineTest {
protected:
    // The engine tests' tables of the same names step aside for the suite and
    // come back after it, so the other suites of this program see their own rows.
    static void SetUpTestSuite()
    {
        const std::string sql = ReadBytes(kGoldenFolder + "fixture.sql");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(SisPath().c_str(), &db), SQLITE_OK);
        for (const std::string& table : FixtureTables(sql))
            if (TableExists(db, table)) SqliteExec(db, "ALTER TABLE " + table + " RENAME TO " + table + kSavedSuffix);
        SqliteExec(db, sql);
        sqlite3_close(db);
    }

    static void TearDownTestSuite()
    {
        const std::string sql = ReadBytes(kGoldenFolder + "fixture.sql");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(SisPath().c_str(), &db), SQLITE_OK);
        for (const std::string& table : FixtureTables(sql)) {
            SqliteExec(db, "DROP TABLE IF EXISTS " + table);
            if (TableExists(db, table + kSavedSuffix))
                SqliteExec(db, "ALTER TABLE " + table + kSavedSuffix + " RENAME TO " + table);
        }
        sqlite3_close(db);
    }

    // Extracts the fifteen files as a run of school 700 does (look-up tables,
    // then the data sets in run order, then the main GRX file). cutoff is
    // "mm/dd/yyyy" or null. The log holds the data sets' lines only.
    void Extract(const char* cutoff = nullptr)
    {
        engine->SetSchool("700");
        XDate date;
        if (cutoff != nullptr) {
            ASSERT_TRUE(date.Parse("mm/dd/yyyy", cutoff));
        }
        engine->SetCutoff(date);
        ASSERT_TRUE(engine->SetGRXFolder(QString::fromStdString(Out())));
        engine->ConnectTo("EngineSIS");
        engine->LoadLUTs();
        log.clear();
        engine->StartImport();
        for (const auto& set : kStudentSets) Call(engine, set.exportSet);
        engine->FinishImport();
        engine->Disconnect();
    }

    std::string Out() const { return Folder() + "out/"; }
    std::string File(const char* name) const { return ReadBytes(Out() + name); }

    // The main GRX file from the custom-field block to the end of the last
    // header block (the banner and pragmas carry the run's time).
    std::string GrxBlocks() const
    {
        std::string grx;
        for (const auto& entry : std::filesystem::directory_iterator(Out()))
        {
            // Named from the application's short name, which only a run has: ".GRX" here.
            const std::string name = entry.path().filename().string();
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".GRX") == 0) grx = ReadBytes(entry.path().string());
        }
        const auto begin = grx.find("// Custom Fields");
        const auto end = grx.find("//  Timing");
        if (begin == std::string::npos || end == std::string::npos) return grx;
        return grx.substr(begin, end - begin);
    }

    // The statement of each query the data sets ran, in order, one a line.
    std::string Statements() const
    {
        const std::string head = "BuildQuery Finished:";
        std::string text, last;
        for (const std::string& m : Messages(9))
            if (m.compare(0, head.size(), head) == 0 && m != last) {
                text += m.substr(head.size()) + "\n";
                last = m;
            }
        return text;
    }
};

// Every file against its golden file; the statements and the GRX blocks byte
// for byte.
TEST_F(StudentDataSetsTest, EachFileTheStatementsAndTheGrxBlocksMatchTheirGoldenFiles)
{
    Extract();
    for (const auto& set : kStudentSets) {
        ASSERT_TRUE(std::filesystem::exists(Out() + set.file)) << set.file;
        ExpectGolden(set.file, File(set.file), true);
    }
    ExpectGolden("statements.sql", Statements(), false);
    ExpectGolden("grx-blocks.txt", GrxBlocks(), false);
}

TEST_F(StudentDataSetsTest, WithACutoffTheFilesMatchTheirGoldenFiles)
{
    Extract("09/30/2013");
    for (const char* file : {"Students.grt", "StudentCon.grt", "StudentMedExam.grt"})
        ExpectGolden(std::string("cutoff-") + file, File(file), true);
    ExpectGolden("statements-cutoff.sql", Statements(), false);
}

// 703 left yesterday, 704 leaves today, 707 left the day before the cut-off,
// 708 has no entry date, 705's status row has another stuuniq, 706 is at the
// other school; 702 is in two tracks and so has two lines.
TEST_F(StudentDataSetsTest, StudentsFollowTheEnrolmentRuleOneLinePerPassingStatusRow)
{
    Extract();
    EXPECT_EQ(FirstFields(File("Students.grt")),
              (std::vector<std::string>{"701", "702", "702", "704", "709"}));
    log.clear();
    Extract("09/30/2013");
    EXPECT_EQ(FirstFields(File("Students.grt")),
              (std::vector<std::string>{"701", "702", "702", "703", "704", "709"}));
}

// Incident E1 involves 701, 704 (students) and F1 (staff); its school code 70
// has a row for this year and one for last year. Each student's line is
// written once; E2 of the other school carries that school's name; E3's school
// code has no row, so only its outcome is written.
TEST_F(StudentDataSetsTest, EachIncidentIsWrittenOncePerInvolvedStudentWhateverTheSchoolsYears)
{
    Extract();
    std::map<std::string, int> lines;
    std::map<std::string, std::string> schools;
    for (const std::string& line : Lines(File("StudentCndIncident.grt"))) {
        const auto f = Fields(line);
        ASSERT_EQ(f.size(), 8u) << line;
        ++lines[f[1] + "/" + f[0]];
        schools[f[1]] = f[7];
    }
    EXPECT_EQ(lines, (std::map<std::string, int>{{"E1/701", 1}, {"E1/704", 1}, {"E2/701", 1}}));
    EXPECT_EQ(schools["E1"], "Seven Hills");
    EXPECT_EQ(schools["E2"], "Eighty Lakes");
    EXPECT_NE(Statements().find("AND INC.\"schoolc\" = SCH_B.\"schoolc\" AND SCH_B.\"schyear\" = SCH.\"schyear\" "
                                "AND INV.\"atype\" = 'S'"),
              std::string::npos);

    // The outcomes do not read the incident: E3's involvement is written.
    std::vector<std::string> outcomes;
    for (const std::string& line : Lines(File("StudentCndOutcome.grt"))) outcomes.push_back(Fields(line)[2]);
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"V1", "V2", "V4", "V5", "V5"}));
}

// Two meetings of SEC1 with the same dates give one line; 702's two status
// rows differ in their entry date, so its line is there twice; M9 has no
// meeting row.
TEST_F(StudentDataSetsTest, SchedulesAreDistinctOverEverySelectedColumn)
{
    Extract();
    std::vector<std::string> lines = Lines(File("StudentSched.grt"));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"701\tSEC1\t08/26/2013\t01/17/2014", "701\tSEC2\t08/26/2013\t",
                                               "702\tSEC1\t09/03/2013\t", "702\tSEC1\t09/03/2013\t",
                                               "704\tSEC8\t08/26/2013\t"}));
    // No later query inherits DISTINCT.
    for (const std::string& statement : Lines(Statements()))
        EXPECT_EQ(statement.rfind("SELECT DISTINCT ", 0) == 0, statement.find("\"stusched\"") != std::string::npos)
            << statement;
}

// The extension belongs to the contact's link to the phone: "12" is appended,
// none and an empty one are not; a number that phones lacks gives no line.
TEST_F(StudentDataSetsTest, ContactPhonesCarryTheLinksExtension)
{
    Extract();
    std::vector<std::string> lines = Lines(File("StudentConPhone.grt"));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "701\tC1\tCell\t555-0102\tphone", "701\tC1\tWork\t555-0101 x12\tphone",
                         "701\tC2\thm\t555-0201\tphone", "702\tC1\tCell\t555-0102\tphone",
                         "702\tC1\tCell\t555-0102\tphone", "702\tC1\tWork\t555-0101 x12\tphone",
                         "702\tC1\tWork\t555-0101 x12\tphone"}));
}

// A column the SIS lacks and that is not required leaves the file, the header
// block and the custom-field list together; a missing extension column leaves
// the numbers without extension.
TEST_F(StudentDataSetsTest, MissingOptionalColumnsLeaveTheFileAndTheHeaderTogether)
{
    HideColumn("studemo", "geocode");
    HideColumn("conphone", "phnextn");
    Extract();
    RestoreTable("studemo");
    RestoreTable("conphone");

    for (const std::string& line : Lines(File("Students.grt"))) EXPECT_EQ(Fields(line).size(), 42u) << line;
    const std::string blocks = GrxBlocks();
    EXPECT_EQ(blocks.find("GeoCode"), std::string::npos);
    EXPECT_NE(blocks.find("\tStdCountryOrigin\tStdMarital\t"), std::string::npos);
    EXPECT_NE(blocks.find("\"Marital\""), std::string::npos);
    std::vector<std::string> phones = Lines(File("StudentConPhone.grt"));
    std::sort(phones.begin(), phones.end());
    EXPECT_EQ(phones[1], "701\tC1\tWork\t555-0101\tphone");
}

// A column that a data set requires and the SIS lacks ends the data set with
// the query model's error; the conduct outcomes require every column.
TEST_F(StudentDataSetsTest, MissingRequiredColumnsFailTheDataSet)
{
    const struct {
        const char* table;
        const char* column;
        ExportSet exportSet;
    } cases[] = {
        {"bhvinvolv", "notifyhow", &ExpEngine::ExportStudentConductOutcomes},
        {"hltvisit", "visitdate", &ExpEngine::ExportHealthOfficeVisits},
        {"hlthist", "hlttrtc", &ExpEngine::ExportHealthHistory},
        {"sturcd", "termc", &ExpEngine::ExportStudentGradeCommentsAndSummaryAttendance},
        {"hltprvdr", "prvname", &ExpEngine::ExportStudentDentistContact},
    };
    engine->SetSchool("700");
    ASSERT_TRUE(engine->SetGRXFolder(QString::fromStdString(Out())));
    engine->ConnectTo("EngineSIS");
    engine->LoadLUTs();
    for (const auto& c : cases) {
        HideColumn(c.table, c.column);
        const std::string message = std::string("Field does not exist : ") + c.column + " in table " + c.table;
        log.clear();
        EXPECT_THROW(Call(engine, c.exportSet), XException) << c.column;
        RestoreTable(c.table);
        EXPECT_TRUE(Logged(message, 2)) << message;
        EXPECT_TRUE(Logged("Required " + message, 2)) << message;
    }
    engine->Disconnect();
}

// 705's status row carries another stuuniq. The sets that match the status row
// by suniq alone return its rows; the included-students filter drops them.
TEST_F(StudentDataSetsTest, RowsOfAStudentOutsideTheRuleAreReturnedAndFilteredOut)
{
    Extract();
    const std::vector<std::string> statements = Lines(Statements());
    for (const char* file : {"StudentCon.grt", "StudentConPhone.grt", "StudentDoctor.grt", "StudentDentist.grt",
                             "StudentSched.grt", "StudentGrades.grt", "StudentGradesAtt.grt"}) {
        for (const std::string& line : Lines(File(file))) EXPECT_NE(Fields(line)[0], "705") << file;
    }
    int returned = 0;
    OnSis([&](sqlite3* db) {
        for (std::string statement : statements) {
            if (statement.find("E.\"stuuniq\"") != std::string::npos) continue;
            statement = ReplaceAll(statement, " WITH (NOLOCK) ", " ");
            for (const std::string& row : QueryRows(db, statement)) returned += Fields(row)[0] == "705";
        }
    });
    // Contacts, the doctor, the schedule and both report-card sets.
    EXPECT_GE(returned, 5);
}
