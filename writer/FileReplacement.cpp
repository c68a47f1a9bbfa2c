#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "XException.h"
#include "XString.h"

namespace {

// As the file layer names the file to the system: converted to UTF-8, and an
// existing name in other letter case taken as found, so the rename replaces the
// very file that the writer's own opening and the host would find.
std::string SystemPath(const XFileSpec& spec) { return XFileSpec::SystemPath(spec.GetPath()); }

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
