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

}  // namespace
