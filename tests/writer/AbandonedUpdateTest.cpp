// An update file that a run could not finish never gets its name, and its
// temporary file does not outlive the run: the task object lives as long as the
// program, so the temporary must go when the run fails, not when the task goes.
// A temporary left by a run that was killed goes with the next update.
#include <QDir>

#include "AttendanceSource.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace {

class AbandonedUpdateTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        TestClock::Set(2013, 3, 25);
    }
    QStringList Entries() const { return QDir(dir_.path()).entryList({"*.GRU", "*.tmp"}, QDir::Files, QDir::Name); }
    static void Prepare(AttendanceSource& source) {
        source.district = "North";
        source.schoolNumber = "7";
        source.attendance = {{"S1", "1", "03/20/2013", "A"}};
    }
};

TEST_F(AbandonedUpdateTest, AFailureAfterTheUpdateFileIsOpenLeavesNoTemporary) {
    AttendanceSource source;
    Prepare(source);
    ASSERT_TRUE(source.RunExtraction(Folder()));
    const QStringList before = Entries();
    ASSERT_EQ(1, before.size());

    // The next run fails while its update file is open (a value that cannot
    // be read, as a lost connection would make it); the task object lives on.
    TestClock::Set(2013, 3, 26);
    source.FailConverterAt(0);
    EXPECT_FALSE(source.RunExtraction(Folder()));
    EXPECT_EQ(before, Entries());
}

TEST_F(AbandonedUpdateTest, ATemporaryLeftByAKilledRunGoesWithTheNextUpdate) {
    AttendanceSource first;
    Prepare(first);
    ASSERT_TRUE(first.RunExtraction(Folder()));
    WriteBytes(PathOf("Update 20130325134607.GRU.tmp"), "cut short by a kill");

    TestClock::Set(2013, 3, 26);
    AttendanceSource next;
    Prepare(next);
    ASSERT_TRUE(next.RunExtraction(Folder()));

    EXPECT_EQ((QStringList{"Update 20130325134607.GRU", "Update 20130326134607.GRU"}), Entries());
}

}  // namespace
