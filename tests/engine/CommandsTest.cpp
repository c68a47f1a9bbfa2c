// The shell's "test" and "params" commands answered by the engine, run as the
// host runs the program, against the engine tests' SIS.
#include "EngineSis.h"

#include "blackbox/BridgeRunner.h"

using namespace enginetest;

namespace {

// Each bridge fixes the clock, so log lines carry the time 09:30:00. It also points ODBCSYSINI and
// ODBCINI at the SIS folder, so the driver manager can resolve EngineSIS and fails to resolve
// NoSuchSIS.
struct SisBridge : BridgeRunner {
    SisBridge()
    {
        fakeTime("2013-10-01 09:30:00");
        env("ODBCSYSINI", SisFolder());
        env("ODBCINI", SisFolder() + "/odbc.ini");
    }
};

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(EngineCommands, TestCommandForConnectionAndSchool)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string record;
    };
    // Success exits 0 and failure exits 1. The school check fails when either the district (12) or
    // the school (999) does not match the SIS, and both failures give the same record.
    const Case cases[] = {
        {{"test", "--group=connection", "--dsn=EngineSIS", "--user=U", "--pwd=P"}, 0,
         "test\tconnection\tsuccess\tConnection Successful.\n"},
        {{"test", "--group=connection", "--dsn=NoSuchSIS", "--user=U", "--pwd=P"}, 1,
         "test\tconnection\tfail\tConnection Failed.\n"},
        {{"test", "--group=school", "--dsn=EngineSIS", "--user=U", "--pwd=P", "--district=7", "--school=100"}, 0,
         "test\tschool\tsuccess\tDistrict and School Validated.\n"},
        {{"test", "--group=school", "--dsn=EngineSIS", "--user=U", "--pwd=P", "--district=12", "--school=100"}, 1,
         "test\tschool\tfail\tDistrict and School Not Valid.\n"},
        {{"test", "--group=school", "--dsn=EngineSIS", "--user=U", "--pwd=P", "--district=7", "--school=999"}, 1,
         "test\tschool\tfail\tDistrict and School Not Valid.\n"},
    };
    for (const Case& c : cases) {
        // Each case gets a new bridge, so no environment or state from one run carries into the
        // next.
        SisBridge bridge;
        const BridgeResult r = bridge.run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << c.args[2];
        EXPECT_TRUE(Contains(r.out, c.record)) << r.out;
    }
}

// A connection test that fails keeps its record, and the log says why in the
// driver's words: the record alone sent people guessing at password, data
// source or server.
TEST(EngineCommands, AFailedConnectionTestLogsTheDriversText)
{
    SisBridge bridge;
    const BridgeResult r = bridge.run({"test", "--group=connection", "--dsn=NoSuchSIS", "--user=U", "--pwd=P"});
    EXPECT_EQ(r.exitCode, 1);
    const std::string driver =
        "[unixODBC][Driver Manager]Data source name not found and no default driver specified";
    // The expected line is at Error level with the fixed time, and it carries the driver's text
    // twice: once after the error number and once as Description.
    const std::string cause = "log\tError        \t09:30:00\t\tValidateConnection - Exception Occurred : "
                              "Error number: 80004005 " +
                              driver +
                              "  COM Error Code = 80004005, Code Meaning = Unspecified error  Source = ODBC, "
                              "Description = " +
                              driver + "\n";
    const size_t logged = r.out.find(cause);
    const size_t record = r.out.find("test\tconnection\tfail\tConnection Failed.\n");
    EXPECT_NE(logged, std::string::npos) << r.out;
    EXPECT_NE(record, std::string::npos) << r.out;
    // The cause must be logged before the fail record, so a reader meets the reason first.
    EXPECT_LT(logged, record) << r.out;
}

TEST(EngineCommands, ListsForTheSettingsScreens)
{
    SisBridge bridge;
    const BridgeResult schools =
        bridge.run({"params", "--paramkey=school", "--dsn=EngineSIS", "--user=U", "--pwd=P", "--district=7"});
    EXPECT_EQ(schools.exitCode, 0) << schools.out << schools.err;
    // Each school line carries the code and "name (code)". A code containing a quote passes
    // through unchanged.
    EXPECT_TRUE(Contains(schools.out, "\t100\tNorth (100)")) << schools.out;
    EXPECT_TRUE(Contains(schools.out, "\tO'Neil\tQuote (O'Neil)")) << schools.out;

    const BridgeResult teachers =
        bridge.run({"params", "--paramkey=teacher", "--dsn=EngineSIS", "--user=U", "--pwd=P", "--school=100"});
    EXPECT_EQ(teachers.exitCode, 0) << teachers.out << teachers.err;
    // Teachers are listed for the given school, keyed by F1 and shown as "Adams, Ann B (T01)".
    EXPECT_TRUE(Contains(teachers.out, "\tF1\tAdams, Ann B (T01)")) << teachers.out;
}
