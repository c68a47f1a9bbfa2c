// SISMessageWriter: the one writer of the records on standard output and standard
// error (tag, then each field after a TAB, one line each, flushed). Signals of the
// configuration object and the task reach its slots; the Qt message handler calls
// outWarning/outError directly. "missing" records are queued, without repeats, and
// written to standard error just before the next "warning" or "error" record.
// A TAB, CR or LF inside a field becomes a blank, so a field can neither add fields
// nor start a forged record. Process-wide singleton, never destroyed; one thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTextStream;

class SISMessageWriter : public QObject
{
    Q_OBJECT

public:
    static SISMessageWriter* instance();

    // Test seam: the streams records go to (standard output and error by default).
    void setStreams(QTextStream* out, QTextStream* err);

public slots:
    void outVersion(const QString& alias, const QString& version, const QString& minversion,
                    const QString& vname, const QString& guide);
    void outParams(const QString& paramkey, const QString& type, const QString& paramname,
                   const QString& help, const QString& defaultValue);
    void outHiddenParam(const QString& paramkey, const QString& paramvalue, const QString& defaultValue);
    void outList(const QString& type, const QString& paramvalue, const QString& displaykey,
                 const QString& displayname, const QString& defaultValue);
    void outTree(const QString& paramvalue, const QString& displaykey, const QString& parentkey,
                 const QString& displayname, const QString& defaultValue);
    void outHidden(const QString& paramkey, const QString& type, const QString& paramname,
                   const QString& help, const QString& defaultValue);
    void outFile(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void outNumber(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void outDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                 const QString& defaultValue);
    void outTest(const QString& success, const QString& group, const QString& message);
    void outStatus(const QString& success, const QString& date, const QString& message);
    void outManage(const QString& success, const QString& message);
    void outProgress(const QString& progress_type, int progress_total);
    void outProgress_increment(const QString& progress_message);
    void outProgress_warning(const QString& progress_message);
    void outSetting(const QString& progress_type, int progress_total);
    void outSetting_increment(const QString& setting_type, const QString& group, const QString& key,
                              const QString& value);
    void outSetting_increment(const QString& setting_type, const QString& group, const QString& key,
                              const QString& value, const QString& grouping);
    void outWarning(const QString& key, const QString& message);
    void outMissing(const QString& paramkey, const QString& message);
    void outError(const QString& key, const QString& message);
    void clearMessages();

private:
    SISMessageWriter();

    static QString record(const QString& tag, const QStringList& fields);
    void writeLine(QTextStream& stream, const QString& line);
    void flushPending();

    QStringList pendingMessages;   // queued "missing" lines, no two equal, in queue order
    QTextStream* out_;             // not owned
    QTextStream* err_;             // not owned
};
