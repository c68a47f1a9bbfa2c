// Replacing an import file: the rename finds the folder and the old file the
// way the file layer finds them, letter case included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FileReplacement.h"
#include "XFile.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kbreplaceXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = std::string(pattern) + "/";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

}  // namespace

TEST_F(FileReplacementTest, ReplacesTheFileThatIsThereInOtherCase) {
    std::filesystem::create_directories(root + "grx");
    std::ofstream(root + "grx/students.grt") << "old";

    {
        // The writers name the folder and the file in their own case.
        FileReplacement replacement(XFileSpec((root + "GRX/Students.grt").c_str()));
        XFile file;
        file.Open(replacement.GetTemporary(), kXFileWrite, false);
        file.Write("new");
        file.Close();
        replacement.Commit();
    }

    EXPECT_EQ(ReadText(root + "grx/students.grt"), "new");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root + "grx")) {
        EXPECT_EQ(entry.path().filename(), "students.grt");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // no second file beside it, no temporary left
    EXPECT_FALSE(std::filesystem::exists(root + "GRX"));
}
