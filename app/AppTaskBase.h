// AppTaskBase: the root of the task chain (AppTaskBase <- BridgeTaskBase <- GRXWriter
// <- DataAccessBase <- ODBCDataAccess <- ODBCExpEngineBase <- ExpEngine). A task
// never writes to the console or the log itself: it emits the signals below, which
// SISConfig connects to the log and the message writer (writeTree, writeHidden,
// writeStatus and writeManage stay unconnected). One thread; every signal has
// reached its slot when the emitting call returns.
#pragma once

#include "ParamMap.h"

#include <QObject>
#include <QString>

class LogManager;

class AppTaskBase : public QObject
{
    Q_OBJECT

public:
    AppTaskBase();
    virtual ~AppTaskBase();

    // The progress total of a run with these ExtractFlags; 0 here.
    virtual int ProgressSize(int flags);
    // The run entry; false here (the extraction engine overrides it).
    virtual bool Run(ParamMap params, int flags);
    // Not used by this system: logs "Not set up yet." at level 3 and gives false.
    virtual bool LoadList(void* list, const QString& paramKey, const ParamMap& params, int flags);
    // A new AppTaskBase, owned by the caller.
    virtual AppTaskBase* CreateInstance();

    // "start_progress" with the total.
    void StartProgress(int total);
    // "end_progress" alone.
    void EndProgress();
    // Logs "Not set up yet." at level 3 with the method text; always false.
    bool NotSetUpYet(const QString& method);

signals:
    void writeLog(int loglevel, const QString& message, const QString& method);
    void writeVersion(const QString& alias, const QString& version, const QString& minversion,
                      const QString& vname, const QString& guide);
    void writeParams(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help, const QString& defaultValues);
    void writeHiddenParam(const QString& paramkey, const QString& paramvalue, const QString& defaultValue);
    void writeList(const QString& type, const QString& paramkey, const QString& displaykey,
                   const QString& displayname, const QString& defaultValue);
    void writeTree(const QString& paramkey, const QString& displaykey, const QString& parentKey,
                   const QString& displayname, const QString& defaultValue);
    void writeHidden(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help, const QString& defaultValue);
    void writeFile(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void writeNumber(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void writeDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                   const QString& defaultValue);
    void writeTest(const QString& success, const QString& group, const QString& message);
    void writeStatus(const QString& success, const QString& group, const QString& message);
    void writeManage(const QString& success, const QString& message);
    void writeProgress(const QString& progress_type, int progress_total = -1);
    void writeProgressIncrement(const QString& progress_message = QString());
    void writeProgressWarning(const QString& progress_message = QString());
    void writeSetting(const QString& setting_type, int setting_total = -1);
    void writeSettingIncrement(const QString& setting_type, const QString& group, const QString& key,
                               const QString& value);
    void writeWarning(const QString& key, const QString& message);
    void writeMissing(const QString& paramkey, const QString& message);
    void writeError(const QString& key, const QString& message);
    void clearMessages();

protected:
    LogManager* logger;          // the process's log, not owned
    int setupSteps;              // progress steps of the run's set-up
    int lookupTableSteps;        // ... of loading the look-up tables
    int importSteps;             // ... of the data sets
    int periodAttendanceSteps;   // ... of the period-attendance update
    int dailyAttendanceSteps;    // ... of the daily-attendance update
    int progressTotal;           // the total announced with "start_progress"
};

// printf-style formatting into a buffer of kFormatBufferSize bytes (NUL included).
// Returns the length written, or a negative value when the text (with its NUL)
// does not fit or cannot be formed; the buffer never overflows.
static const int kFormatBufferSize = 1024;
int formatToBuffer(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
