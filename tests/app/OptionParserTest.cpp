// The option parser's rules, as a table of command lines: values, absent versus
// empty targets, and the one warning of a failed parse.
#include <gtest/gtest.h>

#include "OptionParser.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace {

// Every message logged during a parse lands here. qInstallMessageHandler accepts only a plain
// function, so the list is global, and parse clears it before each run so that an outcome holds
// only its own parse's messages.
QStringList g_warnings;

void collectWarnings(QtMsgType, const QMessageLogContext&, const QString& message) { g_warnings << message; }

// The outcome of one parse: "command" and the valued options as given ("<absent>"
// when not given), the switches set, the warning if any.
struct Outcome
{
    bool ok = false;
    std::map<std::string, std::string> values;
    std::vector<std::string> switches;
    std::string warning;
};

// No case gives this marker as a value, so "given but empty" ("") and "not given" compare
// differently.
const char* const kAbsent = "<absent>";

// Every switch starts true and every option starts as "stale", so a case passes only where the
// parser itself wrote them. A switch the parser left alone would appear in every case's switch
// list. With secretDsn set, "dsn" alone is registered with the last addOption argument true.
Outcome parse(const std::vector<std::string>& args, bool secretDsn = false)
{
    // argv points into these strings, so storage must outlive the parser. The program path has
    // folders, which programName must drop, as checked at the end.
    std::vector<std::string> storage = {"/some/folder/korvath-bridge"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);

    OptionParser parser(static_cast<int>(storage.size()), argv.data());
    QString command;
    bool demo = true;
    bool help = true;
    std::map<std::string, QString> texts;
    for (const char* name : {"path", "dsn", "school", "validate"})
        texts[name] = QStringLiteral("stale");
    parser.addArgument(QStringLiteral("command"), &command);
    parser.addSwitch(QStringLiteral("demo"), &demo);
    parser.addSwitch(QStringLiteral("help"), &help);
    // std::map iterates sorted (dsn, path, school, validate) and its values never move, so the
    // pointers handed to the parser stay valid for the whole parse.
    for (auto& entry : texts)
        parser.addOption(QString::fromStdString(entry.first), &entry.second, QString(),
                         secretDsn && entry.first == "dsn");

    g_warnings.clear();
    // The handler is swapped in only around parse and the previous one comes back at once, so
    // messages from the checks below are not captured.
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    Outcome outcome;
    outcome.ok = parser.parse(false);
    qInstallMessageHandler(previous);

    outcome.values["command"] = parser.isGiven(&command) ? command.toStdString() : kAbsent;
    for (auto& entry : texts)
        outcome.values[entry.first] = parser.isGiven(&entry.second) ? entry.second.toStdString() : kAbsent;
    if (demo)
        outcome.switches.push_back("demo");
    if (help)
        outcome.switches.push_back("help");
    if (!g_warnings.isEmpty())
        outcome.warning = g_warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(parser.programName(), QStringLiteral("korvath-bridge"));
    return outcome;
}

struct Case
{
    std::vector<std::string> args;
    bool ok;
    std::string command;
    std::map<std::string, std::string> given;   // valued options given; the rest absent
    std::vector<std::string> switches;
    std::string warning;
};

}  // namespace

TEST(OptionParser, CommandLines)
{
    // Some rows traced. After "--path", a following "run" is taken as its value, so the command is
    // absent. An argument starting with "--" is not taken as a value, which leaves "--path" empty.
    // The last of repeated options wins. "--help=yes" sets the switch and turns "yes" into a stray
    // argument. "-verbose" fails at "-v" and "--validate=-1" fails at "-1". Option names are
    // case-sensitive.
    const std::vector<Case> cases = {
        {{}, false, kAbsent, {}, {}, "Lacking required argument"},
        {{"run"}, true, "run", {}, {}, ""},
        {{"run", "--path=C:\\out", "--dsn=Sis"}, true, "run", {{"path", "C:\\out"}, {"dsn", "Sis"}}, {}, ""},
        {{"run", "--path", "C:\\out"}, true, "run", {{"path", "C:\\out"}}, {}, ""},
        {{"--path", "C:\\out", "run"}, true, "run", {{"path", "C:\\out"}}, {}, ""},
        {{"--path", "run"}, false, kAbsent, {{"path", "run"}}, {}, "Lacking required argument"},
        {{"run", "--path"}, true, "run", {{"path", ""}}, {}, ""},
        {{"run", "--path", "--dsn=Sis"}, true, "run", {{"path", ""}, {"dsn", "Sis"}}, {}, ""},
        {{"run", "--path", "--demo"}, true, "run", {{"path", ""}}, {"demo"}, ""},
        {{"run", "--school=1", "--school=2"}, true, "run", {{"school", "2"}}, {}, ""},
        {{"run", "--path=a=b"}, true, "run", {{"path", "a=b"}}, {}, ""},
        {{"run", "--path="}, true, "run", {{"path", ""}}, {}, ""},
        {{"run", "--path=-"}, true, "run", {{"path", "-"}}, {}, ""},
        {{"run", "test"}, false, "run", {}, {}, "Too many arguments --test"},
        {{"run", "--help=yes"}, false, "run", {}, {"help"}, "Too many arguments --yes"},
        {{"run", "--Path=x"}, false, "run", {}, {}, "Unknown option --Path"},
        {{"run", "-v"}, false, "run", {}, {}, "Unknown option -v"},
        {{"run", "-verbose"}, false, "run", {}, {}, "Unknown option -v"},
        {{"run", "--validate=-1"}, false, "run", {}, {}, "Unknown option -1"},
        {{"-"}, true, "-", {}, {}, ""},
        {{""}, true, "", {}, {}, ""},
        {{"run", "--=x"}, false, "run", {}, {}, "Unknown option --"},
        {{"run", "--demo", "--demo"}, true, "run", {}, {"demo"}, ""},
    };
    for (const Case& c : cases) {
        // Each argument is bracketed in the trace, so an empty argument or one with spaces shows
        // up in a failure.
        std::string line;
        for (const auto& a : c.args)
            line += "[" + a + "] ";
        SCOPED_TRACE(line);
        const Outcome outcome = parse(c.args);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.values.at("command"), c.command);
        // All four options are compared, not only the ones the row gives: the others must come
        // back as kAbsent.
        for (const char* name : {"path", "dsn", "school", "validate"}) {
            const auto it = c.given.find(name);
            EXPECT_EQ(outcome.values.at(name), it == c.given.end() ? kAbsent : it->second) << name;
        }
        EXPECT_EQ(outcome.switches, c.switches);
        EXPECT_EQ(outcome.warning, c.warning);
    }
}

// A complaint about what is, or may be, a secret option's value names the option,
// never the value.
TEST(OptionParser, ComplaintsDoNotEchoSecretValues)
{
    // Each line puts a value starting with a dash after --dsn, joined by '=' or given as the next
    // argument. With "dsn" secret, the complaint names the option and none of the value's text.
    const std::vector<std::vector<std::string>> lines = {
        {"run", "--dsn=-Secret"}, {"run", "--dsn", "-Secret"}, {"run", "--dsn=--Secret"}, {"run", "--dsn", "--Secret"}};
    for (const auto& args : lines) {
        SCOPED_TRACE(args[1]);
        const Outcome outcome = parse(args, /*secretDsn=*/true);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.warning, "Unknown option in the value of --dsn");
    }
    // Arguments that may be the value, given with a stray blank or a typo: the
    // complaint names the argument's position and the option instead.
    struct Stray
    {
        std::vector<std::string> args;
        std::string warning;
    };
    // Argument numbers count argv from the program name as 0, so in {"run", "--dsn=", "Secret"}
    // "Secret" is argument 3. Every argument after a secret option counts as possibly its value,
    // even past another option. A name that begins with the option's letters in any letter case,
    // such as "--DSN:Secret=x", is treated the same way.
    const std::vector<Stray> strays = {
        {{"run", "--dsn=", "Secret"}, "Too many arguments: argument 3 (may hold the value of --dsn)"},
        {{"run", "--dsn", "=", "Secret"}, "Too many arguments: argument 4 (may hold the value of --dsn)"},
        {{"run", "--dsn", "Secret", "Secret"}, "Too many arguments: argument 4 (may hold the value of --dsn)"},
        {{"run", "--dsn=x", "--school=1", "Secret"}, "Too many arguments: argument 4 (may hold the value of --dsn)"},
        {{"run", "--dsn", "Secret", "-Secret"}, "Unknown option: argument 4 (may hold the value of --dsn)"},
        {{"run", "--dsn=x", "--Secret"}, "Unknown option: argument 3 (may hold the value of --dsn)"},
        {{"run", "--dsn-Secret"}, "Unknown option: argument 2 (may hold the value of --dsn)"},
        {{"run", "--dsnSecret"}, "Unknown option: argument 2 (may hold the value of --dsn)"},
        {{"run", "--dsn:Secret"}, "Unknown option: argument 2 (may hold the value of --dsn)"},
        {{"run", "--DSN:Secret=x"}, "Unknown option: argument 2 (may hold the value of --dsn)"},
    };
    for (const Stray& stray : strays) {
        std::string line;
        for (const auto& a : stray.args)
            line += "[" + a + "] ";
        SCOPED_TRACE(line);
        const Outcome outcome = parse(stray.args, /*secretDsn=*/true);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.warning, stray.warning);
    }
    // Before any secret option, and for options that are not secret, arguments are
    // echoed as usual.
    EXPECT_EQ(parse({"run", "extra", "--dsn=x"}, true).warning, "Too many arguments --extra");
    EXPECT_EQ(parse({"run", "--dsn=", "Extra"}).warning, "Too many arguments --Extra");
    EXPECT_EQ(parse({"run", "--dsnx"}).warning, "Unknown option --dsnx");
    // The same arguments for an option that is not secret are echoed as usual.
    EXPECT_EQ(parse({"run", "--dsn=-Secret"}).warning, "Unknown option -S");
    // A secret value that parses is taken whole.
    EXPECT_EQ(parse({"run", "--dsn", "Secret"}, true).values.at("dsn"), "Secret");
}

TEST(OptionParserDeathTest, LoneTwoDashesEndTheProcessWithCode2)
{
    // EXPECT_EXIT runs each parse in a child process, so the exit does not end the test. The empty
    // pattern leaves the child's output unchecked.
    EXPECT_EXIT(parse({"run", "--"}), ::testing::ExitedWithCode(2), "");
    EXPECT_EXIT(parse({"run", "--path=--"}), ::testing::ExitedWithCode(2), "");
}
