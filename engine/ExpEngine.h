// ExpEngine: the extraction task, the end of the task chain. Interim version until
// SIS access exists: its run, test and list operations log that SIS access is not
// available and fail.
#pragma once

#include "ODBCExpEngineBase.h"

class CodeDescription;
class StringPair;
class XString;

class ExpEngine : public ODBCExpEngineBase
{
public:
    ExpEngine();
    ~ExpEngine() override;

    bool Run(ParamMap params, int flags) override;

    bool ValidateConnection(const XString& dsn, const XString& user, const XString& pwd);
    bool ValidateDistrictAndSchoolNum(const XString& dsn, const XString& user, const XString& pwd,
                                      const XString& district, const XString& school);
    bool LoadSchoolDistrictList(XVector<CodeDescription>& list, const XString& dsn, const XString& user, const XString& pwd);
    bool LoadSchoolList(XVector<CodeDescription>& list, const XString& dsn, const XString& user, const XString& pwd,
                        const XString& district);
    bool LoadBridgeList(XVector<StringPair>& list, const XString& paramKey, ParamMap params);

private:
    bool notAvailable(const char* method);
};
