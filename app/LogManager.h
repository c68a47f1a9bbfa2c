// LogManager: the one process-wide log. A call carries a level (LogLevel), a message
// and a method text ("Class::method" or empty) and fans out to the console (a "log"
// record on standard output, levels 0-7) and to the dated log file (levels 0-9, CR LF
// line ends, level 9 Base64-encoded), each gated by the output mask (LogOutputs).
// Created by the first instance() call and never destroyed. One thread; no locks.
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class QTextStream;

class LogManager : public QObject
{
    Q_OBJECT

public:
    // LogOutputs: bit value 1 console, bit value 2 file.
    enum Outputs { AllOutputs = -1, NoOutputs = 0, FileOnly = -2, ConsoleOnly = -3 };
    static const int kKeptLogFiles = 7;

    // Creates the log on first use (name, base name, then setLogFolder(folder)); later
    // a non-empty name or fileName replaces the stored one. Either way then writes the
    // header block into the log file when that file exists.
    static LogManager* instance(const QString& name, const QString& fileName, const QString& folder,
                                const QString& title, const QString& version, const QString& builtOn);
    static LogManager* instance();
    static LogManager* instance(const QString& name);
    static LogManager* instance(const QString& name, const QString& fileName, const QString& folder);
    // The log when it exists, else none; writes no header block.
    static LogManager* existing();

    void setOutputs(int outputs);
    int outputs() const { return outputs_; }
    const QString& appName() const { return appName_; }
    const QString& baseName() const { return baseName_; }

    // A non-empty folder becomes the log folder (created with its parents), then
    // setupLogFile(); an empty one changes nothing.
    void setLogFolder(const QString& folder);
    // An empty name changes nothing and gives true; otherwise stores it and returns
    // what setupLogFile() returns.
    bool setLogFileName(const QString& baseName);
    // Opens baseName-yyyy-MM-dd.log in the log folder for appending (created when
    // missing; only a regular file, never through a link) and rotates the older files
    // of that base name; true when the file is open.
    bool setupLogFile();

    // The current log file object (the run handler copies and closes it) and its
    // path (empty before the first file is set up).
    QFile* logFile() { return logFile_.get(); }
    const QString& logFilePath() const { return logPath_; }
    // Why the last setupLogFile() could not open its file, in the system's words
    // (those of the folder's creation when that failed); empty after one that did.
    const QString& logFileError() const { return logError_; }

    // Writes one line to the file only, whatever the mask (the run summary).
    void writeFileOnly(int logLevel, const QString& message, const QString& method);
    // Writes one console line, whatever the mask (the " started." line).
    void writeConsoleOnly(int logLevel, const QString& message, const QString& method);

    // The level's name as written, padded to 13 characters; empty for 6 and unknown levels.
    static QString levelName(int logLevel);

    // Deletes the oldest files named exactly baseName + "-yyyy-MM-dd.log" (letter case
    // ignored) in folder while more than keep remain. The file named current (the log
    // being written) is never deleted, whatever the dates of the others; it counts
    // among the kept. Other files, among them those of a base name that merely begins
    // with this one, are never touched.
    static void rotateLogFiles(const QDir& folder, const QString& baseName, int keep = kKeptLogFiles,
                               const QString& current = QString());

    // Test seam: the stream console lines go to (standard output by default).
    void setConsoleStream(QTextStream* stream);

signals:
    // The first line a log file refuses: "Log File Error" and "Could not write to:
    // <path> (<the system's reason>)", for the "error" record on standard error.
    // The log cannot hold its own failure, and the console may be off.
    void writeError(const QString& key, const QString& message);

public slots:
    void log(int logLevel, const QString& message, const QString& method);

private:
    LogManager(const QString& name, const QString& fileName);

    bool fileIsWritable() const;
    // text + CR LF, when the file exists. The first write to a file that fails
    // says so through writeError, whatever the mask.
    void writeFileText(const QString& text);
    void writeFileLine(int logLevel, const QString& message, const QString& method);
    void writeConsoleLine(int logLevel, const QString& message, const QString& method);
    void writeHeaderBlock(const QString& title, const QString& version, const QString& builtOn);

    int outputs_;                    // LogOutputs mask, -1 at first
    QString appName_;                // first part of every file line
    QString baseName_;               // base name of the log file
    std::unique_ptr<QDir> logDir_;   // none until a folder is set
    std::unique_ptr<QFile> logFile_; // at first a file object that is not open
    QString logPath_;                // the path logFile_ was opened for (a file opened
                                     // by its descriptor keeps no name of its own)
    QString logError_;               // see logFileError()
    int folderError_ = 0;            // errno of the log folder's creation, 0 when it stands
    bool writeFailed_ = false;       // a write to the open file failed (said once per file)
    QTextStream* console_;           // not owned
};
