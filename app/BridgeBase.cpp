/*
 * Sets up the one configuration object the program instantiates. It sets the title, the build
 * metadata and the finished-file name, then the connection and school parameters in display order,
 * and finally the keys each group requires. The two add helpers file a parameter under a fixed
 * group key through addParam. Headers and labels carry no help, while every entry field carries
 * help text, and every registration passes an empty default.
 */
#include "BridgeBase.h"

#include "ParamKey.h"
#include "ParamType.h"

BridgeBase::BridgeBase()
{
    // The final metadata.
    appTitle_ = QStringLiteral("Halvane Data Extractor for Korvath");
    setBuildMetadata();
    appFinishedFile_ = QStringLiteral("finished_bridge.tmp");
    // The "global" parameters and the application information.
    setAppInfo();
    // The "connection" and "school" groups.
    addConnectionParam(QStringLiteral("dsnheader"), QStringLiteral("Data Source Name and Login Information"),
                       ParamType::header, QString(), QString());
    addConnectionParam(QStringLiteral("dsnlabel"),
                       QStringLiteral("Please enter the Data Source Name of the ODBC Data Source that you set up to "
                                      "connect to the SMS Database"),
                       ParamType::label, QString(), QString());
    // dsn, user and pwd are the keys the group test and the district and school lists read back
    // from the parameter map.
    addConnectionParam(Key::dsn, QStringLiteral("ODBC DSN"), ParamType::edit,
                       QStringLiteral("Name of DSN from existing Data Source"), QString());
    addConnectionParam(Key::user, QStringLiteral("Username"), ParamType::edit,
                       QStringLiteral("Username corresponding to ODBC DSN"), QString());
    addConnectionParam(Key::pwdencode, QStringLiteral("Password"), ParamType::password,
                       QStringLiteral("Password  corresponding to ODBC DSN"), QString());
    addSchoolParam(QStringLiteral("schoolheader"), QStringLiteral("School Information"), ParamType::header, QString(),
                   QString());
    addSchoolParam(QStringLiteral("distschlabel"),
                   QStringLiteral("Please select the District and School that you wish to extract information for."),
                   ParamType::label, QString(), QString());
    // The district comes before the school because the school list is loaded with the chosen
    // district as its filter.
    addSchoolParam(Key::district, QStringLiteral("District"), ParamType::districtList,
                   QStringLiteral("Choose the district number for your district"), QString());
    addSchoolParam(Key::school, QStringLiteral("School Number"), ParamType::schoolList,
                   QStringLiteral("Choose the School or Building number for your school"), QString());
    emit writeLog(8, QStringLiteral("School Params set."), QStringLiteral("BridgeBase::BridgeBase"));
    // The group requirements.
    addCommandRequirement(Key::schoolGroup, {Key::district, Key::school});
    addListValue(Key::schoolGroup, Key::connection);
    // The connection group gets two requirement entries. One names pwd, the key testGroup and the
    // lists read. The other names pwdencode, the key the password field is registered and reported
    // under.
    addCommandRequirement(Key::connection, {Key::dsn, Key::user, Key::pwd});
    addCommandRequirement(Key::connection, {Key::dsn, Key::user, Key::pwdencode});
}

BridgeBase::~BridgeBase() = default;

AppParam* BridgeBase::addConnectionParam(const QString& key, const QString& name, const QString& type,
                                         const QString& help, const QString& defaultValue)
{
    return addParam(Key::connection, key, name, type, help, defaultValue);
}

AppParam* BridgeBase::addSchoolParam(const QString& key, const QString& name, const QString& type, const QString& help,
                                     const QString& defaultValue)
{
    return addParam(Key::schoolGroup, key, name, type, help, defaultValue);
}
