// SchoolConfig.xml: the fourteen settings of the last run, kept in the GRX
// folder so that the next run can tell whether its configuration changed and
// from when its attendance update starts.
//
// The file is written whole under a temporary name beside it and then renamed
// over the old one, so an interrupted write never leaves a cut-short file that
// would read as a different configuration.
// One thread; no locks.
#pragma once

#include "XDate.h"
#include "XDateTime.h"
#include "XFileSpec.h"
#include "XString.h"
#include "XVector.h"

class SchoolConfigSetting;

// The fourteen settings, in file order (ascending element names).
enum SchoolConfigItem {
    kGlobalFolder,
    kLastBridgeLogLevel,
    kLastBridgeVersion,
    kLastDSN,
    kLastDistrict,
    kLastMasterFile,
    kLastMasterFolder,
    kLastSchoolNumber,
    kLastSchoolYear,
    kLastSecurityFile,
    kOverlapInDays,
    kSIS,
    kUpdateDate,
    kUpdateDateTime,
    kSchoolConfigItemCount
};

struct SchoolConfigName {
    const char* element;
    const char* attribute;
};

// Element and attribute name of each setting (OverlapInDays' attribute is
// OverlapValue, not named after its element).
const SchoolConfigName& GetSchoolConfigName(SchoolConfigItem item);

// Patterns of the two recorded dates.
extern const char* const kSchoolConfigDatePattern;      // "dd-mmm-yyyy"
extern const char* const kSchoolConfigDateTimePattern;  // "dd-mmm-yyyy hh:nn:ss"

// Orders two SchoolConfigSetting records by element name, byte for byte.
int CompareSchoolConfigSettings(const SchoolConfigSetting* a, const SchoolConfigSetting* b);

// A new record for one setting holding value; the caller owns it.
SchoolConfigSetting* MakeSchoolConfigSetting(SchoolConfigItem item, const XString& value);
SchoolConfigSetting* MakeGlobalFolderSetting(const XString& value);
SchoolConfigSetting* MakeLastBridgeLogLevelSetting(const XString& value);
SchoolConfigSetting* MakeLastBridgeVersionSetting(const XString& value);
SchoolConfigSetting* MakeLastDSNSetting(const XString& value);
SchoolConfigSetting* MakeLastDistrictSetting(const XString& value);
SchoolConfigSetting* MakeLastMasterFileSetting(const XString& value);
SchoolConfigSetting* MakeLastMasterFolderSetting(const XString& value);
SchoolConfigSetting* MakeLastSchoolNumberSetting(const XString& value);
SchoolConfigSetting* MakeLastSchoolYearSetting(const XString& value);
SchoolConfigSetting* MakeLastSecurityFileSetting(const XString& value);
SchoolConfigSetting* MakeOverlapInDaysSetting(const XString& value);
SchoolConfigSetting* MakeSISSetting(const XString& value);
SchoolConfigSetting* MakeUpdateDateSetting(const XString& value);
SchoolConfigSetting* MakeUpdateDateTimeSetting(const XString& value);

// Replaces the record of the same element (destroying it) or inserts the new
// record in order; the vector takes the record.
void PutSchoolConfigSetting(XVector<SchoolConfigSetting>* settings, SchoolConfigSetting* setting);

// Destroys every record and empties the vector; a null vector is left alone.
void DeleteSchoolConfigSettings(XVector<SchoolConfigSetting>* settings);

// Writes SchoolConfig.xml in folder from the vector, in vector order.
void WriteSchoolConfigXml(XFileSpec folder, XVector<SchoolConfigSetting>* settings);

// Replaces the vector's content with the settings read from SchoolConfig.xml.
// True when the file held all fourteen: only such a file records a
// configuration that a run can be compared with.
bool ReadSchoolConfigXml(XFileSpec folder, XVector<SchoolConfigSetting>* settings);

// Single settings; an absent or unreadable setting gives the null or empty value.
XDate ReadUpdateDate(XFileSpec folder);
// The update date as the file holds it (the last element counts, as for
// ReadUpdateDate): empty when none is recorded.
XString ReadUpdateDateText(XFileSpec folder);
XDateTime ReadUpdateDateTime(XFileSpec folder);
XString ReadOverlapInDays(XFileSpec folder);
XFileSpec ReadGlobalFolder(XFileSpec folder);
