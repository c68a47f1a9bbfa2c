// Command handlers of SISConfig (the run handler, the list of type "list", the
// validate-mode run). Interim bodies that report failure.
#include "SISConfig.h"

#include "MessageTag.h"

int SISConfig::commandRun(int) { return 1; }
int SISConfig::loadListValues(const QString&) { return 1; }
int SISConfig::loadBridgeList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int SISConfig::loadDistrictList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int SISConfig::loadSchoolList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int SISConfig::loadYearList(const QString& paramKey) { return reportUndefinedMethod(paramKey); }
int SISConfig::validateRun(int)
{
    emit writeProgress(MessageTag::startProgress, 0);
    emit writeProgress(MessageTag::endProgress);
    return 1;
}
