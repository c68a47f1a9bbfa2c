// Replacing an import file: the rename finds the folder and the old file the
// way the file layer finds them, letter case included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileTestSupport.h"
#include "XFile.h"
#include "XFileReplacement.h"

class XFileReplacementTest : public TempFolderTest {};

TEST_F(XFileReplacementTest, ReplacesTheFileThatIsThereInOtherCase) {
    std::filesystem::create_directories(Path("grx"));
    WriteAll(Path("grx/students.grt"), "old");

    {
        // The writers name the folder and the file in their own case.
        XFileReplacement replacement(XFileSpec(Path("GRX/Students.grt").c_str()));
        XFile file;
        file.Open(replacement.GetTemporary(), kXFileWrite, false);
        file.Write("new");
        file.Close();
        replacement.Commit();
    }

    EXPECT_EQ(ReadAll(Path("grx/students.grt")), "new");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("grx"))) {
        EXPECT_EQ(entry.path().filename(), "students.grt");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // no second file beside it, no temporary left
    EXPECT_FALSE(IsThere(Path("GRX")));
}

// An update file is never replaced: a name that is taken, in any letter case,
// leaves both files as they are until a free name is given.
TEST_F(XFileReplacementTest, CommitsWithoutReplacingOnlyUnderAFreeName) {
    std::filesystem::create_directories(Path("grx"));
    WriteAll(Path("grx/update 1.gru"), "earlier");

    XFileReplacement replacement(XFileSpec(Path("grx/Update 1.GRU").c_str()));
    WriteAll(replacement.GetTemporary().GetPath(), "new");

    EXPECT_FALSE(replacement.CommitWithoutReplacing(XFileSpec(Path("grx/Update 1.GRU").c_str())));
    EXPECT_EQ(ReadAll(Path("grx/update 1.gru")), "earlier");
    EXPECT_EQ(ReadAll(replacement.GetTemporary().GetPath()), "new");

    ASSERT_TRUE(replacement.CommitWithoutReplacing(XFileSpec(Path("GRX/Update 2.GRU").c_str())));
    EXPECT_EQ(ReadAll(Path("grx/Update 2.GRU")), "new");
    EXPECT_EQ(ReadAll(Path("grx/update 1.gru")), "earlier");
    EXPECT_FALSE(IsThere(replacement.GetTemporary().GetPath()));
    EXPECT_FALSE(IsThere(Path("GRX")));
}
