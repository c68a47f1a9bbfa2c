#include "XFileReplacement.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "XException.h"
#include "XFile.h"
#include "XFileSync.h"
#include "XString.h"
#include "XSystemError.h"

namespace {

// A file system that makes no hard links (vfat answers EPERM): the name is then
// given by a rename, after a check of its own.
bool NoHardLinks(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace

XFileReplacement::XFileReplacement(const XFileSpec& target, XFileSpec::Lookup lookup)
    : target_(target), temporary_(target), lookup_(lookup) {
    temporary_.SetName(XString(target.GetName()) + XString(".tmp"));
}

XFileReplacement::XFileReplacement(const XFileSpec& target, const XFileSpec& temporary, XFileSpec::Lookup lookup)
    : target_(target), temporary_(temporary), lookup_(lookup) {}

std::unique_ptr<XFileReplacement> XFileReplacement::Kept(const XFileSpec& target, const XFileSpec& temporary,
                                                         XFileSpec::Lookup lookup) {
    std::unique_ptr<XFileReplacement> replacement(new XFileReplacement(target, temporary, lookup));
    replacement->flushed_ = true;
    replacement->kept_ = true;
    return replacement;
}

XFileReplacement::~XFileReplacement() { Discard(); }

std::string XFileReplacement::SystemPath(const XFileSpec& file) const {
    // As the file layer names files: a file that is there in other letter case
    // is the one replaced, as opening it for writing would have emptied it.
    return XFileSpec::SystemPath(file.GetPath(), lookup_);
}

int XFileReplacement::FlushTemporary() {
    if (flushed_) return 0;
    const int error = XFileSync::File(SystemPath(temporary_));
    // A temporary file that is not there is not named either: the naming
    // fails and says why.
    if (error == ENOENT || error == ENOTDIR) return 0;
    flushed_ = error == 0;
    return error;
}

void XFileReplacement::FlushOrThrow(const XFileSpec& target) {
    const int error = FlushTemporary();
    if (error == 0) return;
    Discard();
    XThrow(static_cast<uint32_t>(error), "Error writing to file: %s (%s)", target.GetPath(),
           XFile::ErrorText(error).c_str());
}

void XFileReplacement::FlushFolderOrThrow(const std::string& name, const XFileSpec& target) {
    const int error = XFileSync::FolderOf(name);
    if (error == 0) return;
    XThrow(static_cast<uint32_t>(error), "Error flushing the folder of file: %s (%s)", target.GetPath(),
           XSystemError::Text(error).c_str());
}

void XFileReplacement::Commit() {
    if (done_) return;
    FlushOrThrow(target_);
    if (std::rename(SystemPath(temporary_).c_str(), SystemPath(target_).c_str()) != 0) {
        int error = errno;
        Discard();
        XThrow(static_cast<uint32_t>(error), "Could not replace file: %s (%s)", target_.GetPath(),
               XSystemError::Text(error).c_str());
    }
    done_ = true;
    FlushFolderOrThrow(SystemPath(target_), target_);
}

bool XFileReplacement::CommitWithoutReplacing(const XFileSpec& target, FolderFlush folder) {
    if (done_) return true;
    FlushOrThrow(target);
    std::string source = SystemPath(temporary_);
    std::string name = SystemPath(target);
    // A hard link is made only while the name is free, in one step. The new
    // name is flushed before the old one goes: changes to one folder's entries
    // may reach the disk in any order, and a cut must leave one of the two.
    if (link(source.c_str(), name.c_str()) == 0) {
        done_ = true;
        if (folder == kFlushFolder) FlushFolderOrThrow(name, target);
        unlink(source.c_str());
        return true;
    }
    const int error = errno;
    if (error == EEXIST) return false;
    if (!NoHardLinks(error))
        XThrow(static_cast<uint32_t>(error), "Could not rename file: %s (%s)", target.GetPath(),
               XSystemError::Text(error).c_str());
    // The check and the rename are two steps here.
    if (target.Exists(lookup_)) return false;
    if (std::rename(source.c_str(), name.c_str()) != 0) {
        const int renameError = errno;
        XThrow(static_cast<uint32_t>(renameError), "Could not rename file: %s (%s)", target.GetPath(),
               XSystemError::Text(renameError).c_str());
    }
    done_ = true;
    if (folder == kFlushFolder) FlushFolderOrThrow(name, target);
    return true;
}

void XFileReplacement::RenameTemporary(const XFileSpec& to) {
    FlushOrThrow(target_);
    if (std::rename(SystemPath(temporary_).c_str(), SystemPath(to).c_str()) != 0) {
        const int error = errno;
        XThrow(static_cast<uint32_t>(error), "Could not rename file: %s (%s)", to.GetPath(),
               XSystemError::Text(error).c_str());
    }
    temporary_ = to;
    kept_ = true;
    FlushFolderOrThrow(SystemPath(to), to);
}

void XFileReplacement::Discard() {
    if (done_) return;
    done_ = true;
    // Leniently: this runs in the destructor, and must not throw.
    if (!kept_) std::remove(XFileSpec::SystemPath(temporary_.GetPath()).c_str());
}
