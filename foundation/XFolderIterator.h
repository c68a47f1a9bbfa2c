// Lists the entries of one folder whose names match a wildcard pattern ("*" any
// run of characters, "?" one character; "*.*" matches every name), without
// regard to letter case, in the order of their names.
//
// Every file is listed (a symbolic link counts as a file, whatever it points
// at, so nothing that walks a listing ever follows one); folders only with
// kFolders, and never those whose name begins with "." (so "." and ".." never
// appear). The listing is read when First is called. A folder that is not
// there lists as empty. Other failures (a folder that cannot be opened or read,
// an entry that cannot be looked up) leave out what they hide, unless the
// listing is kChecked: then First throws, naming the folder or the entry and
// the system's reason, since a listing the run decides from must never pass for
// an empty folder. An entry gone between the listing and its lookup is left out
// either way.
//
// One thread; no locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "XFileSpec.h"
#include "XString.h"

class XFolderIterator {
public:
    // Flag: list folders too.
    static const uint32_t kFolders = 16;
    // Flag: a failure of the system throws instead of leaving entries out.
    static const uint32_t kChecked = 32;

    // Attribute bits reported with each entry, as the system's own listings
    // name them.
    static const uint32_t kAttrReadOnly = 0x01;
    static const uint32_t kAttrDirectory = 0x10;
    static const uint32_t kAttrNormal = 0x80;
    static const uint32_t kAttrReparsePoint = 0x400;

    XFolderIterator(const char* folderPath, const XString& pattern, uint32_t flags);
    ~XFolderIterator();

    // True with the first accepted entry in out (a file: the folder with the
    // entry's name; a folder: the entry's folder path) and, when attributes is
    // given, its attribute bits; false when there is none. Throws XException
    // only kChecked.
    bool First(XFileSpec& out, uint32_t* attributes);
    // The next accepted entry; false at the end.
    bool Next(XFileSpec& out, uint32_t* attributes);

    // Whether name matches the wildcard pattern, ASCII letters compared without
    // regard to case.
    static bool Matches(const char* pattern, const char* name);

private:
    struct Entry {
        std::string name;  // Windows-1252
        uint32_t attributes;
    };

    bool Deliver(XFileSpec& out, uint32_t* attributes);

    // folder_: the folder listed, with its trailing "/". entries_: the accepted
    // entries, sorted by name, read by First; next_: the index of the entry that
    // Next delivers.
    XFileSpec folder_;
    XString pattern_;
    uint32_t flags_;
    std::vector<Entry> entries_;
    size_t next_;
};
