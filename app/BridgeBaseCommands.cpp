// Command handlers of BridgeBase (the group test, the district, school, bridge and
// year lists, the host's stored settings). Interim bodies that report failure.
#include "BridgeBase.h"

int BridgeBase::testGroup(const QString&, QString&) { return 1; }
int BridgeBase::loadBridgeList(const QString&) { return 1; }
int BridgeBase::loadDistrictList(const QString&) { return 1; }
int BridgeBase::loadSchoolList(const QString&) { return 1; }
int BridgeBase::loadYearList(const QString&) { return 1; }
void BridgeBase::reportHostSettings(const QDomElement&) {}
