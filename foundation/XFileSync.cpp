#include "XFileSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

namespace {

std::atomic<XFileSync::FolderReport> g_report{nullptr};
// The error the next data flush, or the next folder flush, is made to fail
// with; 0 for none.
std::atomic<int> g_dataFault{0};
std::atomic<int> g_folderFault{0};

// The folders reported already: a folder that refuses once refuses for every
// file put into it, and one line says all there is to say.
std::mutex g_reportedLock;
std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

void Report(const std::string& folder, int error) {
    {
        std::lock_guard<std::mutex> lock(g_reportedLock);
        if (!Reported().insert(folder).second) return;
    }
    if (XFileSync::FolderReport report = g_report.load()) report(folder, error);
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path) {
    const std::string trimmed = WithoutTrailingSlash(path);
    const size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

}  // namespace

int XFileSync::Data(int fd) {
    if (const int injected = g_dataFault.exchange(0)) return injected;
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int XFileSync::File(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno;
    const int error = Data(fd);
    ::close(fd);
    return error;
}

void XFileSync::StartFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

namespace {

// Where a folder cannot be flushed at all: a file system without the call
// (fsync(2) gives EINVAL and EROFS for "does not support synchronization"),
// or a folder this process may not open or that is gone. Nothing done here
// would ever flush it; anything else (EIO, EMFILE, ENFILE) is a flush that
// failed this once.
bool Unsupported(bool opening, int error) {
    if (opening) return error == EACCES || error == EPERM || error == ENOENT;
    return error == EINVAL || error == EROFS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Opens and flushes a folder; sets opening when the open failed. 0 or errno.
int FlushFolder(const std::string& folder, bool* opening) {
    *opening = false;
    if (const int injected = g_folderFault.exchange(0)) return injected;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *opening = true;
        return errno;
    }
    // A folder's entries are metadata: only fsync flushes them.
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

}  // namespace

int XFileSync::Folder(const std::string& path) {
    const std::string folder = WithoutTrailingSlash(path);
    bool opening = false;
    const int error = FlushFolder(folder, &opening);
    if (error == 0) return 0;
    if (!Unsupported(opening, error)) return error;
    Report(folder, error);
    return 0;
}

int XFileSync::FolderOf(const std::string& path) { return Folder(ParentOf(path)); }

void XFileSync::FolderOrReport(const std::string& path) {
    const std::string folder = WithoutTrailingSlash(path);
    bool opening = false;
    if (const int error = FlushFolder(folder, &opening)) Report(folder, error);
}

void XFileSync::FolderOfOrReport(const std::string& path) { FolderOrReport(ParentOf(path)); }

int XFileSync::MakeFolders(const std::string& path) {
    const std::string folder = WithoutTrailingSlash(path);
    if (folder.empty()) return ENOENT;
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const std::string parent = ParentOf(folder);
    if (parent != folder) {
        if (const int error = MakeFolders(parent)) return error;
    }
    if (::mkdir(folder.c_str(), 0777) != 0) {
        // Another process may have made it meanwhile.
        const int error = errno;
        return error == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : error;
    }
    // A folder lost with its parent takes its files with it, and the next
    // run makes it again: no promise stands on this flush.
    FolderOrReport(parent);
    return 0;
}

void XFileSync::SetFolderReport(FolderReport report) { g_report = report; }

void XFileSync::FailNextData(int error) { g_dataFault = error; }

void XFileSync::FailNextFolder(int error) { g_folderFault = error; }
