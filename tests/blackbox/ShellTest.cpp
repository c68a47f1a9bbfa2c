// The application shell as the host sees it: records on standard output and
// standard error, exit code, log file and run-status files of the real program.
#include <gtest/gtest.h>

#include "BridgeRunner.h"

#include <QString>
#include <QSysInfo>

#include <dirent.h>

#include <algorithm>

namespace {

// Expected texts come from files under the folder named by KORVATH_SOURCE_DIR; golden() appends a
// file name to this path.
const std::string kGolden = std::string(KORVATH_SOURCE_DIR) + "/tests/blackbox/golden/";
// Every test fakes the clock to this instant, so the 13:05:09 in records, the 2013/09/09 in status
// lines and the -2013-09-09 in log file names all follow from it.
const std::string kNow = "2013-09-09 13:05:09";
// An empty progress block with no steps; the shell prints it on standard output after a parser
// complaint or a missing-parameter report.
const std::string kEmptyProgress = "start_progress\t0\nend_progress\n";

std::string golden(const std::string& name) { return readFileBytes(kGolden + name); }

// A parser complaint shows up twice on standard output: first as a log record at Warning level
// from AppBase::qMessageOutput, with the level padded by blanks, then as a warning record under
// "options". For example, optionsWarning("Unknown option -v") gives exactly those two lines.
std::string optionsWarning(const std::string& text)
{
    return "log\tWarning      \t13:05:09\tAppBase::qMessageOutput\t" + text + "\nwarning\toptions\t" + text + "\n";
}

// A folder that does not exist gives an empty list. The "no status file" checks depend on this,
// because in those cases the output folder is never created.
std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // Sorted so that comparisons with expected vectors do not depend on the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

// One early-ending command with the exact standard output, standard error and exit code it must
// produce.
struct Case
{
    const char* what;
    std::vector<std::string> args;   // "@OUT@" stands for the output folder
    std::string out;
    std::string err;                 // "@USAGE@" stands for the usage text
    int exitCode;
};

// Arguments without "@OUT@" pass through unchanged.
std::vector<std::string> withFolder(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<std::string> result;
    for (const auto& arg : args)
        result.push_back(replaceAll(arg, "@OUT@", folder));
    return result;
}

}  // namespace

// Commands that end before any handler runs (parse failure, help, missing values)
// or in the "not defined" report: exact records, exit code, and status files only
// where a handler's finish step ran.
TEST(Shell, EarlyEndsWriteTheirRecordsAndExitCodes)
{
    // Read once and substituted for "@USAGE@" in each case's expected standard error.
    const std::string usage = golden("usage.txt");
    // Parser failures print the warning and the empty progress block, put the usage on standard
    // error and exit with 1. A lone "--" is different: it exits with 2, prints no progress block
    // and leaves standard error empty. Missing-parameter cases list each missing key on standard
    // error.
    const std::vector<Case> cases = {
        {"no arguments", {}, optionsWarning("Lacking required argument") + kEmptyProgress, "@USAGE@", 1},
        {"help command", {"help", "--path=@OUT@"}, kEmptyProgress, "@USAGE@", 1},
        {"help switch with a command", {"version", "--help", "--path=@OUT@"}, kEmptyProgress, "@USAGE@", 1},
        {"unknown option", {"run", "--Path=x"}, optionsWarning("Unknown option --Path") + kEmptyProgress, "@USAGE@", 1},
        {"short option", {"run", "-verbose"}, optionsWarning("Unknown option -v") + kEmptyProgress, "@USAGE@", 1},
        {"second command", {"run", "test"}, optionsWarning("Too many arguments --test") + kEmptyProgress, "@USAGE@", 1},
        {"lone two dashes", {"run", "--"}, optionsWarning("'--' feature not supported, yet"), "", 2},
        {"params without group or key", {"params", "--path=@OUT@"},
         "warning\tparams\tRequired parameter missing.\n" + kEmptyProgress,
         "missing\tgroup\tGroup missing or blank.\nmissing\tparamkey\tParam Key missing or blank.\n", 1},
        {"test without group", {"test", "--path=@OUT@"}, "warning\ttest\tRequired parameter missing.\n" + kEmptyProgress,
         "missing\tgroup\tGroup missing or blank.\n", 1},
        {"run with only a folder", {"run", "--path=@OUT@"},
         "warning\tconnection\tRequired parameter missing.\n" + kEmptyProgress,
         "missing\tdsn\tODBC DSN missing or blank.\nmissing\tuser\tUsername missing or blank.\n"
         "missing\tpwdencode\tPassword missing or blank.\n",
         1},
        {"run with an empty user", {"run", "--path=@OUT@", "--dsn=D", "--user=", "--pwd=p", "--district=1", "--school=2"},
         "warning\tconnection\tRequired parameter missing.\n" + kEmptyProgress,
         // The second alternative also lacks "pwdencode"; "user" is not repeated.
         "missing\tuser\tUsername missing or blank.\nmissing\tpwdencode\tPassword missing or blank.\n", 1},
        {"run without district", {"run", "--path=@OUT@", "--dsn=D", "--user=U", "--pwd=p", "--school=2"},
         "warning\tschool\tRequired parameter missing.\n" + kEmptyProgress,
         "missing\tdistrict\tDistrict missing or blank.\n", 1},
        {"run without folder", {"run", "--dsn=D", "--user=U", "--pwdencode=KL", "--district=1", "--school=2"},
         "warning\trun\tRequired parameter missing.\n" + kEmptyProgress, "missing\tpath\tGRX Folder missing or blank.\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh runner for each case, so its folder and environment from one case never reach
        // the next.
        BridgeRunner bridge;
        bridge.fakeTime(kNow);
        const std::string folder = bridge.path("out");
        const BridgeResult r = bridge.run(withFolder(c.args, folder));
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, replaceAll(c.err, "@USAGE@", usage));
        EXPECT_EQ(r.exitCode, c.exitCode);
        // None of these cases writes the output folder, so listFolder must find nothing there.
        EXPECT_TRUE(listFolder(folder).empty()) << "no status file may be written";
    }
}

TEST(Shell, UndefinedCommandIsReportedAndFailsWithStatusFiles)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string folder = bridge.path("out");
    // The toolkit's GUI options are taken out before the parser sees them.
    const BridgeResult r = bridge.run({"-style", "motif", "-reverse", "Run", "--path=" + folder});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error\tApp Problem\tThis command has not been defined: Run\n");
    EXPECT_EQ(r.exitCode, 1);
    // Unlike the early ends, this path runs the finish step, which writes exactly these two status
    // files.
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"Data ExtractorStatus.tmp", "finished_bridge.tmp"}));
    // Status lines use slashes in the date, tabs between fields and end in CRLF.
    EXPECT_EQ(readFileBytes(folder + "/Data ExtractorStatus.tmp"),
              "2013/09/09 13:05:09\tFailed\tCommand not defined.\r\n");
    EXPECT_EQ(readFileBytes(folder + "/finished_bridge.tmp"), "finished\r\n");
}

TEST(Shell, RunSetUpWritesTheLogFileAndRunStatusFiles)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string folder = bridge.path("out");
    const std::string logs = bridge.path("logs");
    // The output folder has to exist before the stale status files can be placed in it.
    std::system(("mkdir -p '" + folder + "'").c_str());
    // Stale files from an earlier run: the run must delete finished.tmp and overwrite
    // ZazozaDtatus.tmp.
    writeFileBytes(folder + "/finished.tmp", "finished\r\n");
    writeFileBytes(folder + "/ZazozaDtatus.tmp", "x\tsucceeded\r\n");
    const BridgeResult r = bridge.run({"run", "--path=" + folder, "--logpath=" + logs, "--dsn=Sis", "--user=U",
                                       "--pwdencode=LMNO", "--district=1", "--school=12 3/A", "--demo"});
    // The log file: named from the school with unsafe characters replaced, header
    // blocks, then the run summary (everything after it belongs to the run itself).
    const std::string logName = "Korvath-12_3_A-2013-09-09.log";
    ASSERT_EQ(listFolder(logs), std::vector<std::string>{logName});
    // The golden start of the log holds placeholders for paths, the OS name and the program, which
    // depend on the machine and the temporary folder.
    std::string expected = golden("run-log-start.txt");
    expected = replaceAll(expected, "@LOGS@", logs);
    expected = replaceAll(expected, "@OUT@", folder);
    expected = replaceAll(expected, "@OS@", QSysInfo::prettyProductName().toStdString());
    expected = replaceAll(expected, "@BRIDGE@", bridge.program());
    const std::string log = readFileBytes(logs + "/" + logName);
    // Only the prefix is compared; whatever follows the run summary belongs to the run itself.
    EXPECT_EQ(log.substr(0, expected.size()), expected);
    // A position of 0 means these two records open standard output.
    EXPECT_EQ(r.out.find("log\tInformational\t13:05:09\tLogManager::setupLogFile\tLog file " + logs + "/" + logName +
                         " setup.\nlog\tInformational\t13:05:09\t\tHalvane Data Extractor for Korvath started.\n"),
              0u);
    // The run-status files of the start of a run, and the finish step's.
    EXPECT_FALSE(fileExists(folder + "/finished.tmp"));
    EXPECT_EQ(readFileBytes(folder + "/ZazozaDtatus.tmp"), "2013/09/09 13:05:09\tExtract Running\r\n");
    EXPECT_EQ(readFileBytes(folder + "/finished_bridge.tmp"), "finished\r\n");
    // Only the first 20 bytes are checked: the date, the time and the tab.
    EXPECT_EQ(readFileBytes(folder + "/Data ExtractorStatus.tmp").substr(0, 20), "2013/09/09 13:05:09\t");
}

// The seven-file limit counts only the files of the run's own base name: the files
// of school 123 survive the runs of school 12, then the oldest two of them go.
TEST(Shell, LogRotationKeepsSevenFilesOfTheOwnBaseNameOnly)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string folder = bridge.path("out");
    std::system(("mkdir -p '" + folder + "'").c_str());
    std::vector<std::string> school123;
    // Eight dated logs for school 123, days 1 to 8, one over the limit of seven.
    for (int day = 1; day <= 8; ++day) {
        school123.push_back("Korvath-123-2013-09-0" + std::to_string(day) + ".log");
        writeFileBytes(folder + "/" + school123.back(), "old\r\n");
    }
    // Not counted by the rotation: if it were, the second run would find ten files, remove three
    // and delete day 3 as well.
    writeFileBytes(folder + "/Korvath-123-notes.log", "kept\r\n");
    const std::vector<std::string> common = {"--path=" + folder, "--dsn=D", "--user=U", "--pwd=p", "--district=1"};
    std::vector<std::string> args = {"run", "--school=12"};
    args.insert(args.end(), common.begin(), common.end());
    // A run of school 12 uses the base name "Korvath-12-"; school 123's files must not match it,
    // so none of them may go.
    bridge.run(args);
    for (const auto& name : school123)
        EXPECT_TRUE(fileExists(folder + "/" + name)) << name;
    EXPECT_TRUE(fileExists(folder + "/Korvath-12-2013-09-09.log"));

    // Now eight old files plus the new one make nine. Keeping seven removes the oldest two, days 1
    // and 2.
    args[1] = "--school=123";
    bridge.run(args);
    EXPECT_FALSE(fileExists(folder + "/" + school123[0]));
    EXPECT_FALSE(fileExists(folder + "/" + school123[1]));
    for (size_t i = 2; i < school123.size(); ++i)
        EXPECT_TRUE(fileExists(folder + "/" + school123[i])) << school123[i];
    EXPECT_TRUE(fileExists(folder + "/Korvath-123-2013-09-09.log"));
    EXPECT_TRUE(fileExists(folder + "/Korvath-123-notes.log"));
    EXPECT_TRUE(fileExists(folder + "/Korvath-12-2013-09-09.log"));
}

// No password reaches a record, the log or a file, however it is given, and a
// complaint about an argument that may be a password does not echo it.
TEST(Shell, PasswordsNeverAppear)
{
    const std::string secret = "Hunter2Secret";
    // "Hunter2Secret" encoded with the default alphabet.
    std::string encoded;
    // Each byte is split into its high and low four bits, and each is mapped to a letter of the
    // alphabet. 'H' (0x48) becomes "OS".
    for (unsigned char c : secret) {
        encoded += "KLMNOPQRSTUVWXYZ"[c >> 4];
        encoded += "KLMNOPQRSTUVWXYZ"[c & 15];
    }
    struct PasswordCase
    {
        std::vector<std::string> args;
        // Empty when the password option is well formed and no complaint is expected.
        std::string complaint;   // the expected parser warning, empty for none
    };
    // Argument numbers count "run" as 1, so the first argument of a case is argument 8. In
    // {"--pwd", "=", secret}, "=" is taken as the value and secret, at 10, is the extra argument.
    const std::vector<PasswordCase> cases = {
        {{"--pwd=" + secret}, ""},
        {{"--pwd", secret}, ""},
        {{"--pwdencode=" + encoded}, ""},
        {{"--pwdencode", encoded}, ""},
        {{"--pwd=-" + secret}, "Unknown option in the value of --pwd"},
        {{"--pwd", "-" + secret}, "Unknown option in the value of --pwd"},
        {{"--pwdencode=--" + secret}, "Unknown option in the value of --pwdencode"},
        // A stray blank or a typo: the complaint names the argument's position.
        {{"--pwd=", secret}, "Too many arguments: argument 9 (may hold the value of --pwd)"},
        {{"--pwd", "=", secret}, "Too many arguments: argument 10 (may hold the value of --pwd)"},
        {{"--pwd", secret, secret}, "Too many arguments: argument 10 (may hold the value of --pwd)"},
        {{"--pwdencode", encoded, encoded}, "Too many arguments: argument 10 (may hold the value of --pwdencode)"},
        {{"--pwd-" + secret}, "Unknown option: argument 8 (may hold the value of --pwd)"},
        {{"--pwd" + secret}, "Unknown option: argument 8 (may hold the value of --pwd)"},
        {{"--pwd:" + secret}, "Unknown option: argument 8 (may hold the value of --pwd)"},
        {{"--pwdencode" + encoded}, "Unknown option: argument 8 (may hold the value of --pwdencode)"},
        {{"--PWD:" + secret}, "Unknown option: argument 8 (may hold the value of --pwd)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        BridgeRunner bridge;
        bridge.fakeTime(kNow);
        const std::string folder = bridge.path("out");
        // Seven fixed arguments come before each case's own, and the argument numbers in the
        // complaints depend on that count.
        std::vector<std::string> args = {"run", "--path=" + folder, "--logpath=" + bridge.path("logs"), "--dsn=D",
                                         "--user=U", "--district=1", "--school=9"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BridgeResult r = bridge.run(args);
        EXPECT_EQ(r.out.find(secret), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(secret), std::string::npos);
        EXPECT_EQ(r.out.find(encoded), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(encoded), std::string::npos);
        // An exact match shows that the run ended in the parser and that the complaint names a
        // position, not the text.
        if (!c.complaint.empty()) {
            EXPECT_EQ(r.out, optionsWarning(c.complaint) + kEmptyProgress);
        }
        // Joined so that one search covers the log and both status files.
        const std::string everything = readFileBytes(bridge.path("logs/Korvath-9-2013-09-09.log")) +
                                       readFileBytes(folder + "/Data ExtractorStatus.tmp") +
                                       readFileBytes(folder + "/ZazozaDtatus.tmp");
        EXPECT_EQ(everything.find(secret), std::string::npos);
        EXPECT_EQ(everything.find(encoded), std::string::npos);
    }
}

// A command read after a password option may be the password, given with a stray
// blank: the report of an undefined command names its position instead.
TEST(Shell, AnUndefinedCommandAfterAPasswordIsNotEchoed)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    // "--pwd=" has an empty value, so "Hunter2Secret" becomes argument 2 and is read as the
    // command.
    const BridgeResult r = bridge.run({"--pwd=", "Hunter2Secret", "--path=" + bridge.path("out")});
    EXPECT_EQ(r.err, "error\tApp Problem\tThis command has not been defined: argument 2 (may hold the value of --pwd)\n");
    EXPECT_EQ(r.exitCode, 1);
    // With no password option before it, the same word is echoed as it stands.
    EXPECT_EQ(bridge.run({"Hunter2Secret", "--path=" + bridge.path("out")}).err,
              "error\tApp Problem\tThis command has not been defined: Hunter2Secret\n");
}

TEST(Shell, AnInvalidPasswordAlphabetIsRefused)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string folder = bridge.path("out");
    // Too short, a repeated 'A', and a non-printable DEL among sixteen characters: each must be
    // refused.
    for (const std::string alphabet : {"ABC", "AABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO\x7f"}) {
        // Set on the same runner, so each pass replaces the value from the previous one.
        bridge.env("KORVATH_PWD_ALPHABET", alphabet);
        const BridgeResult r = bridge.run({"run", "--path=" + folder, "--dsn=D", "--user=U", "--pwdencode=KL",
                                           "--district=1", "--school=9"});
        const std::string problem = "KORVATH_PWD_ALPHABET must hold 16 distinct printable ASCII characters.";
        EXPECT_EQ(r.out, "log\tError        \t13:05:09\tSISConfig::processCommandLine\t" + problem + "\n" + kEmptyProgress);
        EXPECT_EQ(r.err, "error\tPassword Alphabet\t" + problem + "\n");
        EXPECT_EQ(r.exitCode, 1);
        // The refusal comes before any status file is written.
        EXPECT_TRUE(listFolder(folder).empty());
    }
}

// A log folder that cannot be made: one "Log File Error" record, the log goes to the
// documents folder, and the run goes on.
TEST(Shell, UnwritableLogFolderFallsBackToTheDocumentsFolder)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string folder = bridge.path("out");
    // A plain file where the log folder's parent should be, so creating blocker/logs fails with
    // "Not a directory".
    writeFileBytes(bridge.path("blocker"), "a file where a folder should be");
    const std::string logs = bridge.path("blocker/logs");
    const BridgeResult r = bridge.run({"run", "--path=" + folder, "--logpath=" + logs, "--dsn=D", "--user=U", "--pwd=p",
                                       "--district=1", "--school=9"});
    // The log falls back to Documents under bridge.dir(), and the error record must open standard
    // error.
    EXPECT_EQ(r.err.find("error\tLog File Error\tCould not write to: " + logs +
                         "/Korvath-9-2013-09-09.log (Not a directory). Will now write to: " + bridge.dir() +
                         "/Documents/Korvath-9-2013-09-09.log\n"),
              0u)
        << r.err;
    EXPECT_TRUE(fileExists(bridge.path("Documents/Korvath-9-2013-09-09.log")));
    // The "Extract Running" status shows that the run went on after the fallback.
    EXPECT_EQ(readFileBytes(folder + "/ZazozaDtatus.tmp"), "2013/09/09 13:05:09\tExtract Running\r\n");
}
