// The update file: its bytes, its name, and that the host never finds a
// partial one or loses one that an earlier run wrote.
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "XException.h"
#include "database.h"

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
// emptying it would lose them for good. A run whose second has a file already
// takes a later name, also when the name is taken while the file is written.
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

// A host takes update files in name order: a new file's stamp follows every
// stamp an entry's name in the folder carries, whatever the entry is, and its
// pragma carries the same stamp. Names that only look like an update file's
// count for nothing.
TEST_F(UpdateFileTest, ANewStampFollowsEveryStampInTheFolder) {
    ASSERT_TRUE(source.RunExtraction(Folder()));  // records the configuration
    TestClock::Set(2013, 3, 25, 13, 50, 0);
    for (const char* name : {"update 20130325140000.gru", "Update 20130325141000.GRU.7.tmp",
                             "Update 20130231000000.GRU", "Update 20130325246000.GRU", "Update 2013032515000.GRU",
                             "Update 20130325150000.GRU.x.tmp", "Update 20130325150000.GRUX",
                             "Updates 20130325150000.GRU", "Update 20130325150000.GRU.1"})
        WriteBytes(PathOf(name), "earlier");
    ASSERT_TRUE(QDir(QString::fromStdString(Folder())).mkdir("Update 20130325142000.GRU"));

    XTextFile file('\t', "", "");
    source.log.clear();
    source.StartUpdate(&file);
    source.EndUpdate();

    EXPECT_TRUE(QFile::exists(QString::fromStdString(PathOf("Update 20130325142001.GRU"))));
    EXPECT_NE(std::string::npos,
              ReadBytes(PathOf("Update 20130325142001.GRU")).find("#pragma update \"20130325142001\"\r\n"));
    const std::string warning =
        "4|The update file is stamped 20130325142001, after the clock's 20130325135000, to follow Update "
        "20130325142000.GRU in the output folder: the clock or the time zone may have been set back since an "
        "earlier run.|";
    EXPECT_EQ(1, std::count_if(source.log.begin(), source.log.end(),
                               [&](const std::string& line) { return line.rfind(warning, 0) == 0; }));
}

// The last second the calendar holds has no second after it: the run fails,
// names what holds that stamp (a file or a folder in the output folder, or the
// cache's record) with what clears it, and leaves nothing. A configuration
// change removes the update files and the cache, but no run removes a folder.
TEST_F(UpdateFileTest, AStampWithNoSecondAfterItFailsTheRun) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string holder;
        std::string clear;
    };
    const std::string change =
        "Let the host take the waiting update files, then remove SchoolConfig.xml from the output folder: the next "
        "run is then a configuration change, which removes the update files and the attendance cache and stamps from "
        "the clock again.";
    const std::string cache = Folder() + "Attendance/Attendance.db";
    const std::vector<Case> cases = {
        {"a file", [this] { WriteBytes(PathOf("Update 99991231235959.GRU"), "far ahead"); },
         "the file Update 99991231235959.GRU in the output folder", change},
        {"a folder", [this] { QDir().mkpath(QString::fromStdString(PathOf("update 99991231235959.gru.tmp"))); },
         "the folder update 99991231235959.gru.tmp in the output folder", "Remove that folder from the output folder."},
        {"the cache",
         [&cache] {
             sqlite::Database db;
             db.Open(cache.c_str(), 2);
             db.Execute("UPDATE CACHE_RECORD SET stamp = '99991231235959'");
         },
         "99991231235959, the last stamp the attendance cache " + cache + " gave", change},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(source.RunExtraction(Folder()));  // records the configuration
        const QStringList before = Entries({"*.GRU", "*.tmp"});
        c.plant();
        source.log.clear();
        EXPECT_FALSE(source.RunExtraction(Folder()));
        EXPECT_TRUE(source.Logged("3|No update file can be stamped after " + c.holder +
                                  ": a clock once set that far ahead gave that stamp. " + c.clear + "|"));
        EXPECT_EQ(before + (c.holder.rfind("the file ", 0) == 0 ? QStringList{"Update 99991231235959.GRU"}
                                                                : QStringList{}),
                  Entries({"*.GRU", "*.tmp"}));
        // Cleared as the message says, the next run goes on.
        QFile::remove(QString::fromStdString(PathOf("Update 99991231235959.GRU")));
        QDir(QString::fromStdString(PathOf("update 99991231235959.gru.tmp"))).removeRecursively();
        QFile::remove(QString::fromStdString(PathOf("SchoolConfig.xml")));
    }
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
