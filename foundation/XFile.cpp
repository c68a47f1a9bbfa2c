#include "XFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "XException.h"
#include "XString.h"
#include "XSystemError.h"

namespace {

// The error the next close is made to fail with; 0 for none (see FailNextClose).
// Atomic: files are closed on more than one thread.
std::atomic<int> g_closeFault{0};
// Whether the next write is made to take nothing (see WriteNothingNext).
std::atomic<bool> g_writeNothing{false};

// A write of the file layer: write(2), but taking nothing when a test asked for it.
ssize_t SystemWrite(int fd, const char* data, size_t length) {
    if (g_writeNothing.exchange(false)) return 0;
    return write(fd, data, length);
}

}  // namespace

XFile::XFile()
    : fd_(-1),
      size_(0),
      position_(0),
      mode_(0),
      readBuffer_(nullptr),
      bufferStart_(kNone),
      bufferEnd_(kNone),
      lastError_(0) {}

XFile::~XFile() {
    try {
        Close();
    } catch (XException&) {
        // A destructor must not throw; a caller that needs to know closes first.
    }
}

void XFile::Open(const XFileSpec& path, uint32_t mode, bool buffered) {
    if (path.GetName() == nullptr) {
        XThrow(0, "Can't open non-file: %s", path.GetPath());
    }
    Close();
    mode_ = mode;
    path_ = path;
    if (buffered) {
        readBuffer_ = static_cast<char*>(std::malloc(kBufferSize));
        if (readBuffer_ == nullptr) {
            throw XException("Failed to allocate memory.", 0);
        }
    }
    bufferStart_ = kNone;
    bufferEnd_ = kNone;

    XFileSpec folder = path.GetParent();
    if (!folder.IsEmpty()) {
        folder.Create();
    }

    int error = 0;
    fd_ = OpenSystemFile(XFileSpec::SystemPath(path.GetPath()), mode, true, &error);
    if (fd_ < 0) {
        lastError_ = static_cast<uint32_t>(error);
        Close();
        if (error == kNotRegularFile) {
            XThrow(0, "Not a regular file: %s", path.GetPath());
        }
        XThrow(0, "Could not open file ( %d ): %s (%s)", error, path.GetPath(), XSystemError::Text(error).c_str());
    }
    try {
        size_ = (mode & (kXFileRead | kXFileAppend)) != 0 ? GetSize() : 0;
    } catch (XException&) {
        // The file stays closed: a size that cannot be read is no size of 0.
        try {
            Close();
        } catch (XException&) {
        }
        throw;
    }
    position_ = 0;
    if ((mode & kXFileAppend) != 0 && (mode & kXFileWrite) != 0) {
        SeekToEnd();
    }
}

int XFile::OpenSystemFile(const std::string& path, uint32_t mode, bool create, int* error) {
    // O_NONBLOCK: opening a FIFO waits for its other end, possibly for ever;
    // anything that is not a regular file is refused below in any case.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if ((mode & kXFileRead) != 0 && (mode & kXFileWrite) != 0) {
        flags |= O_RDWR;
    } else if ((mode & kXFileWrite) != 0) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if ((mode & kXFileAppend) != 0) {
        flags |= O_APPEND;
    }
    struct stat info;
    if (mode == kXFileWrite) {
        // A new file, never one that is there: emptying a planted link or hard
        // link would empty the file it points at.
        if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISCHR(info.st_mode) &&
            !S_ISBLK(info.st_mode)) {
            unlink(path.c_str());
        }
        flags |= O_CREAT | O_EXCL;
    } else if (create) {
        flags |= O_CREAT;
    }
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        *error = errno;
        // What stands at the name says more than the open's errno (ELOOP for a
        // link, ENXIO for a FIFO without a reader, EEXIST for a folder).
        if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            *error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
        }
        return -1;
    }
    if (fstat(fd, &info) != 0) {
        *error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void XFile::Close() {
    bool failed = false;
    XException failure("", 0);
    try {
        Flush();
    } catch (XException& e) {
        failed = true;
        failure = e;
    }
    // Some file systems (network, quota) refuse the data only at the close.
    int closeError = 0;
    if (fd_ >= 0) {
        if (close(fd_) != 0) {
            closeError = errno;
        }
        if (const int injected = g_closeFault.exchange(0)) {
            closeError = injected;
        }
        fd_ = -1;
    }
    std::free(readBuffer_);
    readBuffer_ = nullptr;
    bufferStart_ = kNone;
    bufferEnd_ = kNone;
    mode_ = 0;
    // A write that failed before is the one reported.
    if (failed) {
        throw failure;
    }
    if (closeError != 0) {
        lastError_ = static_cast<uint32_t>(closeError);
        XThrow(lastError_, "Error closing file: %s (%s)", path_.GetPath(), XSystemError::Text(closeError).c_str());
    }
}

void XFile::FailNextClose(int error) { g_closeFault = error; }

void XFile::WriteNothingNext() { g_writeNothing = true; }

std::string XFile::ErrorText(int error) {
    if (error == kNotRegularFile) return "Not a regular file";
    if (error == kNothingWritten) return "nothing was written";
    return XSystemError::Text(error);
}

int XFile::WriteSystemFile(int fd, const char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = SystemWrite(fd, data + done, length - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Asked again, it would take nothing again: for ever.
        if (n == 0) {
            return kNothingWritten;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

void XFile::Flush() {
    const int error = WriteSystemFile(fd_, pending_.data(), pending_.size());
    if (error != 0) {
        // A write that took nothing set no errno to keep.
        lastError_ = static_cast<uint32_t>(error == kNothingWritten ? 0 : error);
        pending_.clear();  // reported once, not again by the next call
        XThrow(lastError_, "Error writing to file: %s (%s)", path_.GetPath(), ErrorText(error).c_str());
    }
    pending_.clear();  // the capacity stays for the next collection
}

void XFile::Write(const char* text) {
    WriteBytes(text ? text : "", text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

void XFile::Write(const XString& text) {
    WriteBytes(text.CStr(), text.Length());
}

void XFile::WriteBytes(const char* data, uint32_t length) {
    if (fd_ < 0) {
        // Not open: fails as the system refuses a write on no file.
        lastError_ = EBADF;
        XThrow(lastError_, "Error writing to file: %s (%s)", path_.GetPath(), XSystemError::Text(EBADF).c_str());
    }
    if (readBuffer_ == nullptr) {
        pending_.append(data, length);
        if (pending_.size() >= kWriteCollection) {
            Flush();
        }
    } else {
        // Buffered reads leave the system's position at the end of the window;
        // the write belongs at the logical position, and the window may go stale.
        lseek(fd_, position_, SEEK_SET);
        bufferStart_ = kNone;
        bufferEnd_ = kNone;
        pending_.assign(data, length);
        Flush();
    }
    position_ += length;
    size_ = std::max(size_, position_);
}

uint32_t XFile::ReadDirect(char* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = read(fd_, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            lastError_ = static_cast<uint32_t>(errno);
            XThrow(lastError_, "Error reading from file: %s (%s)", path_.GetPath(),
                   XSystemError::Text(static_cast<int>(lastError_)).c_str());
        }
        if (n == 0) {
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    return done;
}

void XFile::Read(void* buffer, uint32_t* count) {
    Flush();
    uint32_t wanted = *count;
    *count = 0;
    if (wanted == 0) {
        return;
    }
    char* out = static_cast<char*>(buffer);
    uint32_t delivered = 0;

    // What the window holds at the position.
    if (bufferStart_ != kNone && position_ >= bufferStart_ && position_ < bufferEnd_) {
        uint32_t n = std::min(wanted, bufferEnd_ - position_);
        std::memcpy(out, readBuffer_ + (position_ - bufferStart_), n);
        position_ += n;
        delivered = n;
    }
    uint32_t rest = wanted - delivered;
    if (rest > 0) {
        // The rest from the file, at the logical position.
        if (readBuffer_ != nullptr) {
            lseek(fd_, position_, SEEK_SET);
        }
        if (readBuffer_ == nullptr || rest > kBufferSize) {
            uint32_t n = ReadDirect(out + delivered, rest);
            position_ += n;
            delivered += n;
        } else {
            // Refill the window and serve the rest from it.
            uint32_t end = std::max(position_, std::min(position_ + kBufferSize, size_));
            uint32_t got = ReadDirect(readBuffer_, end - position_);
            bufferStart_ = position_;
            bufferEnd_ = position_ + got;
            uint32_t n = std::min(rest, got);
            std::memcpy(out + delivered, readBuffer_, n);
            position_ += n;
            delivered += n;
        }
    }
    *count = delivered;
}

void XFile::Unread() {
    Flush();
    if (position_ == 0) {
        return;
    }
    if (bufferStart_ != kNone && position_ - 1 >= bufferStart_ && position_ - 1 < bufferEnd_) {
        --position_;
        return;
    }
    off_t at = lseek(fd_, -1, SEEK_CUR);
    if (at >= 0) {
        position_ = static_cast<uint32_t>(at);
    }
}

uint32_t XFile::Tell() {
    Flush();
    off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        lastError_ = static_cast<uint32_t>(errno);
        XThrow(0, "Error getting file position: %s", path_.GetPath());
    }
    return static_cast<uint32_t>(at);
}

void XFile::Seek(uint32_t position, uint32_t origin) {
    Flush();
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t offset = origin == 0 ? static_cast<off_t>(position)
                               : static_cast<off_t>(static_cast<int32_t>(position));
    off_t at = lseek(fd_, offset, whence);
    if (at >= 0) {
        // Reads and writes continue from here.
        position_ = static_cast<uint32_t>(at);
    }
}

void XFile::SeekToEnd() {
    Seek(0, 2);
}

uint32_t XFile::GetSize() {
    Flush();
    if (fd_ < 0) {
        return 0;
    }
    struct stat info;
    if (fstat(fd_, &info) != 0) {
        lastError_ = static_cast<uint32_t>(errno);
        XThrow(lastError_, "Could not read the size of file: %s (%s)", path_.GetPath(),
               XSystemError::Text(static_cast<int>(lastError_)).c_str());
    }
    return static_cast<uint32_t>(info.st_size);
}
