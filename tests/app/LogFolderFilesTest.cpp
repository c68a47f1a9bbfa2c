// The status files of the output folder when the system takes nothing of a
// write, or the disk refuses to flush it: the file in place is not replaced,
// nothing is left beside it, and the reason given is the one the other files
// give.
#include <gtest/gtest.h>

#include "LogFolderFiles.h"
#include "XFile.h"
#include "XFileSync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

TEST(LogFolderFiles, AWriteThatDoesNotReachTheDiskLeavesTheFileInPlaceAndSaysSo)
{
    struct Case {
        const char* what;
        std::function<void()> fault;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"a write that takes nothing", [] { XFile::WriteNothingNext(); }, XFile::kNothingWritten,
         "nothing was written"},
        // A line on the disk under its name with none of its bytes would say nothing.
        {"a flush the disk refuses", [] { XFileSync::FailNextData(EIO); }, EIO, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = QStringLiteral("Data ExtractorStatus.tmp");
        ASSERT_TRUE(writeLogFolderFile(dir.path(), name, QStringLiteral("2026/12/17 06:00:00\tSucceeded\tSucceeded")));

        c.fault();
        int error = 0;
        EXPECT_FALSE(
            writeLogFolderFile(dir.path(), name, QStringLiteral("2026/12/17 07:00:00\tFailed\tFailed"), &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(XFile::ErrorText(error), c.reason);

        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("2026/12/17 06:00:00\tSucceeded\tSucceeded\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

        // The hook is used up: the next write goes in.
        EXPECT_TRUE(writeLogFolderFile(dir.path(), name, QStringLiteral("again"), &error));
    }
}

// The file holds its line, but its name may not outlive a cut: the caller hears
// of the folder's reason, apart from a write that failed.
TEST(LogFolderFiles, AFolderThatCannotBeFlushedAfterTheNameIsReportedApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("Data ExtractorStatus.tmp");
    XFileSync::FailNextFolder(EIO);
    int error = 0;
    int unflushed = 0;
    EXPECT_TRUE(writeLogFolderFile(dir.path(), name, QStringLiteral("2026/12/17 07:00:00\tSucceeded\tSucceeded"),
                                   &error, &unflushed));
    EXPECT_EQ(unflushed, EIO);
    QFile file(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("2026/12/17 07:00:00\tSucceeded\tSucceeded\r\n"));

    EXPECT_TRUE(writeLogFolderFile(dir.path(), name, QStringLiteral("again"), &error, &unflushed));
    EXPECT_EQ(unflushed, 0);
}
