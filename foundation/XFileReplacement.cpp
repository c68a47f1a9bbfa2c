#include "XFileReplacement.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "XException.h"
#include "XString.h"
#include "XSystemError.h"

namespace {

// As the file layer names files: a file that is there in other letter case is
// the one replaced, as opening it for writing would have emptied it.
std::string SystemPath(const XFileSpec& file) { return XFileSpec::SystemPath(file.GetPath()); }

}  // namespace

XFileReplacement::XFileReplacement(const XFileSpec& target) : target_(target), temporary_(target) {
    temporary_.SetName(XString(target.GetName()) + XString(".tmp"));
}

XFileReplacement::~XFileReplacement() { Discard(); }

void XFileReplacement::Commit() {
    if (done_) return;
    if (std::rename(SystemPath(temporary_).c_str(), SystemPath(target_).c_str()) != 0) {
        int error = errno;
        Discard();
        XThrow(static_cast<uint32_t>(error), "Could not replace file: %s (%s)", target_.GetPath(),
               XSystemError::Text(error).c_str());
    }
    done_ = true;
}

bool XFileReplacement::CommitWithoutReplacing(const XFileSpec& target) {
    if (done_) return true;
    std::string source = SystemPath(temporary_);
    std::string name = SystemPath(target);
    // A hard link is made only while the name is free, in one step.
    if (link(source.c_str(), name.c_str()) == 0) {
        unlink(source.c_str());
    } else {
        if (errno == EEXIST) return false;
        // File systems without hard links: the check and the rename are two steps.
        if (target.Exists()) return false;
        if (std::rename(source.c_str(), name.c_str()) != 0) {
            const int error = errno;
            XThrow(static_cast<uint32_t>(error), "Could not rename file: %s (%s)", target.GetPath(),
                   XSystemError::Text(error).c_str());
        }
    }
    done_ = true;
    return true;
}

void XFileReplacement::Discard() {
    if (done_) return;
    done_ = true;
    std::remove(SystemPath(temporary_).c_str());
}
