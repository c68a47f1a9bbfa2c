#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>

#include "XException.h"
#include "XString.h"

namespace {

// As the file layer names files: a file that is there in other letter case is
// the one replaced, as opening it for writing would have emptied it.
std::string SystemPath(const XFileSpec& file) { return XFileSpec::SystemPath(file.GetPath()); }

}  // namespace

FileReplacement::FileReplacement(const XFileSpec& target) : target_(target), temporary_(target) {
    temporary_.SetName(XString(target.GetName()) + XString(".tmp"));
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Commit() {
    if (done_) return;
    if (std::rename(SystemPath(temporary_).c_str(), SystemPath(target_).c_str()) != 0) {
        int error = errno;
        Discard();
        XThrow(static_cast<uint32_t>(error), "Could not replace file: %s", target_.GetPath());
    }
    done_ = true;
}

void FileReplacement::Discard() {
    if (done_) return;
    done_ = true;
    std::remove(SystemPath(temporary_).c_str());
}
