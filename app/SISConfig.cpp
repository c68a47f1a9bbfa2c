#include "SISConfig.h"

#include "AppParam.h"
#include "CommonConstants.h"
#include "EncodedParamValue.h"
#include "ExpEngine.h"
#include "LogFolderFiles.h"
#include "LogManager.h"
#include "MessageTag.h"
#include "OptionParser.h"
#include "ParamKey.h"
#include "ParamType.h"
#include "ProcessArguments.h"
#include "SISMessageWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>

SISConfig::SISConfig() : task(nullptr)
{
    // Metadata.
    appFrameworkVersion_ = QStringLiteral("1.0.0.2");
    appType_ = QStringLiteral("Data Extractor");
    // The task.
    createTask();
    // The groups "connection" and "school".
    paramGroups.insert(Key::connection, new QList<AppParam*>());
    paramGroups.insert(Key::schoolGroup, new QList<AppParam*>());
    // The task's log calls.
    logger = LogManager::instance(appShortName_);
    if (logger)
        connect(task, &AppTaskBase::writeLog, logger, &LogManager::log);
    // The task's records; writeTree, writeHidden, writeStatus and writeManage stay
    //    unconnected.
    SISMessageWriter* writer = SISMessageWriter::instance();
    if (!writer)
        return;
    using T = AppTaskBase;
    using W = SISMessageWriter;
    connect(task, &T::writeVersion, writer, &W::outVersion);
    connect(task, &T::writeParams, writer, &W::outParams);
    connect(task, &T::writeHiddenParam, writer, &W::outHiddenParam);
    connect(task, &T::writeList, writer, &W::outList);
    connect(task, &T::writeFile, writer, &W::outFile);
    connect(task, &T::writeNumber, writer, &W::outNumber);
    connect(task, &T::writeDate, writer, &W::outDate);
    connect(task, &T::writeTest, writer, &W::outTest);
    connect(task, &T::writeProgress, writer, &W::outProgress);
    connect(task, &T::writeProgressIncrement, writer, &W::outProgress_increment);
    connect(task, &T::writeProgressWarning, writer, &W::outProgress_warning);
    connect(task, &T::writeSetting, writer, &W::outSetting);
    connect(task, &T::writeSettingIncrement, writer,
            QOverload<const QString&, const QString&, const QString&, const QString&>::of(&W::outSetting_increment));
    connect(task, &T::writeWarning, writer, &W::outWarning);
    connect(task, &T::writeMissing, writer, &W::outMissing);
    connect(task, &T::writeError, writer, &W::outError);
    connect(task, &T::clearMessages, writer, &W::clearMessages);
    // A log line the file refuses, once; the log is one for the process.
    if (logger)
        connect(logger, &LogManager::writeError, writer, &W::outError, Qt::UniqueConnection);
}

SISConfig::~SISConfig()
{
    for (const QString& group : {Key::global.name, Key::connection.name, Key::schoolGroup.name}) {
        if (QList<AppParam*>* records = paramGroups.value(group, nullptr))
            qDeleteAll(*records);
    }
    qDeleteAll(paramGroups);
    paramGroups.clear();
    paramsByKey.clear();
}

ExpEngine* SISConfig::createTask()
{
    // The task outlives the configuration object: it lives until the process ends.
    // Keeping it in a process-wide list says so to leak checkers too.
    static QList<ExpEngine*>* processTasks = new QList<ExpEngine*>();
    task = new ExpEngine();
    processTasks->append(task);
    return task;
}

void SISConfig::cleanUp() {}

AppParam* SISConfig::addParam(const QString& group, const QString& key, const QString& name, const QString& type,
                              const QString& help, const QString& defaultValue)
{
    // Steps 1 to 4 are the framework's.
    AppParam* record = addParamAs(QStringLiteral("SISConfig::addParam"), group, key, name, type, help, defaultValue);
    // The keys that must be known before the host may ask for the list.
    if (record) {
        if (valuedKeys.contains(Key::district) && (key == Key::school || key == Key::year))
            record->addExtraValue(Key::district);
        if (key == Key::year)
            record->addExtraValue(Key::schoolGroup);
    }
    return record;
}

void SISConfig::registerParams()
{
    const QString& g = Key::global;
    const QString extractAll = QStringLiteral("Extract All Data");
    const QString extractAllHelp = QStringLiteral("Extract all available data.");
    addParam(g, Key::all, extractAll, ParamType::switchType, extractAllHelp, QString());
    addParam(g, Key::att, extractAll, ParamType::switchType, extractAllHelp, QString());
    addParam(g, Key::demo, extractAll, ParamType::switchType, extractAllHelp, QString());
    addParam(g, Key::helpSwitch, QStringLiteral("Help"), ParamType::switchType,
             QStringLiteral("Show command line usage."), QString());
    addParam(g, Key::group, QStringLiteral("Group"), ParamType::defaultType, QStringLiteral("Set group."), QString());
    addParam(g, Key::paramkey, QStringLiteral("Param Key"), ParamType::defaultType,
             QStringLiteral("Return parameter information"), QString());
    addParam(g, Key::path, QStringLiteral("GRX Folder"), ParamType::folder, QStringLiteral("Set the GRX Folder"),
             QString());
    addParam(g, Key::logpath, QStringLiteral("Log Folder"), ParamType::folder, QStringLiteral("Set the Log Folder"),
             QString());
    addParam(g, Key::log, QStringLiteral("Log"), ParamType::defaultType, QStringLiteral("Set the logging style."),
             QString());
    addParam(g, Key::validate, QStringLiteral("Validate"), ParamType::defaultType,
             QStringLiteral("Validate command line interface features."), QString());
    addParam(g, Key::inactivedate, QStringLiteral("Inactive Date"), ParamType::defaultType,
             QStringLiteral("Include Inactive Staff and Students after this date."), QString());
    addParam(g, Key::year, QStringLiteral("SchoolYear"), ParamType::defaultType,
             QStringLiteral("School Year, hidden used for testing"), QString());
    addParam(g, Key::teacher, QStringLiteral("Teacher"), ParamType::bridgelist,
             QStringLiteral("List of teachers available in associated bridge"), QString());

    addCommandRequirement(Key::params, {Key::group});
    addCommandRequirement(Key::params, {Key::paramkey});
    addCommandRequirement(Key::test, {Key::group});
    addListValue(Key::run, Key::connection);
    addListValue(Key::run, Key::schoolGroup);
    addCommandRequirement(Key::run, {Key::path});
}

void SISConfig::writeUsage(const QString& programName)
{
    QTextStream& err = Common::recordErr();
    err << "Usage: " << programName << '\n';
    err << " [" << Key::command.name << "]\n";
    for (const QString& key : switchKeys)
        err << "  [--" << key << "]\n";
    const QStringList noValue = ParamType::noValueTypes();
    for (const QString& key : valuedKeys) {
        AppParam* record = paramByKey(key);
        if (record && noValue.contains(record->type))
            continue;
        err << "   [--" << key << "=value]\n";
    }
    err << '\n';
    err.flush();
}

bool SISConfig::carriedBy8BitText(const QString& text)
{
    // Latin-1 without its C1 controls (U+0080 to U+009F): those bytes stand for
    // other characters in Windows-1252. Bytes that are not UTF-8 arrive as U+FFFD.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF || (c.unicode() >= 0x80 && c.unicode() <= 0x9F))
            return false;
    }
    return true;
}

QString SISConfig::defaultsStatusFolder(const QString& path)
{
    // "path" names the host's configuration file: its folder takes the status
    // files. A folder given there is its own.
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    return info.isDir() ? path : info.path();
}

QString SISConfig::logBaseName()
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9^&'@{}\\[\\],$=!\\-#()%.+~_]"));
    QString name = appShortName_ + QLatin1Char('-') + paramMap.value(Key::school);
    name.replace(unsafe, QStringLiteral("_"));
    return name;
}

bool SISConfig::lockOutputFolder(const QString& folder)
{
    const QString method = QStringLiteral("SISConfig::lockOutputFolder");
    QString why;
    switch (folderLock.Take(folder, &why)) {
    case OutputFolderLock::kTaken:
    case OutputFolderLock::kUnopened:
        return true;
    case OutputFolderLock::kRefused: {
        const QString text = QStringLiteral("The output folder ") + folder + QStringLiteral(" cannot be locked (") +
                             why + QStringLiteral("): a second run on it at the same time is not kept out.");
        emit writeWarning(QStringLiteral("Output Folder Lock"), text);
        emit writeLog(4, text, method);
        return true;
    }
    case OutputFolderLock::kBusy:
        break;
    }
    // Nothing of the folder is touched: not the status files, not a log
    // file there. The error record goes to standard error; a log folder of
    // its own takes the line too.
    const QString text = QStringLiteral("Another run is using the output folder ") + folder +
                         QStringLiteral(": this run stopped and changed nothing there. Run again once that run has "
                                        "ended.");
    const QString logFolder = paramMap.value(Key::logpath);
    if (!logFolder.isEmpty() && QFileInfo(logFolder).absoluteFilePath() != QFileInfo(folder).absoluteFilePath() &&
        QDir(logFolder).canonicalPath() != QDir(folder).canonicalPath()) {
        LogManager* log = LogManager::existing();
        log->setLogFolder(logFolder);
        if (log->setLogFileName(logBaseName()))
            log->writeFileOnly(3, text, method);
    }
    emit writeError(QStringLiteral("Output Folder In Use"), text);
    emit writeProgress(MessageTag::startProgress, 0);
    emit writeProgress(MessageTag::endProgress, -1);
    return false;
}

void SISConfig::prepareRun(const QString& folder, const QString& logStyleValue)
{
    // An earlier command's status file and finished marker would pass for this
    // run's outcome if it never reached its end (killed, power lost): they go
    // first and are written anew when the run ends.
    removeLogFolderFile(folder, appType_ + QStringLiteral("Status.tmp"));
    removeLogFolderFile(folder, appFinishedFile_);
    LogManager* log = LogManager::existing();
    // The log folder and the base name.
    QString logFolder = paramMap.value(Key::logpath);
    if (logFolder.isEmpty())
        logFolder = folder;
    // The folder (no file yet: the base name follows).
    log->setLogFolder(logFolder);
    // Only file-name-safe characters.
    const QString baseName = logBaseName();
    // The dated log file, else one in the documents folder. Each message names
    // the whole file, and why it could not be opened.
    auto unopened = [log]() {
        const QString& why = log->logFileError();
        return log->logFilePath() + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
    };
    if (!log->setLogFileName(baseName)) {
        const QString failed = unopened();
        log->setLogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        const bool opened = log->setLogFileName(baseName);
        emit writeError(QStringLiteral("Log File Error"), QStringLiteral("Could not write to: ") + failed +
                                                              QStringLiteral(". Will now write to: ") +
                                                              log->logFilePath());
        // Without any log the run still goes on, but says so.
        if (!opened)
            emit writeWarning(QStringLiteral("Log File Error"), QStringLiteral("Could not write to: ") + unopened() +
                                                                    QStringLiteral(". The run has no log file."));
    }
    // The literal "finished.tmp", the framework's own marker name.
    removeLogFolderFile(folder, QStringLiteral("finished.tmp"));
    // "logSchema" from the old run-status file, then the new one.
    const QString running = QStringLiteral("ZazozaDtatus.tmp");
    paramMap.insert(QStringLiteral("logSchema"),
                    logFolderFileSucceeded(folder, running) ? QStringLiteral("false") : QStringLiteral("true"));
    writeStatusFile(folder, running, logFolderFileStamp() + Common::TAB + QStringLiteral("Extract Running"));
    // The run summary.
    LogHeader(QString());
    // "extract": the file only from here on.
    if (logStyleValue == Key::extract)
        log->setOutputs(LogManager::FileOnly);
}

int SISConfig::processCommandLine(int argc, char** argv)
{
    const QString method = QStringLiteral("SISConfig::processCommandLine");
    LogManager* log = LogManager::instance(appShortName_, QString(), QString());
    // The program as started.
    if (argc > 0)
        paramMap.insert(Key::apppath, QString::fromLatin1(argv[0]));

    // A key whose value is a password: registered with that type, or the stripped
    // key of one ("pwd" has no record of its own but carries the decoded password).
    auto isSecret = [this](const QString& key) {
        const AppParam* record = findParam(key);
        return record && record->type == ParamType::password;
    };

    // The parser over the registered keys.
    OptionParser parser(argc, argv);
    parser.addArgument(Key::command, &paramValue(Key::command));
    for (int i = 0; i < switchKeys.size(); ++i)
        parser.addSwitch(switchKeys.at(i), &switchValueAt(i));
    for (int i = 0; i < valuedKeys.size(); ++i)
        parser.addOption(valuedKeys.at(i), &paramValueAt(i), QString(), isSecret(valuedKeys.at(i)));

    // The arguments, passwords left out: the value of a password option, and every
    // argument that may be one (the parser says which).
    for (int i = 0; i < argc; ++i) {
        QString argument = QString::fromUtf8(argv[i]);
        if (i > 0 && !parser.secretOwner(i - 1).isEmpty())
            continue;
        if (i > 0 && argument.startsWith(QLatin1String("--"))) {
            const int equals = argument.indexOf(QLatin1Char('='));
            if (equals >= 0 && isSecret(argument.mid(2, equals - 2)))
                argument = argument.left(equals + 1);
        }
        log->log(8, QStringLiteral("Arguments: ") + argument, method);
    }

    // From here on Qt's diagnostics reach the log and the records.
    qInstallMessageHandler(&AppBase::qMessageOutput);

    const bool parsed = parser.parse(false);
    // The process list shows the arguments for as long as the run lasts: each
    // password read from them is blanked there now; the value read is kept.
    for (const int index : parser.secretValueIndexes()) {
        const char* argument = argv[index + 1];
        const char* equals = std::strncmp(argument, "--", 2) == 0 ? std::strchr(argument, '=') : nullptr;
        ProcessArguments::Blank(equals ? equals + 1 : argument);
    }
    emit writeLog(8, QStringLiteral("Parsing arguments ") + (parsed ? QStringLiteral("succeeded.") : QStringLiteral("failed.")),
                  QStringLiteral("SISConfig:::processCommandLine"));

    const QString command = paramMap.value(Key::command);
    // Usage.
    if (!parsed || command == Key::help || switchValue(Key::helpSwitch)) {
        writeUsage(parser.programName());
        return finish(commandHelp(), QString(), QString());
    }

    // Value fixes.
    for (const QString& key : valuedKeys) {
        AppParam* record = paramByKey(key);
        if (!record)
            continue;
        QString& value = paramValue(key);
        if (record->type == ParamType::folder || record->type == ParamType::file) {
            // A quoted folder ending in a separator arrives with a quote in its place.
            value.replace(QLatin1Char('"'), QLatin1Char('/'));
        } else if (record->type == ParamType::password && !value.isEmpty()) {
            const QString stripped = keyWithoutEncode(key);
            if (stripped == key)
                continue;
            QByteArray alphabet;
            QString problem;
            if (!paramAlphabet(&alphabet, &problem)) {
                emit writeLog(3, problem, method);
                emit writeError(QStringLiteral("Password Alphabet"), problem);
                emit writeProgress(MessageTag::startProgress, 0);
                emit writeProgress(MessageTag::endProgress);
                return finish(1, QString(), QString());
            }
            paramMap.insert(stripped, decodeParamValue(value, alphabet));
        }
    }

    // Folders and files named by the caller: their names must survive the program's
    // 8-bit text (Latin-1 here, Windows-1252 in the writer), or the files would go
    // to a folder of another name. Refused before anything is written.
    for (const QString& key : valuedKeys) {
        AppParam* record = paramByKey(key);
        if (!record || (record->type != ParamType::folder && record->type != ParamType::file))
            continue;
        if (!carriedBy8BitText(paramMap.value(key))) {
            const QString problem = QStringLiteral("The value of --") + key +
                                    QStringLiteral(" holds characters that the program's file names cannot carry.");
            emit writeLog(3, problem, method);
            emit writeError(QStringLiteral("Path Error"), problem);
            emit writeProgress(MessageTag::startProgress, 0);
            emit writeProgress(MessageTag::endProgress);
            return finish(1, QString(), QString());
        }
    }

    // Validate mode: any integer.
    bool validateMode = false;
    const int validateState = paramMap.value(Key::validate).toInt(&validateMode, 10);

    // The command's required parameters.
    const int requirementResult = checkRequirements(command);
    if (requirementResult != 0) {
        emit writeProgress(MessageTag::startProgress, 0);
        emit writeProgress(MessageTag::endProgress, -1);
        return finish(requirementResult, QString(), QString());
    }

    // Folder and logging style.
    const QString folder = paramMap.value(Key::path);
    const QString style = paramMap.value(Key::log);
    setLogStyle(log, style);

    // What a run extracts.
    int extractFlags = -1;
    if (switchValue(Key::all))
        extractFlags = -1;
    if (switchValue(Key::demo))
        extractFlags = 1;
    if (switchValue(Key::att))
        extractFlags &= 2;

    if (command == Key::params) {
        QString message;
        const int result = validateMode ? validateParams(validateState, message) : commandParams(message);
        return finish(result, folder, result == 1 ? QStringLiteral("Failed retrieving parameters.") : message);
    }
    if (command == Key::defaults) {
        const int result = validateMode ? validateDefaults(validateState) : commandDefaults();
        return finish(result, defaultsStatusFolder(folder), QStringLiteral("Failed retrieving default settings."));
    }
    if (command == Key::test) {
        LogHeader(QString());
        QString message = QStringLiteral("Failed testing parameters.");
        const QString group = paramMap.value(Key::group);
        const int result =
            validateMode ? validateTest(validateState, group, message) : commandTest(group, message);
        return finish(result, folder, message);
    }
    if (command == Key::run) {
        if (!lockOutputFolder(folder))
            return finish(1, QString(), QString());
        prepareRun(folder, style);
        const int result = validateMode ? validateRun(validateState) : commandRun(extractFlags);
        return finish(result, folder, QStringLiteral("Failed on extraction."));
    }
    if (command == Key::version) {
        const int result = validateMode ? validateVersion(validateState) : commandVersion();
        return finish(result, folder, QStringLiteral("Failed retrieving version."));
    }
    // A command read after a password option may be the password itself.
    const int commandIndex = parser.positionalIndex();
    const QString commandOwner = commandIndex >= 0 ? parser.secretOwner(commandIndex) : QString();
    reportAppProblem(QStringLiteral("This command has not been defined: ") +
                     (commandOwner.isEmpty() ? command
                                             : QStringLiteral("argument ") + QString::number(commandIndex + 1) +
                                                   QStringLiteral(" (may hold the value of --") + commandOwner +
                                                   QLatin1Char(')')));
    return finish(1, folder, QStringLiteral("Command not defined."));
}
