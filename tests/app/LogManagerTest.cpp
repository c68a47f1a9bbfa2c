// The log: which levels reach the console and the file and how each line looks,
// the logging styles, appending, the header block and rotation.
#include <gtest/gtest.h>

#include "BridgeBase.h"
#include "CommonConstants.h"
#include "FileSizeLimit.h"
#include "LogManager.h"
#include "XFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

QString readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

QString withoutTimes(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")), QStringLiteral("hh:mm:ss"));
}

// The log singleton writing its file into a scratch folder and its console lines
// into a string.
class LogManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log = LogManager::instance(QStringLiteral("Korvath"));
        log->setConsoleStream(&consoleStream);
        log->setOutputs(LogManager::AllOutputs);
        ASSERT_TRUE(folder.isValid());
        QFile seed(filePath());
        seed.open(QIODevice::WriteOnly);
        seed.write("old line\r\n");
        seed.close();
        log->setLogFolder(folder.path());
        ASSERT_TRUE(log->setLogFileName(QStringLiteral("Test-1")));
    }
    void TearDown() override
    {
        log->setConsoleStream(&Common::consoleOut());
        log->setOutputs(LogManager::AllOutputs);
    }
    QString filePath() const
    {
        return folder.path() + QStringLiteral("/Test-1-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(".log");
    }

    QTemporaryDir folder;
    QString console;
    QTextStream consoleStream{&console};
    LogManager* log = nullptr;
};

}  // namespace

TEST_F(LogManagerTest, LevelsReachTheirOutputsInTheirForm)
{
    struct Case
    {
        int level;
        QString console;   // empty: none
        QString file;      // empty: none
    };
    const QString prefix = QStringLiteral("Korvath:hh:mm:ss: ");
    const QList<Case> cases = {
        {-1, "", ""},
        {0, "log\tEmergency    \thh:mm:ss\tC::m\tmsg\n", prefix + "Emergency     C::m: msg\r\n"},
        {3, "log\tError        \thh:mm:ss\tC::m\tmsg\n", prefix + "Error         C::m: msg\r\n"},
        {5, "log\tProgress     \thh:mm:ss\tC::m\tmsg\n", prefix + "Progress      C::m: msg\r\n"},
        {6, "log\t\thh:mm:ss\tC::m\tmsg\n", prefix + " C::m: msg\r\n"},
        {7, "log\tInformational\thh:mm:ss\tC::m\tmsg\n", prefix + "Informational C::m: msg\r\n"},
        {8, "", prefix + "Debug         C::m: msg\r\n"},
        {9, "", "proprietary:"},
        {10, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        console.clear();
        const int before = readAll(filePath()).size();
        log->log(c.level, QStringLiteral("msg"), QStringLiteral("C::m"));
        EXPECT_EQ(withoutTimes(console), c.console);
        const QString added = readAll(filePath()).mid(before);
        if (c.level == 9) {
            // The whole line, Base64-encoded from UTF-8.
            ASSERT_TRUE(added.startsWith(c.file));
            const QByteArray decoded = QByteArray::fromBase64(added.mid(12).trimmed().toLatin1());
            EXPECT_EQ(withoutTimes(QString::fromUtf8(decoded)), prefix + "Proprietary   C::m: msg");
        } else {
            EXPECT_EQ(withoutTimes(added), c.file);
        }
    }
}

TEST_F(LogManagerTest, TodaysFileIsAppendedToAndHeaderBlocksNeedTheFile)
{
    const QString text = readAll(filePath());
    EXPECT_TRUE(text.startsWith(QStringLiteral("old line\r\nKorvath:")));
    console.clear();
    LogManager::instance(QString(), QString(), QString(), QStringLiteral("Title"), QStringLiteral("1.2"),
                         QStringLiteral("Oct  1 2013 13:46:07"));
    const QString header = readAll(filePath()).mid(text.size());
    const QString hyphens(73, QLatin1Char('-'));
    EXPECT_TRUE(header.startsWith("\r\n" + hyphens + "\r\nTitle File\r\n" + hyphens + "\r\n\r\nBuilt on       : Oct  1 2013 "
                                  "13:46:07\r\nGenerated on   : "))
        << header.toStdString();
    EXPECT_TRUE(header.contains("\r\nVersion        : 1.2\r\n               : "));
    EXPECT_TRUE(header.endsWith("\r\n" + hyphens + "\r\n\r\n"));
    EXPECT_EQ(withoutTimes(console), "log\tInformational\thh:mm:ss\t\tTitle started.\n");

    // A deleted file takes neither lines nor header blocks.
    QFile::remove(filePath());
    log->log(3, QStringLiteral("lost"), QString());
    LogManager::instance();
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(LogManagerTest, LoggingStylesSetTheMask)
{
    BridgeBase bridge;
    struct Case
    {
        const char* style;
        int outputs;
        const char* stored;
    };
    const Case cases[] = {{"", -1, ""},         {"off", 0, ""},          {"consoleoff", -2, ""},
                          {"fileoff", -3, ""},  {"extract", -1, "extract"}, {"Off", -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        bridge.logStyle.clear();
        bridge.setLogStyle(log, QString::fromLatin1(c.style));
        EXPECT_EQ(log->outputs(), c.outputs);
        EXPECT_EQ(bridge.logStyle, QString::fromLatin1(c.stored));
    }
    // Off: nothing goes anywhere through the mask.
    bridge.setLogStyle(log, QStringLiteral("off"));
    console.clear();
    const QString before = readAll(filePath());
    log->log(3, QStringLiteral("m"), QString());
    EXPECT_EQ(console, QString());
    EXPECT_EQ(readAll(filePath()), before);
    // File only / console only.
    log->setOutputs(LogManager::FileOnly);
    log->log(3, QStringLiteral("file only"), QString());
    log->setOutputs(LogManager::ConsoleOnly);
    log->log(3, QStringLiteral("console only"), QString());
    EXPECT_TRUE(readAll(filePath()).contains(QStringLiteral("file only")));
    EXPECT_FALSE(readAll(filePath()).contains(QStringLiteral("console only")));
    EXPECT_TRUE(console.contains(QStringLiteral("console only")));
    EXPECT_FALSE(console.contains(QStringLiteral("file only")));
}

// Nine files of a base name become seven: the two oldest go; names that only begin
// like the base name, or are not dated log files, stay.
TEST(LogRotation, KeepsTheNewestSevenOfExactlyThisBaseName)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QStringList names;
    for (int day = 1; day <= 9; ++day)
        names << QStringLiteral("base-2013-09-0%1.log").arg(day);
    const QStringList others = {"base1-2013-09-01.log", "base-x-2013-09-01.log", "base-2013-09-01.txt",
                                "base-notes.log"};
    for (const QString& name : names + others) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    LogManager::rotateLogFiles(dir, QStringLiteral("base"));
    QStringList expected = names.mid(2) + others;
    expected.sort();
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), expected);
}

// The log being written is never rotated away, however the dates of the other
// files of its base name run (seven of them dated after today): it counts as one
// of the seven kept, and the oldest of the others go.
TEST(LogRotation, NeverDeletesTheCurrentFile)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QStringList future;
    for (int day = 1; day <= 7; ++day)
        future << QStringLiteral("base-2999-01-0%1.log").arg(day);
    for (const QString& name : future) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    QFile current(dir.filePath(QStringLiteral("base-2013-09-09.log")));
    current.open(QIODevice::WriteOnly);
    LogManager::rotateLogFiles(dir, QStringLiteral("base"), LogManager::kKeptLogFiles,
                               QStringLiteral("base-2013-09-09.log"));
    QStringList expected = future.mid(1) << QStringLiteral("base-2013-09-09.log");
    expected.sort();
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), expected);
}

// Two runs on one log folder: the second may create today's file while the first
// has it open. Each line lands behind the other's, none over them.
TEST_F(LogManagerTest, LinesOfAnotherRunAreNeverOverwritten)
{
    QFile::remove(filePath());
    ASSERT_TRUE(log->setupLogFile());   // a new file, created by this run
    log->log(3, QStringLiteral("first of this run"), QString());
    QFile other(filePath());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
    other.write("line of another run\r\n");
    other.close();
    log->log(3, QStringLiteral("second of this run"), QString());
    const QString text = readAll(filePath());
    EXPECT_TRUE(text.contains(QStringLiteral("first of this run")));
    EXPECT_TRUE(text.contains(QStringLiteral("line of another run\r\nKorvath:"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("second of this run\r\n")));
}

// Today's name taken by a link or a FIFO: the log is not opened there (nothing is
// written through the link, nothing waits for the FIFO); the caller falls back.
TEST_F(LogManagerTest, ALinkOrFifoAtTodaysNameIsNotOpened)
{
    const QString victim = folder.path() + QStringLiteral("/victim");
    QFile seed(victim);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("victim");
    seed.close();
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        QFile::remove(filePath());
        const QByteArray path = QFile::encodeName(filePath());
        ASSERT_EQ(0, fifo ? ::mkfifo(path.constData(), 0600) : ::symlink(QFile::encodeName(victim).constData(), path.constData()));
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(log->setupLogFile() ? 1 : 0);
        int status = -1;
        for (int waited = 0; waited < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
            ::usleep(10000);
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the log waited on its file";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(readAll(victim), QStringLiteral("victim"));
    }
    QFile::remove(filePath());
}

// A log file the system stops taking lines for (a full disk; here a file-size
// limit): the first refused line is reported once, as an error with the path and
// the system's reason, whether or not console lines are let through; the console
// carries the lines themselves only; the lines before it are in the file.
TEST_F(LogManagerTest, ARefusedLineIsReportedOnceWithItsReasonInEveryStyle)
{
    QStringList errors;
    const QMetaObject::Connection spy = QObject::connect(
        log, &LogManager::writeError,
        [&errors](const QString& key, const QString& message) { errors << key + QLatin1Char('|') + message; });
    const QString reported = QStringLiteral("Log File Error|Could not write to: ") + filePath() +
                             QStringLiteral(" (File too large)");
    struct Style
    {
        const char* name;
        int outputs;
        QString console;
    };
    const QList<Style> styles = {
        {"both", LogManager::AllOutputs,
         "log\tInformational\thh:mm:ss\tM\trefused\nlog\tInformational\thh:mm:ss\tM\trefused too\n"},
        {"consoleoff", LogManager::FileOnly, ""},
    };
    for (const Style& style : styles) {
        SCOPED_TRACE(style.name);
        // A file set up anew is reported anew.
        ASSERT_TRUE(log->setLogFileName(QStringLiteral("Test-1")));
        log->setOutputs(style.outputs);
        log->log(7, QStringLiteral("kept"), QStringLiteral("M"));
        console.clear();
        errors.clear();
        {
            FileSizeLimit full(1);
            log->log(7, QStringLiteral("refused"), QStringLiteral("M"));
            log->log(7, QStringLiteral("refused too"), QStringLiteral("M"));
            log->writeFileOnly(8, QStringLiteral("file only"), QStringLiteral("M"));
        }
        EXPECT_EQ(withoutTimes(console), style.console);
        EXPECT_EQ(errors, QStringList{reported});
        const QString text = readAll(filePath());
        EXPECT_TRUE(text.endsWith(QStringLiteral(" M: kept\r\n"))) << text.toStdString();
    }
    // A write that takes nothing is refused too, not asked again for ever.
    ASSERT_TRUE(log->setLogFileName(QStringLiteral("Test-1")));
    errors.clear();
    XFile::WriteNothingNext();
    log->log(8, QStringLiteral("nothing"), QStringLiteral("M"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Log File Error|Could not write to: ") + filePath() +
                                  QStringLiteral(" (nothing was written)")});
    QObject::disconnect(spy);
}
