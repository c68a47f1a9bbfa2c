#include "ExpEngine.h"

ExpEngine::ExpEngine() : ODBCExpEngineBase(3)
{
    gradesDontCreateSections = true;
    termsAreBins = true;
    minimumVersion = XVersion("7.5.0");
    maxExpectedTimeSlots = 50;
    setupSteps = 0;
    lookupTableSteps = 26;
    importSteps = 31;
    periodAttendanceSteps = 1;
    dailyAttendanceSteps = 0;
}

ExpEngine::~ExpEngine() = default;

bool ExpEngine::notAvailable(const char* method)
{
    emit writeLog(3, QStringLiteral("SIS access is not available."), QString::fromLatin1(method));
    return false;
}

bool ExpEngine::Run(ParamMap, int) { return notAvailable("ExpEngine::Run"); }

bool ExpEngine::ValidateConnection(const XString&, const XString&, const XString&)
{
    return notAvailable("ExpEngine::ValidateConnection");
}

bool ExpEngine::ValidateDistrictAndSchoolNum(const XString&, const XString&, const XString&, const XString&,
                                             const XString&)
{
    return notAvailable("ExpEngine::ValidateDistrictAndSchoolNum");
}

bool ExpEngine::LoadSchoolDistrictList(XVector<CodeDescription>&, const XString&, const XString&, const XString&)
{
    return notAvailable("ExpEngine::LoadSchoolDistrictList");
}

bool ExpEngine::LoadSchoolList(XVector<CodeDescription>&, const XString&, const XString&, const XString&, const XString&)
{
    return notAvailable("ExpEngine::LoadSchoolList");
}

bool ExpEngine::LoadBridgeList(XVector<StringPair>&, const XString&, ParamMap)
{
    return notAvailable("ExpEngine::LoadBridgeList");
}
