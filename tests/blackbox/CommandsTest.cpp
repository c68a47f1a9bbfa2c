// The command handlers as the host sees them: "params", "test", "version",
// "defaults" and "run", in normal and in validate mode, on the real program:
// records in order, byte for byte, the exit code and the run-status files.
//
// Nothing here needs a database. Connection values name a data source that the
// scratch folder's (empty) ODBC configuration does not know, so every engine call
// fails the way it fails for a user whose data source is missing. The engine's own
// "log" records are left out where an engine call is made.
#include <gtest/gtest.h>

#include "BridgeRunner.h"

#include <climits>
#include <cstdlib>

namespace {

// Expected outputs too long to inline are read from these files in the source tree and compared
// byte for byte.
const std::string kGolden = std::string(KORVATH_SOURCE_DIR) + "/tests/blackbox/golden/";
// Each child's clock is frozen at this moment. kStamp, the "13:05:09" in logRecord and the
// "2013-09-09" in log file names all follow from it.
const std::string kNow = "2013-09-09 13:05:09";
const std::string kStamp = "2013/09/09 13:05:09\t";
// A progress frame is a start record with its step count, then an end record. kEmptyProgress is
// the zero-step frame that many failing cases expect.
const std::string kStart0 = "start_progress\t0\n";
const std::string kEnd = "end_progress\n";
const std::string kEmptyProgress = kStart0 + kEnd;
// It is appended to an output folder, so it starts with a slash. The space is part of the file
// name.
const std::string kStatusFile = "/Data ExtractorStatus.tmp";
// The "missing" records the cases expect on standard error, one line per key, in the order the
// checks report them.
const std::string kMissingGroup = "missing\tgroup\tGroup missing or blank.\n";
const std::string kMissingConnection =
    "missing\tdsn\tODBC DSN missing or blank.\nmissing\tuser\tUsername missing or blank.\n"
    "missing\tpwdencode\tPassword missing or blank.\n";
// Appended after a command's own arguments. These values pass the "missing" checks, so commands
// get as far as the engine.
const std::vector<std::string> kConnection = {"--dsn=NoSuchSource", "--user=U", "--pwd=P"};

// a is taken by value, so the caller's vector is never changed: {"run"} + {"--user=U"} returns a
// new {"run", "--user=U"}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The command's arguments followed by the three connection values; {"test", "--group=connection"}
// becomes five arguments.
std::vector<std::string> withConnection(const std::vector<std::string>& args) {
    return args + kConnection;
}

// A runner whose clock is frozen and whose ODBC configuration knows no data source.
struct Bridge : BridgeRunner {
    // ODBCSYSINI points the driver manager at the scratch folder, and no test here writes the
    // odbc.ini named below, so no data source exists.
    Bridge() {
        fakeTime(kNow);
        env("ODBCSYSINI", dir());
        env("ODBCINI", path("odbc.ini"));
    }
};

// Walks the output one line at a time, each line with its newline, and drops the lines starting
// with "log\t". For example, "log\tx\nend_progress\n" becomes "end_progress\n". A last line
// without a newline is kept or dropped by the same test.
std::string withoutLogRecords(const std::string& out) {
    std::string kept;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end + 1;
        // compare clamps the length at the string's end, so a line shorter than four bytes, such
        // as a final "ab", simply does not match and is kept.
        if (out.compare(at, 4, "log\t") != 0)
            kept += out.substr(at, end - at);
        at = end;
    }
    return kept;
}

// The line the program writes to the status file. For exit code 0 it is the stamp and
// "Succeeded\tSucceeded", whatever message is passed. Otherwise it is "Failed" and the message,
// e.g. (1, "Connection Failed.") gives "2013/09/09 13:05:09\tFailed\tConnection Failed.\r\n".
std::string statusLine(int exitCode, const std::string& message) {
    return kStamp + (exitCode == 0 ? "Succeeded\tSucceeded" : "Failed\t" + message) + "\r\n";
}

// The level is written as passed. Callers pad "Error" with eight spaces to the thirteen characters
// of "Informational", as the program writes it.
std::string logRecord(const std::string& level, const std::string& method,
                      const std::string& message) {
    return "log\t" + level + "\t13:05:09\t" + method + "\t" + message + "\n";
}

// The folder the program runs from, as it reports it.
std::string programFolder() {
    char resolved[PATH_MAX];
    // realpath resolves links so the folder matches the program's own report. If it fails, the
    // built path is used as given. The folder is everything before the last '/'.
    std::string program = ::realpath(KORVATH_BRIDGE, resolved) ? resolved : KORVATH_BRIDGE;
    return program.substr(0, program.rfind('/'));
}

// One progress step, then a version record ending with the help file's path below the program's
// folder.
std::string versionRecords() {
    return "start_progress\t1\nversion\tKorvath_DE\t2.1.0.0\t2.00.0033\tKorvath (Data "
           "Extractor)\t" +
           programFolder() + "/help/KorvathGuide.pdf\n" + kEnd;
}

// One command line and everything it should produce. The status file is checked against failure
// only when exitCode is not 0.
struct CommandCase {
    const char* what;
    std::vector<std::string> args;  // "--path=" and the output folder are added
    std::string out;
    std::string err;
    int exitCode;
    std::string failure;  // the status file's message when the exit code is not 0
};

// Each case gets its own runner, so a scratch folder and its files never carry over to the next
// case.
void runCases(const std::vector<CommandCase>& cases, bool dropLogRecords) {
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bridge bridge;
        const std::string folder = bridge.path("out");
        // "defaults" reads its path as a file and writes its status files beside
        // it, or into it when it is a folder: the folder is there from the start.
        ::mkdir(folder.c_str(), 0777);
        const BridgeResult r = bridge.run(c.args + std::vector<std::string>{"--path=" + folder});
        // Only standard output is filtered; a "log" line on standard error would still fail the
        // case.
        EXPECT_EQ(dropLogRecords ? withoutLogRecords(r.out) : r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Both status files are checked in every case. The outcome line carries the case's exit
        // code and message, and "finished" ends in CRLF whatever the outcome.
        EXPECT_EQ(readFileBytes(folder + kStatusFile), statusLine(c.exitCode, c.failure));
        EXPECT_EQ(readFileBytes(folder + "/finished_bridge.tmp"), "finished\r\n");
    }
}

}  // namespace

// Handlers that answer from the parameter registry alone.
TEST(Commands, RegistryAnswersWithTheirRecordsStatusAndExitCode) {
    // The failure message that every failing "params" case here leaves in the status file.
    const std::string params = "Failed retrieving parameters.";
    const std::string warning = "warning\tparams\tRequired params missing.\n";
    // "warning" records go to standard output inside the progress frame, while "missing" and
    // "error" records reach standard error. Group names must match in letter case: "Global" and
    // "Connection" are refused, though "global" and "connection" work.
    runCases(
        {
            {"version", {"version"}, versionRecords(), "", 0, ""},
            {"group connection",
             {"params", "--group=connection"},
             "start_progress\t5\n"
             "params\tdsnheader\theader\tData Source Name and Login Information\t\t\n"
             "params\tdsnlabel\tlabel\tPlease enter the Data Source Name of the ODBC Data Source "
             "that you set up to "
             "connect to the SMS Database\t\t\n"
             "params\tdsn\tedit\tODBC DSN\tName of DSN from existing Data Source\t\n"
             "params\tuser\tedit\tUsername\tUsername corresponding to ODBC DSN\t\n"
             "params\tpwdencode\tpassword\tPassword\tPassword  corresponding to ODBC DSN\t\n" +
                 kEnd,
             "",
             0,
             ""},
            {"group school",
             {"params", "--group=school"},
             "start_progress\t4\n"
             "params\tschoolheader\theader\tSchool Information\t\t\n"
             "params\tdistschlabel\tlabel\tPlease select the District and School that you wish to "
             "extract information "
             "for.\t\t\n"
             "params\tdistrict\tdistrict_list\tDistrict\tChoose the district number for your "
             "district\t\n"
             "params\tschool\tschool_list\tSchool Number\tChoose the School or Building number for "
             "your school\t\n" +
                 kEnd,
             "",
             0,
             ""},
            {"group global",
             {"params", "--group=global"},
             "start_progress\t13\n" + readFileBytes(kGolden + "params-global.txt") + kEnd,
             "",
             0,
             ""},
            {"unknown group",
             {"params", "--group=Global"},
             "warning\tgroup\tNo parameters for this group\n" + kEmptyProgress,
             "",
             1,
             params},
            // "pwd" is a valued key without a record of its own. The "missing" record
            // of the command's own "group" alternative, which failed before the
            // "paramkey" alternative passed, is still queued and comes out with the
            // next warning or error.
            {"unregistered key",
             {"params", "--paramkey=pwd"},
             "warning\tparamkey\tpwd does not exist in this Application.\n" + kEmptyProgress,
             kMissingGroup,
             1,
             params},
            {"type without a description",
             {"params", "--paramkey=dsn"},
             kEmptyProgress,
             "error\tNo Parameter Return Type Set\tNo parameter return set for type: edit\n",
             1,
             params},
            {"district list without connection values",
             {"params", "--paramkey=district"},
             "warning\tconnection\tRequired parameter missing.\n" + kEmptyProgress,
             kMissingGroup + kMissingConnection,
             1,
             params},
            {"school list without district", withConnection({"params", "--paramkey=school"}),
             warning + kEmptyProgress,
             kMissingGroup + "missing\tdistrict\tDistrict missing or blank.\n", 1, params},
            {"year without school",
             {"params", "--paramkey=year"},
             warning + kEmptyProgress,
             kMissingGroup + "missing\tschool\tSchool Number missing or blank.\n",
             1,
             params},
            // With its requirement met the queue is cleared before the description.
            {"year with school",
             {"params", "--paramkey=year", "--school=5"},
             kEmptyProgress,
             "error\tNo Parameter Return Type Set\tNo parameter return set for type: default\n",
             1,
             params},
            {"test group without its values",
             withConnection({"test", "--group=school", "--school=2"}),
             kStart0 +
                 "warning\tschool\tRequired parameter missing.\ntest\tschool\tfail\tParameter not "
                 "valid.\n" +
                 kEnd,
             "missing\tdistrict\tDistrict missing or blank.\n", 1, "Parameter not valid."},
            {"test group in another letter case",
             {"test", "--group=Connection"},
             kStart0 + "inc_progress\tBeginning test...\n" + kEnd,
             "error\tGroup Undefined\tGroup is undefined, there is a problem with the bridge, "
             "please report this "
             "problem to Halvane Support.\n",
             1,
             "Group is undefined, there is a problem with the bridge, please report this problem "
             "to Halvane Support."},
        },
        false);
}

// Handlers that ask the SIS through the engine; here the data source is missing.
TEST(Commands, EngineFailuresEndAsTheHostExpects) {
    const std::string params = "Failed retrieving parameters.";
    // Each case fails at the engine and exits with 1. The frame opens with zero steps and still
    // closes after the failure. Passing true strips the engine's "log" records before the
    // comparison.
    runCases(
        {
            {"connection test", withConnection({"test", "--group=connection"}),
             kStart0 +
                 "inc_progress\tBeginning test...\ntest\tconnection\tfail\tConnection Failed.\n" +
                 kEnd,
             "", 1, "Connection Failed."},
            {"school test",
             withConnection({"test", "--group=school", "--district=1", "--school=2"}),
             kStart0 +
                 "inc_progress\tBeginning test...\ntest\tschool\tfail\tDistrict and School Not "
                 "Valid.\n" +
                 kEnd,
             "", 1, "District and School Not Valid."},
            {"district list", withConnection({"params", "--paramkey=district"}),
             kStart0 +
                 "warning\tLoading District Failed\tLoading Districts failed.  Consult the logs to "
                 "discover what the "
                 "problem is.\n" +
                 kEnd,
             "", 1, params},
            {"school list", withConnection({"params", "--paramkey=school", "--district=1"}),
             kStart0 +
                 "warning\tLoading Schools Failed\tLoading Schools failed.  Consult the logs to "
                 "discover what the "
                 "problem is.\n" +
                 kEnd,
             "", 1, params},
            {"teacher list", withConnection({"params", "--paramkey=teacher", "--school=2"}),
             // The list reports its start as a progress step before it connects.
             kStart0 + "inc_progress\tLoading Teacher List\n" +
                 "warning\tteacher\tLoading Bridgelist failed.  Consult the logs to discover what "
                 "the problem is.\n" +
                 kEnd,
             "", 1, params},
        },
        true);
}

// Validate mode: the demonstration records chosen by the number, which is also the
// exit code; nothing touches a database.
TEST(Commands, ValidateModeDemonstrations) {
    const std::string params = "Failed retrieving parameters.";
    const std::string version = "Failed retrieving version.";
    const std::string test = "Failed testing parameters.";
    const std::string defaults = "Failed retrieving default settings.";
    const std::string start1 = "start_progress\t1\n";
    const std::string demoWarning = "warning\tconnection\tRequired parameter missing.\n";
    // The number decides how far each demonstration gets, and it is also the exit code. "version"
    // with 0 writes its full records, with 1 only the start record, with 2 nothing and with 7 an
    // empty frame; each non-zero number leaves "Failed\tFailed retrieving version." in the status
    // file. The "params" group form with 0 runs the real command, so the unknown group "nothing"
    // exits with 1. The group form with 2 or 3 leaves an empty message.
    runCases(
        {
            {"version 0", {"version", "--validate=0"}, versionRecords(), "", 0, ""},
            {"version 1", {"version", "--validate=1"}, start1, "", 1, version},
            {"version 2", {"version", "--validate=2"}, "", "", 2, version},
            {"version 7", {"version", "--validate=7"}, kEmptyProgress, "", 7, version},
            // The named group need not exist: the demonstration does not look.
            {"test 0",
             {"test", "--validate=0", "--group=nowhere"},
             kStart0 +
                 "inc_progress\tBeginning test...\ntest\tnowhere\tsuccess\tConnection "
                 "Successful.\n" +
                 kEnd,
             "",
             0,
             ""},
            {"test 1",
             {"test", "--validate=1", "--group=connection"},
             kStart0 + "test\tconnection\tfail\tParameter not valid.\n" + kEnd,
             "",
             1,
             "Parameter not valid."},
            {"test 2", {"test", "--validate=2", "--group=connection"}, "", "", 2, test},
            {"test 3", {"test", "--validate=3", "--group=connection"}, kStart0, "", 3, test},
            {"test 4", {"test", "--validate=4", "--group=connection"}, kEmptyProgress, "", 4, test},
            {"defaults 0", {"defaults", "--validate=0"}, kEmptyProgress, "", 0, ""},
            {"defaults 2", {"defaults", "--validate=2"}, "", "", 2, defaults},
            {"defaults 3", {"defaults", "--validate=3"}, kStart0, "", 3, defaults},
            {"defaults 5", {"defaults", "--validate=5"}, kEmptyProgress, "", 5, defaults},
            {"group form 0 runs the command",
             {"params", "--validate=0", "--group=nothing"},
             "warning\tgroup\tNo parameters for this group\n" + kEmptyProgress,
             "",
             1,
             params},
            {"group form 1",
             {"params", "--validate=1", "--group=school"},
             kEmptyProgress,
             "",
             1,
             params},
            // A result other than 1 keeps the handler's message, here none.
            {"group form 2", {"params", "--validate=2", "--group=school"}, "", "", 2, ""},
            {"group form 3", {"params", "--validate=3", "--group=school"}, kStart0, "", 3, ""},
            {"group form 4",
             {"params", "--validate=4", "--group=school"},
             "warning\tgroup\tNo parameters for this group\n" + kEmptyProgress,
             "",
             4,
             "No parameters for this group"},
            {"district list 0", withConnection({"params", "--validate=0", "--paramkey=district"}),
             "year_list\tdistrict\t1\tFirst District (1)\t\nyear_list\tdistrict\t2\tSecond "
             "District (2)\t\n"
             "year_list\tdistrict\t3\tThird District (3)\t\n",
             "", 0, ""},
            {"school list 0",
             withConnection({"params", "--validate=0", "--paramkey=school", "--district=1"}),
             "year_list\tschool\t1\tElementary (1)\t\nyear_list\tschool\t2\tMiddle (2)\t\n"
             "year_list\tschool\t3\tHigh School (3)\t\n",
             "", 0, ""},
            {"teacher list 0",
             {"params", "--validate=0", "--paramkey=teacher"},
             "bridgelist\tteacher\t1\tOrvik\t\nbridgelist\tteacher\t2\tKaelo\t\nbridgelist\tteacher"
             "\t3\tUme-lise\t\n",
             "",
             0,
             ""},
            {"type without a demonstration 0",
             {"params", "--validate=0", "--paramkey=user"},
             kEnd,
             "error\tNo Parameter Return Type Set\tNo parameter return set for type: edit\n",
             1,
             params},
            // The requirement checks run before the demonstration, as outside validate mode.
            {"district list 0 without connection values",
             {"params", "--validate=0", "--paramkey=district"},
             demoWarning + kEmptyProgress,
             kMissingGroup + kMissingConnection,
             1,
             params},
            // The demonstration's own "missing" record is queued and never written.
            {"parameter form 1",
             {"params", "--validate=1", "--paramkey=school"},
             demoWarning + kEmptyProgress,
             kMissingGroup,
             1,
             params},
            {"parameter form 2", {"params", "--validate=2", "--paramkey=school"}, "", "", 2, ""},
            {"parameter form 3",
             {"params", "--validate=3", "--paramkey=school"},
             kStart0,
             "",
             3,
             ""},
            {"parameter form 4",
             {"params", "--validate=4", "--paramkey=school"},
             "warning\tparamkey\tschool does not exist in this App.\n" + kEmptyProgress,
             kMissingGroup,
             4,
             "school does not exist in this App."},
            {"parameter form 9",
             {"params", "--validate=9", "--paramkey=school"},
             kEmptyProgress,
             "",
             9,
             ""},
        },
        false);
}

// A validate "run" goes through the run set-up (log file, run-status files), then
// writes its demonstration instead of extracting.
TEST(Commands, ValidateRunDemonstratesAfterTheRunSetUp) {
    // Ten progress steps, so the demonstration for 0 opens with "start_progress\t10".
    const std::string steps =
        "inc_progress\tStart Extraction...\n"
        "inc_progress\tValidate Connection Successful, using Oracle (ODBC) with prefix.\n"
        "inc_progress\tReading Look up Tables\n"
        "inc_progress\tReading Custom Field List...\n"
        "inc_progress\tReading Student Transportation...\n"
        "inc_progress\tReading Student Demographics...\n"
        "inc_progress\tReading Student Grades...\n"
        "inc_progress\tReading Student Period Attendance (08/25/2008 to 08/31/2008)...\n"
        "inc_progress\tReading Cached Period Attendance...\n"
        "inc_progress\tExport complete.\n";
    // n is both the validate number and the expected exit code; records is what follows the two
    // set-up log records.
    const struct {
        int n;
        std::string records;
    } cases[] = {{0, "start_progress\t10\n" + steps + kEnd},
                 {1, kEmptyProgress},
                 {2, ""},
                 {3, kStart0},
                 {5, kEmptyProgress}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Bridge bridge;
        const std::string folder = bridge.path("out");
        const BridgeResult r =
            bridge.run(std::vector<std::string>{"run", "--validate=" + std::to_string(c.n),
                                                "--path=" + folder, "--district=1", "--school=9"} +
                       kConnection);
        // The log file's name carries the school number 9 and the frozen date. It lies in the
        // output folder because no log folder is given.
        const std::string logFile = folder + "/Korvath-9-2013-09-09.log";
        // For every number, the run set-up's two log records come first, before any demonstration
        // record.
        EXPECT_EQ(r.out, logRecord("Informational", "LogManager::setupLogFile",
                                   "Log file " + logFile + " setup.") +
                             logRecord("Informational", "",
                                       "Halvane Data Extractor for Korvath started.") +
                             c.records);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, c.n);
        // The running-status file is written at set-up and still says "Extract Running" after the
        // run, for every number.
        EXPECT_EQ(readFileBytes(folder + "/ZazozaDtatus.tmp"), kStamp + "Extract Running\r\n");
        // Every non-zero number ends with the same extraction message, while 0 writes the success
        // line.
        EXPECT_EQ(readFileBytes(folder + kStatusFile), statusLine(c.n, "Failed on extraction."));
        EXPECT_TRUE(fileExists(logFile));
    }
}

// "help" is answered by the usage text before validate mode is looked at.
TEST(Commands, HelpIgnoresValidateMode) {
    Bridge bridge;
    const BridgeResult r = bridge.run({"help", "--validate=0", "--path=" + bridge.path("out")});
    // Usage goes to standard error and the exit code is 1, yet an empty progress frame is still
    // written on standard output.
    EXPECT_EQ(r.out, kEmptyProgress);
    EXPECT_EQ(r.err, readFileBytes(kGolden + "usage.txt"));
    EXPECT_EQ(r.exitCode, 1);
    // The output folder is never created, so "help" leaves no status files.
    EXPECT_FALSE(fileExists(bridge.path("out")));
}

// "defaults" finds VwConfig.xml below the roaming application-data folder
// ($XDG_CONFIG_HOME, here the scratch folder's .config) and reports its blocks.
TEST(Commands, DefaultsReportTheHostsStoredSettings) {
    // One block holding all six reported attributes and one more, SISName, which the report leaves
    // out.
    const std::string full =
        "<VwSchoolConf SISImportFolder='C:\\Import\\A' SISDSN='KorvathSis' SISUserName='reader' "
        "SISPassword='KLMN' "
        "SISSchoolDistrict='7' SchoolNumber='0042' SISName='ignored'/>";
    // The six settings come in this order: path, dsn, user, pwdencode, district, school.
    const std::string fullBlock =
        "start_setting\nsetting\tdefault\tpath\tC:"
        "\\Import\\A\nsetting\tconnection\tdsn\tKorvathSis\n"
        "setting\tconnection\tuser\treader\nsetting\tconnection\tpwdencode\tKLMN\nsetting\tschool\t"
        "district\t7\n"
        "setting\tschool\tschool\t0042\nend_setting\n";
    // A block without attributes still yields all six lines, each with an empty value.
    const std::string emptyBlock =
        "start_"
        "setting\nsetting\tdefault\tpath\t\nsetting\tconnection\tdsn\t\nsetting\tconnection\tuser\t"
        "\n"
        "setting\tconnection\tpwdencode\t\nsetting\tschool\tdistrict\t\nsetting\tschool\tschool\t\n"
        "end_setting\n";
    // A file with a single block that holds only a school number, so each search row's result
    // shows which file was read.
    const auto oneBlock = [](const std::string& school) {
        return "<VwSchoolConfFile><VwSchoolConf SchoolNumber='" + school + "'/></VwSchoolConfFile>";
    };
    // The frame counts one step per block: one here, two for the file with two blocks (one of them
    // nested deeper), and none when there is no block.
    const auto schoolOnly = [](const std::string& school) {
        return "start_progress\t1\nstart_"
               "setting\nsetting\tdefault\tpath\t\nsetting\tconnection\tdsn\t\n"
               "setting\tconnection\tuser\t\nsetting\tconnection\tpwdencode\t\nsetting\tschool\tdis"
               "trict\t\n"
               "setting\tschool\tschool\t" +
               school + "\nend_setting\n" + kEnd;
    };
    // The rows fix the search order. A file in the appPath folder, in its parent or at the top of
    // $XDG_CONFIG_HOME is read before one in a sibling folder. Siblings go in name order, and the
    // file name matches in any letter case. A file that is read but rejected writes its error
    // before an empty frame, while a file that cannot be found writes its error inside the frame.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>>
            files;            // below $XDG_CONFIG_HOME; "/" ending: a folder
        std::string records;  // after the "appPath" log record; "@CFG@" is $XDG_CONFIG_HOME
        int exitCode;
    } cases[] = {
        {"the usual place, a nested block and one without attributes",
         {{"Wexmoor/VwKorvath/VwConfig.xml",
           "<?xml version='1.0'?>\n<VwSchoolConfFile>\n " + full +
               "\n <Schools><Old><VwSchoolConf/></Old></Schools>\n <VwUser "
               "ID='x'/>\n</VwSchoolConfFile>\n"}},
         "start_progress\t2\n" + fullBlock + emptyBlock + kEnd,
         0},
        {"no block",
         {{"Wexmoor/VwKorvath/VwConfig.xml", "<VwSchoolConfFile/>"}},
         kEmptyProgress,
         0},
        {"a sibling folder of the host's",
         {{"Wexmoor/Other/VwConfig.xml", oneBlock("S")}},
         schoolOnly("S"),
         0},
        {"two sibling folders: the first by name wins",
         {{"Wexmoor/Beta/VwConfig.xml", oneBlock("B")},
          {"Wexmoor/Alpha/VwConfig.xml", oneBlock("A")}},
         schoolOnly("A"),
         0},
        {"the host's folder itself",
         {{"Wexmoor/VwConfig.xml", oneBlock("W")}, {"Wexmoor/Alpha/VwConfig.xml", oneBlock("A")}},
         schoolOnly("W"),
         0},
        {"the folder above the host's",
         {{"VwConfig.xml", oneBlock("U")}, {"Wexmoor/Alpha/VwConfig.xml", oneBlock("A")}},
         schoolOnly("U"),
         0},
        {"a name in another letter case",
         {{"Wexmoor/VwKorvath/vwconfig.XML", oneBlock("L")}},
         schoolOnly("L"),
         0},
        // Each failure says why, at level 3.
        {"an empty file",
         {{"Wexmoor/VwKorvath/VwConfig.xml", ""}},
         logRecord("Error        ", "SISConfig::commandDefaults",
                   "XML parse error at line 1, column 1: unexpected end of file") +
             kEmptyProgress,
         1},
        {"not well-formed",
         {{"Wexmoor/VwKorvath/VwConfig.xml", "<VwSchoolConfFile><VwSchoolConf>"}},
         logRecord("Error        ", "SISConfig::commandDefaults",
                   "XML parse error at line 1, column 33: unexpected end of file") +
             kEmptyProgress,
         1},
        {"another document element",
         {{"Wexmoor/VwKorvath/VwConfig.xml", "<VwUserFile><VwSchoolConf/></VwUserFile>"}},
         logRecord("Error        ", "SISConfig::commandDefaults",
                   "The file is not a valid VwConfig.xml file.  May be empty.") +
             kEmptyProgress,
         1},
        {"no host folder",
         {{"Elsewhere/VwKorvath/VwConfig.xml", oneBlock("E")}},
         kStart0 +
             logRecord("Error        ", "SISConfig::commandDefaults",
                       "Cannot find AppDataPath: @CFG@/Wexmoor/VwKorvath") +
             kEnd,
         1},
        {"no file in the host's folders",
         {{"Wexmoor/Empty/", ""}},
         kStart0 +
             logRecord("Error        ", "SISConfig::commandDefaults",
                       "Could not open: @CFG@/Wexmoor/Empty/VwConfig.xml (No such file or directory)") +
             kEnd,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bridge bridge;
        // The runner sets XDG_CONFIG_HOME to this folder, so every file made below it lands where
        // the program searches.
        const std::string config = bridge.path(".config");
        for (const auto& file : c.files) {
            const std::string target = config + "/" + file.first;
            // The parent folders are made through the shell with mkdir -p, so deep paths and
            // folders that already exist both work.
            std::system(("mkdir -p '" + target.substr(0, target.rfind('/')) + "'").c_str());
            if (target.back() != '/')
                writeFileBytes(target, file.second);
        }
        const BridgeResult r = bridge.run({"defaults"});
        // Every search run starts by logging the appPath it derived. It is the same folder in all
        // rows, even when the file read lies elsewhere or the folder does not exist.
        EXPECT_EQ(r.out, logRecord("Informational", "SISConfig::AppDataPath",
                                   "appPath: " + config + "/Wexmoor/VwKorvath") +
                             replaceAll(c.records, "@CFG@", config));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

// With "path" the host's file is named directly and nothing is searched; a folder
// there cannot be opened, which the record says with the system's reason, and the
// status files then go into that folder.
TEST(Commands, DefaultsWithAPathReadThatFileOnly) {
    Bridge bridge;
    const std::string file = bridge.path("host.xml");
    // The file holds one block with only SISDSN, which the report gives back as the dsn setting.
    writeFileBytes(file, "<VwSchoolConfFile><VwSchoolConf SISDSN='D'/></VwSchoolConfFile>");
    const std::string appPath =
        logRecord("Informational", "SISConfig::AppDataPath",
                  "appPath: " + bridge.path(".config") + "/Wexmoor/VwKorvath");
    BridgeResult r = bridge.run({"defaults", "--path=" + file});
    // With "--path" there is no appPath record at all.
    EXPECT_EQ(r.out.find(appPath), std::string::npos);
    EXPECT_NE(r.out.find("setting\tconnection\tdsn\tD\n"), std::string::npos);
    EXPECT_EQ(r.exitCode, 0);

    const std::string folder = bridge.path("out");
    std::system(("mkdir -p '" + folder + "'").c_str());
    // The second run names a folder; opening it as a file fails with the system's "Is a
    // directory".
    r = bridge.run({"defaults", "--path=" + folder});
    EXPECT_EQ(r.out, kStart0 +
                         logRecord("Error        ", "SISConfig::commandDefaults",
                                   "Could not open: " + folder + " (Is a directory)") +
                         kEnd);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFileBytes(folder + kStatusFile),
              statusLine(1, "Failed retrieving default settings."));
}

// "run": the log is copied next to the import files unless a file of its name is
// already there; the run's outcome reaches the status file and the exit code.
TEST(Commands, RunCopiesTheLogAndReportsAFailedExtraction) {
    const std::string logName = "Korvath-9-2013-09-09.log";
    const std::vector<std::string> values = withConnection({"--district=1", "--school=9"});
    {
        SCOPED_TRACE("separate log folder");
        Bridge bridge;
        const std::string folder = bridge.path("out");
        const std::string logs = bridge.path("logs");
        // Output and log folders are separate paths and neither exists beforehand, so the run
        // creates both.
        const BridgeResult r = bridge.run(
            std::vector<std::string>{"run", "--path=" + folder, "--logpath=" + logs} + values);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(readFileBytes(folder + kStatusFile), statusLine(1, "Failed on extraction."));
        EXPECT_EQ(readFileBytes(folder + "/ZazozaDtatus.tmp"), kStamp + "Extract Running\r\n");
        const std::string log = readFileBytes(logs + "/" + logName);
        EXPECT_NE(log.find("Command: run"), std::string::npos);
        // The copy in the output folder matches the log folder's file byte for byte.
        EXPECT_EQ(readFileBytes(folder + "/" + logName), log);
    }
    {
        SCOPED_TRACE("a copy already in the output folder is kept");
        Bridge bridge;
        // The output folder is made beforehand so that it can hold the earlier file.
        const std::string folder = bridge.path("out");
        std::system(("mkdir -p '" + folder + "'").c_str());
        writeFileBytes(folder + "/" + logName, "earlier copy\r\n");
        const BridgeResult r =
            bridge.run(std::vector<std::string>{"run", "--path=" + folder,
                                                "--logpath=" + bridge.path("logs")} +
                       values);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(readFileBytes(folder + "/" + logName), "earlier copy\r\n");
    }
    {
        SCOPED_TRACE("school number full of unsafe characters");
        Bridge bridge;
        const std::string folder = bridge.path("out");
        const std::string logs = bridge.path("logs");
        // Unsafe characters in the school number, the slash included, become '_' in the log file
        // name, while letters and dots stay. The name therefore stays a single file inside each
        // folder.
        const BridgeResult r =
            bridge.run({"run", "--path=" + folder, "--logpath=" + logs, "--district=1",
                        "--school=../x y*\xc3\xa9:\"<|>?\\", "--dsn=D", "--user=U", "--pwd=P"});
        EXPECT_EQ(r.exitCode, 1);
        const std::string safeName = "Korvath-.._x_y_________-2013-09-09.log";
        EXPECT_TRUE(fileExists(logs + "/" + safeName));
        // The log and its copy carry the same cleaned name.
        EXPECT_TRUE(fileExists(folder + "/" + safeName));
    }
}

// A log folder that cannot be written sends the log to the documents folder, and
// the run goes on; an output folder that cannot be written fails the run cleanly.
// (Tests run as root, so "cannot be written" is a path below a regular file.)
TEST(Commands, RunWithFoldersThatCannotBeWritten) {
    const std::string logName = "Korvath-9-2013-09-09.log";
    const std::vector<std::string> values = withConnection({"--district=1", "--school=9"});
    {
        SCOPED_TRACE("log folder");
        Bridge bridge;
        // Every path below this regular file fails to open with "Not a directory".
        writeFileBytes(bridge.path("file"), "x");
        const std::string folder = bridge.path("out");
        const std::string logs = bridge.path("file/logs");
        const BridgeResult r = bridge.run(
            std::vector<std::string>{"run", "--path=" + folder, "--logpath=" + logs} + values);
        // The fallback documents folder lies below HOME, which the runner sets to the scratch
        // folder.
        const std::string documents = bridge.path("Documents");
        // The whole path of each file, and why the first could not be opened.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
                  "error\tLog File Error\tCould not write to: " + logs + "/" + logName +
                      " (Not a directory). Will now write to: " + documents + "/" + logName + "\n");
        // The failure is also the very first record on standard output, at position 0.
        EXPECT_EQ(r.out.find(logRecord("Error        ", "LogManager::setupLogFile",
                                       "Log file " + logs + "/" + logName + " cannot be opened.")),
                  0u);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(readFileBytes(folder + kStatusFile), statusLine(1, "Failed on extraction."));
        const std::string log = readFileBytes(documents + "/" + logName);
        EXPECT_NE(log.find("Command: run"), std::string::npos);
        // The copy next to the output is made from the log in the documents folder.
        EXPECT_EQ(readFileBytes(folder + "/" + logName), log);
    }
    {
        SCOPED_TRACE("output folder");
        Bridge bridge;
        writeFileBytes(bridge.path("file"), "x");
        // Without "--logpath" the log goes into the output folder, so it also falls back to the
        // documents folder before the run fails.
        const std::string folder = bridge.path("file/out");
        const BridgeResult r =
            bridge.run(std::vector<std::string>{"run", "--path=" + folder} + values);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
                  "error\tLog File Error\tCould not write to: " + folder + "/" + logName +
                      " (Not a directory). Will now write to: " + bridge.path("Documents") + "/" + logName +
                      "\n");
        EXPECT_EQ(r.exitCode, 1);
        // The blocking file keeps its one byte "x".
        EXPECT_EQ(readFileBytes(bridge.path("file")), "x");
        EXPECT_TRUE(fileExists(bridge.path("Documents/" + logName)));
    }
}

// The logging style "extract" keeps log lines on the console until the run starts,
// then writes them to the log file only.
TEST(Commands, ExtractStyleSilencesTheConsoleOnceTheRunStarts) {
    const std::string started =
        logRecord("Informational", "", "Halvane Data Extractor for Korvath started.");
    for (const bool extract : {false, true}) {
        SCOPED_TRACE(extract ? "extract" : "both outputs");
        Bridge bridge;
        const std::string logs = bridge.path("logs");
        std::vector<std::string> args =
            withConnection({"run", "--path=" + bridge.path("out"), "--logpath=" + logs,
                            "--district=1", "--school=9"});
        // "--log=extract" is added after the other arguments; nothing else differs between the two
        // runs.
        if (extract)
            args.push_back("--log=extract");
        const BridgeResult r = bridge.run(args);
        // The "started" record marks where the run begins. Everything before it is set-up and is
        // logged to the console in both styles.
        const size_t at = r.out.find(started);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string afterStart = r.out.substr(at + started.size());
        // This is true exactly when no "log" line follows the start record, which the extract
        // style must give and the other style must not.
        EXPECT_EQ(withoutLogRecords(afterStart) == afterStart, extract) << afterStart;
        EXPECT_EQ(r.exitCode, 1);
        // What the console no longer shows is in the file.
        const std::string log = readFileBytes(logs + "/Korvath-9-2013-09-09.log");
        // Progress lines reach the log file in both styles.
        EXPECT_NE(log.find("Progress      : Starting Execution..."), std::string::npos);
    }
}

// The switches reach the task as its ExtractFlags, which set the progress total of
// the run (look-up tables 26 and 2 more, the data sets 31, and the attendance
// update one window plus 1: on 2013-09-09 without SchoolConfig.xml the window
// starts on 2013-09-03).
TEST(Commands, RunHandsTheExtractFlagsToTheTask) {
    // With no switch the total equals that of "--all"; "--demo" and "--att" each lower it, and
    // together they lower it further.
    const struct {
        std::vector<std::string> switches;
        const char* total;
    } cases[] = {{{}, "61"},
                 {{"--all"}, "61"},
                 {{"--demo"}, "59"},
                 {{"--demo", "--att"}, "28"},
                 {{"--all", "--att"}, "30"},
                 {{"--att"}, "30"}};
    for (const auto& c : cases) {
        Bridge bridge;
        // Each row gets a fresh runner; between rows only the switches after the connection values
        // change.
        const BridgeResult r = bridge.run(
            withConnection({"run", "--path=" + bridge.path("out"), "--district=1", "--school=9"}) +
            c.switches);
        // The total is searched for as a whole line after a newline, because log records come
        // first. The tab and the trailing newline keep "61" from matching inside a longer number.
        EXPECT_NE(r.out.find(std::string("\nstart_progress\t") + c.total + "\n"), std::string::npos)
            << r.out;
    }
}
