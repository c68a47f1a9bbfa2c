// The update file: its bytes, its name, and that the host never finds a
// partial one or loses one that an earlier run wrote.
#include <QDir>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "XException.h"

#include "AttendanceSource.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace {

class UpdateFileTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        TestClock::Set(2013, 3, 25);
        source.district = "North";
        source.schoolNumber = "7";
    }

    QStringList Entries(const QStringList& patterns) const {
        return QDir(dir_.path()).entryList(patterns, QDir::Files, QDir::Name);
    }

    AttendanceSource source;
};

TEST_F(UpdateFileTest, WritesTheHeadTheCachedTablesAndTheTimingBlock) {
    source.attendance = {{"S1", "1", "03/20/2013", "A"}, {"S2", "2", "03/21/2013", "T"}};

    ASSERT_TRUE(source.RunExtraction(Folder()));

    EXPECT_EQ(QStringList{"Update 20130325134607.GRU"}, Entries({"*.GRU", "*.tmp"}));
    EXPECT_EQ(Golden("Update 20130325134607.GRU"), ReadBytes(PathOf("Update 20130325134607.GRU")));
}

// An update file's rows are marked exported in the cache when it is written:
// emptying it would lose them for good. A run of the same second waits for the
// next second's name, also when the name is taken while the file is written.
TEST_F(UpdateFileTest, NeverEmptiesAnExistingUpdateFile) {
    ASSERT_TRUE(source.RunExtraction(Folder()));  // records the configuration
    TestClock::Set(2013, 3, 25, 13, 50, 0);
    TestClock::Ticking() = true;
    // Whatever second the next run reads first, its name is taken (letter
    // case does not matter).
    for (int second = 0; second <= 5; ++second)
        WriteBytes(PathOf("update 2013032513500" + std::to_string(second) + ".gru"), "earlier");

    AttendanceSource next;
    next.district = "North";
    next.schoolNumber = "7";
    ASSERT_TRUE(next.RunExtraction(Folder()));

    QStringList files = Entries({"*.GRU"});
    ASSERT_EQ(8, files.size());
    int earlier = 0;
    QString newest;
    for (const QString& name : files) {
        if (ReadBytes(PathOf(name.toStdString())) == "earlier") ++earlier;
        if (name.startsWith("Update") && name > newest) newest = name;
    }
    EXPECT_EQ(6, earlier);
    EXPECT_GT(newest, QString("Update 20130325135005.GRU"));

    // A name taken while the file is written: the file goes to a later name.
    XTextFile file('\t', "", "");
    next.StartUpdate(&file);
    QStringList written = Entries({"*.tmp"});
    ASSERT_EQ(1, written.size());
    std::string taken = written[0].toStdString().substr(0, written[0].size() - 4);
    WriteBytes(PathOf(taken), "meanwhile");
    next.EndUpdate();
    EXPECT_EQ("meanwhile", ReadBytes(PathOf(taken)));
    EXPECT_EQ(10, Entries({"*.GRU"}).size());
    EXPECT_TRUE(Entries({"*.tmp"}).isEmpty());
}

// A clock that stands still never gives the next second's name: the wait for a
// free name ends after a few seconds with a clear failure, and nothing is left.
TEST_F(UpdateFileTest, AStoppedClockEndsTheWaitForAFreeName) {
    ASSERT_TRUE(source.RunExtraction(Folder()));  // records the configuration
    TestClock::Set(2013, 3, 25, 13, 50, 0);
    WriteBytes(PathOf("Update 20130325135000.GRU"), "earlier");

    // In a child process, so that a wait without end fails the test instead of hanging it.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        XTextFile file('\t', "", "");
        try {
            source.StartUpdate(&file);
        } catch (XException& e) {
            _exit(std::string(e.what()) ==
                          "No free name for the update file after 5 seconds: Update 20130325135000.GRU"
                      ? 0
                      : 2);
        }
        _exit(1);
    }
    int status = -1;
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "still waiting for a free name";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ("earlier", ReadBytes(PathOf("Update 20130325135000.GRU")));
    EXPECT_EQ((QStringList{"Update 20130325134607.GRU", "Update 20130325135000.GRU"}), Entries({"*.GRU", "*.tmp"}));
}

TEST_F(UpdateFileTest, AFailedRunLeavesNoUpdateFile) {
    WriteBytes(PathOf("Attendance"), "a file: the cache cannot be opened");
    {
        AttendanceSource failing;
        EXPECT_FALSE(failing.RunExtraction(Folder()));
        EXPECT_TRUE(Entries({"*.GRU"}).isEmpty());
    }
    EXPECT_TRUE(Entries({"*.GRU", "*.tmp"}).isEmpty());

    // Without an open update file there is nothing to end.
    source.EndUpdate();
    EXPECT_TRUE(Entries({"*.GRU", "*.tmp"}).isEmpty());
}

}  // namespace
