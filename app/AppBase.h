// AppBase: the application framework, the root of the configuration chain
// AppBase <- SISConfig <- BridgeBase (only BridgeBase is ever instantiated, once, on
// main's stack). It holds the application metadata, the parameter registry and the
// requirements, connects its signals to the message writer and the log, and declares
// the virtual command handlers that SISConfig::processCommandLine dispatches to.
// It owns the AppParam records of its groups (SISConfig's destructor deletes them);
// the log, the message writer and the task are never deleted. One thread: every
// signal has reached its slot (and its record is written) when the emit returns.
#pragma once

#include "ParamMap.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class AppParam;
#include "OutputFolderLock.h"

class LogManager;
class QDomElement;
class QMessageLogContext;

class AppBase : public QObject
{
    Q_OBJECT

public:
    AppBase();
    virtual ~AppBase();

    // ---- finish step and status files ----
    // Hook run at the end of every command; empty in this program.
    virtual void cleanUp() = 0;
    // writeFinishedFiles(), cleanUp(), then result unchanged: the exit code.
    virtual int finish(int result, const QString& folder, const QString& message);
    // The status file and the finished marker in folder; nothing for an empty folder.
    virtual void writeFinishedFiles(int result, const QString& folder, const QString& message);

    // ---- registry ----
    // registerParams(), then the application-information keys of the ParamMap.
    virtual void setAppInfo();
    virtual AppParam* addParam(const QString& group, const QString& key, const QString& name,
                               const QString& type, const QString& help, const QString& defaultValue);

    // ---- requirements ----
    // 0, or the last non-zero checkRequired() result; checks every key.
    virtual int checkRequiredList(const QStringList& keys);
    // 0 when the key is empty or has a non-empty value; else a "missing" record and 1.
    virtual int checkRequired(const QString& key);

    // ---- command handlers (results: 0 success, non-zero failure) ----
    virtual int commandHelp();
    virtual int commandParams(QString& message);
    virtual int commandRun(int extractFlags) = 0;
    virtual int commandTest(const QString& group, QString& message);
    virtual int commandVersion();
    virtual int commandDefaults();
    virtual int testGroup(const QString& group, QString& message) = 0;
    virtual int loadListValues(const QString& paramKey) = 0;
    virtual int loadBridgeList(const QString& paramKey);
    virtual int loadDistrictList(const QString& paramKey);
    virtual int loadSchoolList(const QString& paramKey);
    virtual int loadYearList(const QString& paramKey);
    // Validate mode: demonstration output chosen by n.
    virtual int validateHelp(int n);
    virtual int validateParams(int n, QString& message);
    virtual int validateTest(int n, const QString& group, QString& message);
    virtual int validateRun(int n);
    virtual int validateVersion(int n);
    virtual int validateDefaults(int n);
    virtual int validateProgress(int n);
    virtual void reportHostSettings(const QDomElement& element);
    // One "error" record with the key "App Problem" and the message.
    virtual void reportAppProblem(const QString& message);
    virtual QString hostConfigFolder();
    virtual void reportExtraSettings();
    virtual void registerParams();
    virtual QString AppDataPath();

    // ---- registry (non-virtual) ----
    // The steps every addParam shares; its log lines carry the caller's method text.
    AppParam* addParamAs(const QString& method, const QString& group, const QString& key, const QString& name,
                         const QString& type, const QString& help, const QString& defaultValue);
    AppParam* setParam(const QString& group, const QString& key, const QString& name, const QString& type,
                       const QString& help, const QString& defaultValue);
    // The group's records, or none when no such group exists.
    QList<AppParam*>* groupParams(const QString& group) const;
    // The record registered under exactly this key, or none.
    AppParam* paramByKey(const QString& key) const;
    // The record under the key, else under key + "encode", else under the key with
    // "encode" removed: "pwd" finds "pwdencode".
    AppParam* findParam(const QString& key) const;
    // Modifiable values; an absent key is entered empty (false).
    QString& paramValue(const QString& key);
    bool& switchValue(const QString& key);
    QString& paramValueAt(int index);
    bool& switchValueAt(int index);
    const QStringList& switchKeyList() const { return switchKeys; }
    const QStringList& valuedKeyList() const { return valuedKeys; }
    const ParamMap& params() const { return paramMap; }

    // "file", "number" and "date" records for the record's valueList (0; the date
    // describer gives 1 and a "Date Settings Incorrect" error for a bad count).
    int describeFileParam(AppParam* param);
    int describeNumberParam(AppParam* param);
    int describeDateParam(AppParam* param);
    // The "params" description of one record by its type (0 ok, else failure).
    int describeParam(AppParam* param, QString& message);
    // A "warning" record "Not defined" / "Tried to call undefined method: " + name; 1.
    int reportUndefinedMethod(const QString& name);

    // ---- requirements (non-virtual) ----
    void addCommandRequirement(const QString& name, const QStringList& keys);
    void addListValue(const QString& name, const QString& value);
    // 0 when the requirements of name are met, else 1 after the "missing" records
    // and one "warning" record.
    int checkRequirements(const QString& name);

    // ---- log ----
    // The log's output mask from the logging style ("off", "consoleoff", "fileoff",
    // "extract"; anything else both outputs).
    void setLogStyle(LogManager* log, const QString& style);
    // The run's parameter summary in the log file (passwords never shown).
    void LogHeader(const QString& text);
    // Qt's message handler: Qt diagnostics into the log and the records.
    static void qMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Sets the build-time metadata shared by the constructors: alias, versions,
    // short names, guide and type.
    void setBuildMetadata();

    // ---- application metadata (a BridgeBase's values after construction) ----
    QString appTitle_;               // "Halvane Data Extractor for Korvath"
    QString appType_;                // "Data Extractor"; names the status file
    QString appShortName_;           // "Korvath"
    QString oldShortName_;           // "VwKorvath"
    QString appVersion_;             // "2.1.0.0"
    QString appFrameworkVersion_;    // "1.0.0.2"
    QString appMinVersion_;          // "2.00.0033"
    QString appAlias_;               // "Korvath_DE"
    QString appUserGuideFileName_;   // "KorvathGuide.pdf"
    QString appFinishedFile_;        // "finished_bridge.tmp"
    QString appBuildDate_;           // "Mmm dd yyyy hh:mm:ss" from the build
    QString logStyle;                // "extract" when that style was chosen, else empty

signals:
    void writeLog(int logLevel, const QString& message, const QString& method);
    void writeVersion(const QString& alias, const QString& version, const QString& minversion,
                      const QString& vname, const QString& guide);
    void writeParams(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help, const QString& defaultValue);
    void writeHiddenParam(const QString& paramkey, const QString& paramvalue, const QString& defaultValue);
    void writeList(const QString& type, const QString& paramkey, const QString& displaykey,
                   const QString& displayname, const QString& defaultValue);
    void writeTree(const QString& paramkey, const QString& displaykey, const QString& parentkey,
                   const QString& displayname, const QString& defaultValue);
    void writeHidden(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help, const QString& defaultValue);
    void writeFile(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void writeNumber(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void writeDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                   const QString& defaultValue);
    void writeTest(const QString& success, const QString& group, const QString& message);
    void writeStatus(const QString& success, const QString& date, const QString& message);
    void writeManage(const QString& success, const QString& message);
    void writeProgress(const QString& progress_type, int progress_total = -1);
    void writeProgressIncrement(const QString& progress_message = QString());
    void writeProgressWarning(const QString& progress_message = QString());
    void writeSetting(const QString& setting_type, int setting_total = -1);
    void writeSettingIncrement(const QString& setting_type, const QString& group, const QString& key,
                               const QString& value);
    void writeSettingIncrementGrouping(const QString& setting_type, const QString& group, const QString& key,
                                       const QString& value, const QString& grouping);
    void writeWarning(const QString& key, const QString& message);
    void writeMissing(const QString& paramkey, const QString& message);
    void writeError(const QString& key, const QString& message);
    void clearMessages();

protected:
    // Replaces folder/name by a one-line status file holding text; a file
    // that cannot be written, or whose name cannot be flushed to the disk, is
    // reported as an "error" record "Status File Error" with the system's reason.
    void writeStatusFile(const QString& folder, const QString& name, const QString& text);

    LogManager* logger;       // obtained with appShortName_ as the log's name
    LogManager* baseLogger;   // obtained first; the same object

    QStringList switchKeys;                                // "switch" keys, registration order
    QStringList valuedKeys;                                // every other key (+ stripped "encode" keys)
    ParamMap paramMap;                                     // the values of the run
    QMap<QString, bool> switchValues;                      // flag of each switch key
    QMap<QString, QList<AppParam*>*> paramGroups;          // group -> owned records, in order
    QMap<QString, AppParam*> paramsByKey;                  // key -> record (owned by paramGroups)
    QMap<QString, QList<QStringList>> requirements;        // name -> alternatives of keys
    QMap<QString, QStringList> namedLists;                 // name -> names checked first
    // The output folder of a run, held from before the run changes anything
    // there until its status files are written (finish).
    OutputFolderLock folderLock;
};
