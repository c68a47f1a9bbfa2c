// Replacing an import file: the rename finds the folder and the old file the
// way the file layer finds them, letter case included.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FileTestSupport.h"
#include "XException.h"
#include "XFile.h"
#include "XFileReplacement.h"
#include "XFileSync.h"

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

// A rename the system refuses says why, after the path: the same message came
// from a full disk, a folder that went away and another run that removed the
// temporary file (two runs on one output folder).
TEST_F(XFileReplacementTest, ARefusedRenameGivesTheSystemsText) {
    struct Case {
        const char* what;
        bool replace;          // Commit, else CommitWithoutReplacing
        const char* target;    // below the test folder
        bool writeTemporary;   // else the temporary file is missing
        const char* message;   // the message's start, before the path
        const char* cause;     // the system's text
    };
    const Case cases[] = {
        {"a temporary file another run removed", false, "grx/update 1.gru", false, "Could not rename file: ",
         "No such file or directory"},
        {"a folder that went away", false, "gone/update 1.gru", false, "Could not rename file: ",
         "No such file or directory"},
        {"a file where the folder was", false, "plain/update 1.gru", false, "Could not rename file: ",
         "Not a directory"},
        {"a replaced file whose temporary was removed", true, "grx/students.grt", false,
         "Could not replace file: ", "No such file or directory"},
        {"a folder where the replaced file was", true, "grx/photos", true, "Could not replace file: ",
         "Is a directory"},
    };
    std::filesystem::create_directories(Path("grx/photos/kept"));
    WriteAll(Path("plain"), "a file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XFileSpec target(Path(c.target).c_str());
        XFileReplacement replacement(target);
        if (c.writeTemporary) WriteAll(replacement.GetTemporary().GetPath(), "new");
        try {
            if (c.replace)
                replacement.Commit();
            else
                replacement.CommitWithoutReplacing(target);
            ADD_FAILURE() << "no exception";
        } catch (const XException& e) {
            EXPECT_EQ(std::string(c.message) + Path(c.target) + " (" + c.cause + ")", std::string(e.what()));
        }
    }
}

// A file whose data the disk refuses never gets its name: a power cut would
// leave the name with none of the bytes. It fails as a write that failed, and
// the file that had the name stays as it was. A name given is kept when the
// folder cannot be flushed after it: the run fails all the same, and nothing is
// removed; where a hard link gave the name, both names stay, so that one is
// there whatever a cut keeps.
TEST_F(XFileReplacementTest, AFileOrAFolderThatCannotBeFlushedFailsTheName) {
    const struct Case {
        const char* what;
        bool folder;          // the folder's flush fails, else the file's
        const char* message;  // before the path
    } cases[] = {
        {"the file's data", false, "Error writing to file: "},
        {"the folder after the name", true, "Error flushing the folder of file: "},
    };
    std::filesystem::create_directories(Path("grx"));
    for (const Case& c : cases) {
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", Commit" : ", CommitWithoutReplacing"));
            WriteAll(Path("grx/students.grt"), "old");
            std::filesystem::remove(Path("grx/Update 1.GRU"));
            const XFileSpec target(Path(replace ? "grx/students.grt" : "grx/Update 1.GRU").c_str());
            XFileReplacement replacement(target);
            WriteAll(replacement.GetTemporary().GetPath(), "new");
            if (c.folder)
                XFileSync::FailNextFolder(EIO);
            else
                XFileSync::FailNextData(EIO);
            try {
                if (replace)
                    replacement.Commit();
                else
                    replacement.CommitWithoutReplacing(target);
                ADD_FAILURE() << "no exception";
            } catch (const XException& e) {
                EXPECT_EQ(c.message + std::string(target.GetPath()) + " (Input/output error)", std::string(e.what()));
            }
            replacement.Discard();
            EXPECT_EQ(IsThere(replacement.GetTemporary().GetPath()), c.folder && !replace);
            if (c.folder)
                EXPECT_EQ(ReadAll(target.GetPath()), "new");
            else if (replace)
                EXPECT_EQ(ReadAll(target.GetPath()), "old");
            else
                EXPECT_FALSE(IsThere(target.GetPath()));
        }
    }
}

// A file under its pending name is the caller's to keep: neither a failed naming
// nor the replacement's end removes it, and a later replacement names it with
// the folder's flush alone (its data reached the disk before that name).
TEST_F(XFileReplacementTest, AFileRenamedAsPendingIsNeverRemoved) {
    std::filesystem::create_directories(Path("grx"));
    const XFileSpec target(Path("grx/Update 1.GRU").c_str());
    const XFileSpec pending(Path("grx/Update 1.GRU.4.tmp").c_str());
    {
        XFileReplacement replacement(target);
        WriteAll(replacement.GetTemporary().GetPath(), "rows");
        replacement.RenameTemporary(pending);
        EXPECT_THROW(replacement.CommitWithoutReplacing(XFileSpec(Path("gone/Update 1.GRU").c_str())), XException);
        replacement.Discard();
    }
    EXPECT_EQ(ReadAll(pending.GetPath()), "rows");
    {
        // The pending name's folder flush fails: the run fails, the file stays.
        XFileReplacement replacement(XFileSpec(Path("grx/Update 2.GRU").c_str()));
        WriteAll(replacement.GetTemporary().GetPath(), "more rows");
        XFileSync::FailNextFolder(EIO);
        EXPECT_THROW(replacement.RenameTemporary(XFileSpec(Path("grx/Update 2.GRU.5.tmp").c_str())), XException);
    }
    EXPECT_EQ(ReadAll(Path("grx/Update 2.GRU.5.tmp")), "more rows");

    std::unique_ptr<XFileReplacement> kept = XFileReplacement::Kept(target, pending);
    XFileSync::FailNextData(EIO);  // a flush of its data would fail
    EXPECT_TRUE(kept->CommitWithoutReplacing(target));
    XFileSync::FailNextData(0);
    EXPECT_EQ(ReadAll(target.GetPath()), "rows");
    EXPECT_FALSE(IsThere(pending.GetPath()));
}
