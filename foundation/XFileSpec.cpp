#include "XFileSpec.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "XCodePage.h"
#include "XException.h"
#include "XFileSync.h"
#include "XFolderIterator.h"
#include "XString.h"
#include "XSystemError.h"

namespace {

// Whether the entry at a system path is there (lstat); checked, a failure
// other than absence throws.
bool Present(const std::string& path, XFileSpec::Lookup lookup) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        return true;
    }
    const int error = errno;
    if (lookup == XFileSpec::kChecked && !XFileSpec::IsAbsence(error)) {
        XFileSpec::LookUpFailed(XCodePage::Utf8ToWin(path).c_str(), error);
    }
    return false;
}

// The entry of folder whose name equals name without regard to ASCII case (the
// first by byte order when several do); empty when there is none. Checked, a
// folder that is there but cannot be listed throws.
std::string FindIgnoringCase(const std::string& folder, const std::string& name, XFileSpec::Lookup lookup) {
    std::string found;
    const std::string listed = folder.empty() ? "." : folder;
    XFileSpec::ReadFolder(listed, XCodePage::Utf8ToWin(listed).c_str(), lookup, [&](const char* entry) {
        if (XStrICmp(entry, name.c_str()) == 0 && (found.empty() || entry < found)) {
            found = entry;
        }
    });
    return found;
}

}  // namespace

bool XFileSpec::IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

void XFileSpec::LookUpFailed(const char* path, int error) {
    XThrow(static_cast<uint32_t>(error), "Could not look up file: %s (%s)", path, XSystemError::Text(error).c_str());
}

void XFileSpec::ListingFailed(const char* path, int error) {
    XThrow(static_cast<uint32_t>(error), "Could not list folder: %s (%s)", path, XSystemError::Text(error).c_str());
}

bool XFileSpec::ReadFolder(const std::string& folder, const char* shown, Lookup lookup,
                           const std::function<void(const char* name)>& each) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) {
        if (lookup == kChecked && !IsAbsence(errno)) {
            ListingFailed(shown, errno);
        }
        return false;
    }
    for (;;) {
        errno = 0;
        const struct dirent* item = readdir(dir.get());
        if (item == nullptr) {
            // The end, or a read that failed: only errno tells them apart.
            if (lookup == kChecked && errno != 0) {
                ListingFailed(shown, errno);
            }
            return true;
        }
        each(item->d_name);
    }
}

std::string XFileSpec::SystemPath(const char* path, Lookup lookup) {
    std::string exact = XCodePage::WinToUtf8(path ? path : "");
    if (exact.empty()) {
        return exact;
    }
    if (Present(exact, lookup)) {
        return exact;
    }
    // Walk the components; each one that is not there as written is looked up
    // without regard to case. From the first one found neither way on, the
    // rest stays as written (it is about to be created, or is missing).
    std::string resolved = exact[0] == '/' ? "/" : "";
    size_t start = resolved.size();
    while (start < exact.size()) {
        size_t end = exact.find('/', start);
        std::string component = exact.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = resolved + component;
        if (!component.empty() && component != "." && component != ".." && !Present(candidate, lookup)) {
            std::string match = FindIgnoringCase(resolved, component, lookup);
            if (match.empty()) {
                return resolved + exact.substr(start);
            }
            candidate = resolved + match;
        }
        resolved = candidate;
        if (end == std::string::npos) {
            break;
        }
        resolved += '/';
        start = end + 1;
    }
    return resolved;
}

XFileSpec::XFileSpec() : name_(nullptr) {
    path_[0] = 0;
}

XFileSpec::XFileSpec(const char* path) : XFileSpec() {
    SetPath(path);
}

XFileSpec::XFileSpec(const XFileSpec& other) : name_(nullptr) {
    std::memcpy(path_, other.path_, sizeof(path_));
    UpdateName();
}

XFileSpec& XFileSpec::operator=(const XFileSpec& other) {
    if (this != &other) {
        std::memcpy(path_, other.path_, sizeof(path_));
        UpdateName();
    }
    return *this;
}

void XFileSpec::SetPath(const char* path) {
    if (path == nullptr) {
        path = "";
    }
    if (path[0] == '.') {
        XThrow(0, "No support for relative paths: %s", path);
    }
    size_t length = std::strlen(path);
    // A folder path built by SetFolder may carry its "/" as one more character;
    // anything longer would not fit, and cutting it would name another file.
    bool folder = length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\');
    if (length > kMaxPath + (folder ? 1 : 0)) {
        XThrow(0, "Path length (%u) would exceed maximum %u. Path: %s", static_cast<unsigned>(length),
               static_cast<unsigned>(kMaxPath), path);
    }
    // memmove: the text may be a part of this very path (its name, say).
    std::memmove(path_, path, length + 1);
    for (char* p = path_; *p; ++p) {
        if (*p == '\\') {
            *p = '/';
        }
    }
    UpdateName();
}

void XFileSpec::SetName(const char* name) {
    // The name may point into this very path (its own name or extension), which
    // the changes below overwrite: work from a copy.
    std::string copy(name ? name : "");
    name = name ? copy.c_str() : nullptr;
    char* slash = std::strrchr(path_, '/');
    size_t front;
    if (slash != nullptr) {
        front = static_cast<size_t>(slash - path_) + 1;
    } else {
        front = std::strlen(path_) + 1;
    }
    size_t length = name ? std::strlen(name) : 0;
    size_t room = front < kMaxPath ? kMaxPath - front : 0;
    if (length > room) {
        // Said after the sentence itself: the path that was refused.
        std::string refused(path_, slash != nullptr ? front : front - 1);
        refused += slash != nullptr ? "" : "/";
        refused += copy;
        XThrow(0, "Appended length (%u) would make path length exceed maximum %u. Path: %s",
               static_cast<unsigned>(length), static_cast<unsigned>(room), refused.c_str());
    }
    if (slash == nullptr) {
        path_[front - 1] = '/';
    }
    std::memcpy(path_ + front, name ? name : "", length + 1);
    UpdateName();
}

void XFileSpec::SetName(const XString& name) {
    SetName(name.CStr());
}

void XFileSpec::SetFolder(const char* name) {
    SetName(name);
    MakeFolder();
}

void XFileSpec::SetFolder(const XString& name) {
    SetFolder(name.CStr());
}

void XFileSpec::MakeFolder() {
    size_t length = std::strlen(path_);
    if (length == 0 || path_[length - 1] != '/') {
        path_[length] = '/';
        path_[length + 1] = 0;
    }
    name_ = nullptr;
}

XFileSpec XFileSpec::GetParent() const {
    XFileSpec parent(*this);
    if (!parent.ToParent()) {
        parent.path_[0] = 0;
        parent.name_ = nullptr;
    }
    return parent;
}

bool XFileSpec::ToParent() {
    size_t length = std::strlen(path_);
    if (length == 0) {
        return false;
    }
    path_[length - 1] = 0;
    char* slash = std::strrchr(path_, '/');
    if (slash == nullptr) {
        UpdateName();
        return false;
    }
    slash[1] = 0;
    name_ = nullptr;
    return true;
}

const char* XFileSpec::GetExtension() const {
    if (name_ == nullptr) {
        return nullptr;
    }
    const char* point = std::strrchr(name_, '.');
    return point ? point + 1 : nullptr;
}

bool XFileSpec::Exists(Lookup lookup) const {
    if (path_[0] == 0) {
        return false;
    }
    // lstat: a link is an entry of its own, so Delete removes a dangling one
    // instead of leaving it behind (a path ending in "/" still resolves a link to
    // a folder, as the system's own path rules say).
    return Present(SystemPath(path_, lookup), lookup);
}

bool XFileSpec::Stat(struct stat* info, Lookup lookup) const {
    if (path_[0] == 0) {
        return false;
    }
    if (stat(SystemPath(path_, lookup).c_str(), info) == 0) {
        return true;
    }
    const int error = errno;
    if (lookup == kChecked && !IsAbsence(error)) {
        LookUpFailed(path_, error);
    }
    return false;
}

void XFileSpec::Create(Lookup lookup) const {
    if (IsFolder()) {
        XFileSpec parent(*this);
        bool stepped = parent.ToParent();
        if (!parent.Exists(lookup)) {
            if (!stepped) {
                XThrow(0, "Error creating folder, volume does not exist: %s", parent.path_);
            }
            parent.Create(lookup);
        }
    }
    if (Exists(lookup)) {
        return;
    }
    if (IsFolder()) {
        std::string folder = SystemPath(path_, lookup);
        folder.pop_back();
        // A failure shows when the folder is used; a folder that another
        // process made in the meantime is no failure at all. A folder made is
        // flushed into its parent; one lost with its parent in a cut takes its
        // files with it, and the next run makes it again, so a parent that
        // cannot be flushed is only reported.
        if (mkdir(folder.c_str(), 0777) == 0) XFileSync::FolderOfOrReport(folder);
        return;
    }
    int fd = open(SystemPath(path_, lookup).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        int error = errno;
        XThrow(static_cast<uint32_t>(error), "Error creating spec: %s (%s)", path_, XSystemError::Text(error).c_str());
    }
    close(fd);
}

bool XFileSpec::Delete(Lookup lookup) const {
    if (!Exists(lookup)) {
        return false;
    }
    const auto refused = [this](int error) {
        XThrow(static_cast<uint32_t>(error), "Could not delete spec: %s (%s)", path_, XSystemError::Text(error).c_str());
    };
    if (!IsFolder()) {
        // Unlinking needs no write permission on the file itself, so a read-only
        // file goes as any other, and a link goes without touching its target.
        if (unlink(SystemPath(path_, lookup).c_str()) != 0 && errno != ENOENT) {
            refused(errno);
        }
        return true;
    }
    std::string folder = SystemPath(path_, lookup);
    folder.pop_back();
    struct stat info;
    if (lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A folder named through a link: the link goes, what it points at stays.
        if (unlink(folder.c_str()) != 0) {
            refused(errno);
        }
        return true;
    }
    XFolderIterator entries(path_, XString("*.*"),
                            XFolderIterator::kFolders | (lookup == kChecked ? XFolderIterator::kChecked : 0));
    XFileSpec entry;
    for (bool more = entries.First(entry, nullptr); more; more = entries.Next(entry, nullptr)) {
        entry.Delete(lookup);
    }
    if (rmdir(folder.c_str()) == 0) {
        return true;
    }
    // What the run relies on being gone must be gone.
    if (lookup == kChecked && errno != ENOENT) {
        refused(errno);
    }
    return false;
}

void XFileSpec::DeleteFiles(const char* pattern, Lookup lookup) const {
    XFolderIterator entries(path_, XString(pattern ? pattern : "*.*"), lookup == kChecked ? XFolderIterator::kChecked : 0);
    XFileSpec entry;
    for (bool more = entries.First(entry, nullptr); more; more = entries.Next(entry, nullptr)) {
        entry.Delete(lookup);
    }
}

void XFileSpec::UpdateName() {
    if (path_[0] == 0) {
        name_ = nullptr;
        return;
    }
    char* slash = std::strrchr(path_, '/');
    if (slash == nullptr) {
        name_ = path_;
    } else if (slash[1] == 0) {
        name_ = nullptr;
    } else {
        name_ = slash + 1;
    }
}
