// One run per output folder: an exclusive flock on the folder itself, through
// a descriptor of its own, so that no lock file appears among the files the
// host reads or copies. A schedule's own lock, or a copy script, may take the
// same lock on the folder to wait for a run or keep one out.
//
// The lock is the system's: it ends with the descriptor, also when the
// process is killed, and a child process does not inherit it. One thread.
#pragma once

#include <QString>

class OutputFolderLock {
public:
    enum Result {
        kTaken,     // this object holds the folder
        kBusy,      // another process holds it
        kRefused,   // the folder's file system refuses flock (*why: the system's reason)
        kUnopened,  // the folder cannot be opened (or made): whatever uses it says why
    };

    OutputFolderLock() = default;
    ~OutputFolderLock();
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;

    // Creates the folder when missing and takes the lock without waiting.
    Result Take(const QString& folder, QString* why = nullptr);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
