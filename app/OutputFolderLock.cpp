/*
 * Takes an exclusive, non-blocking flock on the output folder through a descriptor that the object
 * keeps until Release() or destruction. Take() first drops any lock the object already holds.
 */
#include "OutputFolderLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "XFileSync.h"
#include "XSystemError.h"

OutputFolderLock::~OutputFolderLock() { Release(); }

OutputFolderLock::Result OutputFolderLock::Take(const QString& folder, QString* why) {
    Release();
    if (folder.isEmpty() || XFileSync::MakeFolders(QFile::encodeName(folder).toStdString()) != 0)
        return kUnopened;
    // With O_DIRECTORY a path that is not a folder fails here as kUnopened. With O_CLOEXEC,
    // programs this process starts get neither the descriptor nor the lock.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return kUnopened;
    int error = 0;
    do {
        error = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    } while (error == EINTR);
    if (error == 0) {
        fd_ = fd;
        return kTaken;
    }
    ::close(fd);
    if (error == EWOULDBLOCK)
        return kBusy;
    if (why)
        *why = QString::fromStdString(XSystemError::Text(error));
    return kRefused;
}

void OutputFolderLock::Release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
