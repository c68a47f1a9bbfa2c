#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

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
        EXPECT_EQ(std::string(e.what()), "Could not open file ( " + std::to_string(EISDIR) + " ): " + Path("dir"));
        EXPECT_EQ(e.Code(), 0u);
    }
    EXPECT_FALSE(file.IsOpen());
    try {
        file.Write("x");  // not open: a refused write
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing to file: " + Path("dir"));
        EXPECT_EQ(e.Code(), static_cast<uint32_t>(EBADF));
    }
}

TEST_F(XFileTest, AWriteTheSystemRefusesIsReportedByTheCallThatHandsItOver) {
    XFile small;
    small.Open(XFileSpec("/dev/full"), kXFileWrite, false);
    small.Write("collected, not yet handed over");
    try {
        small.Close();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_STREQ(e.what(), "Error writing to file: /dev/full");
        EXPECT_EQ(e.Code(), static_cast<uint32_t>(ENOSPC));
    }
    EXPECT_FALSE(small.IsOpen());  // closed all the same

    XFile large;
    large.Open(XFileSpec("/dev/full"), kXFileWrite, false);
    XString block;
    block.Assign(std::string(70000, 'x').c_str(), 70000);
    EXPECT_THROW(large.Write(block), XException);
    large.Close();  // nothing left to hand over
    {
        XFile dropped;
        dropped.Open(XFileSpec("/dev/full"), kXFileWrite, false);
        dropped.Write("x");
    }  // the destructor swallows the failure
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
