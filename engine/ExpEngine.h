// ExpEngine: the extraction task, the end of the task chain. Interim version until
// SIS access exists: its run, test and list operations log that SIS access is not
// available and fail.
#pragma once

#include "ODBCExpEngineBase.h"

class XString;
class XVector;

class ExpEngine : public ODBCExpEngineBase
{
public:
    ExpEngine();
    ~ExpEngine() override;

    bool Run(ParamMap params, int flags) override;

    bool ValidateConnection(const XString& dsn, const XString& user, const XString& pwd);
    bool ValidateDistrictAndSchoolNum(const XString& dsn, const XString& user, const XString& pwd,
                                      const XString& district, const XString& school);
    // list: an XVector of CodeDescription records.
    bool LoadSchoolDistrictList(XVector& list, const XString& dsn, const XString& user, const XString& pwd);
    bool LoadSchoolList(XVector& list, const XString& dsn, const XString& user, const XString& pwd,
                        const XString& district);
    // list: an XVector of StringPair records.
    bool LoadBridgeList(XVector& list, const XString& paramKey, ParamMap params);

private:
    bool notAvailable(const char* method);
};
