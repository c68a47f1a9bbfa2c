// Command handlers of AppBase ("help", "params", "test", "version", "defaults" and
// their validate modes). Interim bodies: each ends with an empty progress and
// reports failure, as a failing handler does.
#include "AppBase.h"

#include "MessageTag.h"

namespace {
int failedHandler(AppBase* app)
{
    emit app->writeProgress(MessageTag::startProgress, 0);
    emit app->writeProgress(MessageTag::endProgress);
    return 1;
}
}  // namespace

int AppBase::commandHelp() { return failedHandler(this); }
int AppBase::commandParams(QString&) { return failedHandler(this); }
int AppBase::commandTest(const QString&, QString&) { return failedHandler(this); }
int AppBase::commandVersion() { return failedHandler(this); }
int AppBase::commandDefaults() { return failedHandler(this); }
int AppBase::loadBridgeList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int AppBase::loadDistrictList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int AppBase::loadSchoolList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int AppBase::loadYearList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int AppBase::validateHelp(int) { return failedHandler(this); }
int AppBase::validateParams(int, QString&) { return failedHandler(this); }
int AppBase::validateTest(int, const QString&, QString&) { return failedHandler(this); }
int AppBase::validateRun(int) { return failedHandler(this); }
int AppBase::validateVersion(int) { return failedHandler(this); }
int AppBase::validateDefaults(int) { return failedHandler(this); }
int AppBase::validateProgress(int) { return failedHandler(this); }
void AppBase::reportHostSettings(const QDomElement&) {}
QString AppBase::hostConfigFolder() { return QString(); }
void AppBase::reportExtraSettings() {}
QString AppBase::AppDataPath() { return QString(); }
int AppBase::describeParam(AppParam*, QString&) { return 1; }
int AppBase::reportUndefinedMethod(const QString& name)
{
    emit writeWarning(QStringLiteral("Not defined"), QStringLiteral("Tried to call undefined method: ") + name);
    return 1;
}
