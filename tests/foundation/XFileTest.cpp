#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "FileSizeLimit.h"
#include "FileTestSupport.h"
#include "XException.h"
#include "XFile.h"
#include "XString.h"

class XFileTest : public TempFolderTest {
protected:
    XFileSpec At(const std::string& rest) const { return XFileSpec(Path(rest).c_str()); }

    // Reads the file to its end, count bytes per call.
    static std::string Drain(XFile& file, uint32_t count) {
        std::string out;
        std::string chunk(count, 0);
        for (;;) {
            uint32_t n = count;
            file.Read(&chunk[0], &n);
            if (n == 0) {
                return out;
            }
            out.append(chunk, 0, n);
        }
    }
};

TEST_F(XFileTest, WritingCreatesTheFolderChainAndReplacesTheFile) {
    XFile file;
    file.Open(At("Out/New/Students.grt"), kXFileWrite, false);
    file.Write("first\r\n");
    file.Write(XString("a\tb"));
    file.Close();
    EXPECT_EQ(ReadAll(Path("Out/New/Students.grt")), "first\r\na\tb");

    file.Open(At("Out/New/Students.grt"), kXFileWrite, false);  // mode 2 empties it
    XString withNul;
    withNul.Assign("x\0y", 3);
    file.Write(withNul);  // every byte, the NUL too
    file.Write(static_cast<const char*>(nullptr));
    file.Close();
    EXPECT_EQ(ReadAll(Path("Out/New/Students.grt")), std::string("x\0y", 3));

    file.Open(At("Out/New/Students.grt"), kXFileRead, true);  // reading keeps it
    EXPECT_EQ(file.GetSize(), 3u);
    file.Close();
    EXPECT_EQ(ReadAll(Path("Out/New/Students.grt")), std::string("x\0y", 3));
}

TEST_F(XFileTest, ReadingAMissingFileCreatesItEmpty) {
    XFile file;
    file.Open(At("missing.xml"), kXFileRead, true);
    char b;
    uint32_t n = 1;
    file.Read(&b, &n);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(IsThere(Path("missing.xml")));
}

TEST_F(XFileTest, BufferedReadsDeliverEveryByteOnceAndUnreadStepsBack) {
    std::string content;
    for (int i = 0; i < 3000; ++i) content += static_cast<char>('a' + i % 26 + (i / 1024));
    WriteAll(Path("big.txt"), content);

    XFile bytes;
    bytes.Open(At("big.txt"), kXFileRead, true);
    EXPECT_EQ(Drain(bytes, 1), content);

    // Mixed: window reads, a read larger than the window, reads across its end,
    // and an unread at the window's start and inside it.
    XFile mixed;
    mixed.Open(At("big.txt"), kXFileRead, true);
    std::string got;
    char buffer[2000];
    uint32_t n = 10;
    mixed.Read(buffer, &n);
    got.append(buffer, n);
    n = 2000;  // 1014 from the window, the rest straight from the file
    mixed.Read(buffer, &n);
    got.append(buffer, n);
    mixed.Unread();  // before the window: the system's position steps back
    got.pop_back();
    n = 1;
    mixed.Read(buffer, &n);
    got.append(buffer, n);
    mixed.Unread();  // inside the window now
    got.pop_back();
    got += Drain(mixed, 7);
    EXPECT_EQ(got, content);

    XFile unbuffered;
    unbuffered.Open(At("big.txt"), kXFileRead, false);
    EXPECT_EQ(Drain(unbuffered, 1000), content);
}

TEST_F(XFileTest, Failures) {
    XFile file;
    try {
        file.Open(At("folder/"), kXFileWrite, false);
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open non-file: " + Path("folder/"));
    }
    std::filesystem::create_directories(Path("dir"));
    try {
        file.Open(At("dir"), kXFileWrite, false);  // a folder stands there
        FAIL() << "no exception";
    } catch (XException& e) {
        // The number, the path and the system's own words for the number.
        EXPECT_EQ(std::string(e.what()),
                  "Could not open file ( " + std::to_string(EISDIR) + " ): " + Path("dir") + " (Is a directory)");
        EXPECT_EQ(e.Code(), 0u);
    }
    EXPECT_FALSE(file.IsOpen());
    try {
        file.Write("x");  // not open: a refused write
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing to file: " + Path("dir") + " (Bad file descriptor)");
        EXPECT_EQ(e.Code(), static_cast<uint32_t>(EBADF));
    }
}

// The refusal names the path and the system's reason, from the call that hands
// the bytes over: the closing one for a collection, the writing one for a
// collection that fills up.
TEST_F(XFileTest, AWriteTheSystemRefusesIsReportedByTheCallThatHandsItOver) {
    FileSizeLimit limit(4);
    XFile small;
    small.Open(At("small.grt"), kXFileWrite, false);
    small.Write("collected, not yet handed over");
    try {
        small.Close();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing to file: " + Path("small.grt") + " (File too large)");
        EXPECT_EQ(e.Code(), static_cast<uint32_t>(EFBIG));
    }
    EXPECT_FALSE(small.IsOpen());  // closed all the same

    XFile large;
    large.Open(At("large.grt"), kXFileWrite, false);
    XString block;
    block.Assign(std::string(70000, 'x').c_str(), 70000);
    try {
        large.Write(block);
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing to file: " + Path("large.grt") + " (File too large)");
    }
    large.Close();  // nothing left to hand over
    {
        XFile dropped;
        dropped.Open(At("dropped.grt"), kXFileWrite, false);
        dropped.Write("dropped");
    }  // the destructor swallows the failure
}

// A file system that refuses the data only when the file is closed (as a full
// network or quota file system may): the close says so with the system's reason;
// a write that failed before it is the one reported.
TEST_F(XFileTest, AFailedCloseIsReportedWithItsReason) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {{ENOSPC, "No space left on device"}, {EROFS, "Read-only file system"}, {EIO, "Input/output error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        XFile file;
        file.Open(At("closed.grt"), kXFileWrite, false);
        file.Write("row\r\n");
        XFile::FailNextClose(c.error);
        try {
            file.Close();
            FAIL() << "no exception";
        } catch (XException& e) {
            EXPECT_EQ(std::string(e.what()), "Error closing file: " + Path("closed.grt") + " (" + c.reason + ")");
            EXPECT_EQ(e.Code(), static_cast<uint32_t>(c.error));
        }
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadAll(Path("closed.grt")), "row\r\n");
    }

    FileSizeLimit limit(0);
    XFile full;
    full.Open(At("full.grt"), kXFileWrite, false);
    full.Write("row");
    XFile::FailNextClose(EIO);
    try {
        full.Close();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing to file: " + Path("full.grt") + " (File too large)");
    }
    // The failure asked for was used up all the same: the next close succeeds.
    XFile next;
    next.Open(At("next.grt"), kXFileWrite, false);
    EXPECT_NO_THROW(next.Close());
}

// A write the system answers with 0 (it took nothing and set no errno, as some
// file systems answer one they cannot take) would be asked again for ever: it
// fails, naming why, both through a file and through a bare descriptor (the log's).
TEST_F(XFileTest, AWriteThatTakesNothingFailsNamingWhy) {
    XFile file;
    file.Open(At("nothing.grt"), kXFileWrite, false);
    file.Write("row\r\n");
    XFile::WriteNothingNext();
    try {
        file.Close();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing to file: " + Path("nothing.grt") + " (nothing was written)");
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadAll(Path("nothing.grt")), "");

    int error = 0;
    const int fd = XFile::OpenSystemFile(Path("nothing.log"), kXFileWrite | kXFileAppend, true, &error);
    ASSERT_GE(fd, 0) << error;
    XFile::WriteNothingNext();
    EXPECT_EQ(XFile::WriteSystemFile(fd, "line\r\n", 6), XFile::kNothingWritten);
    EXPECT_EQ(XFile::ErrorText(XFile::kNothingWritten), "nothing was written");
    // Used up: the next line goes in.
    EXPECT_EQ(XFile::WriteSystemFile(fd, "line\r\n", 6), 0);
    close(fd);
    EXPECT_EQ(ReadAll(Path("nothing.log")), "line\r\n");
}

// What is planted at a file's name in the output folder is never written
// through, never waited on and never read: writing makes a new file in its
// place; reading or appending refuses anything but a regular file at once.
TEST_F(XFileTest, OnlyARegularFileIsEverOpened) {
    WriteAll(Path("victim"), "victim");
    ASSERT_EQ(symlink(Path("victim").c_str(), Path("link.tmp").c_str()), 0);
    ASSERT_EQ(link(Path("victim").c_str(), Path("hard.tmp").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo.tmp").c_str(), 0600), 0);
    ASSERT_EQ(symlink(Path("missing-target").c_str(), Path("dangling.tmp").c_str()), 0);

    // Writing: each name gets a new regular file; what it pointed at stays.
    for (const char* name : {"link.tmp", "hard.tmp", "fifo.tmp", "dangling.tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunBounded([&] {
                      XFile file;
                      file.Open(At(name), kXFileWrite, false);
                      file.Write("new");
                      file.Close();
                      return 0;
                  }),
                  0);
        // Read only once it is known not to be a FIFO: reading one would wait.
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Path(name))));
        EXPECT_EQ(ReadAll(Path(name)), "new");
    }
    EXPECT_EQ(ReadAll(Path("victim")), "victim");
    EXPECT_FALSE(IsThere(Path("missing-target")));

    // Reading and appending: refused, without waiting for a FIFO's other end.
    ASSERT_EQ(symlink(Path("victim").c_str(), Path("link.xml").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo.xml").c_str(), 0600), 0);
    ASSERT_EQ(symlink(Path("missing-target").c_str(), Path("dangling.xml").c_str()), 0);
    for (const std::string& name : {Path("link.xml"), Path("fifo.xml"), Path("dangling.xml"), std::string("/dev/null")}) {
        for (uint32_t mode : {uint32_t(kXFileRead), uint32_t(kXFileWrite | kXFileAppend)}) {
            SCOPED_TRACE(name + " mode " + std::to_string(mode));
            EXPECT_EQ(RunBounded([&] {
                          XFile file;
                          try {
                              file.Open(XFileSpec(name.c_str()), mode, true);
                          } catch (XException& e) {
                              return std::string(e.what()) == "Not a regular file: " + name ? 0 : 2;
                          }
                          return 1;
                      }),
                      0);
        }
    }
    EXPECT_EQ(ReadAll(Path("victim")), "victim");
    EXPECT_FALSE(IsThere(Path("missing-target")));
    // A device is never removed to make room for a new file.
    XFile device;
    EXPECT_THROW(device.Open(XFileSpec("/dev/null"), kXFileWrite, false), XException);
    EXPECT_TRUE(IsThere("/dev/null"));
}

TEST_F(XFileTest, AnExistingFileIsFoundInOtherCase) {
    std::filesystem::create_directories(Path("grx"));
    WriteAll(Path("grx/schoolconfig.xml"), "old");
    XFile file;
    file.Open(At("GRX/SchoolConfig.xml"), kXFileRead, true);
    EXPECT_EQ(file.GetSize(), 3u);
    file.Close();
    file.Open(At("GRX/SchoolConfig.xml"), kXFileWrite, false);
    file.Write("new");
    file.Close();
    EXPECT_EQ(ReadAll(Path("grx/schoolconfig.xml")), "new");
    EXPECT_FALSE(IsThere(Path("GRX")));
}
