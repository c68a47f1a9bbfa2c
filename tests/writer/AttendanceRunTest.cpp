// Runs one after another in one output folder, as the host starts them: the
// configuration-change test, the clean-up of what earlier runs left, and what
// SchoolConfig.xml records at the end.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QDir>

#include "AttendanceSource.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace {

class AttendanceRunTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        TestClock::Set(2013, 3, 25);
        output_ = WriterTest::Folder();
    }
    // Every case starts in an empty folder of its own at the same time.
    void Restart(const std::string& name) {
        output_ = WriterTest::Folder() + name + "/";
        TestClock::Set(2013, 3, 25);
    }

    // The output folder of the runs.
    std::string Folder() const { return output_; }
    std::string PathOf(const std::string& name) const { return Folder() + name; }
    std::string CachePath() const { return PathOf("Attendance/Attendance.db"); }
    void MakeFolder(const std::string& name) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf(name)))); }

    // One run with its own task object, as every run of the program has.
    bool Run(const char* district, int flags = 2, const char* version = "1.0.0",
             std::vector<MemorySource::Row> attendance = {{"S1", "1", "03/20/2013", "A"}}) {
        AttendanceSource source;
        source.district = district;
        source.schoolNumber = "7";
        source.attendance = std::move(attendance);
        bool result = source.RunExtraction(Folder(), flags, version);
        log = source.log;
        windows = source.windows;
        TestClock::Reading().minute += 1;  // the next run starts a minute later
        return result;
    }
    bool Logged(const std::string& line) const {
        for (const auto& entry : log)
            if (entry == line) return true;
        return false;
    }
    // The value of one setting of SchoolConfig.xml, or "?" when it is missing.
    std::string Recorded(const std::string& element) const {
        std::string text = ReadBytes(PathOf("SchoolConfig.xml"));
        size_t at = text.find("<" + element + " ");
        if (at == std::string::npos) return "?";
        size_t open = text.find('"', at) + 1;
        return text.substr(open, text.find('"', open) - open);
    }

    // Sets one attribute of SchoolConfig.xml as the host (or a hand) could.
    void Rewrite(const std::string& element, const std::string& attribute, const std::string& value) {
        std::string text = ReadBytes(PathOf("SchoolConfig.xml"));
        size_t at = text.find("<" + element + " " + attribute + "=\"");
        ASSERT_NE(at, std::string::npos) << element;
        size_t open = text.find('"', at) + 1;
        text.replace(open, text.find('"', open) - open, value);
        WriteBytes(PathOf("SchoolConfig.xml"), text);
    }

    // The update files of the output folder, in name order.
    std::vector<std::string> UpdateFiles() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(Folder())).entryList({"*.GRU"}, QDir::Files, QDir::Name))
            names.push_back(name.toStdString());
        return names;
    }

    // The last run found the cache lost (warning: the middle of the level-4
    // line, after the path): it read the whole year from the school start, and
    // both rows of the two-row tests went out again and are marked as sent.
    void ExpectWholeYearReadAgain(const std::string& warning) {
        EXPECT_TRUE(Logged("4|The attendance cache " + CachePath() + warning +
                           ", though SchoolConfig.xml records an update date (03/24/2013): the whole school year is "
                           "read and sent again. Attendance deleted in the SIS before this run cannot be sent as "
                           "deleted.|"));
        ASSERT_FALSE(windows.empty());
        EXPECT_EQ("2012-09-03", windows.front().substr(0, 10));
        EXPECT_EQ((std::vector<std::string>{"S1|2012-10-01|1|AttPerRef|A|A", "S1|2013-03-20|1|AttPerRef|A|A"}),
                  CacheRows(CachePath()));
    }

    std::string output_;
    std::vector<std::string> log;
    std::vector<std::string> windows;  // of the last run, "from..to"
};

TEST_F(AttendanceRunTest, ASecondRunCleansUpOnlyWhenAComparedSettingChanged) {
    struct Case {
        const char* what;
        const char* district;
        const char* version;
        const char* line;  // the level-7 line of the second run
    };
    const Case cases[] = {
        {"unchanged", "North", "1.0.0", "7|Bridge Configuration Did Not Change.|"},
        {"letter case only", "NORTH", "1.0.0", "7|Bridge Configuration Did Not Change.|"},
        {"another district", "South", "1.0.0", "7|District Changed. Old=North new=South|"},
        {"another version", "North", "1.1.0", "7|Version Changed. Old=1.0.0 new=1.1.0|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.what);
        // The first run: nothing recorded yet, so a change; its row is exported.
        ASSERT_TRUE(Run("North"));
        EXPECT_TRUE(Logged("7|Bridge Configuration Changed.|"));
        EXPECT_EQ((std::vector<std::string>{"S1|2013-03-20|1|AttPerRef|A|A"}), CacheRows(CachePath()));
        EXPECT_EQ("24-Mar-2013", Recorded("UpdateDate"));
        EXPECT_EQ("North", Recorded("LastDistrict"));

        ASSERT_TRUE(Run(c.district, 2, c.version));
        EXPECT_TRUE(Logged(c.line));
        bool changed = std::string(c.line).find("Did Not") == std::string::npos;
        EXPECT_EQ(changed, Logged("7|Bridge Configuration Changed.|"));
        // A change starts the cache anew, so the row is exported again.
        EXPECT_EQ((std::vector<std::string>{"S1|2013-03-20|1|AttPerRef|A|A"}), CacheRows(CachePath()));
        EXPECT_EQ(changed ? 1u : 2u, QDir(QString::fromStdString(Folder())).entryList({"*.GRU"}).size());
        EXPECT_EQ(c.district, Recorded("LastDistrict"));
    }
}

TEST_F(AttendanceRunTest, TheCleanUpRemovesWhatEarlierRunsLeftAndNothingElse) {
    QTemporaryDir outside;
    std::string target = outside.path().toStdString() + "/kept.txt";
    WriteBytes(target, "not ours");
    const char* gone[] = {"Update 20130101000000.GRU", "old.gru", "Update 20130102000000.GRU.tmp",
                          "PAT/file.txt", "AATP01.txt", "aatd01/file.txt", "Attendance/Attendance.db",
                          "Attendance/Attendance.db-journal", "Attendance/Attendance.db-wal"};
    const char* kept[] = {"Students.grt", "Korvath.GRX", "PATTERN.txt"};
    for (const char* folder : {"PAT", "DAT", "aatd01", "Attendance"}) MakeFolder(folder);
    for (const char* name : gone) WriteBytes(PathOf(name), "x");
    for (const char* name : kept) WriteBytes(PathOf(name), "x");
    ASSERT_EQ(0, symlink(outside.path().toStdString().c_str(), PathOf("AATPlink").c_str()));
    // Thirteen settings are not a usable record: a change.
    WriteBytes(PathOf("SchoolConfig.xml"), "<SchoolConfig>\r\n<LastDistrict LastDistrictValue=\"North\"/>\r\n"
                                           "</SchoolConfig>\r\n");

    ASSERT_TRUE(Run("North", 1));

    EXPECT_TRUE(Logged("7|Bridge Configuration Changed.|"));
    for (const char* name : gone) EXPECT_FALSE(FileExists(PathOf(name))) << name;
    for (const char* name : {"PAT", "DAT", "aatd01", "AATPlink"})
        EXPECT_FALSE(QFileInfo(QString::fromStdString(PathOf(name))).exists()) << name;
    for (const char* name : kept) EXPECT_TRUE(FileExists(PathOf(name))) << name;
    EXPECT_TRUE(FileExists(target));  // the link went, not what it points at
    EXPECT_TRUE(QDir(QString::fromStdString(PathOf("Attendance"))).exists());
    EXPECT_EQ("North", Recorded("LastDistrict"));  // written anew at the end
}

// A cache that stays would be exported under the new configuration.
TEST_F(AttendanceRunTest, ACacheThatCannotBeDeletedFailsTheRun) {
    ASSERT_TRUE(Run("North"));
    ASSERT_EQ(0, unlink(CachePath().c_str()));
    MakeFolder("Attendance/Attendance.db/in-the-way");

    EXPECT_FALSE(Run("South"));

    EXPECT_TRUE(Logged("8|Attendance: Database could not be deleted|"));
    // The file layer's own failure text names the cache file and the reason.
    bool named = false;
    for (const auto& line : log)
        named = named || (line.rfind("3|Could not delete ", 0) == 0 &&
                          line.find(CachePath() + " (Is a directory)|") != std::string::npos);
    EXPECT_TRUE(named);
    // Nothing records the new configuration, so the next run cleans up again.
    EXPECT_FALSE(FileExists(PathOf("SchoolConfig.xml")));
    EXPECT_TRUE(QDir(QString::fromStdString(Folder())).entryList({"*.GRU", "*.tmp"}).isEmpty());
}

// The global folder's cache loses its tables through a handle of its own; the
// run's attendance still goes into the run's own cache.
TEST_F(AttendanceRunTest, TheGlobalFolderCacheIsDroppedWithoutTakingTheRunsRows) {
    QTemporaryDir global;
    std::string globalFolder = global.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(globalFolder + "Attendance")));
    {
        sqlite::Database db;
        db.Open((globalFolder + "Attendance/Attendance.db").c_str(), 6);
        db.Execute("CREATE TABLE PERIOD_ATT (stdkey); INSERT INTO PERIOD_ATT VALUES ('G1')");
    }
    ASSERT_TRUE(Run("North"));
    std::string config = ReadBytes(PathOf("SchoolConfig.xml"));
    std::string empty = "GlobalFolderValue=\"\"";
    config.replace(config.find(empty), empty.size(), "GlobalFolderValue=\"" + globalFolder + "\"");
    WriteBytes(PathOf("SchoolConfig.xml"), config);

    ASSERT_TRUE(Run("South", 2, "1.0.0", {{"S2", "1", "03/21/2013", "T"}}));

    sqlite::Database db;
    db.Open((globalFolder + "Attendance/Attendance.db").c_str(), 2);
    sqlite::Query query(db, "SELECT name FROM sqlite_master WHERE name = 'PERIOD_ATT'");
    EXPECT_FALSE(query.Step());
    EXPECT_EQ((std::vector<std::string>{"S2|2013-03-21|1|AttPerRef|T|T"}), CacheRows(CachePath()));
    EXPECT_EQ(globalFolder, Recorded("GlobalFolder"));
}

// After a change nothing of the old update date survives, also in a run
// without an attendance update.
TEST_F(AttendanceRunTest, AChangeLeavesNoUpdateDateBehind) {
    ASSERT_TRUE(Run("North"));
    ASSERT_EQ("24-Mar-2013 13:46:07", Recorded("UpdateDateTime"));

    ASSERT_TRUE(Run("South", 1));

    EXPECT_EQ("", Recorded("UpdateDate"));
    EXPECT_EQ("", Recorded("UpdateDateTime"));
    EXPECT_EQ("7", Recorded("LastBridgeLogLevel"));
}

// Without a change and without an update, the dates read at the start are
// recorded one day earlier again.
// A run without an attendance update reads no overlap, but keeps the one an
// operator recorded: it once wrote it empty, and the next update read 14 days.
TEST_F(AttendanceRunTest, ARunWithoutUpdateRecordsTheDatesOneDayEarlierAndKeepsTheOverlap) {
    ASSERT_TRUE(Run("North"));
    ASSERT_EQ("24-Mar-2013", Recorded("UpdateDate"));
    ASSERT_EQ("14", Recorded("OverlapInDays"));
    Rewrite("OverlapInDays", "OverlapValue", "30");

    ASSERT_TRUE(Run("North", 1));

    EXPECT_TRUE(Logged("7|Bridge Configuration Did Not Change.|"));
    EXPECT_EQ("23-Mar-2013", Recorded("UpdateDate"));
    EXPECT_EQ("23-Mar-2013 13:46:07", Recorded("UpdateDateTime"));
    EXPECT_EQ("30", Recorded("OverlapInDays"));

    ASSERT_TRUE(Run("North"));
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ("2013-02-21", windows.front().substr(0, 10));  // 23 March less 30 days
    EXPECT_EQ("30", Recorded("OverlapInDays"));
}

// An overlap outside 0 to 366 days, or an update date after today, once moved the
// start of the re-read span into the future (or wrapped the day number): every
// later run succeeded and sent nothing. The default overlap, or today, stands in
// with a warning, the changed code is sent, and what is recorded is sound again.
// An update date that names no real day reads as no date: all is read again.
TEST_F(AttendanceRunTest, AnAbsurdOverlapOrUpdateDateIsReplacedAndTheChangeIsSent) {
    const auto unreadable = [](const std::string& text) {
        return "4|The update date \"" + text +
               "\" recorded in SchoolConfig.xml cannot be read (dd-mmm-yyyy); attendance is read again from the "
               "school start.|";
    };
    const std::string overlap = "4|The overlap \"";
    const std::string taken =
        "\" recorded in SchoolConfig.xml is not a number of days from 0 to 366; 14 is taken instead.|";
    struct Case {
        const char* what;
        const char* element;
        const char* attribute;
        const char* value;
        std::string warning;
        const char* firstWindowFrom;
        const char* overlapAfter;  // what SchoolConfig.xml records afterwards
        const char* code;          // the cached code of the changed row afterwards
    };
    const Case cases[] = {
        {"negative", "OverlapInDays", "OverlapValue", "-100000", overlap + "-100000" + taken, "2013-03-10", "14", "T"},
        {"largest int", "OverlapInDays", "OverlapValue", "2147483647", overlap + "2147483647" + taken, "2013-03-10",
         "14", "T"},
        {"past a year", "OverlapInDays", "OverlapValue", "367", overlap + "367" + taken, "2013-03-10", "14", "T"},
        {"no number", "OverlapInDays", "OverlapValue", "two weeks", overlap + "two weeks" + taken, "2013-03-10", "14",
         "T"},
        {"a whole year", "OverlapInDays", "OverlapValue", "366", "", "2012-09-03", "366", "T"},  // the school start
        {"none", "OverlapInDays", "OverlapValue", "0", "", "2013-03-24", "0", "A"},  // 03/20 is not read again
        {"update date in 2300", "UpdateDate", "UpdateDateValue", "30-Sep-2300",
         "4|The update date 09/30/2300 recorded in SchoolConfig.xml is after today; today is taken instead.|",
         "2013-03-11", "14", "T"},
        {"update date in 1600", "UpdateDate", "UpdateDateValue", "05-Jan-1600", "", "2012-09-03", "14", "T"},
        // No real day, no month of that name, another layout: unreadable, so
        // all is read again from the school start, with a warning quoting it
        // (never 2 March, never 9 December and "after today").
        {"update date 30 February", "UpdateDate", "UpdateDateValue", "30-Feb-2013", unreadable("30-Feb-2013"),
         "2012-09-03", "14", "T"},
        {"update date unknown month", "UpdateDate", "UpdateDateValue", "09-Foo-2013", unreadable("09-Foo-2013"),
         "2012-09-03", "14", "T"},
        {"update date year first", "UpdateDate", "UpdateDateValue", "2013-03-09", unreadable("2013-03-09"),
         "2012-09-03", "14", "T"},
        {"update date two-digit year", "UpdateDate", "UpdateDateValue", "09-Mar-13", unreadable("09-Mar-13"),
         "2012-09-03", "14", "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.what);
        ASSERT_TRUE(Run("North"));
        ASSERT_EQ("14", Recorded("OverlapInDays"));
        Rewrite(c.element, c.attribute, c.value);

        ASSERT_TRUE(Run("North", 2, "1.0.0", {{"S1", "1", "03/20/2013", "T"}}));

        if (!c.warning.empty()) {
            // Once a run, though the date is read at the start and again for the update.
            EXPECT_EQ(1, std::count(log.begin(), log.end(), c.warning));
            for (const auto& line : log) {
                if (line.rfind("4|", 0) == 0) {
                    EXPECT_EQ(c.warning, line);
                }
            }
        } else {
            for (const auto& line : log) EXPECT_NE(line.rfind("4|", 0), 0u) << line;
        }
        ASSERT_FALSE(windows.empty());
        EXPECT_EQ(std::string(c.firstWindowFrom), windows.front().substr(0, 10));
        // A re-read change reached the update file and is marked as sent.
        EXPECT_EQ((std::vector<std::string>{std::string("S1|2013-03-20|1|AttPerRef|") + c.code + "|" + c.code}),
                  CacheRows(CachePath()));
        EXPECT_EQ("24-Mar-2013", Recorded("UpdateDate"));
        EXPECT_EQ(c.overlapAfter, Recorded("OverlapInDays"));
    }
}

// Each compared setting that differs is named with its recorded and its new
// value, in the order of the element names; the others are not compared.
TEST_F(AttendanceRunTest, NamesEveryComparedSettingThatChanged) {
    const char* recorded[][2] = {
        {"SIS", "OldSIS"},           {"LastBridgeVersion", "0.9"}, {"LastSchoolNumber", "8"},
        {"LastDistrict", "South"},   {"LastSchoolYear", "2012"},   {"LastDSN", "OtherDSN"},
        {"LastMasterFile", "M.xml"}, {"LastMasterFolder", "M"},    {"LastSecurityFile", "S.xml"},
        {"GlobalFolder", ""},        {"UpdateDate", "20-Mar-2013"}, {"UpdateDateTime", ""},
        {"LastBridgeLogLevel", "3"}, {"OverlapInDays", "5"},
    };
    std::string xml = "<SchoolConfig>\r\n";
    for (const auto& setting : recorded) {
        std::string attribute = std::string(setting[0]) == "OverlapInDays" ? "OverlapValue"
                                                                         : std::string(setting[0]) + "Value";
        xml += "<" + std::string(setting[0]) + " " + attribute + "=\"" + setting[1] + "\"/>\r\n";
    }
    WriteBytes(PathOf("SchoolConfig.xml"), xml + "</SchoolConfig>\r\n");

    ASSERT_TRUE(Run("North", 1));

    std::vector<std::string> lines;
    for (const auto& line : log)
        if (line.rfind("7|", 0) == 0 && line.find("Changed") != std::string::npos) lines.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  "7|Version Changed. Old=0.9 new=1.0.0|", "7|DSN Changed. Old=OtherDSN new=KorvathDSN|",
                  "7|District Changed. Old=South new=North|", "7|MasterFile Changed. Old=M.xml new=|",
                  "7|MasterFolder Changed. Old=M new=|", "7|School Changed. Old=8 new=7|",
                  "7|Year Changed. Old=2012 new=|", "7|Security File Changed. Old=S.xml new=|",
                  "7|SIS Changed. Old=OldSIS new=|", "7|Bridge Configuration Changed.|"}),
              lines);
}

// The clean-up reports each step, and each entry it finds, as it goes.
TEST_F(AttendanceRunTest, TheCleanUpLogsItsSteps) {
    for (const char* folder : {"PAT", "DAT", "AATD01"}) MakeFolder(folder);
    WriteBytes(PathOf("AATP01.txt"), "x");

    ASSERT_TRUE(Run("North", 1));

    std::vector<std::string> lines;
    bool inside = false;
    for (const auto& line : log) {
        if (line == "7|Starting GRX Writer|") inside = true;
        if (inside) lines.push_back(line);
        if (line.rfind("7|Import Folder: ", 0) == 0) break;
    }
    EXPECT_EQ((std::vector<std::string>{
                  "7|Starting GRX Writer|", "7|Bridge Configuration Changed.|",
                  "8|DeleteUpdateFiles: Assigned import folder|", "8|Deleted gru files|",
                  "8|Changed FileName to SchoolConfig|", "8|Deleted SchoolConfig|", "8|Got Parent Folder|",
                  "8|Appended PAT|", "8|Found PAT Folder|", "8|Deleted PAT Folder|", "8|Reset GRX Folder|",
                  "8|Appended DAT Folder|", "8|Found DAT Folder|", "8|Deleted DAT Folder|",
                  "8|Assigned AATP Iterator|", "8|Iterating AATP Folder|", "8|Deleted AATP Folder|",
                  "8|Assigned AATD Iterator|", "7|Import Folder: " + Folder() + "|"}),
              lines);
}

}  // namespace

// A cache deleted between runs (or one without its attendance table, or
// without a row in it) once made a new cache, or kept the empty one, and
// re-read only the overlap: what was deleted in the SIS before was never sent,
// nor ever would be for rows older than the span. Now the whole school year is
// read and sent again, as after a configuration change, with a warning; the
// update files still waiting for the host are kept.
TEST_F(AttendanceRunTest, ALostCacheReadsAndSendsTheWholeYearAgain) {
    const std::vector<MemorySource::Row> rows = {{"S1", "1", "10/01/2012", "A"}, {"S1", "1", "03/20/2013", "A"}};
    const struct {
        const char* what;
        const char* warning;  // after the path
        const char* sql;      // what loses the rows; null: the file is deleted
    } cases[] = {
        {"deleted", " is missing", nullptr},
        {"no attendance table", " holds no attendance table", "DROP TABLE PERIOD_ATT"},
        // What a run that re-read the whole year and was killed before it
        // committed leaves, or a table emptied by hand.
        {"no attendance row", " holds 0 attendance rows where its record counts 2", "DELETE FROM PERIOD_ATT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.what);
        ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
        ASSERT_EQ("24-Mar-2013", Recorded("UpdateDate"));
        if (c.sql != nullptr) {
            sqlite::Database db;
            db.Open(CachePath().c_str(), 2);
            db.Execute(c.sql);
        } else {
            ASSERT_EQ(0, std::remove(CachePath().c_str()));
        }
        const std::vector<std::string> waiting = UpdateFiles();
        ASSERT_EQ(1u, waiting.size());

        ASSERT_TRUE(Run("North", 2, "1.0.0", rows));

        EXPECT_TRUE(Logged("7|Bridge Configuration Did Not Change.|"));
        ExpectWholeYearReadAgain(c.warning);
        const std::vector<std::string> after = UpdateFiles();
        ASSERT_EQ(2u, after.size());
        EXPECT_EQ(waiting.front(), after.front());
        EXPECT_NE(std::string::npos, ReadBytes(PathOf(after.back())).find("10/01/2012"));
        EXPECT_EQ("24-Mar-2013", Recorded("UpdateDate"));
    }
    // A first run has no update date recorded: nothing is lost, nothing is said.
    Restart("first run");
    ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
    for (const auto& line : log) EXPECT_NE(line.rfind("4|", 0), 0u) << line;
}

// A cache lost after the run's start found it, before attendance opens it
// (while a full run writes its data sets, while an update loads its look-up
// tables): the run once made a new, empty cache where attendance begins,
// re-read only the overlap and succeeded, and what was deleted in the SIS since
// the last run was never sent. With an update date recorded the cache is never
// made there: the run fails as for a cache removed while it ran, sends and
// records nothing, and the next run finds the cache lost and reads the whole
// year again.
TEST_F(AttendanceRunTest, ACacheLostBetweenTheStartAndAttendanceFailsTheRun) {
    const std::vector<MemorySource::Row> rows = {{"S1", "1", "10/01/2012", "A"}, {"S1", "1", "03/20/2013", "A"}};
    const struct {
        const char* what;
        const char* nextWarning;  // of the next run, after the path
        std::function<void(const std::string& cache)> lose;
    } cases[] = {
        {"removed", " is missing", [](const std::string& cache) { ASSERT_EQ(0, std::remove(cache.c_str())); }},
        {"replaced by a new cache", " holds no record of the update it was brought up to",
         [](const std::string& cache) {
             const std::string made = cache + ".new";
             {
                 sqlite::Database db;
                 db.Open(made.c_str(), 6);
                 db.Execute("CREATE TABLE PERIOD_ATT (stdkey, attdate, perkey, header, newcode, oldcode, reason, "
                            "excused, absent, tardy, truant, discipline, PRIMARY KEY (stdkey, attdate, perkey, "
                            "header))");
             }
             ASSERT_EQ(0, std::rename(made.c_str(), cache.c_str()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.what);
        ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
        const std::string recorded = ReadBytes(PathOf("SchoolConfig.xml"));
        const std::vector<std::string> waiting = UpdateFiles();
        ASSERT_EQ(1u, waiting.size());

        AttendanceSource source;
        source.district = "North";
        source.schoolNumber = "7";
        source.attendance = rows;
        const std::string cache = CachePath();
        source.onStarted = [&] { c.lose(cache); };
        EXPECT_FALSE(source.RunExtraction(Folder()));
        TestClock::Reading().minute += 1;

        const std::string error = "3|Attendance: The attendance cache " + cache +
                                  " was removed or replaced while this run used it. Nothing of this update was "
                                  "sent; run again.|";
        EXPECT_EQ(1, std::count(source.log.begin(), source.log.end(), error));
        EXPECT_TRUE(source.windows.empty());
        EXPECT_EQ(waiting, UpdateFiles());
        EXPECT_EQ(recorded, ReadBytes(PathOf("SchoolConfig.xml")));
        if (std::string(c.what) == "removed") {
            EXPECT_FALSE(FileExists(cache));
        }

        ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
        ExpectWholeYearReadAgain(c.nextWarning);
    }
}

// A cache file removed or replaced while the run held it took what the run
// stored with it: the run once reported success and recorded its update date,
// and the next run's cache missed the rows. The run fails and sends nothing
// (here the file goes after the rows were marked, just before the update file
// would get its name).
TEST_F(AttendanceRunTest, ACacheRemovedOrReplacedDuringTheRunFailsIt) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        Restart(replaced ? "replaced" : "removed");
        ASSERT_TRUE(Run("North"));
        const std::string recorded = ReadBytes(PathOf("SchoolConfig.xml"));

        AttendanceSource source;
        source.district = "North";
        source.schoolNumber = "7";
        source.attendance = {{"S1", "1", "03/21/2013", "T"}};
        const std::string cache = CachePath();
        source.onExported = [&] {
            std::remove(cache.c_str());
            if (replaced) WriteBytes(cache, ReadBytes(PathOf("SchoolConfig.xml")));
        };
        EXPECT_FALSE(source.RunExtraction(Folder()));

        bool reported = false;
        for (const auto& line : source.log)
            if (line == "3|Attendance: The attendance cache " + cache +
                            " was removed or replaced while this run used it. Nothing of this update was sent; "
                            "run again.|")
                reported = true;
        EXPECT_TRUE(reported) << [&] {
            std::string all;
            for (const auto& line : source.log) all += line + "\n";
            return all;
        }();
        EXPECT_EQ(1u, UpdateFiles().size());
        EXPECT_EQ(recorded, ReadBytes(PathOf("SchoolConfig.xml")));
    }
}

// A cache whose record does not match the run at its start (an older copy put
// back, another school's copied in, rows deleted by hand, a file cut to 0
// bytes, a cache written before the record was kept) once passed for the
// run's memory: the run read only the overlap, and what changed or was
// deleted in the SIS between was never sent; with another school's cache that
// school's rows went out as deletions in this school's update. Each is a lost
// cache now, named in the warning: the whole year is read and sent again into
// the cache emptied, and the next run is an ordinary update.
TEST_F(AttendanceRunTest, ACacheWhoseRecordDoesNotMatchAtTheStartIsLost) {
    const std::vector<MemorySource::Row> rows = {{"S1", "1", "10/01/2012", "A"}, {"S1", "1", "03/20/2013", "A"}};
    auto sql = [this](const char* text) {
        sqlite::Database db;
        db.Open(CachePath().c_str(), 2);
        db.Execute(text);
    };
    const struct {
        const char* what;
        const char* warning;  // after the path
        std::function<void()> change;
    } cases[] = {
        {"an older copy put back", " was last brought up to an older update (2013-03-24 13:46:07)",
         [&] {
             const std::string copy = ReadBytes(CachePath());
             ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
             ASSERT_EQ(0, std::remove(CachePath().c_str()));
             WriteBytes(CachePath(), copy);
         }},
        // The times compare as text: an hour before ten once sorted after one from ten on.
        {"an older copy from before ten o'clock put back", " was last brought up to an older update (2013-03-24 09:00:07)",
         [&] {
             TestClock::Reading().hour = 9;
             TestClock::Reading().minute = 0;
             ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
             const std::string copy = ReadBytes(CachePath());
             TestClock::Reading().hour = 10;
             TestClock::Reading().minute = 0;
             ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
             ASSERT_EQ(0, std::remove(CachePath().c_str()));
             WriteBytes(CachePath(), copy);
         }},
        {"another school's copied in", " is another school's (north|8)",
         [&] {
             const std::string ours = Folder();
             output_ = WriterTest::Folder() + "another school/";
             AttendanceSource other;
             other.district = "North";
             other.schoolNumber = "8";
             other.attendance = {{"X9", "1", "03/20/2013", "A"}};
             ASSERT_TRUE(other.RunExtraction(Folder()));
             const std::string theirs = ReadBytes(CachePath());
             output_ = ours;
             WriteBytes(CachePath(), theirs);
         }},
        {"a row deleted by hand", " holds 1 attendance rows where its record counts 2",
         [&] { sql("DELETE FROM PERIOD_ATT WHERE attdate = '2012-10-01'"); }},
        {"cut to 0 bytes", " holds no attendance table", [&] { WriteBytes(CachePath(), ""); }},
        {"written before the record was kept", " holds no record of the update it was brought up to",
         [&] { sql("DROP TABLE CACHE_RECORD"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.what);
        ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
        c.change();
        const size_t waiting = UpdateFiles().size();

        ASSERT_TRUE(Run("North", 2, "1.0.0", rows)) << [&] {
            std::string all;
            for (const auto& line : log) all += line + "\n";
            return all;
        }();
        ExpectWholeYearReadAgain(c.warning);
        const std::vector<std::string> after = UpdateFiles();
        ASSERT_EQ(waiting + 1, after.size());
        const std::string sent = ReadBytes(PathOf(after.back()));
        EXPECT_NE(std::string::npos, sent.find("10/01/2012"));
        EXPECT_EQ(std::string::npos, sent.find("X9")) << "another school's rows went out";

        // The cache carries its record from now on. (The clock set back to
        // ten o'clock stamps the update file after the earlier ones, and says so.)
        ASSERT_TRUE(Run("North", 2, "1.0.0", rows));
        for (const auto& line : log) {
            if (line.rfind("4|The update file is stamped ", 0) == 0) continue;
            EXPECT_NE(line.rfind("4|", 0), 0u) << line;
        }
        ASSERT_FALSE(windows.empty());
        EXPECT_EQ("2013-03-10", windows.front().substr(0, 10));
    }
}

// What leaves a cache newer than SchoolConfig.xml, or a table without rows,
// is no lost cache: a run without the attendance update moves the recorded
// date back a day without touching the cache; a run stopped after its marks'
// commit but before SchoolConfig.xml was written leaves the cache one update
// ahead; a school without period attendance always has an empty table (every
// run of it once read the whole year with the lost-cache warning); a record
// kept before the update file's stamp was has none. The next run reads the
// overlap only, with no warning, and sends what changed.
TEST_F(AttendanceRunTest, AMatchingCacheIsReadOverTheOverlapOnly) {
    const std::vector<MemorySource::Row> rows = {{"S1", "1", "10/01/2012", "A"}, {"S1", "1", "03/20/2013", "A"}};
    std::vector<MemorySource::Row> changed = rows;
    changed.push_back({"S2", "1", "03/21/2013", "T"});
    auto sql = [this](const char* text) {
        sqlite::Database db;
        db.Open(CachePath().c_str(), 2);
        db.Execute(text);
    };
    const struct {
        const char* what;
        std::vector<MemorySource::Row> first;
        std::function<void()> between;
    } cases[] = {
        {"a school without period attendance", {}, [] {}},
        {"a run without the attendance update between", rows, [&] { ASSERT_TRUE(Run("North", 1, "1.0.0", rows)); }},
        {"stopped after the marks' commit, before SchoolConfig.xml", rows,
         [&] {
             const std::string recorded = ReadBytes(PathOf("SchoolConfig.xml"));
             ASSERT_TRUE(Run("North", 2, "1.0.0", changed));
             WriteBytes(PathOf("SchoolConfig.xml"), recorded);
         }},
        {"a record without the update file's stamp", rows,
         [&] { sql("ALTER TABLE CACHE_RECORD DROP COLUMN stamp"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.what);
        ASSERT_TRUE(Run("North", 2, "1.0.0", c.first));
        c.between();

        ASSERT_TRUE(Run("North", 2, "1.0.0", c.first.empty() ? c.first : changed));
        for (const auto& line : log) EXPECT_NE(line.rfind("4|", 0), 0u) << line;
        ASSERT_FALSE(windows.empty());
        EXPECT_NE("2012-09-03", windows.front().substr(0, 10));
        // The record carries the stamp of the update file its marks went with.
        sqlite::Database db;
        db.Open(CachePath().c_str(), 1);
        sqlite::Query stamp(db, "SELECT stamp FROM CACHE_RECORD");
        ASSERT_TRUE(stamp.Step());
        ASSERT_NE(stamp.ColumnText(0), nullptr);
        EXPECT_EQ(UpdateFiles().back(), "Update " + std::string(stamp.ColumnText(0)) + ".GRU");
        if (!c.first.empty()) {
            EXPECT_EQ((std::vector<std::string>{"S1|2012-10-01|1|AttPerRef|A|A", "S1|2013-03-20|1|AttPerRef|A|A",
                                                "S2|2013-03-21|1|AttPerRef|T|T"}),
                      CacheRows(CachePath()));
        }
    }
}
