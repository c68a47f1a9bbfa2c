// The run driver through the task's execution wrapper, against the engine
// tests' SIS: the log lines and files of each ExtractFlags value, the stores a
// run loads, and how a run fails.
#include "EngineSis.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "StringPair.h"

using namespace enginetest;

namespace {

std::string Golden(const std::string& name)
{
    return ReadBytes(std::string(KORVATH_SOURCE_DIR) + "/tests/engine/golden/" + name);
}

// The statement of the query whose FROM list starts with table, from the
// query builder's last log line for it.
std::string Statement(const std::vector<std::string>& messages, const std::string& fromTable)
{
    const std::string head = "BuildQuery Finished:";
    std::string found;
    for (const std::string& m : messages)
        if (m.compare(0, head.size(), head) == 0 && m.find(" FROM \"" + fromTable + "\"") != std::string::npos)
            found = m.substr(head.size());
    return found;
}

std::vector<std::string> Files(const std::string& folder)
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

using RunTest = EngineTest;

TEST_F(RunTest, FlagsZeroConnectsLoadsTheLookUpTablesAndFinishes)
{
    ASSERT_TRUE(engine->Execute(RunParams(), 0));

    // The four run lines, in order, each at level 7 with no method text.
    const std::vector<std::string> info = Messages(7);
    auto at = std::find(info.begin(), info.end(), "DSN: EngineSIS");
    ASSERT_NE(at, info.end());
    ASSERT_GE(std::distance(at, info.end()), 4);
    EXPECT_EQ(at[1], "School Year: ");
    EXPECT_EQ(at[2], "School Number: 100");
    EXPECT_EQ(at[3], "Inactive Cutoff: ");
    // One progress step per look-up table, in store order.
    std::vector<std::string> steps;
    for (const LogLine& line : log)
        if (line.method == "BridgeTaskBase::PutJobText") steps.push_back(line.message);
    ASSERT_EQ(steps.size(), 26u);
    for (int i = 0; i < ExpEngine::kStoreCount; ++i)
        EXPECT_EQ(steps[i], std::string("Reading ") + ExpEngine::kLookupTables[i].displayName + "...");
    EXPECT_TRUE(Logged("Export complete.", 5));
    EXPECT_FALSE(engine->IsConnected());
    // No import or update file; the settings of the run are recorded.
    EXPECT_EQ(Files(Folder() + "out"), std::vector<std::string>{"SchoolConfig.xml"});

    EXPECT_EQ(StoreKeys(ExpEngine::kIncludedStudents), "1,3");
    EXPECT_EQ(StorePairs(ExpEngine::kGender), "A=zgender upper A,B=zgender first B,C=zgender C,a=zgender lower a");
    EXPECT_EQ(StorePairs(ExpEngine::kTermDate), "1=09/02/2013,2=09/05/2013,3=09/09/2013");
}

// The enrolment rule, case by case: left yesterday (2), leaves today (3), no
// entry date (4), stuuniq of another student (5), another school (6), last
// year's track (7), left on the cut-off (8) and the day before it (9).
TEST_F(RunTest, IncludedStudentsFollowTheEnrolmentRuleWithAndWithoutCutoff)
{
    ASSERT_TRUE(engine->Execute(RunParams(), 0));
    EXPECT_EQ(StoreKeys(ExpEngine::kIncludedStudents), "1,3");
    EXPECT_EQ(Statement(Messages(9), "studemo"), Golden("included-students.sql"));

    log.clear();
    ASSERT_TRUE(engine->Execute(RunParams("06/01/2013"), 0));
    EXPECT_EQ(StoreKeys(ExpEngine::kIncludedStudents), "1,2,3,8");
    EXPECT_TRUE(Logged("Inactive Cutoff: 20130601", 7));
    EXPECT_EQ(Statement(Messages(9), "studemo"), Golden("included-students-cutoff.sql"));
}

// A text that names no real day under mm/dd/yyyy (day first by mistake, 30
// February, 29 February outside a leap year) is as unparsable as any other:
// it was once rolled over into a date years away, and every student who left
// before that date vanished from the student files without a word.
TEST_F(RunTest, AnUnparsableCutoffIsWarnedAboutAndMeansNoCutoff)
{
    for (const char* text : {"2013-06-01", "31/08/2026", "02/30/2026", "99/99/2026", "02/29/2013", "13/01/2013",
                             "00/15/2013", "06/00/2013"}) {
        SCOPED_TRACE(text);
        log.clear();
        ASSERT_TRUE(engine->Execute(RunParams(text), 0));
        EXPECT_TRUE(Logged(std::string("Inactive cut-off date \"") + text +
                               "\" is not a date (mm/dd/yyyy); no cut-off is applied.",
                           4));
        EXPECT_TRUE(Logged("Inactive Cutoff: ", 7));
        EXPECT_EQ(StoreKeys(ExpEngine::kIncludedStudents), "1,3");
    }
    // A leap day in a leap year is a cut-off.
    log.clear();
    ASSERT_TRUE(engine->Execute(RunParams("02/29/2012"), 0));
    EXPECT_TRUE(Logged("Inactive Cutoff: 20120229", 7));
    EXPECT_TRUE(Messages(4).empty());
}

// "Today" is read once, when the run starts: a run that passes midnight still
// includes the student who leaves on the day it started.
namespace {
bool g_afterMidnight = false;
XClock::Reading MidnightClock()
{
    return g_afterMidnight ? XClock::Reading{2013, 10, 2, 0, 0, 1, 0} : XClock::Reading{2013, 10, 1, 23, 59, 59, 0};
}
}  // namespace

TEST_F(RunTest, TodayIsTakenOnceAtTheStartOfTheRun)
{
    g_afterMidnight = false;
    XClock::Now = MidnightClock;
    QObject::connect(engine, &AppTaskBase::writeLog, [](int, const QString& message, const QString&) {
        if (message.startsWith("DSN: ")) g_afterMidnight = true;
    });
    ASSERT_TRUE(engine->Execute(RunParams(), 0));
    EXPECT_TRUE(g_afterMidnight);
    EXPECT_EQ(StoreKeys(ExpEngine::kIncludedStudents), "1,3");
    EXPECT_NE(Statement(Messages(9), "studemo").find("E.\"xdate\" >= '2013-10-01'"), std::string::npos);
}

// The import part writes the data sets in order; the first one that fails (here
// Days, whose table the fixture lacks) ends the run with its error, after the
// ones before it wrote their files, and the run lets the connection go.
TEST_F(RunTest, FlagsOneWritesTermsThenFailsAtTheFirstDataSetThatFails)
{
    EXPECT_FALSE(engine->Execute(RunParams(), 1));

    EXPECT_EQ(ReadBytes(Folder() + "out/Terms.grt"),
              "S1\tSemester 1\t09/02/2013\t09/08/2013\r\nS1\tSemester 1\t09/02/2013\t09/08/2013\r\n");
    EXPECT_EQ(Statement(Messages(9), "trkterms"), Golden("terms.sql"));
    EXPECT_TRUE(Logged("Table does not exist : trkcycle", 3));
    EXPECT_FALSE(Logged("Export complete."));
    EXPECT_FALSE(engine->IsConnected());
    const std::vector<std::string> files = Files(Folder() + "out");
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.size() > 4 && f.substr(f.size() - 4) == ".GRX"; }),
              0);
}

TEST_F(RunTest, FlagsTwoDeterminesTheSchoolDatesBeforePeriodAttendance)
{
    EXPECT_FALSE(engine->Execute(RunParams(), 2));
    EXPECT_TRUE(Logged("Getting School Start and End Dates", 8));
    EXPECT_EQ(engine->schoolStartDate.ToString(), XString("2013-09-02"));
    EXPECT_EQ(engine->schoolEndDate.ToString(), XString("2013-09-09"));
    // The fixture has no attendance table: the run ends there.
    EXPECT_TRUE(Logged("Table does not exist : attend", 3));
    EXPECT_FALSE(Logged("Starting Import", 7));
    EXPECT_FALSE(engine->IsConnected());
}

// A look-up table whose query cannot be opened (here: an error the data-access
// layer reads as a lost connection, so the opener gives up without raising)
// fails the run instead of leaving the store empty.
TEST_F(RunTest, ALookUpTableThatCannotBeOpenedFailsTheRun)
{
    Sql("ALTER TABLE zgender RENAME TO zgender_rows;"
        "CREATE VIEW zgender AS SELECT genderc, descript FROM zgender_rows"
        " WHERE json_extract('{}', 'ORA-03113') IS NULL;");
    const bool result = engine->Execute(RunParams(), 0);
    Sql("DROP VIEW zgender; ALTER TABLE zgender_rows RENAME TO zgender;");

    EXPECT_FALSE(result);
    EXPECT_TRUE(Logged("Open table Gender LUT failed, skipping.", 7));
    EXPECT_TRUE(Logged("Look-up table Gender LUT could not be opened.", 3));
    EXPECT_FALSE(engine->IsConnected());
}
