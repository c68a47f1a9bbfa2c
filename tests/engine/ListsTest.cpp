// The connection test, the district-and-school test, the three lists and the
// school's first and last calendar dates, against the engine tests' SIS.
#include "EngineSis.h"

#include "CodeDescription.h"
#include "StringPair.h"

using namespace enginetest;

namespace {

std::string Listing(const XVector<CodeDescription>& list)
{
    std::string text;
    XVectorIterator<CodeDescription> it(list);
    while (const CodeDescription* record = it.Next())
        text += std::string(record->code.CStr()) + "|" + record->displayText.CStr() + "\n";
    return text;
}

std::string Listing(const XVector<StringPair>& list)
{
    std::string text;
    XVectorIterator<StringPair> it(list);
    while (const StringPair* pair = it.Next()) text += std::string(pair->key.CStr()) + "|" + pair->value.CStr() + "\n";
    return text;
}

// A list whose records the test owns, as the shell's list handlers own them.
struct Districts {
    XVector<CodeDescription> list{5, &CompareRecordKeys};
    ~Districts() { DeleteCodeDescriptions(&list); }
};
struct Teachers {
    XVector<StringPair> list{5, &CompareRecordKeys};
    ~Teachers() { DeleteStringPairs(&list); }
};

}  // namespace

using ListsTest = EngineTest;

TEST_F(ListsTest, ConnectionTest)
{
    EXPECT_TRUE(engine->ValidateConnection("EngineSIS", "", ""));
    EXPECT_TRUE(Logged("Connection Valid!", 8));
    EXPECT_FALSE(engine->IsConnected());

    EXPECT_FALSE(engine->ValidateConnection("NoSuchSIS", "", ""));
    // At level Error, where the user sees it (a level-8 line reaches only a log file).
    bool reported = false;
    for (const std::string& m : Messages(3))
        if (m.rfind("ValidateConnection - Exception Occurred : ", 0) == 0) reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(ListsTest, DistrictAndSchoolTest)
{
    struct Case {
        const char* district;
        const char* school;
        bool valid;
    };
    // The district must belong to the same school row; an empty district is not
    // compared; a quote in the number is a quote, not SQL.
    const Case cases[] = {{"7", "100", true},   {"12", "100", false}, {"", "300", true},
                          {"7", "999", false},  {"", "", false},      {"12", "O'Neil", true},
                          {"", "100' OR '1'='1", false}};
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(engine->ValidateDistrictAndSchoolNum("EngineSIS", "", "", c.district, c.school), c.valid)
            << c.district << "/" << c.school;
        EXPECT_TRUE(Logged(c.valid ? "District and School Number Valid!" : "District and School Number NOT Valid", 8))
            << c.district << "/" << c.school;
    }
    // The table is named in lower case, as in every other query (a server that
    // compares names by case would not find "School").
    log.clear();
    engine->ValidateDistrictAndSchoolNum("EngineSIS", "", "", "7", "100");
    EXPECT_TRUE(Logged("BuildQuery Finished:SELECT S.\"schuniq\" FROM \"school\" S WITH (NOLOCK)   "
                       "WHERE S.\"schuniq\" = '100' AND S.\"schdistc\" = '7'",
                       9));
}

TEST_F(ListsTest, DistrictList)
{
    Districts records;
    XVector<CodeDescription>& list = records.list;
    ASSERT_TRUE(engine->LoadSchoolDistrictList(list, "EngineSIS", "", ""));
    EXPECT_EQ(Listing(list), "|Unnumbered\n12|Twelve Oaks (12)\n7|Seven Rivers (7)\n");
    EXPECT_TRUE(Logged("Adding District : 7-Seven Rivers", 8));
    EXPECT_FALSE(engine->IsConnected());
    // A failed connection: logged, false, and the list emptied first.
    EXPECT_FALSE(engine->LoadSchoolDistrictList(list, "NoSuchSIS", "", ""));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(Logged("LoadSchoolDistrictList - Unknown Exception Occurred", 8));
}

TEST_F(ListsTest, SchoolListHoldsEverySchool)
{
    Districts records;
    XVector<CodeDescription>& list = records.list;
    ASSERT_TRUE(engine->LoadSchoolList(list, "EngineSIS", "", "", "12"));
    EXPECT_EQ(Listing(list), "100|North (100)\n200|Lake (200)\n300|Hill (300)\nO'Neil|Quote (O'Neil)\n");
    EXPECT_TRUE(Logged("Loaded School List", 8));
    EXPECT_FALSE(engine->IsConnected());
}

TEST_F(ListsTest, TeacherList)
{
    ParamMap params;
    params.insert("dsn", "EngineSIS");
    params.insert("user", "someone");
    params.insert("pwd", "secret");
    params.insert("school", "100");
    Teachers records;
    XVector<StringPair>& list = records.list;
    ASSERT_TRUE(engine->LoadBridgeList(list, "teacher", params));
    // F1 has two qualifying status rows and is listed once; F4 has no key; F5
    // is in another school.
    EXPECT_EQ(Listing(list), "F1|Adams, Ann B (T01)\nF2|Zed\nF3|Brown\n");
    EXPECT_TRUE(Logged("Found Teachers...", 5));
    EXPECT_FALSE(engine->IsConnected());
}

TEST_F(ListsTest, TeacherListRefusals)
{
    Teachers records;
    XVector<StringPair>& list = records.list;
    EXPECT_FALSE(engine->LoadBridgeList(list, "student", ParamMap()));
    EXPECT_TRUE(Logged("This bridge is not set up for this type of paramkey:  student", 7));

    std::vector<std::pair<std::string, std::string>> missing;
    QObject::connect(engine, &AppTaskBase::writeMissing, [&missing](const QString& key, const QString& text) {
        missing.emplace_back(key.toStdString(), text.toStdString());
    });
    ParamMap params;
    params.insert("user", "someone");
    params.insert("dsn", "EngineSIS");
    EXPECT_FALSE(engine->LoadBridgeList(list, "teacher", params));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], std::make_pair(std::string("pwd"), std::string("pwd missing or blank.")));

    // A staff table missing: false, and the failure line carries its text as
    // the message and "teacher" as the method.
    params.insert("pwd", "secret");
    params.insert("school", "100");
    Sql("ALTER TABLE facstat RENAME TO facstat_away;");
    const bool withoutStatus = engine->LoadBridgeList(list, "teacher", params);
    Sql("ALTER TABLE facstat_away RENAME TO facstat;");
    EXPECT_FALSE(withoutStatus);
    EXPECT_TRUE(Logged("Bridge List Failed, cannot find required staff tables", 7));
    bool swapped = false;
    for (const LogLine& line : log)
        if (line.level == 4 && line.message == "Teacher List Failed, can't find staff tables" && line.method == "teacher")
            swapped = true;
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(engine->IsConnected());

    // No teacher in the school: false, with the reason logged.
    params.insert("school", "300");
    EXPECT_FALSE(engine->LoadBridgeList(list, "teacher", params));
    EXPECT_TRUE(Logged("Bridge List Returned 0 Teachers.", 7));
}

// The school's dates come from the calendars of its tracks in the school row's
// year; a calendar row without a date is ignored; without any date the school
// year around today is used and the fallback is logged.
TEST_F(ListsTest, SchoolStartAndEndDates)
{
    struct Case {
        const char* school;
        XClock::Reading (*now)();
        const char* start;
        const char* end;
        bool fallback;
    };
    const Case cases[] = {
        {"100", FixedNow, "2013-09-02", "2013-09-09", false},
        {"300", FixedNow, "2013-08-01", "2014-06-30", true},
        {"300", [] { return XClock::Reading{2013, 6, 15, 12, 0, 0, 0}; }, "2012-08-01", "2013-06-30", true},
        {"300", [] { return XClock::Reading{2013, 7, 15, 12, 0, 0, 0}; }, "2013-08-01", "2014-06-30", true},
    };
    for (const Case& c : cases) {
        log.clear();
        XClock::Now = c.now;
        engine->SetSchool(c.school);
        engine->ConnectTo("EngineSIS");
        XDate start, end;
        engine->DetermineSchoolStartEndDates(&start, &end);
        EXPECT_EQ(std::string(start.ToString().CStr()), c.start) << c.school;
        EXPECT_EQ(std::string(end.ToString().CStr()), c.end) << c.school;
        EXPECT_EQ(Logged(std::string("The school calendar gave no dates; the school year is taken as ") + c.start +
                             " to " + c.end + ".",
                         4),
                  c.fallback);
        engine->Disconnect();
    }
}
