/*
 * Lists the entries of a folder whose names match a wildcard pattern, handing them out one
 * XFileSpec at a time. First reads the whole folder through XFileSpec::ReadFolder. It converts
 * each name to the narrow code page, filters it by the pattern, classifies it by lstat into
 * attribute bits and sorts the kept entries by name. Next then hands out the stored entries in
 * that order. Since the listing is a snapshot taken at First, removing entries while iterating (as
 * XFileSpec::Delete does) does not disturb it.
 */
#include "XFolderIterator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "XChar.h"
#include "XCodePage.h"

namespace {

// "?" takes any one character and letters compare through XChar::Upper. On a mismatch after a "*",
// that star absorbs one more character and matching resumes: "a*c" against "abc" fails "c" on "b",
// retries from "c" and matches.
bool Match(const char* pattern, const char* name) {
    // Iterative matching with one backtrack point: the last "*" seen.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && XChar::Upper(*pattern) == XChar::Upper(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty rest, so "ab*" matches "ab".
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == 0;
}

}  // namespace

XFolderIterator::XFolderIterator(const char* folderPath, const XString& pattern, uint32_t flags)
    : folder_(folderPath), pattern_(pattern), flags_(flags), next_(0) {
    // An empty folder stays empty and lists nothing: made into "/" it would
    // turn a clean-up of an unset folder into one of the root.
    if (!folder_.IsEmpty()) {
        folder_.MakeFolder();
    }
}

XFolderIterator::~XFolderIterator() = default;

bool XFolderIterator::Matches(const char* pattern, const char* name) {
    // "*.*" names every entry, also those without a point, as it always has.
    if (std::strcmp(pattern, "*.*") == 0) {
        return true;
    }
    return Match(pattern, name);
}

bool XFolderIterator::First(XFileSpec& out, uint32_t* attributes) {
    entries_.clear();
    next_ = 0;
    if (folder_.IsEmpty()) {
        return false;
    }
    const bool checked = (flags_ & kChecked) != 0;
    const XFileSpec::Lookup lookup = checked ? XFileSpec::kChecked : XFileSpec::kLenient;
    const std::string folder = XFileSpec::SystemPath(folder_.GetPath(), lookup);
    const bool there = XFileSpec::ReadFolder(folder, folder_.GetPath(), lookup, [&](const char* systemName) {
        std::string name = XCodePage::Utf8ToWin(systemName);
        if (!Matches(pattern_.CStr(), name.c_str())) {
            return;
        }
        struct stat info;
        // lstat classifies a link as itself (kAttrReparsePoint) and never follows it, so a
        // recursive Delete unlinks a link without reaching its target.
        if (lstat((folder + systemName).c_str(), &info) != 0) {
            // Gone since it was listed; anything else hides what the entry is.
            if (checked && errno != ENOENT) {
                XFileSpec::LookUpFailed((folder_.GetPath() + name).c_str(), errno);
            }
            return;
        }
        uint32_t bits = 0;
        if (S_ISLNK(info.st_mode)) {
            bits |= kAttrReparsePoint;
        } else if (S_ISDIR(info.st_mode)) {
            bits |= kAttrDirectory;
        }
        if ((info.st_mode & S_IWUSR) == 0 && !S_ISLNK(info.st_mode)) {
            bits |= kAttrReadOnly;
        }
        if (bits == 0) {
            bits = kAttrNormal;
        }
        // Folders are left out unless kFolders is set, and dot-named folders are always left out,
        // which keeps "." and ".." out of any recursion.
        if ((bits & kAttrDirectory) != 0 && ((flags_ & kFolders) == 0 || name[0] == '.')) {
            return;
        }
        entries_.push_back(Entry{name, bits});
    });
    if (!there) {
        return false;
    }
    // Sorting by the bytes of the narrow name makes the order independent of the system's listing
    // order.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return Deliver(out, attributes);
}

bool XFolderIterator::Next(XFileSpec& out, uint32_t* attributes) {
    return Deliver(out, attributes);
}

bool XFolderIterator::Deliver(XFileSpec& out, uint32_t* attributes) {
    if (next_ >= entries_.size()) {
        return false;
    }
    const Entry& entry = entries_[next_++];
    // out starts as the folder path ending in "/", so the entry name is appended to it; folder
    // entries also get their trailing "/", making IsFolder true for them.
    out = folder_;
    if ((entry.attributes & kAttrDirectory) != 0) {
        out.SetFolder(entry.name.c_str());
    } else {
        out.SetName(entry.name.c_str());
    }
    if (attributes != nullptr) {
        *attributes = entry.attributes;
    }
    return true;
}
