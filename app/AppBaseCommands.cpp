// Command handlers of AppBase: "help", "params", "test", "version" and "defaults",
// the per-type description of one parameter, and the validate-mode demonstrations
// that let the host check its command-line handling without a database. Every
// record goes out through this object's signals; a handler reports 0 for success.
#include "AppBase.h"

#include "AppParam.h"
#include "HostKey.h"
#include "LogManager.h"
#include "MessageTag.h"
#include "ParamKey.h"
#include "ParamType.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <unistd.h>

#include <algorithm>

#include "XFile.h"

namespace {

const QString kHostConfigFile = QStringLiteral("VwConfig.xml");
// The deepest nesting of elements read from an XML file.
const int kMaxXmlDepth = 256;
const QString kHostFolder = QStringLiteral("Wexmoor");

// Parses "validate" as a decimal integer: any integer selects validate mode.
bool validateNumber(const ParamMap& params, int* n) {
    bool ok = false;
    *n = params.value(Key::validate).toInt(&ok, 10);
    return ok;
}

// The deepest nesting of tags in a text, counted byte by byte: "<name" opens,
// "</" and "/>" close, "<?" and "<!" do neither.
int roughTagDepth(const QByteArray& content) {
    int depth = 0;
    int deepest = 0;
    for (int i = 0; i + 1 < content.size(); ++i) {
        if (content[i] != '<')
            continue;
        const char next = content[i + 1];
        if (next == '/') {
            --depth;
        } else if (next != '?' && next != '!') {
            deepest = std::max(deepest, ++depth);
            const int end = content.indexOf('>', i);
            if (end > 0 && content[end - 1] == '/')
                --depth;
        }
    }
    return deepest;
}

// Whether the elements of an XML text nest deeper than limit, found by a reader that
// keeps its own stack (no recursion). Where that reader finds the text broken (the
// document parser may read on further), the rough count of the tags decides.
bool nestedDeeperThan(const QByteArray& content, int limit) {
    QXmlStreamReader reader(content);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > limit)
                return true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            return roughTagDepth(content) > limit;
        }
    }
    return false;
}

// The progress records that bracket a handler's output.
void startProgress(AppBase* app, int total) {
    emit app->writeProgress(MessageTag::startProgress, total);
}
void endProgress(AppBase* app) {
    emit app->writeProgress(MessageTag::endProgress);
}
void emptyProgress(AppBase* app) {
    startProgress(app, 0);
    endProgress(app);
}

// The shared answer of the validate operations without demonstration records of
// their own: 2 writes nothing, 3 only the start, any other number an empty progress.
int validateProgressOnly(AppBase* app, int n) {
    if (n == 2)
        return n;
    startProgress(app, 0);
    if (n != 3)
        endProgress(app);
    return n;
}

struct ListEntry {
    const char* key;
    const char* name;
};

void writeListEntries(AppBase* app, const QString& tag, const QString& paramKey,
                      const ListEntry (&entries)[3]) {
    for (const ListEntry& entry : entries)
        emit app->writeList(tag, paramKey, QString::fromLatin1(entry.key),
                            QString::fromLatin1(entry.name), QString());
}

// True when the folder holds the host configuration file; *name gets the file's
// own name (matched without regard to letter case, as the host's system does).
bool holdsHostConfig(const QDir& dir, QString* name) {
    const QStringList found =
        dir.entryList(QStringList(kHostConfigFile), QDir::Files | QDir::NoSymLinks, QDir::Name);
    if (found.isEmpty())
        return false;
    *name = found.contains(kHostConfigFile) ? kHostConfigFile : found.first();
    return true;
}

// The demonstration records of the per-type description in validate mode.
int demonstrateParam(AppBase* app, const AppParam* param, int n, QString& message) {
    static const ListEntry kLists[] = {{"1", "List 1"}, {"2", "List 2"}, {"3", "List 3"}};
    static const ListEntry kTeachers[] = {{"1", "Orvik"}, {"2", "Kaelo"}, {"3", "Ume-lise"}};
    static const ListEntry kDistricts[] = {
        {"1", "First District (1)"}, {"2", "Second District (2)"}, {"3", "Third District (3)"}};
    static const ListEntry kSchools[] = {
        {"1", "Elementary (1)"}, {"2", "Middle (2)"}, {"3", "High School (3)"}};
    static const ListEntry kYears[] = {
        {"2008", "2008-2009"}, {"2009", "2009-2010"}, {"2010", "2010-2011"}};

    const QString& type = param->type;
    const QString& key = param->key;
    // The demonstration tags its list records "year_list" except for the teacher
    // and year lists; the host's validation expects exactly these records.
    if (type == ParamType::list) {
        writeListEntries(app, MessageTag::yearList, key, kLists);
    } else if (type == ParamType::bridgelist) {
        writeListEntries(app, MessageTag::bridgelist, key, kTeachers);
    } else if (type == ParamType::districtList) {
        writeListEntries(app, MessageTag::yearList, key, kDistricts);
    } else if (type == ParamType::schoolList) {
        writeListEntries(app, MessageTag::yearList, key, kSchools);
    } else if (type == ParamType::yearList) {
        writeListEntries(app, MessageTag::yearList, key, kYears);
    } else if (type == ParamType::file) {
        for (const char* extension : {"*.dat", "*.exe", "*.*"})
            emit app->writeFile(key, QString::fromLatin1(extension), QString());
    } else if (type == ParamType::number) {
        for (const char* value : {"min=3", "max=9"})
            emit app->writeNumber(key, QString::fromLatin1(value), QString());
    } else if (type == ParamType::date) {
        emit app->writeDate(key, QStringLiteral("2009-09-08"), QStringLiteral("2010-06-18"),
                            QString());
    } else {
        message = QStringLiteral("No parameter return set for type: ") + type;
        emit app->writeError(QStringLiteral("No Parameter Return Type Set"), message);
        endProgress(app);
        return 1;
    }
    return n;
}

// Finds the host configuration file: in the data path itself, else in the first
// entry of the host's folder above it that holds one. False when no host folder
// lies above the data path (*stoppedAt: where the climb ended). Without a hit the
// path names the file in the folder entered last, and opening it fails.
bool findHostConfigFile(AppBase* app, QString* filePath, QString* stoppedAt) {
    QDir dir(app->AppDataPath());
    QString name = kHostConfigFile;
    if (!holdsHostConfig(dir, &name)) {
        // Climb to the host's folder, then look through each of its entries.
        while (dir.dirName() != kHostFolder) {
            if (dir.isRoot() || !dir.cdUp()) {
                *stoppedAt = dir.absolutePath();
                return false;
            }
        }
        // Sorted by name, so that with two candidate folders the same one wins on
        // every run; "." and ".." are examined like the others.
        const QString hostFolder = dir.absolutePath();
        const QStringList entries = QDir(hostFolder).entryList(QDir::AllEntries, QDir::Name);
        for (const QString& entry : entries) {
            // Entries are full paths: where the previous one left us does not matter.
            if (!dir.cd(hostFolder + QLatin1Char('/') + entry))
                continue;
            const QString sub = app->hostConfigFolder();
            if (!sub.isEmpty() && !dir.cd(sub))
                continue;
            if (holdsHostConfig(dir, &name))
                break;
        }
    }
    *filePath = dir.absoluteFilePath(name);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// help and version

int AppBase::commandHelp() {
    emptyProgress(this);
    return 1;
}

int AppBase::commandVersion() {
    startProgress(this, 1);
    QString name = appShortName_;
    if (appType_ != QLatin1String("Provider"))
        name += QStringLiteral(" (") + appType_ + QStringLiteral(")");
    const QString guide =
        QCoreApplication::applicationDirPath() + QStringLiteral("/help/") + appUserGuideFileName_;
    emit writeVersion(appAlias_, appVersion_, appMinVersion_, name, guide);
    endProgress(this);
    return 0;
}

// ---------------------------------------------------------------------------
// params

int AppBase::commandParams(QString& message) {
    const QString key = paramMap.value(Key::paramkey);
    if (key.isEmpty()) {
        QList<AppParam*>* group = groupParams(paramMap.value(Key::group));
        if (!group) {
            message = QStringLiteral("No parameters for this group");
            emit writeWarning(Key::group, message);
            emptyProgress(this);
            return 1;
        }
        startProgress(this, group->size());
        for (const AppParam* param : *group)
            emit writeParams(param->key, param->type, param->name, param->help,
                             param->defaultValue);
        endProgress(this);
        return 0;
    }

    AppParam* param = paramByKey(key);
    if (!param) {
        message = key + QStringLiteral(" does not exist in this Application.");
        emit writeWarning(Key::paramkey, message);
        emptyProgress(this);
        return 1;
    }
    for (const QString& name : namedLists.value(param->group)) {
        if (name.isEmpty())
            continue;
        const int result = checkRequirements(name);
        if (result != 0) {
            emptyProgress(this);
            message = QStringLiteral(
                "Requirements for group were not met, ie missing/incorrect parameters.");
            return result;
        }
    }
    const int result = checkRequiredList(param->extraKeys());
    if (result != 0) {
        message = QStringLiteral("Required params missing.");
        emit writeWarning(Key::params, message);
        emptyProgress(this);
        return result;
    }
    // A requirement alternative that failed before a later one passed has queued
    // "missing" records that must not surface with a later warning.
    emit clearMessages();
    return describeParam(param, message);
}

int AppBase::describeParam(AppParam* param, QString& message) {
    int n = 0;
    if (validateNumber(paramMap, &n))
        return demonstrateParam(this, param, n, message);

    const QString& type = param->type;
    startProgress(this, 0);
    int result = 1;
    try {
        if (type == ParamType::list) {
            result = loadListValues(param->key);
        } else if (type == ParamType::bridgelist) {
            result = loadBridgeList(param->key);
        } else if (type == ParamType::districtList) {
            result = loadDistrictList(param->key);
        } else if (type == ParamType::schoolList) {
            result = loadSchoolList(param->key);
        } else if (type == ParamType::yearList) {
            result = loadYearList(param->key);
        } else if (type == ParamType::file) {
            result = describeFileParam(param);
        } else if (type == ParamType::number) {
            result = describeNumberParam(param);
        } else if (type == ParamType::date) {
            result = describeDateParam(param);
        } else {
            message = QStringLiteral("No parameter return set for type: ") + type;
            emit writeError(QStringLiteral("No Parameter Return Type Set"), message);
            endProgress(this);
            return 1;
        }
    } catch (...) {
        message = QStringLiteral(
            "Application threw an uncaught exception, please contact Halvane Software Support to "
            "fix this issue.");
        emit writeError(QStringLiteral("App Problem"), message);
        endProgress(this);
        return 1;
    }
    endProgress(this);
    return result;
}

int AppBase::loadBridgeList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}
int AppBase::loadDistrictList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}
int AppBase::loadSchoolList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}
int AppBase::loadYearList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}

int AppBase::reportUndefinedMethod(const QString& name) {
    emit writeWarning(QStringLiteral("Not defined"),
                      QStringLiteral("Tried to call undefined method: ") + name);
    return 1;
}

// ---------------------------------------------------------------------------
// test

int AppBase::commandTest(const QString& group, QString& message) {
    startProgress(this, 0);
    const int checked = checkRequirements(group);
    if (checked != 0) {
        message = QStringLiteral("Parameter not valid.");
        emit writeTest(MessageTag::fail, group, message);
        endProgress(this);
        return checked;
    }
    int result = 1;
    try {
        result = testGroup(group, message);
    } catch (...) {
        message = appType_ + QStringLiteral(
                                 " threw an uncaught exception, please contact Halvane Software "
                                 "Support to fix this issue.");
        emit writeError(appType_ + QStringLiteral(" Problem"), message);
        endProgress(this);
        return 1;
    }
    endProgress(this);
    return result;
}

// ---------------------------------------------------------------------------
// validate mode

int AppBase::validateHelp(int n) {
    emptyProgress(this);
    return n;
}

int AppBase::validateParams(int n, QString& message) {
    const QString key = paramMap.value(Key::paramkey);
    const bool parameterForm = !key.isEmpty();
    switch (n) {
        case 0:
            return commandParams(message);
        case 1:
            if (parameterForm) {
                emit writeWarning(Key::connection, QStringLiteral("Required parameter missing."));
                emit writeMissing(Key::dsn, QStringLiteral("DSN missing or blank."));
                message = QStringLiteral(
                    "Requirements for group were not met, ie missing/incorrect parameters.");
            }
            emptyProgress(this);
            return n;
        case 4:
            if (parameterForm) {
                message = key + QStringLiteral(" does not exist in this App.");
                emit writeWarning(Key::paramkey, message);
            } else {
                message = QStringLiteral("No parameters for this group");
                emit writeWarning(Key::group, message);
            }
            emptyProgress(this);
            return n;
        default:
            return validateProgressOnly(this, n);
    }
}

int AppBase::validateTest(int n, const QString& group, QString& message) {
    switch (n) {
        case 0:
            startProgress(this, 0);
            emit writeProgressIncrement(QStringLiteral("Beginning test..."));
            message = QStringLiteral("Connection Successful.");
            emit writeTest(MessageTag::success, group, message);
            endProgress(this);
            return n;
        case 1:
            startProgress(this, 0);
            message = QStringLiteral("Parameter not valid.");
            emit writeTest(MessageTag::fail, group, message);
            endProgress(this);
            return n;
        default:
            return validateProgressOnly(this, n);
    }
}

int AppBase::validateVersion(int n) {
    switch (n) {
        case 0:
            commandVersion();
            return n;
        case 1:
            startProgress(this, 1);
            return n;
        default:
            return validateProgressOnly(this, n);
    }
}

int AppBase::validateRun(int n) {
    return validateProgressOnly(this, n);
}
int AppBase::validateDefaults(int n) {
    return validateProgressOnly(this, n);
}
int AppBase::validateProgress(int n) {
    return validateProgressOnly(this, n);
}

// ---------------------------------------------------------------------------
// defaults

void AppBase::reportHostSettings(const QDomElement&) {}
QString AppBase::hostConfigFolder() {
    return QString();
}
void AppBase::reportExtraSettings() {}

QString AppBase::AppDataPath() {
    const QString method = QStringLiteral("SISConfig::AppDataPath");
    // The roaming application-data folder; asked for with creation allowed.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!appData.isEmpty())
        QDir().mkpath(appData);
    if (appData.isEmpty() || !QDir(appData).exists()) {
        emit writeLog(
            4, QStringLiteral("appPath: ") + appData + QStringLiteral(" doesn't exist or is blank"),
            method);
        return appData;
    }
    if (oldShortName_.isNull()) {
        emit writeLog(
            3,
            QStringLiteral(
                "oldShortName_ not defined, please set in ApplicationBase, will try from base "
                "appPath folder"),
            method);
        return appData + QLatin1Char('/') + kHostFolder + QLatin1Char('/');
    }
    const QString path =
        appData + QLatin1Char('/') + kHostFolder + QLatin1Char('/') + oldShortName_;
    emit writeLog(7, QStringLiteral("appPath: ") + path, method);
    return path;
}

int AppBase::commandDefaults() {
    const QString method = QStringLiteral("SISConfig::commandDefaults");
    QString filePath = paramMap.value(Key::path);
    if (filePath.isEmpty()) {
        QString stoppedAt;
        if (!findHostConfigFile(this, &filePath, &stoppedAt)) {
            startProgress(this, 0);
            emit writeLog(3, QStringLiteral("Cannot find AppDataPath: ") + stoppedAt, method);
            endProgress(this);
            return 1;
        }
    }
    emit writeLog(8, QStringLiteral("Path to VwConfig.xml: ") + filePath, method);

    // Only a regular file, opened without waiting: a FIFO named here would hang the
    // command for good.
    int openError = 0;
    const int fd = XFile::OpenSystemFile(QFile::encodeName(filePath).toStdString(), kXFileRead, false, &openError);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString reason =
            fd >= 0 ? file.errorString() : QString::fromLocal8Bit(XFile::ErrorText(openError).c_str());
        if (fd >= 0)
            ::close(fd);
        startProgress(this, 0);
        if (openError == XFile::kNotRegularFile)
            emit writeLog(3, QStringLiteral("Not a regular file: ") + filePath, method);
        emit writeLog(3, QStringLiteral("Could not open: ") + filePath + QStringLiteral(" (") + reason +
                             QLatin1Char(')'),
                      method);
        endProgress(this);
        return 1;
    }
    const QByteArray content = file.readAll();
    file.close();
    // The document parser descends once per level of nesting and runs out of stack
    // on a deep enough file; the host's own file is a few levels deep.
    if (nestedDeeperThan(content, kMaxXmlDepth)) {
        emit writeLog(3,
                      QStringLiteral("The file is nested more than %1 levels deep: ").arg(kMaxXmlDepth) + filePath,
                      method);
        emptyProgress(this);
        return 1;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(content, true, &error, &line, &column)) {
        emit writeLog(3,
                      QStringLiteral("XML parse error at line %1, column %2: %3")
                          .arg(line)
                          .arg(column)
                          .arg(error),
                      method);
        emptyProgress(this);
        return 1;
    }
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != HostKey::VwSchoolConfFile) {
        emit writeLog(
            3, QStringLiteral("The file is not a valid VwConfig.xml file.  May be empty."), method);
        emptyProgress(this);
        return 1;
    }
    const QDomNodeList blocks = root.elementsByTagName(HostKey::VwSchoolConf);
    startProgress(this, blocks.count());
    for (int i = 0; i < blocks.count(); ++i) {
        emit writeSetting(MessageTag::startSetting);
        reportHostSettings(blocks.at(i).toElement());
        reportExtraSettings();
        emit writeSetting(MessageTag::endSetting);
    }
    endProgress(this);
    return 0;
}
