/*
 * Defines each configuration name as a QString whose text is the identifier itself, so a renamed
 * constant must keep its string to go on matching the host's file.
 */
#include "HostKey.h"


namespace HostKey {
// These namespace-scope objects are initialized at run time; a static initializer in another
// translation unit may read one before it is built, since the order of initialization across files
// is unspecified.
const QString VwSchoolConfFile = QStringLiteral("VwSchoolConfFile");
const QString VwSchoolConf = QStringLiteral("VwSchoolConf");
const QString VwCardUpdatePrefsFile = QStringLiteral("VwCardUpdatePrefsFile");
const QString VwCardUpdatePrefs = QStringLiteral("VwCardUpdatePrefs");
const QString VwConnectPrefsFile = QStringLiteral("VwConnectPrefsFile");
const QString VwConnectPrefs = QStringLiteral("VwConnectPrefs");
const QString VwUserFile = QStringLiteral("VwUserFile");
const QString VwUser = QStringLiteral("VwUser");
const QString Import = QStringLiteral("Import");
const QString Demo = QStringLiteral("Demo");
const QString SISName = QStringLiteral("SISName");
const QString SISImportFolder = QStringLiteral("SISImportFolder");
const QString SchoolNumber = QStringLiteral("SchoolNumber");
const QString SISSchoolName = QStringLiteral("SISSchoolName");
const QString SISSchoolDistrict = QStringLiteral("SISSchoolDistrict");
const QString SISSchoolYear = QStringLiteral("SISSchoolYear");
const QString SISSchoolType = QStringLiteral("SISSchoolType");
const QString SISUserName = QStringLiteral("SISUserName");
const QString SISPassword = QStringLiteral("SISPassword");
const QString SISInactiveCutoff = QStringLiteral("SISInactiveCutoff");
const QString SISDSN = QStringLiteral("SISDSN");
const QString SISMasterFolder = QStringLiteral("SISMasterFolder");
const QString UseClones = QStringLiteral("UseClones");
const QString UseStdKeyMask = QStringLiteral("UseStdKeyMask");
const QString StdKeyMaskField = QStringLiteral("StdKeyMaskField");
const QString UseStaffKeyMask = QStringLiteral("UseStaffKeyMask");
const QString StaffKeyMaskField = QStringLiteral("StaffKeyMaskField");
const QString SISAttChangeTime = QStringLiteral("SISAttChangeTime");
const QString SISVersion = QStringLiteral("SISVersion");
const QString SISExtraParams = QStringLiteral("SISExtraParams");
const QString UseDemoData = QStringLiteral("UseDemoData");
const QString StudPhotoImport = QStringLiteral("StudPhotoImport");
const QString StudPhotoImportFolder = QStringLiteral("StudPhotoImportFolder");
const QString StudPhotoIndexType = QStringLiteral("StudPhotoIndexType");
const QString StudPhotoUseIndexFile = QStringLiteral("StudPhotoUseIndexFile");
const QString StudPhotoIndexFile = QStringLiteral("StudPhotoIndexFile");
const QString StudPhotoCrop = QStringLiteral("StudPhotoCrop");
const QString StaffPhotoImport = QStringLiteral("StaffPhotoImport");
const QString StaffPhotoUseStudSettings = QStringLiteral("StaffPhotoUseStudSettings");
const QString StaffPhotoImportFolder = QStringLiteral("StaffPhotoImportFolder");
const QString StaffPhotoIndexType = QStringLiteral("StaffPhotoIndexType");
const QString StaffPhotoUseIndexFile = QStringLiteral("StaffPhotoUseIndexFile");
const QString StaffPhotoIndexFile = QStringLiteral("StaffPhotoIndexFile");
const QString StaffPhotoCrop = QStringLiteral("StaffPhotoCrop");
const QString ForceRebuild = QStringLiteral("ForceRebuild");
const QString MinPasswordChars = QStringLiteral("MinPasswordChars");
const QString LockoutAttempts = QStringLiteral("LockoutAttempts");
const QString LockoutMinutes = QStringLiteral("LockoutMinutes");
const QString ID = QStringLiteral("ID");
const QString Name = QStringLiteral("Name");
const QString Password = QStringLiteral("Password");
const QString Destination = QStringLiteral("Destination");
const QString ServerPort = QStringLiteral("ServerPort");
}
