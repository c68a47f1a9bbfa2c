// Command handlers of SISConfig: the run handler, which hands the run to the
// extraction task and keeps a copy of the log beside the import files, the list of
// type "list", and the validate-mode run.
#include "SISConfig.h"

#include "ExpEngine.h"
#include "LogManager.h"
#include "MessageTag.h"
#include "ParamKey.h"
#include "ParamType.h"

#include <QFile>
#include <QFileInfo>

int SISConfig::commandRun(int extractFlags) {
    // "extract": the console stays quiet while the task runs.
    if (logStyle == Key::extract)
        setLogStyle(logger, Key::consoleoff);
    // The log file and where its copy goes.
    QFile* logFile = logger->logFile();
    const QString logPath = logger->logFilePath();
    const QString logName = QFileInfo(logPath).fileName();
    const QString destination = paramMap.value(Key::path) + QLatin1Char('/');
    // The task works on its own copy of the values.
    const bool succeeded = task->Execute(paramMap, extractFlags);
    // A copy already there is kept as it is (always so when the log is written
    // into the output folder itself); the host may rely on that file.
    const QString copy = destination + logName;
    if (!logName.isEmpty() && !QFile::exists(copy)) {
        logFile->close();
        QFile::copy(logPath, copy);
    }
    return succeeded ? 0 : 1;
}

int SISConfig::loadListValues(const QString& paramKey) {
    for (const char* entry : {"1", "2", "3"}) {
        const QString code = QString::fromLatin1(entry);
        emit writeList(ParamType::list, paramKey, code, QStringLiteral("List ") + code, QString());
    }
    bool validateMode = false;
    const int n = paramMap.value(Key::validate).toInt(&validateMode, 10);
    return validateMode ? n : 0;
}

int SISConfig::loadBridgeList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}
int SISConfig::loadDistrictList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}
int SISConfig::loadSchoolList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}
int SISConfig::loadYearList(const QString& paramKey) {
    return reportUndefinedMethod(paramKey);
}

int SISConfig::validateRun(int n) {
    static const char* const kSteps[] = {
        "Start Extraction...",
        "Validate Connection Successful, using Oracle (ODBC) with prefix.",
        "Reading Look up Tables",
        "Reading Custom Field List...",
        "Reading Student Transportation...",
        "Reading Student Demographics...",
        "Reading Student Grades...",
        "Reading Student Period Attendance (08/25/2008 to 08/31/2008)...",
        "Reading Cached Period Attendance...",
        "Export complete.",
    };
    if (n == 0) {
        emit writeProgress(MessageTag::startProgress, int(sizeof kSteps / sizeof kSteps[0]));
        for (const char* step : kSteps)
            emit writeProgressIncrement(QString::fromLatin1(step));
        emit writeProgress(MessageTag::endProgress);
        return n;
    }
    // The other numbers answer as every validate operation without records does.
    return AppBase::validateRun(n);
}
