/*
 * Keeps one process-wide logger that writes each message as a TAB-separated record to a console
 * stream and as a CRLF line to a dated file, base-yyyy-MM-dd.log, in its folder, pruning older
 * dated files of the same base name. instance() builds the logger on the first call and writes a
 * header block on every call. setLogFolder and setLogFileName open or reopen the file through
 * setupLogFile. outputs_ picks the sinks for log(), while writeFileOnly and writeConsoleOnly
 * bypass it; a failed file write emits writeError once per opened file.
 */
#include "LogManager.h"

#include "CommonConstants.h"
#include "XFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextCodec>
#include <QTextStream>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// The single logger: the first instance() call creates it and nothing here deletes it, so
// existing() is null only before that call.
LogManager* g_log = nullptr;

const QString kHyphens(73, QLatin1Char('-'));
const QString kMethodSetup = QStringLiteral("LogManager::setupLogFile");

// The C locale keeps month names and AM/PM in English whatever the system locale.
QString now(const char* format)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QLatin1String(format));
}

}  // namespace

// The QFile starts unopened, so until setupLogFile succeeds fileIsWritable is false and every file
// line is dropped.
LogManager::LogManager(const QString& name, const QString& fileName)
    : QObject(nullptr),
      outputs_(AllOutputs),
      appName_(name),
      baseName_(fileName),
      logFile_(new QFile()),
      console_(&Common::consoleOut())
{
}

// Only the first call uses folder; later calls replace a given name or base name but do not reopen
// the file, so a new base name takes effect at the next setupLogFile. Every call, the no-argument
// forms included, writes a header block to an open file.
LogManager* LogManager::instance(const QString& name, const QString& fileName, const QString& folder,
                                 const QString& title, const QString& version, const QString& builtOn)
{
    if (!g_log) {
        g_log = new LogManager(name, fileName);
        g_log->setLogFolder(folder);
    } else {
        if (!name.isEmpty())
            g_log->appName_ = name;
        if (!fileName.isEmpty())
            g_log->baseName_ = fileName;
    }
    g_log->writeHeaderBlock(title, version, builtOn);
    return g_log;
}

LogManager* LogManager::instance() { return instance(QString(), QString(), QString(), QString(), QString(), QString()); }

LogManager* LogManager::instance(const QString& name)
{
    return instance(name, QString(), QString(), QString(), QString(), QString());
}

LogManager* LogManager::instance(const QString& name, const QString& fileName, const QString& folder)
{
    return instance(name, fileName, folder, QString(), QString(), QString());
}

LogManager* LogManager::existing() { return g_log; }

void LogManager::setOutputs(int outputs) { outputs_ = outputs; }

void LogManager::setConsoleStream(QTextStream* stream) { console_ = stream; }

void LogManager::setLogFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Why a folder could not be made is the reason its file cannot be opened.
    std::error_code made;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    // The code is kept only to explain a later ENOENT from the open; create_directories reports no
    // error when the folder already exists.
    folderError_ = made ? made.value() : 0;
    logDir_.reset(new QDir(folder));
    setupLogFile();
}

bool LogManager::setLogFileName(const QString& baseName)
{
    if (baseName.isEmpty())
        return true;
    baseName_ = baseName;
    return setupLogFile();
}

bool LogManager::setupLogFile()
{
    // Both the folder and the base name are needed.
    logError_.clear();
    // This return comes before logFile_ is replaced, so a file opened earlier still receives this
    // Debug line.
    if (!logDir_ || baseName_.isEmpty()) {
        log(8, QStringLiteral("Filename or path not set, cannot setup log file."), kMethodSetup);
        return false;
    }
    // The dated name inside the log folder.
    const QString name = baseName_ + QLatin1Char('-') + QDate::currentDate().toString(Common::dateFormat) +
                         QStringLiteral(".log");
    const QString path = QString::fromLatin1(logDir_->filePath(name).toLatin1());
    // A new file object. The file is always opened for appending: another run on
    // the same folder may create it at any moment, and each run's lines must land
    // behind the other's, never over them. Never through a link, never a FIFO.
    logFile_.reset(new QFile());
    // With a fresh unopened QFile a failed open leaves fileIsWritable false; clearing writeFailed_
    // lets the new file report its own first write error.
    logPath_ = path;
    writeFailed_ = false;
    int error = 0;
    const int fd =
        XFile::OpenSystemFile(QFile::encodeName(path).toStdString(), kXFileWrite | kXFileAppend, true, &error);
    bool opened = false;
    if (fd >= 0) {
        opened = logFile_->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle);
        if (!opened) {
            logError_ = logFile_->errorString();
            ::close(fd);
        }
    } else {
        // Without its folder the open only finds no such file.
        if (error == ENOENT && folderError_ != 0)
            error = folderError_;
        logError_ = QString::fromLocal8Bit(XFile::ErrorText(error).c_str());
    }
    // Keep the newest files of this base name, and this one whatever its date says.
    rotateLogFiles(QFileInfo(path).absoluteDir(), baseName_, kKeptLogFiles, QFileInfo(path).fileName());
    if (opened) {
        // Logged after the open, so the setup line lands in the new file; on failure the level-3
        // line can reach only the console.
        log(7, QStringLiteral("Log file ") + path + QStringLiteral(" setup."), kMethodSetup);
        return true;
    }
    log(3, QStringLiteral("Log file ") + path + QStringLiteral(" cannot be opened."), kMethodSetup);
    return false;
}

void LogManager::rotateLogFiles(const QDir& folder, const QString& baseName, int keep, const QString& current)
{
    const QRegularExpression exact(
        QLatin1Char('^') + QRegularExpression::escape(baseName) +
            QStringLiteral("-[0-9]{4}-[0-9]{2}-[0-9]{2}\\.log$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    bool keptCurrent = false;
    // Hidden entries are listed too; the case-insensitive pattern with the base name escaped
    // matches only base-yyyy-MM-dd.log, so other files are never touched.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!exact.match(name).hasMatch())
            continue;
        if (!current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0)
            keptCurrent = true;   // the log being written is never deleted; it counts as kept
        else
            names << name;
    }
    // The yyyy-MM-dd part makes name order date order, so takeFirst removes the oldest. With keep
    // 3 and the current file among four matches, 3-1 = 2 others stay and the oldest one is
    // removed.
    names.sort(Qt::CaseInsensitive);
    while (names.size() > (keptCurrent ? keep - 1 : keep))
        QFile::remove(folder.filePath(names.takeFirst()));
}

// Names are padded to 13 characters so the file's columns line up; level 6 and values outside
// -1..9 give an empty name.
QString LogManager::levelName(int logLevel)
{
    switch (logLevel) {
    case -1: return QStringLiteral("None         ");
    case 0: return QStringLiteral("Emergency    ");
    case 1: return QStringLiteral("Alert        ");
    case 2: return QStringLiteral("Critical     ");
    case 3: return QStringLiteral("Error        ");
    case 4: return QStringLiteral("Warning      ");
    case 5: return QStringLiteral("Progress     ");
    case 7: return QStringLiteral("Informational");
    case 8: return QStringLiteral("Debug        ");
    case 9: return QStringLiteral("Proprietary  ");
    default: return QString();
    }
}

// Bit 1 of outputs_ selects the console and bit 2 the file; each writer also drops the levels
// outside its own range.
void LogManager::log(int logLevel, const QString& message, const QString& method)
{
    if (outputs_ & 1)
        writeConsoleLine(logLevel, message, method);
    if (outputs_ & 2)
        writeFileLine(logLevel, message, method);
}

void LogManager::writeFileOnly(int logLevel, const QString& message, const QString& method)
{
    writeFileLine(logLevel, message, method);
}

void LogManager::writeConsoleOnly(int logLevel, const QString& message, const QString& method)
{
    writeConsoleLine(logLevel, message, method);
}

void LogManager::writeConsoleLine(int logLevel, const QString& message, const QString& method)
{
    // Only levels 0-7 reach the console, as one record of "log", level, time, method and message
    // joined by TAB; recordField keeps method and message from adding fields or lines.
    if (logLevel < 0 || logLevel > 7)
        return;
    const QString& tab = Common::TAB;
    *console_ << QStringLiteral("log") << tab << levelName(logLevel) << tab << now("hh:mm:ss") << tab
              << Common::recordField(method) << tab << Common::recordField(message) << QLatin1Char('\n');
    // consoleOut and recordOut buffer separately over the same standard output, so an unflushed
    // line could appear out of order.
    console_->flush();
}

bool LogManager::fileIsWritable() const
{
    // A log file that was deleted or closed (the run handler closes it to copy it)
    // takes no more lines.
    return logFile_->isOpen() && !logPath_.isEmpty() && QFileInfo::exists(logPath_);
}

void LogManager::writeFileText(const QString& text)
{
    if (!fileIsWritable())
        return;
    // Straight to the system, so that a refused line is known with its reason.
    const QByteArray bytes = QTextCodec::codecForName("ISO-8859-1")->fromUnicode(text) + "\r\n";
    // Writes to the descriptor directly, past the QFile buffer; the CRLF is added here, so text
    // holding its own CRLFs becomes several lines in one write.
    const int error = XFile::WriteSystemFile(logFile_->handle(), bytes.constData(), static_cast<size_t>(bytes.size()));
    // writeFailed_ is cleared only by setupLogFile, so after one failure later failures on the
    // same file stay silent even if writes succeed in between.
    if (error == 0 || writeFailed_)
        return;
    // Once per file, or a full disk would repeat it for every line.
    writeFailed_ = true;
    emit writeError(QStringLiteral("Log File Error"),
                    QStringLiteral("Could not write to: ") + logPath_ + QStringLiteral(" (") +
                        QString::fromLocal8Bit(XFile::ErrorText(error).c_str()) + QLatin1Char(')'));
}

void LogManager::writeFileLine(int logLevel, const QString& message, const QString& method)
{
    if (logLevel < 0 || logLevel > 9)
        return;
    const QString prefix = appName_ + QLatin1Char(':') + now("hh:mm:ss") + QStringLiteral(": ") +
                           levelName(logLevel) + QLatin1Char(' ');
    QString line = prefix + method + QStringLiteral(": ") + message;
    // Level 9 hides the whole line, prefix included: its UTF-8 bytes are Base64-encoded behind
    // "proprietary:", so the line is plain ASCII.
    if (logLevel == 9)
        line = Common::proprietary + QLatin1Char(':') + QString::fromLatin1(line.toUtf8().toBase64());
    writeFileText(line);
}

void LogManager::writeHeaderBlock(const QString& title, const QString& version, const QString& builtOn)
{
    if (!fileIsWritable())
        return;
    // A bare CRLF first separates this header from an earlier run's lines in the same appended
    // file.
    writeFileText(QString());
    const QString crlf = QStringLiteral("\r\n");
    // One write gives hyphens, the title with " File" ("Log File" without one) and hyphens again;
    // the trailing CRLF plus writeFileText's own leave a blank line after.
    writeFileText(kHyphens + crlf + (title.isEmpty() ? QStringLiteral("Log") : title) + QStringLiteral(" File") +
                  crlf + kHyphens + crlf);
    if (!builtOn.isEmpty())
        writeFileText(QStringLiteral("Built on       : ") + builtOn);
    writeFileText(QStringLiteral("Generated on   : ") + now("MMM dd yyyy hh:mm:ss AP"));
    if (!version.isEmpty())
        writeFileText(QStringLiteral("Version        : ") + version);
    // The system's own description stands where the Windows version name stood.
    writeFileText(QStringLiteral("               : ") + QSysInfo::prettyProductName());
    writeFileText(kHyphens + crlf);
    // The start line reaches the console only when the file is writable, since the return at the
    // top skips it too.
    if (!title.isEmpty())
        writeConsoleLine(7, title + QStringLiteral(" started."), QString());
}
