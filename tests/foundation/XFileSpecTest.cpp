/*
 * Checks XFileSpec, the path value that turns backslashes into slashes, finds the name after the
 * last slash, and refuses relative paths and paths over 260 characters. It also checks the spec's
 * disk operations, which find each folder and file without regard to letter case, and
 * XFolderIterator, which lists a folder sorted by byte order and matches wildcards ignoring case.
 * The on-disk tests work below the temporary root of TempFolderTest, reached through Path. Lookups
 * run lenient or checked: a lenient lookup reads any failure as absence, while a checked one
 * throws unless the system said no such file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "FileTestSupport.h"
#include "XException.h"
#include "XFileSpec.h"
#include "XFolderIterator.h"

namespace {

// Null becomes "<null>", so a missing name still compares as a string and prints in a failure.
std::string Name(const XFileSpec& path) {
    return path.GetName() ? path.GetName() : "<null>";
}

// The capture-free lambdas below convert to this function pointer; the result is the message of
// the XException thrown, or a marker when nothing was thrown.
std::string ThrownBy(void (*action)()) {
    try {
        action();
    } catch (XException& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

}  // namespace

TEST(XFileSpec, SetPathTurnsBackslashesAndFindsTheName) {
    struct Case {
        const char* in;
        const char* path;
        const char* name;
    } cases[] = {
        {"/Data/GRX/", "/Data/GRX/", "<null>"},
        {"\\Data\\a.grt", "/Data/a.grt", "a.grt"},
        {"/Data\\Sub/x", "/Data/Sub/x", "x"},
        {"a.grt", "a.grt", "a.grt"},  // no separator: the whole path is the name
        {"", "", "<null>"},
        {nullptr, "", "<null>"},
    };
    for (const Case& c : cases) {
        XFileSpec path(c.in);
        // The input may be null, so it is guarded before it is streamed.
        EXPECT_STREQ(path.GetPath(), c.path) << (c.in ? c.in : "null");
        EXPECT_EQ(Name(path), c.name) << (c.in ? c.in : "null");
    }
    EXPECT_TRUE(XFileSpec("/Data/").IsFolder());
    EXPECT_FALSE(XFileSpec("").IsFolder());
    // The refusal repeats the input as given, backslashes and all, not the converted path.
    EXPECT_EQ(ThrownBy([] { XFileSpec path(".\\Data\\a.grt"); }),
              "No support for relative paths: .\\Data\\a.grt");
}

TEST(XFileSpec, NameFolderParentAndExtension) {
    XFileSpec path("/Data/");
    path.SetName("Students.grt");
    EXPECT_STREQ(path.GetPath(), "/Data/Students.grt");
    path.SetPath("/Data/old.txt");
    // SetName replaces a name that is already there; it does not append behind it.
    path.SetName(XString("Students.grt"));
    EXPECT_STREQ(path.GetPath(), "/Data/Students.grt");
    path.SetPath("C:");
    path.SetName("Students.grt");
    // A path with no slash still gets one before the new name, so "C:" becomes the folder.
    EXPECT_STREQ(path.GetPath(), "C:/Students.grt");
    path.SetName(static_cast<const char*>(nullptr));
    // Setting a null name drops the name and keeps the trailing slash, so the path now reads as a
    // folder.
    EXPECT_STREQ(path.GetPath(), "C:/");
    EXPECT_TRUE(path.IsFolder());

    path.SetPath("/Data/");
    // SetFolder adds the folder with a trailing slash, leaving no name.
    path.SetFolder("Attendance");
    EXPECT_STREQ(path.GetPath(), "/Data/Attendance/");
    EXPECT_EQ(path.GetName(), nullptr);
    XFileSpec empty;
    empty.MakeFolder();
    EXPECT_STREQ(empty.GetPath(), "/");

    struct {
        const char* path;
        const char* parent;
    } parents[] = {
        {"/Data/a.grt", "/Data/"}, {"/Data/Sub/", "/Data/"}, {"/", ""}, {"a.grt", ""}, {"", ""},
    };
    // A file's parent is its folder and a folder's parent is the folder above; the root, a bare
    // name and the empty path all give an empty parent.
    for (const auto& c : parents) {
        EXPECT_STREQ(XFileSpec(c.path).GetParent().GetPath(), c.parent) << c.path;
    }
    XFileSpec walk("/a/b/c.txt");
    // Each call moves up one level: "/a/b/c.txt" goes to "/a/b/", then "/a/", then "/", where
    // ToParent returns false and the path stays.
    EXPECT_TRUE(walk.ToParent());
    EXPECT_STREQ(walk.GetPath(), "/a/b/");
    EXPECT_TRUE(walk.ToParent());
    EXPECT_TRUE(walk.ToParent());
    EXPECT_STREQ(walk.GetPath(), "/");
    EXPECT_FALSE(walk.ToParent());

    // Texts taken from the path itself, which the change overwrites.
    XFileSpec own("Students.grt");
    own.SetName(own.GetName());
    // As with "C:", the whole old path is kept in front as a folder and the name goes after a new
    // slash.
    EXPECT_STREQ(own.GetPath(), "Students.grt/Students.grt");
    own.SetName(own.GetExtension());
    EXPECT_STREQ(own.GetPath(), "Students.grt/grt");
    own.SetPath(own.GetName());
    EXPECT_STREQ(own.GetPath(), "grt");

    // The extension is what follows the name's last dot. A name without a dot has none, and so
    // does a folder path, whose dot lies outside any name.
    EXPECT_STREQ(XFileSpec("/d/a.b.grt").GetExtension(), "grt");
    EXPECT_EQ(XFileSpec("/d/README").GetExtension(), nullptr);
    EXPECT_EQ(XFileSpec("/d.x/").GetExtension(), nullptr);
}

TEST(XFileSpec, PathsAtAndOverTheLimit) {
    // "/" + 250 characters + "/" leaves room for exactly 8 characters.
    std::string folder = "/" + std::string(250, 'f') + "/";
    XFileSpec path(folder.c_str());
    path.SetName("12345678");
    // 1 + 250 + 1 = 252 characters of folder, plus 8 of name, makes exactly 260.
    EXPECT_EQ(std::string(path.GetPath()).size(), 260u);
    path.SetFolder("12345678");  // the trailing "/" may be the 261st character
    EXPECT_EQ(std::string(path.GetPath()).size(), 261u);
    XFileSpec copy(path.GetPath());  // and such a folder path can be set again
    EXPECT_STREQ(copy.GetPath(), path.GetPath());

    XFileSpec over(folder.c_str());
    try {
        // 252 + 9 = 261; the message gives the room left, 260 − 252 = 8, and names the path that
        // would have resulted.
        over.SetName("123456789");
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Appended length (9) would make path length exceed maximum 8. Path: " + folder + "123456789");
        EXPECT_EQ(e.Code(), 0u);
    }
    EXPECT_STREQ(over.GetPath(), folder.c_str());  // unchanged by the refusal
    try {
        // The room is counted against 260, so a 261-character folder leaves nothing and is
        // reported as a maximum of 0.
        path.SetName("x");  // no room at all behind a 261-character folder
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Appended length (1) would make path length exceed maximum 0. Path: " + std::string(path.GetPath()) +
                      "x");
    }
    // The refusal names the path, so that a user can tell which one to shorten.
    std::string tooLong = "/" + std::string(260, 'x');
    try {
        // The limit holds at construction too: 1 + 260 = 261.
        XFileSpec refused(tooLong.c_str());
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Path length (261) would exceed maximum 260. Path: " + tooLong);
    }
}

class XFileSpecOnDisk : public TempFolderTest {};

TEST_F(XFileSpecOnDisk, CreateExistsAndDelete) {
    XFileSpec folder(Path("a/b/c/").c_str());
    EXPECT_FALSE(folder.Exists());
    // Create on a folder spec makes every missing folder down the path; on a file spec it makes an
    // empty file.
    folder.Create();  // the whole chain
    EXPECT_TRUE(folder.Exists());
    EXPECT_TRUE(std::filesystem::is_directory(Path("a/b/c")));

    XFileSpec file = folder;
    file.SetName("x.txt");
    file.Create();
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(ReadAll(Path("a/b/c/x.txt")), "");
    file.Create();  // already there: nothing happens
    chmod(file.GetPath(), 0444);
    // The file is read-only, yet Delete removes it: unlinking needs write access to the folder,
    // not to the file.
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(IsThere(Path("a/b/c/x.txt")));
    EXPECT_FALSE(file.Delete());  // missing: false, no error
    EXPECT_FALSE(XFileSpec().Exists());

    // The path's first component stands as the volume; when it is absent, Create names that
    // component alone and makes nothing.
    XFileSpec noVolume("nosuchtop/sub/");
    try {
        noVolume.Create();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_STREQ(e.what(), "Error creating folder, volume does not exist: nosuchtop");
    }

    // A file where a folder should be: the system refuses, with its errno.
    XFileSpec blocked(Path("a/b/c/x.txt/y").c_str());
    // x.txt was deleted above, so it is written again as a file for "y" to sit below.
    WriteAll(Path("a/b/c/x.txt"), "");
    try {
        blocked.Create();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), "Error creating spec: " + Path("a/b/c/x.txt/y") + " (Not a directory)");
        // The code carries the errno of the refused call.
        EXPECT_EQ(e.Code(), static_cast<uint32_t>(ENOTDIR));
    }
}

TEST_F(XFileSpecOnDisk, DeletingAFolderRemovesLinksWithoutFollowingThem) {
    std::filesystem::create_directories(Path("keep/inner"));
    WriteAll(Path("keep/inner/precious.txt"), "x");
    std::filesystem::create_directories(Path("gone/sub/deeper"));
    WriteAll(Path("gone/sub/deeper/f.txt"), "1");
    WriteAll(Path("gone/.hidden"), "2");
    WriteAll(Path("gone/readonly.txt"), "3");
    chmod(Path("gone/readonly.txt").c_str(), 0444);
    std::filesystem::create_directory_symlink(Path("keep"), Path("gone/link-to-keep"));
    std::filesystem::create_symlink(Path("keep/inner/precious.txt"), Path("gone/sub/file-link"));
    std::filesystem::create_symlink(Path("nowhere"), Path("gone/dangling"));

    // Deleting a folder removes hidden files, read-only files and nested folders. It removes links
    // as links, the dangling one included, and never enters or removes what they point at.
    EXPECT_TRUE(XFileSpec(Path("gone/").c_str()).Delete());
    EXPECT_FALSE(IsThere(Path("gone")));
    EXPECT_EQ(ReadAll(Path("keep/inner/precious.txt")), "x");

    // A link given as the folder itself is removed as a link too.
    std::filesystem::create_directory_symlink(Path("keep"), Path("alias"));
    std::filesystem::create_directory_symlink(Path("keep"), Path("alias2"));
    EXPECT_TRUE(XFileSpec(Path("alias").c_str()).Delete());
    // Even with a trailing slash, which would normally resolve through the link, the link itself
    // is removed and the folder it points at is left.
    EXPECT_TRUE(XFileSpec(Path("alias2/").c_str()).Delete());
    EXPECT_FALSE(IsThere(Path("alias")));
    EXPECT_FALSE(IsThere(Path("alias2")));
    EXPECT_EQ(ReadAll(Path("keep/inner/precious.txt")), "x");
}

TEST_F(XFileSpecOnDisk, DeleteFilesMatchesWithoutRegardToCase) {
    for (const char* name : {"Update 20240101.GRU", "a.gru", "b.Gru", "b.txt", "gru"}) {
        WriteAll(Path(name), "");
    }
    std::filesystem::create_directories(Path("folder.gru"));
    XFileSpec(Path().c_str()).DeleteFiles("*.gru");
    EXPECT_FALSE(IsThere(Path("Update 20240101.GRU")));
    EXPECT_FALSE(IsThere(Path("a.gru")));
    EXPECT_FALSE(IsThere(Path("b.Gru")));
    EXPECT_TRUE(IsThere(Path("b.txt")));
    // "gru" has no dot, so "*.gru" does not match it.
    EXPECT_TRUE(IsThere(Path("gru")));
    EXPECT_TRUE(IsThere(Path("folder.gru")));  // folders stay

    // A null pattern deletes every file but still no folder.
    XFileSpec(Path().c_str()).DeleteFiles(nullptr);  // every file
    EXPECT_FALSE(IsThere(Path("b.txt")));
    EXPECT_FALSE(IsThere(Path("gru")));
    EXPECT_TRUE(IsThere(Path("folder.gru")));
}

TEST(XFolderIterator, WildcardsIgnoreCase) {
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.gru", "UPDATE 1.GRU", true}, {"*.gru", "a.grux", false}, {"*.*", "noext", true},
        {"AATP*", "aatp01.txt", true},   {"AATP*", "AAT", false},    {"a?c", "ABC", true},
        {"a?c", "ac", false},            {"*x*y", "axxy", true},     {"*", "", true},
        {"\xC9*", "\xE9t\xE9", false},  // only ASCII letters change case
    };
    for (const auto& c : cases) {
        // "*" matches any run of characters, the empty run included, while "?" matches exactly
        // one. "*.*" also matches a name without a dot.
        EXPECT_EQ(XFolderIterator::Matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

class XFolderIteratorOnDisk : public TempFolderTest {
protected:
    // Each entry appears relative to the root; a folder keeps its trailing slash and gets "(d)",
    // and every entry ends with a space. First and Next return false once no entry is left.
    std::string List(const char* pattern, uint32_t flags) {
        std::string out;
        XFolderIterator it(Path().c_str(), XString(pattern), flags);
        XFileSpec entry;
        uint32_t attributes = 0;
        for (bool more = it.First(entry, &attributes); more; more = it.Next(entry, &attributes)) {
            out += std::string(entry.GetPath()).substr(root_.size());
            out += (attributes & XFolderIterator::kAttrDirectory) ? "(d) " : " ";
        }
        return out;
    }
};

TEST_F(XFolderIteratorOnDisk, ListsSortedFilesAndOptionallyFolders) {
    WriteAll(Path("b.txt"), "");
    WriteAll(Path("AATP01.txt"), "");
    WriteAll(Path(".hidden"), "");
    std::filesystem::create_directories(Path("aatd02"));
    std::filesystem::create_directories(Path(".dotfolder"));
    std::filesystem::create_directory_symlink(Path("aatd02"), Path("aatp-link"));
    // A Windows-1252 name reaches the disk as UTF-8 and comes back as 1252.
    WriteAll(Path("caf\xC3\xA9.txt"), "");

    // Byte order puts ".hidden" first, and upper-case "AATP01.txt" before every lower-case name.
    // The link to a folder is listed like a file, with no slash and no "(d)", even without
    // kFolders.
    EXPECT_EQ(List("*.*", 0), ".hidden AATP01.txt aatp-link b.txt caf\xE9.txt ");
    EXPECT_EQ(List("*.*", XFolderIterator::kFolders),
              ".hidden AATP01.txt aatd02/(d) aatp-link b.txt caf\xE9.txt ");
    // "aatd02/" sorts after "AATP01.txt" because the order is by bytes, not case-folded.
    EXPECT_EQ(List("aat*", XFolderIterator::kFolders), "AATP01.txt aatd02/(d) aatp-link ");
    EXPECT_EQ(List("*.none", XFolderIterator::kFolders), "");

    XFileSpec e(Path("caf\xE9.txt").c_str());
    // The name in the form the listing gave it is found again by Exists.
    EXPECT_TRUE(e.Exists());

    XFolderIterator missing(Path("nosuch/").c_str(), XString("*.*"), 0);
    XFileSpec entry;
    // A missing folder simply lists nothing; no exception is thrown.
    EXPECT_FALSE(missing.First(entry, nullptr));
    XFolderIterator unset("", XString("*.*"), 0);  // never the root
    EXPECT_FALSE(unset.First(entry, nullptr));
}

TEST_F(XFileSpecOnDisk, NamesAreFoundWithoutRegardToCase) {
    std::filesystem::create_directories(Path("out/attendance"));
    WriteAll(Path("out/attendance/schoolconfig.XML"), "old");
    XFileSpec config(Path("OUT/Attendance/SchoolConfig.xml").c_str());
    EXPECT_TRUE(config.Exists());
    // SystemPath returns the path as it is spelled on disk.
    EXPECT_EQ(XFileSpec::SystemPath(config.GetPath()), Path("out/attendance/schoolconfig.XML"));

    XFileSpec sub(Path("Out/ATTENDANCE/PAT/").c_str());
    sub.Create();  // into the folder that is there, not beside it
    EXPECT_TRUE(std::filesystem::is_directory(Path("out/attendance/PAT")));
    EXPECT_FALSE(IsThere(Path("Out")));
    // Delete finds "PAT" through "pat", as Create found "attendance" through "ATTENDANCE".
    EXPECT_TRUE(XFileSpec(Path("out/attendance/pat/").c_str()).Delete());
    EXPECT_FALSE(IsThere(Path("out/attendance/PAT")));

    EXPECT_TRUE(config.Delete());
    EXPECT_FALSE(IsThere(Path("out/attendance/schoolconfig.XML")));

    // An exact match wins over one in other case.
    WriteAll(Path("out/a.txt"), "lower");
    WriteAll(Path("out/A.txt"), "upper");
    EXPECT_EQ(XFileSpec::SystemPath(Path("out/A.txt").c_str()), Path("out/A.txt"));
    // 'A' comes before 'a' in byte order, so "A.txt" wins when neither spelling matches exactly.
    EXPECT_EQ(XFileSpec::SystemPath(Path("OUT/a.TXT").c_str()), Path("out/A.txt"));  // first by byte order
    // Parts that are not on disk are kept as given.
    EXPECT_EQ(XFileSpec::SystemPath(Path("out/new/x").c_str()), Path("out/new/x"));
}

// Where the run decides from its own state, a lookup the system cannot answer
// must never read as "not there". A link that points at itself makes every
// path through it fail with ELOOP, which is no absence; a missing folder and a
// file where a folder should be are. Leniently, all of them read as absence.
TEST_F(XFileSpecOnDisk, ACheckedLookupTakesOnlyNoSuchFileForAbsence) {
    // The link points at itself, so any lookup through it fails with ELOOP.
    ASSERT_EQ(0, symlink(Path("loop").c_str(), Path("loop").c_str()));
    WriteAll(Path("file.txt"), "");
    const std::string loopError = " (Too many levels of symbolic links)";
    struct Case {
        const char* what;
        std::function<void(XFileSpec::Lookup)> action;
        std::string checkedError;  // empty: nothing thrown either way
    };
    // A checked lookup becomes the iterator's kChecked flag; when no exception is thrown, First
    // must find nothing in either mode.
    const auto list = [this](const char* folder, XFileSpec::Lookup lookup) {
        XFolderIterator entries(Path(folder).c_str(), XString("*.*"),
                                lookup == XFileSpec::kChecked ? XFolderIterator::kChecked : 0);
        XFileSpec entry;
        EXPECT_FALSE(entries.First(entry, nullptr));
    };
    // A checked error names the path being looked up: the whole path for Exists, Delete and
    // SystemPath, and the folder "loop/" for Create, listing and DeleteFiles.
    const std::vector<Case> cases = {
        {"exists through the loop",
         [this](XFileSpec::Lookup l) { EXPECT_FALSE(XFileSpec(Path("loop/x").c_str()).Exists(l)); },
         "Could not look up file: " + Path("loop/x") + loopError},
        {"deletes through the loop",
         [this](XFileSpec::Lookup l) { EXPECT_FALSE(XFileSpec(Path("loop/x").c_str()).Delete(l)); },
         "Could not look up file: " + Path("loop/x") + loopError},
        {"creates through the loop", [this](XFileSpec::Lookup l) { XFileSpec(Path("loop/sub/").c_str()).Create(l); },
         "Could not look up file: " + Path("loop/") + loopError},
        {"lists the loop", [&list](XFileSpec::Lookup l) { list("loop/", l); },
         "Could not look up file: " + Path("loop/") + loopError},
        {"deletes files in the loop",
         [this](XFileSpec::Lookup l) { XFileSpec(Path("loop/").c_str()).DeleteFiles("*.gru", l); },
         "Could not look up file: " + Path("loop/") + loopError},
        {"finds a name in other case through the loop",
         [this](XFileSpec::Lookup l) { EXPECT_EQ(XFileSpec::SystemPath(Path("loop/X").c_str(), l), Path("loop/X")); },
         "Could not look up file: " + Path("loop/X") + loopError},
        {"exists in a missing folder",
         [this](XFileSpec::Lookup l) { EXPECT_FALSE(XFileSpec(Path("missing/x").c_str()).Exists(l)); }, ""},
        {"lists a missing folder", [&list](XFileSpec::Lookup l) { list("missing/", l); }, ""},
        {"exists below a file",
         [this](XFileSpec::Lookup l) { EXPECT_FALSE(XFileSpec(Path("file.txt/x").c_str()).Exists(l)); }, ""},
        {"lists a file as a folder", [&list](XFileSpec::Lookup l) { list("file.txt/", l); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A lenient lookup never throws, whatever the failure.
        EXPECT_NO_THROW(c.action(XFileSpec::kLenient));
        try {
            c.action(XFileSpec::kChecked);
            // Reaching this line means the checked run threw nothing, which only the cases with an
            // empty error may do.
            EXPECT_EQ(c.checkedError, "");
        } catch (XException& e) {
            EXPECT_EQ(c.checkedError, e.what());
            // Every checked refusal here carries ELOOP as its code.
            EXPECT_EQ(e.Code(), static_cast<uint32_t>(ELOOP));
        }
    }
}

// A removal the system refuses says why, whatever the lookup: here a folder
// named as a file, which unlink refuses even to root.
TEST_F(XFileSpecOnDisk, ARefusedRemovalGivesTheSystemsReason) {
    std::filesystem::create_directories(Path("a.gru/inner"));
    for (XFileSpec::Lookup lookup : {XFileSpec::kLenient, XFileSpec::kChecked}) {
        try {
            // Without a trailing slash the spec names a file, so Delete unlinks it rather than
            // removing a folder, and the system refuses.
            XFileSpec(Path("a.gru").c_str()).Delete(lookup);
            ADD_FAILURE() << "no exception";
        } catch (XException& e) {
            EXPECT_EQ("Could not delete spec: " + Path("a.gru") + " (Is a directory)", e.what());
        }
    }
    // The refused removal leaves the folder and its contents in place.
    EXPECT_TRUE(IsThere(Path("a.gru/inner")));
}
