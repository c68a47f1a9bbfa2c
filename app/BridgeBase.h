// BridgeBase: the most derived configuration class and the only one instantiated:
// sets the final application metadata, registers the "connection" and "school"
// parameter groups and their requirements, and implements the group test, the
// lists and the report of the host's stored settings.
#pragma once

#include "SISConfig.h"

class BridgeBase : public SISConfig
{
public:
    BridgeBase();
    ~BridgeBase() override;

    AppParam* addConnectionParam(const QString& key, const QString& name, const QString& type,
                                 const QString& help, const QString& defaultValue);
    AppParam* addSchoolParam(const QString& key, const QString& name, const QString& type, const QString& help,
                             const QString& defaultValue);

    int testGroup(const QString& group, QString& message) override;
    int loadBridgeList(const QString& paramKey) override;
    int loadDistrictList(const QString& paramKey) override;
    int loadSchoolList(const QString& paramKey) override;
    int loadYearList(const QString& paramKey) override;
    void reportHostSettings(const QDomElement& element) override;
};
