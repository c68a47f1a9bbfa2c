#include "LogFolderFiles.h"

#include "LogManager.h"
#include "XFile.h"
#include "XFileSync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString folderOrDefault(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Halvane Software/Logs");
}

// The path passes through Latin-1 on its way, as the narrow paths of the system do.
QString latin1Path(const QDir& dir, const QString& fileName)
{
    return QString::fromLatin1(dir.filePath(fileName).toLatin1());
}

std::string systemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// On failure *error is the system's reason (errno) of the call that failed, or
// XFile::kNothingWritten for a write that took nothing.
bool writeAll(int fd, const QByteArray& bytes, int* error)
{
    *error = XFile::WriteSystemFile(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    return *error == 0;
}

// A status line is a promise about the files beside it: it must be on the disk
// before its name is, or a power cut could leave a name with no line in it.
bool flushed(int fd, int* error)
{
    *error = XFileSync::Data(fd);
    return *error == 0;
}

bool closeChecked(int fd, int* error)
{
    if (::close(fd) == 0)
        return true;
    *error = errno;
    return false;
}

// A new file beside the target, renamed over it: the host never reads half a line,
// and whatever stood at the name (a link, a FIFO) is replaced, never written through.
// *createError is the reason the new file could not be made (0 when it was);
// *error the reason of whichever call failed; *unflushed the reason the folder
// could not be flushed after the rename (0 when it was).
bool replaceByRename(const std::string& target, const QByteArray& bytes, int* createError, int* error,
                     int* unflushed)
{
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        *createError = *error = errno;
        return false;
    }
    *createError = 0;
    // mkstemp makes the file private; the status files are as readable as any other.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const bool written = writeAll(fd, bytes, error) && flushed(fd, error);
    int ignored = 0;
    const bool closed = closeChecked(fd, written ? error : &ignored);
    if (written && closed) {
        if (std::rename(temporary.c_str(), target.c_str()) == 0) {
            *unflushed = XFileSync::FolderOf(target);
            return true;
        }
        *error = errno;
    }
    ::unlink(temporary.c_str());
    return false;
}

// A folder that takes no new files may still hold a status file that can be
// rewritten: rewriting it in place keeps an old "Succeeded" from outliving a run
// that failed. Only a regular file, never through a link.
bool overwriteInPlace(const std::string& target, const QByteArray& bytes, int* error)
{
    const int fd = XFile::OpenSystemFile(target, kXFileWrite | kXFileAppend, false, error);
    if (fd < 0)
        return false;
    bool written = ::ftruncate(fd, 0) == 0;
    if (!written)
        *error = errno;
    written = written && writeAll(fd, bytes, error) && flushed(fd, error);
    int ignored = 0;
    const bool closed = closeChecked(fd, written ? error : &ignored);
    return closed && written;
}

}  // namespace

QString logFolderFileStamp()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

bool writeLogFolderFile(const QString& folder, const QString& fileName, const QString& text, int* error,
                        int* unflushed)
{
    int reason = 0;
    if (error == nullptr)
        error = &reason;
    int folderReason = 0;
    if (unflushed == nullptr)
        unflushed = &folderReason;
    *unflushed = 0;
    const QString where = folderOrDefault(folder);
    XFileSync::MakeFolders(systemPath(where));
    const std::string target = systemPath(latin1Path(QDir(where), fileName));
    const QByteArray bytes = text.toLatin1() + "\r\n";
    int createError = 0;
    if (replaceByRename(target, bytes, &createError, error, unflushed))
        return true;
    if (createError != EACCES && createError != EPERM && createError != EROFS)
        return false;
    // The folder's own refusal is the reason the caller hears of, unless the file
    // in place was there to be rewritten and that failed for a reason of its own.
    int inPlaceError = 0;
    if (overwriteInPlace(target, bytes, &inPlaceError))
        return true;
    if (inPlaceError != ENOENT && inPlaceError != XFile::kNotRegularFile && inPlaceError != 0)
        *error = inPlaceError;
    return false;
}

bool removeLogFolderFile(const QString& folder, const QString& fileName)
{
    const QString where = folderOrDefault(folder);
    XFileSync::MakeFolders(systemPath(where));
    // An old "Succeeded" that a power cut brought back would vouch for import
    // files the run has since begun to replace.
    if (!QDir(where).remove(fileName))
        return false;
    // The import files are whole whether or not the removal outlives a cut:
    // a folder that cannot be flushed is only reported.
    XFileSync::FolderOrReport(systemPath(where));
    return true;
}

bool logFolderFileSucceeded(const QString& folder, const QString& fileName)
{
    const QString where = folderOrDefault(folder);
    XFileSync::MakeFolders(systemPath(where));
    const QString path = latin1Path(QDir(where), fileName);
    int error = 0;
    const int fd = XFile::OpenSystemFile(systemPath(path), kXFileRead, false, &error);
    if (fd < 0) {
        if (error == XFile::kNotRegularFile) {
            if (LogManager* log = LogManager::existing())
                log->log(4, QStringLiteral("Not a regular file: ") + path, QStringLiteral("logFolderFileSucceeded"));
        }
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return QString::fromLatin1(file.readAll()).contains(QLatin1String("Succeeded"), Qt::CaseInsensitive);
}
