// The configuration object in-process: what construction registers, and what one
// pass of processCommandLine hands to the handlers (values, decoded password,
// validate mode, ExtractFlags) and writes to the log about the arguments.
#include <gtest/gtest.h>

#include "AppParam.h"
#include "BridgeBase.h"
#include "CommonConstants.h"
#include "LogManager.h"
#include "ProcessArguments.h"
#include "SISMessageWriter.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Records which handler ran and with what.
class TestBridge : public BridgeBase
{
public:
    // Each handler records its own name, so a test can see which one processCommandLine chose;
    // commandRun also keeps the extract flags it was given.
    int commandRun(int extractFlags) override
    {
        handled = QStringLiteral("run");
        flags = extractFlags;
        return 0;
    }
    int commandVersion() override
    {
        handled = QStringLiteral("version");
        return 0;
    }
    // Returns its number unchanged, which lets a test check that the pass hands back what the
    // handler returned.
    int validateVersion(int n) override
    {
        handled = QStringLiteral("validateVersion");
        return n;
    }

    QString handled;
    int flags = 0;
};

// Runs processCommandLine with the records and console lines kept in strings.
class ConfigurationTest : public ::testing::Test
{
protected:
    // Both record streams and the log console write into records, so a test reads every line the
    // pass produced from one string.
    void SetUp() override
    {
        SISMessageWriter::instance()->setStreams(&outStream, &outStream);
        LogManager::instance()->setConsoleStream(&outStream);
    }
    // Puts the process-wide writer and log back on their usual streams, and Qt's default message
    // handler back in place, before outStream and records are destroyed with the fixture. It also
    // restores every log output, so later tests write nowhere stale.
    void TearDown() override
    {
        qInstallMessageHandler(nullptr);
        SISMessageWriter::instance()->clearMessages();
        SISMessageWriter::instance()->setStreams(&Common::recordOut(), &Common::recordErr());
        LogManager::instance()->setConsoleStream(&Common::consoleOut());
        LogManager::instance()->setOutputs(LogManager::AllOutputs);
    }
    // Builds a C-style argv: the program name first, then one UTF-8 copy per argument, then a
    // final null not counted in argc. storage must outlive the call, since argv points into its
    // byte arrays.
    int process(TestBridge& bridge, const QStringList& args)
    {
        std::vector<QByteArray> storage = {QByteArray("korvath-bridge")};
        for (const QString& arg : args)
            storage.push_back(arg.toUtf8());
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        return bridge.processCommandLine(static_cast<int>(storage.size()), argv.data());
    }

    QString records;
    // Declared after records because it is built on records' address; swapping the two would hand
    // the stream an unconstructed string.
    QTextStream outStream{&records};
    QTemporaryDir scratch;
};

// Gives run every option it needs, so the requirement checks pass and commandRun is reached.
QStringList runArgs(const QString& folder)
{
    return {"run", "--path=" + folder, "--dsn=D", "--user=U", "--pwd=p", "--district=1", "--school=2"};
}

}  // namespace

TEST_F(ConfigurationTest, ConstructionRegistersTheParameterTable)
{
    TestBridge bridge;
    // Construction alone sets these values; no command line has been processed yet.
    EXPECT_EQ(bridge.appFinishedFile_, QStringLiteral("finished_bridge.tmp"));
    EXPECT_EQ(bridge.appTitle_, QStringLiteral("Halvane Data Extractor for Korvath"));
    EXPECT_EQ(bridge.appFrameworkVersion_, QStringLiteral("1.0.0.2"));
    EXPECT_EQ(bridge.switchKeyList(), (QStringList{"all", "att", "demo", "help"}));
    EXPECT_EQ(bridge.valuedKeyList(),
              (QStringList{"group", "paramkey", "path", "logpath", "log", "validate", "inactivedate", "year", "teacher",
                           "dsnheader", "dsnlabel", "dsn", "user", "pwdencode", "pwd", "schoolheader", "distschlabel",
                           "district", "school"}));
    EXPECT_EQ(bridge.params().keys(),
              (QStringList{"appAlias_", "appBuildDate_", "appFinishedFile_", "appFrameworkVersion_", "appShortName_",
                           "appTitle_", "appType_", "appUserGuideFileName_", "appVersion_"}));
    EXPECT_EQ(bridge.params().value("appFinishedFile_"), QStringLiteral("finished_bridge.tmp"));
    EXPECT_EQ(bridge.paramByKey("school")->extraKeys(), QStringList{"district"});
    EXPECT_EQ(bridge.paramByKey("year")->extraKeys(), QStringList{"school"});
    // pwd has no record of its own: paramByKey misses it, while findParam resolves it to the
    // pwdencode record.
    EXPECT_EQ(bridge.paramByKey("pwd"), nullptr);
    ASSERT_NE(bridge.findParam("pwd"), nullptr);
    EXPECT_EQ(bridge.findParam("pwd")->key, QStringLiteral("pwdencode"));
    EXPECT_EQ(bridge.paramByKey("pwdencode")->help, QStringLiteral("Password  corresponding to ODBC DSN"));
    // Each size counts the parameters the constructor placed in that group; an unknown group gives
    // null, not an empty list.
    EXPECT_EQ(bridge.groupParams("connection")->size(), 5);
    EXPECT_EQ(bridge.groupParams("school")->size(), 4);
    EXPECT_EQ(bridge.groupParams("global")->size(), 13);
    EXPECT_EQ(bridge.groupParams("nosuch"), nullptr);
}

TEST_F(ConfigurationTest, ExtractFlagsFromTheSwitches)
{
    // No switch, or --all alone, gives -1; --demo gives 1, --att gives 2, and both give 0. --all
    // beside one other switch leaves that switch's value.
    const QList<QPair<QStringList, int>> cases = {{{}, -1},
                                                  {{"--all"}, -1},
                                                  {{"--demo"}, 1},
                                                  {{"--att"}, 2},
                                                  {{"--demo", "--att"}, 0},
                                                  {{"--all", "--att"}, 2},
                                                  {{"--all", "--demo"}, 1}};
    for (const auto& c : cases) {
        // Names a failing case by its extra arguments.
        SCOPED_TRACE(c.first.join(' ').toStdString());
        TestBridge bridge;
        EXPECT_EQ(process(bridge, runArgs(scratch.path()) + c.first), 0);
        EXPECT_EQ(bridge.handled, QStringLiteral("run"));
        EXPECT_EQ(bridge.flags, c.second);
    }
}

TEST_F(ConfigurationTest, ValidateModeIsAnyInteger)
{
    // Any integer after --validate, 0 or 300, picks validateVersion; text or nothing falls back to
    // the version handler.
    const QList<QPair<QString, QString>> cases = {{"--validate=0", "validateVersion"},
                                                  {"--validate=300", "validateVersion"},
                                                  {"--validate=x", "version"},
                                                  {"--validate=", "version"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        TestBridge bridge;
        const int result = process(bridge, {"version", c.first});
        EXPECT_EQ(bridge.handled, c.second);
        // The pass returns the number; only the operating system keeps its low 8 bits.
        EXPECT_EQ(result, c.first == "--validate=300" ? 300 : 0);
    }
}

TEST_F(ConfigurationTest, ValueFixesAndDecodedPassword)
{
    TestBridge bridge;
    // A trailing double quote on the path becomes a slash, and pwdencode fills pwd with its
    // decoded form; apppath is argv[0].
    process(bridge, {"version", "--path=/out/school\"", "--pwdencode=OLOM"});
    EXPECT_EQ(bridge.params().value("path"), QStringLiteral("/out/school/"));
    EXPECT_EQ(bridge.params().value("pwdencode"), QStringLiteral("OLOM"));
    EXPECT_EQ(bridge.params().value("pwd"), QStringLiteral("AB"));
    EXPECT_EQ(bridge.params().value("apppath"), QStringLiteral("korvath-bridge"));

    TestBridge empty;
    // An empty pwdencode does not replace a pwd given directly.
    process(empty, {"version", "--pwdencode=", "--pwd=given"});
    EXPECT_EQ(empty.params().value("pwd"), QStringLiteral("given"));
}

// The argument lines of the log keep a password option's key and "=", never its value,
// and leave out an argument that follows a password option.
TEST_F(ConfigurationTest, ArgumentLogHidesPasswords)
{
    LogManager* log = LogManager::instance();
    // The log file lands in scratch, named args- plus today's date, with CRLF line ends as the
    // expected lines show.
    log->setLogFolder(scratch.path());
    ASSERT_TRUE(log->setLogFileName(QStringLiteral("args")));
    TestBridge bridge;
    process(bridge, {"version", "--pwd=S3cretA", "--pwd", "S3cretB", "--pwdencode=S3cretC", "--dsn=D", "--pwdencode",
                     "S3cretD", "--pwd", "--user=V", "--pwd", "--demo"});
    QFile file(scratch.path() + "/args-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("S3cret"))) << text.toStdString();
    for (const char* line : {"Arguments: korvath-bridge\r\n", "Arguments: version\r\n", "Arguments: --pwd=\r\n",
                             "Arguments: --pwd\r\n", "Arguments: --pwdencode=\r\n", "Arguments: --dsn=D\r\n",
                             "Arguments: --pwdencode\r\n",
                             // Another option after a password option is no value of it.
                             "Arguments: --user=V\r\n", "Arguments: --demo\r\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    // The console and record streams must not carry the secrets either.
    EXPECT_FALSE(records.contains(QStringLiteral("S3cret")));
    // Closes the file in scratch before the fixture deletes that folder.
    log->logFile()->close();
}

// Once read, each password value is overwritten in the captured argument area
// (the process list shows that area); the values the pass read stay as given.
// Arguments outside the area (a copy) are left alone.
TEST_F(ConfigurationTest, PasswordsAreBlankedInTheArgumentsOnceRead)
{
    const std::vector<std::string> given = {"korvath-bridge", "version", "--pwd=S3cretA", "--dsn=D",
                                            "--pwdencode", "OLOM", "--user=U=V", "--pwd", "S3cretB",
                                            "--pwdencode=", "--demo"};
    std::vector<std::string> storage = given;
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);
    // Capture marks this argv as the process's own argument area, so processCommandLine overwrites
    // password values there; Release ends that before the check.
    ProcessArguments::Capture(static_cast<int>(argv.size() - 1), argv.data());
    TestBridge bridge;
    bridge.processCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    ProcessArguments::Release();
    // Each value becomes as many x characters as it had: S3cretA gives seven and OLOM four. An
    // empty value and the other options stay as given.
    EXPECT_EQ(storage, (std::vector<std::string>{"korvath-bridge", "version", "--pwd=xxxxxxx", "--dsn=D",
                                                 "--pwdencode", "xxxx", "--user=U=V", "--pwd", "xxxxxxx",
                                                 "--pwdencode=", "--demo"}));
    // The later of two pwd options wins, and the final empty pwdencode overrides OLOM; a value
    // keeps every '=' after its first.
    EXPECT_EQ(bridge.params().value("pwd"), QStringLiteral("S3cretB"));
    EXPECT_EQ(bridge.params().value("pwdencode"), QStringLiteral(""));
    EXPECT_EQ(bridge.params().value("user"), QStringLiteral("U=V"));

    // Nothing captured: the arguments are no process's own and stay as they are.
    std::vector<std::string> copy = given;
    std::vector<char*> copyArgv;
    for (auto& s : copy)
        copyArgv.push_back(&s[0]);
    copyArgv.push_back(nullptr);
    TestBridge other;
    // Without Capture, the same pass reads the same values but changes no argument.
    other.processCommandLine(static_cast<int>(copyArgv.size() - 1), copyArgv.data());
    EXPECT_EQ(copy, given);
    EXPECT_EQ(other.params().value("pwd"), QStringLiteral("S3cretB"));
}

TEST_F(ConfigurationTest, RegistryRules)
{
    TestBridge bridge;
    // Drops the construction-time lines, so only this test's log lines are checked.
    records.clear();
    // The same key twice in a group: one record, renamed, default kept, key listed twice.
    AppParam* first = bridge.addParam("global", "extra", "One", "edit", "h1", "d1");
    AppParam* second = bridge.addParam("global", "extra", "Two", "file", "h2", "d2");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->name, QStringLiteral("Two"));
    EXPECT_EQ(second->defaultValue, QStringLiteral("d1"));
    EXPECT_EQ(bridge.valuedKeyList().count("extra"), 2);
    // A group that no constructor made: refused, yet the key is an option.
    EXPECT_EQ(bridge.addParam("nosuch", "orphan", "O", "edit", "", ""), nullptr);
    EXPECT_TRUE(bridge.valuedKeyList().contains("orphan"));
    // Flag names: 15 characters stay, 16 are cut; a password key without "encode".
    EXPECT_EQ(bridge.addParam("global", "f15", "ABCDEFGHIJKLMNO", "flag", "", "")->name, QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(bridge.addParam("global", "f16", "ABCDEFGHIJKLMNOP", "flag", "", "")->name, QStringLiteral("ABCDEFGHIJKLMNO"));
    // Registering a password-style key without "encode" succeeds but leaves a warning in the log.
    bridge.addParam("global", "secret", "S", "password", "", "");
    // Copied once, so the checks below see one fixed snapshot of records.
    const QString logged = records;
    EXPECT_TRUE(logged.contains("Tried to set a parameter for a non-existant group, please contact Halvane Support."));
    // The bridge's own addParam runs, and its name is the one its log lines carry.
    EXPECT_TRUE(logged.contains("\tSISConfig::setParam\tTried to set a parameter for a non-existant group"));
    EXPECT_TRUE(logged.contains("\tSISConfig::addParam\tParameter: f16 has a paramname that is too long: ABCDEFGHIJKLMNOP\n"));
    EXPECT_FALSE(logged.contains("Parameter: f15"));
    EXPECT_TRUE(logged.contains("\tSISConfig::addParam\tParameter: secret is a Password style parameter, but does not "
                                "use 'encode' this means it will not be encoded.\n"));
}

TEST_F(ConfigurationTest, FileNumberAndDateDescribers)
{
    TestBridge bridge;
    // One date-type parameter is reused for every case; only its value list changes.
    AppParam param("k", "K", "global", "date", "", "");
    struct Case
    {
        QStringList values;
        int result;
        QString written;
    };
    // Zero values write nothing, and one is a settings error returning 1. Two give start and end,
    // and a third adds a field, each as one tab-separated date line.
    const QList<Case> cases = {
        {{}, 0, ""},
        {{"s"}, 1, "error\tDate Settings Incorrect\tIncorrect application settings for this date parameter: k\n"},
        {{"s", "e"}, 0, "date\tk\ts\te\t\n"},
        {{"s", "e", "d"}, 0, "date\tk\ts\te\td\n"},
    };
    for (const Case& c : cases) {
        records.clear();
        param.setValueList(c.values);
        EXPECT_EQ(bridge.describeDateParam(&param), c.result);
        EXPECT_EQ(records, c.written);
    }
    records.clear();
    param.setValueList({"grx", "txt"});
    EXPECT_EQ(bridge.describeFileParam(&param), 0);
    EXPECT_EQ(bridge.describeNumberParam(&param), 0);
    // The file and number describers write one line per value, each returning 0.
    EXPECT_EQ(records, QStringLiteral("file\tk\tgrx\t\nfile\tk\ttxt\t\nnumber\tk\tgrx\t\nnumber\tk\ttxt\t\n"));
}

TEST_F(ConfigurationTest, RequirementsOfUnknownKeysAndNames)
{
    TestBridge bridge;
    records.clear();
    // The empty name in the requirement list yields no line: only nokey is reported, then the
    // command's warning, and the check returns 1.
    bridge.addCommandRequirement("custom", {"nokey", ""});
    EXPECT_EQ(bridge.checkRequirements("custom"), 1);
    EXPECT_EQ(records, QStringLiteral("missing\tnokey\tMissing or blank.\nwarning\tcustom\tRequired parameter missing.\n"));
    // Names without requirements always pass.
    for (const char* name : {"help", "version", "defaults", "Run", "global"})
        EXPECT_EQ(bridge.checkRequirements(name), 0) << name;
    // "pwd" missing is reported under the key of its record.
    records.clear();
    EXPECT_EQ(bridge.checkRequired("pwd"), 1);
    // Emitting writeWarning directly shows that the signal reaches the record stream as a warning
    // line.
    emit bridge.writeWarning("k", "m");
    EXPECT_EQ(records, QStringLiteral("missing\tpwdencode\tPassword missing or blank.\nwarning\tk\tm\n"));
}
