// Replacing an import file: the rename finds the folder and the old file the
// way the file layer finds them, letter case included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../foundation/FileTestSupport.h"
#include "FileReplacement.h"
#include "XFile.h"

class FileReplacementTest : public TempFolderTest {};

TEST_F(FileReplacementTest, ReplacesTheFileThatIsThereInOtherCase) {
    std::filesystem::create_directories(Path("grx"));
    WriteAll(Path("grx/students.grt"), "old");

    {
        // The writers name the folder and the file in their own case.
        FileReplacement replacement(XFileSpec(Path("GRX/Students.grt").c_str()));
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
