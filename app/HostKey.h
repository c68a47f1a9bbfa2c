// Names used in the host application's configuration file, in definition order.
#pragma once

#include <QString>

namespace HostKey {
// Each declaration needs a definition of the same name in HostKey.cpp, or any use fails to link.
extern const QString VwSchoolConfFile;
extern const QString VwSchoolConf;
extern const QString VwCardUpdatePrefsFile;
extern const QString VwCardUpdatePrefs;
extern const QString VwConnectPrefsFile;
extern const QString VwConnectPrefs;
extern const QString VwUserFile;
extern const QString VwUser;
extern const QString Import;
extern const QString Demo;
extern const QString SISName;
extern const QString SISImportFolder;
extern const QString SchoolNumber;
extern const QString SISSchoolName;
extern const QString SISSchoolDistrict;
extern const QString SISSchoolYear;
extern const QString SISSchoolType;
extern const QString SISUserName;
extern const QString SISPassword;
extern const QString SISInactiveCutoff;
extern const QString SISDSN;
extern const QString SISMasterFolder;
extern const QString UseClones;
extern const QString UseStdKeyMask;
extern const QString StdKeyMaskField;
extern const QString UseStaffKeyMask;
extern const QString StaffKeyMaskField;
extern const QString SISAttChangeTime;
extern const QString SISVersion;
extern const QString SISExtraParams;
extern const QString UseDemoData;
extern const QString StudPhotoImport;
extern const QString StudPhotoImportFolder;
extern const QString StudPhotoIndexType;
extern const QString StudPhotoUseIndexFile;
extern const QString StudPhotoIndexFile;
extern const QString StudPhotoCrop;
extern const QString StaffPhotoImport;
extern const QString StaffPhotoUseStudSettings;
extern const QString StaffPhotoImportFolder;
extern const QString StaffPhotoIndexType;
extern const QString StaffPhotoUseIndexFile;
extern const QString StaffPhotoIndexFile;
extern const QString StaffPhotoCrop;
extern const QString ForceRebuild;
extern const QString MinPasswordChars;
extern const QString LockoutAttempts;
extern const QString LockoutMinutes;
extern const QString ID;
extern const QString Name;
extern const QString Password;
extern const QString Destination;
extern const QString ServerPort;
}
