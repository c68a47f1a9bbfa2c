// The school calendar read for the attendance windows: a calendar without dates
// gives the school year around today (ListsTest), but a calendar that cannot be
// read fails the run. Guessed dates, or dates from the part read before a lost
// connection, would blank cached attendance that the run then never reads again.
#include "EngineSis.h"

#include "XException.h"
#include "ado/FaultInjection.h"

using namespace enginetest;

namespace {

class SchoolDatesFaultTest : public EngineTest {
protected:
    void TearDown() override {
        ado::FaultInjection::Disarm();
        EngineTest::TearDown();
    }
};

TEST_F(SchoolDatesFaultTest, ACalendarThatCannotBeReadFailsInsteadOfGuessing) {
    struct Case {
        ado::FaultInjection::Kind kind;
        int n;
        const char* state;
    };
    // The statement itself, the first row, a later row.
    const Case cases[] = {{ado::FaultInjection::kExecute, 1, "HYT00"},
                          {ado::FaultInjection::kFetch, 1, "08S01"},
                          {ado::FaultInjection::kFetch, 3, "08S01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ado::FaultInjection::Name(c.kind)) + " " + std::to_string(c.n));
        log.clear();
        engine->SetSchool("100");
        engine->ConnectTo("EngineSIS");
        ado::FaultInjection::Arm(c.kind, c.n, c.state);
        XDate start, end;
        EXPECT_THROW(engine->DetermineSchoolStartEndDates(&start, &end), XException);
        EXPECT_TRUE(ado::FaultInjection::Fired());
        ado::FaultInjection::Disarm();
        for (const std::string& message : Messages(4))
            EXPECT_EQ(message.find("The school calendar gave no dates"), std::string::npos) << message;
        engine->Disconnect();
    }
}

// A calendar date that names no real day (30 February, 31 September) is no
// date: never rolled over into the next month, where it would move the school
// year's end and with it the attendance windows.
TEST_F(SchoolDatesFaultTest, ACalendarDateThatNamesNoRealDayIsNoDate) {
    for (const char* text : {"2013-09-31", "2013-02-30", "2013-13-01"}) {
        SCOPED_TRACE(text);
        Sql(std::string("UPDATE trkcal SET ddate = '") + text + "' WHERE ddate = '2013-09-09';");
        log.clear();
        engine->SetSchool("100");
        engine->ConnectTo("EngineSIS");
        XDate start, end;
        EXPECT_NO_THROW(engine->DetermineSchoolStartEndDates(&start, &end));
        engine->Disconnect();
        Sql(std::string("UPDATE trkcal SET ddate = '2013-09-09' WHERE ddate = '") + text + "';");
        EXPECT_EQ(std::string(start.ToString().CStr()), "2013-09-02");
        EXPECT_NE(std::string(end.ToString().CStr()), "2013-10-01");
        EXPECT_NE(std::string(end.ToString().CStr()), "2013-03-02");
        EXPECT_LT(end.DayNumber(), XDate().SetYMD(2013, 9, 9).DayNumber()) << end.ToString().CStr();
    }
}

}  // namespace
