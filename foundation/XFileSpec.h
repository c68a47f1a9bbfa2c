// A file or folder named by its path, and the few operations on it that the
// system needs: replacing the file name, stepping into a sub-folder or up to the
// parent, the extension, and asking whether the thing exists, creating it with
// the folders above it, or deleting it with everything below it.
//
// The path is a narrow (Windows-1252) text of at most 260 characters with "/" as
// its separator; a "\" given in a path becomes "/". A folder path ends with "/".
// The text is converted to UTF-8 only where it reaches the system, and there
// each name is looked up without regard to ASCII letter case, as the system's
// users expect of the files it names ("SchoolConfig.xml", "Attendance", ...).
//
// A lookup takes a failure of the system (an I/O error, a folder that cannot
// be listed) for absence by default, as a photo folder or the log may. Where
// the run decides from its own state (the attendance cache, the update files,
// the output folder), it looks up kChecked: only "no such file" is absence,
// and any other failure throws, naming the path and the system's reason, so
// that a read error never passes for a file that is not there.
//
// Plain value: copy it freely. One thread; no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class XString;
struct stat;

class XFileSpec {
public:
    // The longest path a path holds; a folder made from a path of this length
    // may carry its trailing "/" as one more character.
    static const uint32_t kMaxPath = 260;

    // How a lookup takes a failure of the system: kLenient as absence,
    // kChecked as an XException ("Could not look up file: PATH (REASON)",
    // "Could not list folder: PATH (REASON)"). Absence is ENOENT, or ENOTDIR
    // (a file where a folder of the path should be: nothing can be below it).
    enum Lookup { kLenient, kChecked };
    // Whether a lookup's errno says that the thing is not there.
    static bool IsAbsence(int error);
    // The failures of a checked lookup, for path as this layer names paths:
    // "Could not look up file: PATH (REASON)", "Could not list folder: PATH (REASON)".
    [[noreturn]] static void LookUpFailed(const char* path, int error);
    [[noreturn]] static void ListingFailed(const char* path, int error);
    // Hands each the name of every entry of the folder at the system path
    // folder ("." and ".." included), in the system's order; false when the
    // folder is not there. A folder that cannot be opened or read leniently
    // gives what was read; checked, it throws ListingFailed naming shown.
    static bool ReadFolder(const std::string& folder, const char* shown, Lookup lookup,
                           const std::function<void(const char* name)>& each);

    XFileSpec();
    explicit XFileSpec(const char* path);
    XFileSpec(const XFileSpec& other);
    XFileSpec& operator=(const XFileSpec& other);

    // Copies the path (null gives the empty path). Throws for a path that begins
    // with "." (relative) and for one longer than the limit.
    void SetPath(const char* path);

    // Replaces everything behind the last "/" by name (a path without "/" gets
    // one first). A null name leaves the folder. Throws when the name would make
    // the path longer than the limit.
    void SetName(const char* name);
    void SetName(const XString& name);

    // SetName, then MakeFolder: the path becomes the sub-folder name.
    void SetFolder(const char* name);
    void SetFolder(const XString& name);

    // Appends "/" unless the path already ends with one.
    void MakeFolder();

    // For a file its folder; for a folder the folder above it; empty when there
    // is none.
    XFileSpec GetParent() const;

    // Drops the last character and cuts the path behind the last "/" that
    // remains. False when none remains; the path is then of no further use.
    bool ToParent();

    // The text behind the last point of the name; null for a folder or a name
    // without a point.
    const char* GetExtension() const;

    // The UTF-8 path to hand to the system for path: every component that is
    // not there as written but is there in other letter case is taken as found
    // on disk; the rest stays as written.
    static std::string SystemPath(const char* path, Lookup lookup = kLenient);

    const char* GetPath() const { return path_; }
    // The file-name part; null for a folder and for the empty path.
    const char* GetName() const { return name_; }
    bool IsEmpty() const { return path_[0] == 0; }
    bool IsFolder() const { return name_ == nullptr && path_[0] != 0; }

    // True when the system finds the file or folder (a symbolic link counts as
    // itself, whether or not its target exists).
    bool Exists(Lookup lookup = kLenient) const;

    // The status of what the path names, a link at its end followed, in
    // *info; false when it is not there.
    bool Stat(struct stat* info, Lookup lookup = kLenient) const;

    // Creates the folder, with every missing folder above it, or the empty file.
    void Create(Lookup lookup = kLenient) const;

    // Deletes the file, or the folder with everything below it. Symbolic links
    // below the folder are removed, never followed. False when nothing was
    // there. A removal the system refuses throws with its reason ("Could not
    // delete spec: PATH (REASON)"); a folder that stays is reported only
    // kChecked.
    bool Delete(Lookup lookup = kLenient) const;

    // Deletes every file of this folder that matches pattern (null: every file);
    // sub-folders and their contents stay.
    void DeleteFiles(const char* pattern, Lookup lookup = kLenient) const;

private:
    void UpdateName();

    // path_: NUL-terminated, at most kMaxPath characters, plus the trailing "/"
    // that SetFolder or MakeFolder may add; never holds a "\".
    // name_: points into path_ behind the last "/" (the whole path when there is
    // none); null when the path ends with "/" or is empty.
    char path_[kMaxPath + 4];
    char* name_;
};
