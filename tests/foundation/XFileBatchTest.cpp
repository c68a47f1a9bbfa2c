// Many files named at once: each is named only once its data reached the disk,
// and never over a file that has the name. A folder that cannot be flushed is
// reported once, without failing anything.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "XFileBatch.h"
#include "XFileSync.h"

namespace {

std::vector<std::pair<std::string, int>> reports;

void Record(const std::string& folder, int error) { reports.emplace_back(folder, error); }

}  // namespace

class XFileBatchTest : public TempFolderTest {
protected:
    // Adds a file written under its temporary name, to be named name.
    void AddWritten(XFileBatch& batch, const std::string& name, const std::string& bytes) {
        const XFileSpec target(Path(name).c_str());
        auto replacement = std::make_unique<XFileReplacement>(target);
        WriteAll(replacement->GetTemporary().GetPath(), bytes);
        batch.Add(std::move(replacement), target);
    }
};

TEST_F(XFileBatchTest, NamesEachFileThatReachedTheDiskAndNoOther) {
    std::filesystem::create_directories(Path("photos/students"));
    std::filesystem::create_directories(Path("photos/staff"));
    WriteAll(Path("photos/students/taken.jpg"), "earlier");
    XFileBatch batch;
    AddWritten(batch, "photos/students/a.jpg", "a");
    AddWritten(batch, "photos/students/TAKEN.jpg", "new");
    AddWritten(batch, "photos/staff/b.jpg", "b");

    XFileSync::FailNextData(EIO);  // the first file's flush
    const std::vector<XFileBatch::Outcome> outcomes = batch.CommitWithoutReplacing();

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].state, XFileBatch::kFailed);
    EXPECT_EQ(outcomes[0].reason, "Error writing to file: " + Path("photos/students/a.jpg") + " (Input/output error)");
    EXPECT_EQ(outcomes[1].state, XFileBatch::kNameTaken);
    EXPECT_EQ(outcomes[2].state, XFileBatch::kNamed);
    EXPECT_FALSE(IsThere(Path("photos/students/a.jpg")));
    EXPECT_EQ(ReadAll(Path("photos/students/taken.jpg")), "earlier");
    EXPECT_EQ(ReadAll(Path("photos/staff/b.jpg")), "b");
    // No temporary file is left, named or not.
    for (const char* folder : {"photos/students", "photos/staff"})
        for (const auto& entry : std::filesystem::directory_iterator(Path(folder)))
            EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
    EXPECT_EQ(batch.Count(), 0u);
}

TEST_F(XFileBatchTest, ABatchNeverCommittedLeavesNothing) {
    std::filesystem::create_directories(Path("photos"));
    {
        XFileBatch batch;
        AddWritten(batch, "photos/a.jpg", "a");
    }
    EXPECT_TRUE(std::filesystem::is_empty(Path("photos")));
}

using XFileSyncTest = TempFolderTest;

// A folder that cannot be flushed here at all (a file system without the call,
// a folder gone or closed to the process) is reported once and fails nothing;
// a flush that failed this once fails where a promise stands on it, and is only
// reported where none does.
TEST_F(XFileSyncTest, AFolderFlushFailsOnlyWhereItCouldHaveSucceeded) {
    const struct Case {
        const char* folder;  // made below the test folder, unless "missing"
        int fault;           // the flush's injected error; 0 for none
        int returned;        // by Folder
    } cases[] = {
        {"missing", 0, 0},      {"einval", EINVAL, 0}, {"eopnotsupp", EOPNOTSUPP, 0},
        {"eio", EIO, EIO},      {"emfile", EMFILE, EMFILE}, {"flushed", 0, 0},
    };
    reports.clear();
    XFileSync::SetFolderReport(&Record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (std::string(c.folder) != "missing") std::filesystem::create_directories(Path(c.folder));
        XFileSync::FailNextFolder(c.fault);
        EXPECT_EQ(XFileSync::Folder(Path(c.folder)), c.returned);
        XFileSync::FailNextFolder(c.fault);
        EXPECT_EQ(XFileSync::Folder(Path(c.folder) + "/"), c.returned);  // one report per folder
    }
    XFileSync::FailNextFolder(EIO);
    XFileSync::FolderOrReport(Path("eio"));
    XFileSync::FailNextFolder(EIO);
    XFileSync::FolderOrReport(Path("eio"));
    XFileSync::SetFolderReport(nullptr);
    const std::vector<std::pair<std::string, int>> expected = {
        {Path("missing"), ENOENT}, {Path("einval"), EINVAL}, {Path("eopnotsupp"), EOPNOTSUPP}, {Path("eio"), EIO}};
    EXPECT_EQ(reports, expected);
}

TEST_F(XFileSyncTest, MakesTheFoldersAboveAndSaysWhyItCannot) {
    EXPECT_EQ(XFileSync::MakeFolders(Path("out/Attendance/")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Path("out/Attendance")));
    EXPECT_EQ(XFileSync::MakeFolders(Path("out/Attendance")), 0);  // there already
    WriteAll(Path("plain"), "a file");
    EXPECT_EQ(XFileSync::MakeFolders(Path("plain/below")), ENOTDIR);
    EXPECT_EQ(XFileSync::MakeFolders(Path("plain")), ENOTDIR);
}
