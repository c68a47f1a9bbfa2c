/*
 * Sets up the application framework object: the constructor creates the log, connects each record
 * signal to the message writer's slot of the same name, and opens the "global" parameter group.
 * Parameters go through addParam, addParamAs and setParam into per-group record lists and a
 * key-to-record map, while their keys are listed in switchKeys or valuedKeys, whose order
 * paramValueAt and switchValueAt index. Requirement checks read paramMap and report gaps as
 * "missing" and "warning" records. finish writes the status files while the output folder lock is
 * held, then releases it and calls cleanUp.
 */
#include "AppBase.h"

#include "AppParam.h"
#include "CommonConstants.h"
#include "EncodedParamValue.h"
#include "LogFolderFiles.h"
#include "LogManager.h"
#include "MessageTag.h"
#include "ParamKey.h"
#include "ParamType.h"
#include "SISMessageWriter.h"
#include "XFile.h"
#include "XFileSync.h"
#include "XSystemError.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
// Suffix findParam tries after the exact key, so a lookup for "pwd" can reach "pwdencode".
const QString kEncode = QStringLiteral("encode");
// Appended to a record's display name in the "missing" records of checkRequired.
const QString kMissingSuffix = QStringLiteral(" missing or blank.");

// A folder whose entries cannot be flushed (a file system that refuses it):
// the run goes on, but the operator learns that a power cut may undo names.
void reportUnflushedFolder(const std::string& folder, int error)
{
    // Reports only when a log already exists; otherwise the failure passes silently. Level 4 is
    // the level qMessageOutput gives Qt warnings.
    if (LogManager* log = LogManager::existing())
        log->log(4,
                 QStringLiteral("The folder ") + QFile::decodeName(folder.c_str()) +
                     QStringLiteral(" cannot be flushed to the disk (") +
                     QString::fromStdString(XSystemError::Text(error)) +
                     QStringLiteral("): a power cut soon after the run may undo files named or removed there."),
                 QStringLiteral("XFileSync::Folder"));
}
}  // namespace

AppBase::AppBase() : QObject(nullptr), logger(nullptr), baseLogger(nullptr)
{
    // Build-time metadata; BridgeBase sets the final values again.
    setBuildMetadata();
    appFinishedFile_ = QStringLiteral("finished.tmp");
    // The first call creates the log.
    baseLogger = LogManager::instance();
    // Installed once the log exists, so a folder that cannot be flushed can be reported into it.
    XFileSync::SetFolderReport(&reportUnflushedFolder);
    // The group "global".
    paramGroups.insert(Key::global, new QList<AppParam*>());
    // The short name becomes the log's application name.
    logger = LogManager::instance(appShortName_);
    // Without a log, writeLog has no receiver and its emits do nothing.
    if (logger)
        connect(this, &AppBase::writeLog, logger, &LogManager::log);
    // Every record signal to the writer slot of the same record.
    SISMessageWriter* writer = SISMessageWriter::instance();
    // Without a writer no record signal is connected, so every record emit later does nothing.
    if (!writer)
        return;
    using W = SISMessageWriter;
    connect(this, &AppBase::writeVersion, writer, &W::outVersion);
    connect(this, &AppBase::writeParams, writer, &W::outParams);
    connect(this, &AppBase::writeHiddenParam, writer, &W::outHiddenParam);
    connect(this, &AppBase::writeList, writer, &W::outList);
    connect(this, &AppBase::writeTree, writer, &W::outTree);
    connect(this, &AppBase::writeHidden, writer, &W::outHidden);
    connect(this, &AppBase::writeFile, writer, &W::outFile);
    connect(this, &AppBase::writeNumber, writer, &W::outNumber);
    connect(this, &AppBase::writeDate, writer, &W::outDate);
    connect(this, &AppBase::writeTest, writer, &W::outTest);
    connect(this, &AppBase::writeStatus, writer, &W::outStatus);
    connect(this, &AppBase::writeManage, writer, &W::outManage);
    connect(this, &AppBase::writeProgress, writer, &W::outProgress);
    connect(this, &AppBase::writeProgressIncrement, writer, &W::outProgress_increment);
    connect(this, &AppBase::writeProgressWarning, writer, &W::outProgress_warning);
    connect(this, &AppBase::writeSetting, writer, &W::outSetting);
    // outSetting_increment is overloaded; QOverload selects the four-argument form here and the
    // five-argument form for the grouping signal below.
    connect(this, &AppBase::writeSettingIncrement, writer,
            QOverload<const QString&, const QString&, const QString&, const QString&>::of(&W::outSetting_increment));
    connect(this, &AppBase::writeSettingIncrementGrouping, writer,
            QOverload<const QString&, const QString&, const QString&, const QString&, const QString&>::of(
                &W::outSetting_increment));
    connect(this, &AppBase::writeWarning, writer, &W::outWarning);
    connect(this, &AppBase::writeMissing, writer, &W::outMissing);
    connect(this, &AppBase::writeError, writer, &W::outError);
    connect(this, &AppBase::clearMessages, writer, &W::clearMessages);
}

// The map holds plain pointers, so this destructor deletes no AppParam record.
AppBase::~AppBase() = default;

// Sets neither appTitle_ nor appFrameworkVersion_, which stay empty until something else assigns
// them.
void AppBase::setBuildMetadata()
{
    appAlias_ = QStringLiteral("Korvath_DE");
    appVersion_ = QStringLiteral("2.1.0.0");
    appMinVersion_ = QStringLiteral("2.00.0033");
    appShortName_ = QStringLiteral("Korvath");
    oldShortName_ = QStringLiteral("VwKorvath");
    appUserGuideFileName_ = QStringLiteral("KorvathGuide.pdf");
    appType_ = QStringLiteral("Data Extractor");
}

// ---------------------------------------------------------------- finish step

int AppBase::finish(int result, const QString& folder, const QString& message)
{
    // Status files are written while folderLock may still be held, so no other run can claim the
    // folder in between. cleanUp runs last, and result is passed back unchanged.
    writeFinishedFiles(result, folder, message);
    folderLock.Release();
    cleanUp();
    return result;
}

void AppBase::writeFinishedFiles(int result, const QString& folder, const QString& message)
{
    // Only with an output folder.
    if (folder.isEmpty())
        return;
    // A command other than a run, given the folder of a run under way, leaves
    // that run's status files alone: they are the run's to write.
    OutputFolderLock own;
    // A run that holds folderLock writes its own files. Any other command tries a lock of its own
    // and stops at kBusy, so it never overwrites the files of a run under way.
    if (!folderLock.Held() && own.Take(folder) == OutputFolderLock::kBusy) {
        emit writeWarning(QStringLiteral("Output Folder In Use"),
                          QStringLiteral("Another run is using the output folder ") + folder +
                              QStringLiteral(": its status files were left as they are."));
        return;
    }
    // The status and its text.
    const QString status = result != 0 ? QStringLiteral("Failed") : QStringLiteral("Succeeded");
    // result 3 with message "bad dsn" gives the line stamp, TAB, "Failed", TAB, "bad dsn". result
    // 0 gives "Succeeded" in both fields, and message is ignored.
    const QString text = result != 0 ? message : QStringLiteral("Succeeded");
    const QString line = logFolderFileStamp() + Common::TAB + status + Common::TAB + text;
    // The status file, then the marker whatever became of the first write. The
    // caller must learn of a file left unwritten: an older one may still be there.
    const QString statusName = appType_ + QStringLiteral("Status.tmp");
    writeStatusFile(folder, statusName, line);
    // Written even when the status file failed, since writeStatusFile reports its failure and
    // returns nothing.
    writeStatusFile(folder, appFinishedFile_, QStringLiteral("finished"));
}

void AppBase::writeStatusFile(const QString& folder, const QString& name, const QString& text)
{
    // Turns an error code into " (text)" for the end of the record's message.
    const auto reason = [](int error) {
        return QStringLiteral(" (") + QString::fromStdString(XFile::ErrorText(error)) + QLatin1Char(')');
    };
    int error = 0;
    int unflushed = 0;
    // Two outcomes are reported apart: the write failed (error set), or it succeeded but unflushed
    // holds a non-zero code.
    if (!writeLogFolderFile(folder, name, text, &error, &unflushed))
        emit writeError(QStringLiteral("Status File Error"),
                        QStringLiteral("Could not write: ") + QDir(folder).filePath(name) + reason(error));
    else if (unflushed != 0)
        emit writeError(QStringLiteral("Status File Error"),
                        QStringLiteral("Written, but could not be flushed to the disk: ") +
                            QDir(folder).filePath(name) + reason(unflushed));
}

// ---------------------------------------------------------------- registry

void AppBase::setAppInfo()
{
    // The parameter table.
    registerParams();
    // The application-information keys.
    paramMap.insert(QStringLiteral("appTitle_"), appTitle_);
    paramMap.insert(QStringLiteral("appType_"), appType_);
    paramMap.insert(QStringLiteral("appShortName_"), appShortName_);
    paramMap.insert(QStringLiteral("appVersion_"), appVersion_);
    paramMap.insert(QStringLiteral("appFrameworkVersion_"), appFrameworkVersion_);
    paramMap.insert(QStringLiteral("appAlias_"), appAlias_);
    paramMap.insert(QStringLiteral("appUserGuideFileName_"), appUserGuideFileName_);
    paramMap.insert(QStringLiteral("appFinishedFile_"), appFinishedFile_);
    // The build date, "Oct  1 2013 13:46:07".
    appBuildDate_ = QStringLiteral(__DATE__ " " __TIME__);
    // __DATE__ pads a one-digit day with a space, which gives the fixed "Mmm dd yyyy" width before
    // the time.
    paramMap.insert(QStringLiteral("appBuildDate_"), appBuildDate_);
}

// Empty hook; a subclass registers its parameters here, before setAppInfo adds the information
// keys.
void AppBase::registerParams() {}

AppParam* AppBase::addParam(const QString& group, const QString& key, const QString& name, const QString& type,
                            const QString& help, const QString& defaultValue)
{
    // Passes its own method text so that the log lines of addParamAs name it.
    return addParamAs(QStringLiteral("AppBase::addParam"), group, key, name, type, help, defaultValue);
}

// The key is listed before setParam checks the group. A key whose group is missing still takes a
// slot in switchKeys or valuedKeys, and a repeated key takes a second one, which shifts the
// indexes of paramValueAt and switchValueAt.
AppParam* AppBase::addParamAs(const QString& method, const QString& group, const QString& key, const QString& name,
                              const QString& type, const QString& help, const QString& defaultValue)
{
    // Switch or valued key, before the group is checked.
    if (type == ParamType::switchType)
        switchKeys.append(key);
    else
        valuedKeys.append(key);
    // An "encode" password also makes its stripped key a valued key.
    if (type == ParamType::password) {
        const QString stripped = keyWithoutEncode(key);
        // When stripping changes the key, both forms become valued keys: "pwdencode" also lists
        // "pwd". Only the unstripped key gets a record.
        if (stripped != key)
            valuedKeys.append(stripped);
        else
            emit writeLog(4,
                          QStringLiteral("Parameter: ") + key +
                              QStringLiteral(" is a Password style parameter, but does not use 'encode' this means it "
                                             "will not be encoded."),
                          method);
    }
    // Flag names are cut to 15 characters.
    QString shownName = name;
    // A 20-character flag name is logged at level 3 and kept as its first 15 characters.
    if (type == ParamType::flag && name.size() > 15) {
        emit writeLog(3, QStringLiteral("Parameter: ") + key + QStringLiteral(" has a paramname that is too long: ") + name,
                      method);
        shownName = name.left(15);
    }
    return setParam(group, key, shownName, type, help, defaultValue);
}

AppParam* AppBase::setParam(const QString& group, const QString& key, const QString& name, const QString& type,
                            const QString& help, const QString& defaultValue)
{
    // The group must exist.
    QList<AppParam*>* records = groupParams(group);
    // An unknown group gives null and no record, and the key is still in the key lists.
    if (!records) {
        emit writeLog(3,
                      QStringLiteral("Tried to set a parameter for a non-existant group, please contact Halvane "
                                     "Support."),
                      QStringLiteral("SISConfig::setParam"));
        return nullptr;
    }
    // A key already in the group is updated; its default and extra keys stay.
    for (AppParam* record : *records) {
        // An update keeps defaultValue and the record's other members, and leaves paramsByKey as
        // it was.
        if (record->key == key) {
            record->name = name;
            record->group = group;
            record->type = type;
            record->help = help;
            return record;
        }
    }
    // Only this group is searched, so the same key in a second group makes a second record, and
    // paramsByKey then points to the newer one.
    auto* record = new AppParam(key, name, group, type, help, defaultValue);
    records->append(record);
    paramsByKey.insert(key, record);
    return record;
}

// value() with a null default, so a lookup never adds a group.
QList<AppParam*>* AppBase::groupParams(const QString& group) const { return paramGroups.value(group, nullptr); }

AppParam* AppBase::paramByKey(const QString& key) const { return paramsByKey.value(key, nullptr); }

AppParam* AppBase::findParam(const QString& key) const
{
    // The exact key wins. Next comes key + "encode", then the key with "encode" removed, so "pwd"
    // and "pwdencode" find each other's records.
    if (AppParam* record = paramByKey(key))
        return record;
    if (AppParam* record = paramByKey(key + kEncode))
        return record;
    return paramByKey(keyWithoutEncode(key));
}

// operator[] enters an absent key with an empty value, so reading through this reference also adds
// the key.
QString& AppBase::paramValue(const QString& key) { return paramMap[key]; }

bool& AppBase::switchValue(const QString& key)
{
    // An unknown switch is entered as false, so the returned reference always refers to a stored
    // flag.
    if (!switchValues.contains(key))
        switchValues.insert(key, false);
    return switchValues[key];
}

// index counts positions in valuedKeys, including stripped "encode" keys and repeats, and must be
// in range for at().
QString& AppBase::paramValueAt(int index) { return paramValue(valuedKeys.at(index)); }

bool& AppBase::switchValueAt(int index) { return switchValue(switchKeys.at(index)); }

int AppBase::describeFileParam(AppParam* param)
{
    // One "file" record per value, with no default. An empty list writes nothing and still returns
    // 0.
    for (const QString& value : param->valueList())
        emit writeFile(param->key, value, QString());
    return 0;
}

int AppBase::describeNumberParam(AppParam* param)
{
    for (const QString& value : param->valueList())
        emit writeNumber(param->key, value, QString());
    return 0;
}

int AppBase::describeDateParam(AppParam* param)
{
    const QStringList values = param->valueList();
    // 0 values write nothing, 2 give start and end, and 3 add a default. A count of 1, or of 4 or
    // more, is an error and 1.
    switch (values.size()) {
    case 0:
        return 0;
    case 2:
        emit writeDate(param->key, values[0], values[1], QString());
        return 0;
    case 3:
        emit writeDate(param->key, values[0], values[1], values[2]);
        return 0;
    default:
        emit writeError(QStringLiteral("Date Settings Incorrect"),
                        QStringLiteral("Incorrect application settings for this date parameter: ") + param->key);
        return 1;
    }
}

void AppBase::reportAppProblem(const QString& message) { emit writeError(QStringLiteral("App Problem"), message); }

// ---------------------------------------------------------------- requirements

void AppBase::addCommandRequirement(const QString& name, const QStringList& keys) { requirements[name].append(keys); }

// Each value is a requirement name that checkRequirements checks, recursively, before the named
// one's own alternatives.
void AppBase::addListValue(const QString& name, const QString& value) { namedLists[name].append(value); }

// The result is only ever 0 or 1. When there is no exact record, a similar one found through
// findParam names the record, so a blank "pwd" is reported under "pwdencode" and that record's
// name.
int AppBase::checkRequired(const QString& key)
{
    // An empty key is never missing.
    if (key.isEmpty())
        return 0;
    // A non-empty value is present.
    if (!paramMap.value(key).isEmpty())
        return 0;
    // Report it, by the record's display name where there is a record.
    if (AppParam* record = paramByKey(key))
        emit writeMissing(key, record->name + kMissingSuffix);
    else if (AppParam* similar = findParam(key))
        emit writeMissing(similar->key, similar->name + kMissingSuffix);
    else
        emit writeMissing(key, QStringLiteral("Missing or blank."));
    return 1;
}

int AppBase::checkRequiredList(const QStringList& keys)
{
    int result = 0;
    for (const QString& key : keys) {
        // No early exit, so every missing key gets its own record. A call with an empty list
        // returns 0.
        const int one = checkRequired(key);
        if (one != 0)
            result = one;
    }
    return result;
}

int AppBase::checkRequirements(const QString& name)
{
    // The named list first; its first failure is the result.
    for (const QString& entry : namedLists.value(name)) {
        if (entry.isEmpty())
            continue;
        // Each listed name is checked as a full requirement, with its own lists and alternatives,
        // and the first non-zero result ends the check.
        const int result = checkRequirements(entry);
        if (result != 0)
            return result;
    }
    // No alternatives: met.
    const QList<QStringList> alternatives = requirements.value(name);
    if (alternatives.isEmpty())
        return 0;
    // The first complete alternative meets it; every key of each is checked.
    for (const QStringList& keys : alternatives) {
        // Earlier alternatives still emit their "missing" records. With [[dsn], [server, db]], a
        // blank dsn writes its record before the second alternative passes and 0 is returned;
        // commandParams then clears those queued messages.
        if (checkRequiredList(keys) == 0)
            return 0;
    }
    // None complete.
    emit writeWarning(name, QStringLiteral("Required parameter missing."));
    // One warning, keyed by the requirement name, follows the "missing" records of all the
    // alternatives.
    return 1;
}

// ---------------------------------------------------------------- log

void AppBase::setLogStyle(LogManager* log, const QString& style)
{
    // Resets to both outputs first, so an unknown style leaves both on. logStyle is set for
    // "extract" and never cleared here.
    log->setOutputs(LogManager::AllOutputs);
    if (style == Key::off) {
        log->setOutputs(LogManager::NoOutputs);
    } else if (style == Key::consoleoff) {
        log->setOutputs(LogManager::FileOnly);
    } else if (style == Key::fileoff) {
        log->setOutputs(LogManager::ConsoleOnly);
    } else if (style == Key::extract) {
        logStyle = Key::extract;
        log->setOutputs(LogManager::AllOutputs);
    }
}

void AppBase::LogHeader(const QString& text)
{
    const QString method = QStringLiteral("AppBase::LogHeader");
    // A "Log File" header block, then the title block and " started.".
    LogManager* log = LogManager::instance();
    LogManager::instance(QString(), QString(), QString(), appTitle_, appVersion_, QString());
    // The summary, to the file only.
    log->writeFileOnly(8, QStringLiteral("App Framework Version: ") + appFrameworkVersion_, method);
    log->writeFileOnly(8, text, method);
    log->writeFileOnly(8, QStringLiteral("Command: ") + paramMap.value(Key::command), method);
    // Only switches whose flag is true are listed, in registration order.
    QStringList set;
    for (const QString& key : switchKeys) {
        if (switchValues.value(key))
            set << key;
    }
    log->writeFileOnly(8, QStringLiteral("Switches: ") + set.join(QStringLiteral(", ")), method);
    for (const QString& key : valuedKeys) {
        const QString value = paramMap.value(key);
        if (value.isEmpty())
            continue;
        // A key with no record shows no value. A password-typed record shows none either, so
        // "pwdencode" and its stripped "pwd" both log "is internal only.".
        AppParam* record = paramsByKey.value(key, nullptr);
        if (!record || record->type == ParamType::password)
            log->writeFileOnly(8, key + QStringLiteral(" is internal only."), method);
        else
            log->writeFileOnly(8, key + QLatin1Char('=') + value, method);
    }
    // appath is written even when empty, unlike the valued keys above.
    log->writeFileOnly(8, QStringLiteral("appath=") + paramMap.value(Key::apppath), method);
}

// Static, so it reaches the log and writer through their instance accessors rather than through
// this object's signals. Debug and info messages go only to the log; warnings, critical and fatal
// messages also become records under the key "options".
void AppBase::qMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A diagnostic raised while one is handled (by the log or the writer) must not
    // recurse; it goes to standard error as it is.
    static bool handling = false;
    // The flag is reset only at the end, so a message raised inside a log or writer call goes
    // straight to stderr.
    if (handling) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    handling = true;
    // A round trip through Latin-1 turns characters outside it into '?'.
    const QString text = QString::fromLatin1(message.toLatin1());
    const QString method = QStringLiteral("AppBase::qMessageOutput");
    LogManager* log = LogManager::existing();
    SISMessageWriter* writer = SISMessageWriter::instance();
    const QString key = QStringLiteral("options");
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        if (log)
            log->log(8, text, method);
        break;
    case QtWarningMsg:
        if (log)
            log->log(4, text, method);
        writer->outWarning(key, text);
        break;
    case QtCriticalMsg:
        if (log)
            log->log(3, text, method);
        writer->outError(key, text);
        break;
    // After a fatal message Qt aborts once this handler returns, so this error record is the last
    // output.
    case QtFatalMsg:
        if (log)
            log->log(2, text, method);
        writer->outError(key, text);
        break;
    }
    // Cleared only on the normal path, so the next message is handled in full.
    handling = false;
}
