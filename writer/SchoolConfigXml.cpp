/*
 * Reads and writes SchoolConfig.xml. kNames maps each SchoolConfigItem to its element and
 * attribute name. The records live in a vector sorted by element name through
 * PutSchoolConfigSetting, and WriteSchoolConfigXml writes them in that order to a temporary file
 * before renaming it over the old one. ReadSchoolConfigXml reloads the whole vector. The
 * single-setting readers scan the file for one item, and the callback decides whether the first or
 * the last matching element counts.
 */
#include "SchoolConfigXml.h"

#include "XFileReplacement.h"
#include "SchoolConfigSetting.h"
#include "XXmlFile.h"

namespace {

const char* const kFileName = "SchoolConfig.xml";
const char* const kRootName = "SchoolConfig";

// Indexed by SchoolConfigItem, so the rows must keep the enum's order. Their element names are
// ascending, matching the order that CompareSchoolConfigSettings gives the vector.
const SchoolConfigName kNames[kSchoolConfigItemCount] = {
    {"GlobalFolder", "GlobalFolderValue"},
    {"LastBridgeLogLevel", "LastBridgeLogLevelValue"},
    {"LastBridgeVersion", "LastBridgeVersionValue"},
    {"LastDSN", "LastDSNValue"},
    {"LastDistrict", "LastDistrictValue"},
    {"LastMasterFile", "LastMasterFileValue"},
    {"LastMasterFolder", "LastMasterFolderValue"},
    {"LastSchoolNumber", "LastSchoolNumberValue"},
    {"LastSchoolYear", "LastSchoolYearValue"},
    {"LastSecurityFile", "LastSecurityFileValue"},
    {"OverlapInDays", "OverlapValue"},
    {"SIS", "SISValue"},
    {"UpdateDate", "UpdateDateValue"},
    {"UpdateDateTime", "UpdateDateTimeValue"},
};

// The folder arrives by value, so setting the name changes only this copy.
XFileSpec ConfigFile(XFileSpec folder) {
    folder.SetName(kFileName);
    return folder;
}

// The item whose element name is exactly name; kSchoolConfigItemCount when none.
SchoolConfigItem FindItem(const XString& name) {
    // A linear scan over fourteen names with an exact match, so case matters.
    for (int i = 0; i < kSchoolConfigItemCount; ++i)
        if (name == kNames[i].element) return static_cast<SchoolConfigItem>(i);
    return kSchoolConfigItemCount;
}

// Visits every element of the file whose first attribute is that of item and
// hands its value to take, which returns false to stop the reading.
template <class Take>
void ReadSetting(XFileSpec folder, SchoolConfigItem item, Take take) {
    // Close runs even when Open fails, so every path ends the same way.
    XXmlFile xml;
    if (xml.Open(ConfigFile(folder), kRootName)) {
        XString element;
        while (xml.NextElement(element)) {
            XString attribute;
            XString value;
            // The attribute is read only for a matching element. A mismatch in either name skips
            // the element without calling take.
            if (element == kNames[item].element && xml.NextAttribute(attribute, value) &&
                attribute == kNames[item].attribute && !take(value))
                break;
            // Each element is consumed to its line end, whether it was taken or not.
            xml.SkipLine();
        }
    }
    xml.Close();
}

}  // namespace

const char* const kSchoolConfigDatePattern = "dd-mmm-yyyy";
const char* const kSchoolConfigDateTimePattern = "dd-mmm-yyyy hh:nn:ss";

const SchoolConfigName& GetSchoolConfigName(SchoolConfigItem item) { return kNames[item]; }

// Compares element names only, so the attribute and value never affect order or lookup.
int CompareSchoolConfigSettings(const SchoolConfigSetting* a, const SchoolConfigSetting* b) {
    return a->GetElement().Compare(b->GetElement().CStr());
}

SchoolConfigSetting* MakeSchoolConfigSetting(SchoolConfigItem item, const XString& value) {
    // The names come from kNames, so each record built here carries the spelling that the reader
    // expects.
    return new SchoolConfigSetting(kNames[item].element, kNames[item].attribute, value);
}

SchoolConfigSetting* MakeGlobalFolderSetting(const XString& v) { return MakeSchoolConfigSetting(kGlobalFolder, v); }
SchoolConfigSetting* MakeLastBridgeLogLevelSetting(const XString& v) { return MakeSchoolConfigSetting(kLastBridgeLogLevel, v); }
SchoolConfigSetting* MakeLastBridgeVersionSetting(const XString& v) { return MakeSchoolConfigSetting(kLastBridgeVersion, v); }
SchoolConfigSetting* MakeLastDSNSetting(const XString& v) { return MakeSchoolConfigSetting(kLastDSN, v); }
SchoolConfigSetting* MakeLastDistrictSetting(const XString& v) { return MakeSchoolConfigSetting(kLastDistrict, v); }
SchoolConfigSetting* MakeLastMasterFileSetting(const XString& v) { return MakeSchoolConfigSetting(kLastMasterFile, v); }
SchoolConfigSetting* MakeLastMasterFolderSetting(const XString& v) { return MakeSchoolConfigSetting(kLastMasterFolder, v); }
SchoolConfigSetting* MakeLastSchoolNumberSetting(const XString& v) { return MakeSchoolConfigSetting(kLastSchoolNumber, v); }
SchoolConfigSetting* MakeLastSchoolYearSetting(const XString& v) { return MakeSchoolConfigSetting(kLastSchoolYear, v); }
SchoolConfigSetting* MakeLastSecurityFileSetting(const XString& v) { return MakeSchoolConfigSetting(kLastSecurityFile, v); }
SchoolConfigSetting* MakeOverlapInDaysSetting(const XString& v) { return MakeSchoolConfigSetting(kOverlapInDays, v); }
SchoolConfigSetting* MakeSISSetting(const XString& v) { return MakeSchoolConfigSetting(kSIS, v); }
SchoolConfigSetting* MakeUpdateDateSetting(const XString& v) { return MakeSchoolConfigSetting(kUpdateDate, v); }
SchoolConfigSetting* MakeUpdateDateTimeSetting(const XString& v) { return MakeSchoolConfigSetting(kUpdateDateTime, v); }

void PutSchoolConfigSetting(XVector<SchoolConfigSetting>* settings, SchoolConfigSetting* setting) {
    uint32_t index = 0;
    // BinarySearch matches by element name through the vector's comparator. An existing record of
    // the same element is removed and destroyed, so the vector holds at most one record per
    // element.
    if (SchoolConfigSetting* old = settings->BinarySearch(setting, &index)) {
        settings->RemoveAt(index);
        delete old;
    }
    // Insert puts the new record at its sorted place; the vector now owns it.
    settings->Insert(setting);
}

void DeleteSchoolConfigSettings(XVector<SchoolConfigSetting>* settings) {
    // A null vector is simply ignored.
    if (settings == nullptr) return;
    for (uint32_t i = 0; i < settings->Count(); ++i)
        delete settings->At(i);
    // The vector is emptied after the deletes, so it holds no dangling pointers.
    settings->RemoveAll();
}

void WriteSchoolConfigXml(XFileSpec folder, XVector<SchoolConfigSetting>* settings) {
    // The temporary file sits beside SchoolConfig.xml; the real file is untouched until Commit.
    XFileReplacement replacement(ConfigFile(folder));
    {
        XXmlFile xml;
        xml.Begin(replacement.GetTemporary(), kRootName);
        for (uint32_t i = 0; i < settings->Count(); ++i) {
            SchoolConfigSetting* setting = settings->At(i);
            xml.StartElement(setting->GetElement());
            xml.WriteAttribute(setting->GetAttribute(), setting->GetValue());
            xml.FinishTag(true);
        }
        xml.End(kRootName);
    }
    replacement.Commit();
}

bool ReadSchoolConfigXml(XFileSpec folder, XVector<SchoolConfigSetting>* settings) {
    // Old records are destroyed first, so a missing or unreadable file leaves the vector empty and
    // returns false.
    DeleteSchoolConfigSettings(settings);
    XXmlFile xml;
    if (xml.Open(ConfigFile(folder), kRootName)) {
        XString element;
        while (xml.NextElement(element)) {
            SchoolConfigItem item = FindItem(element);
            XString attribute;
            XString value;
            // Unknown elements and elements with a wrong first attribute are skipped.
            if (item != kSchoolConfigItemCount && xml.NextAttribute(attribute, value) &&
                attribute == kNames[item].attribute)
                PutSchoolConfigSetting(settings, MakeSchoolConfigSetting(item, value));
            xml.SkipLine();
        }
    }
    xml.Close();
    // Duplicates collapse, so the count reaches fourteen only when every item appears. Thirteen
    // distinct items with one repeated still give 13 and false.
    return settings->Count() == kSchoolConfigItemCount;
}

XString ReadUpdateDateText(XFileSpec folder) {
    XString text;
    ReadSetting(folder, kUpdateDate, [&](const XString& value) {
        text = value;
        // Returning true keeps reading, so the last UpdateDate element counts.
        return true;
    });
    return text;
}

XDate ReadUpdateDate(XFileSpec folder) {
    XDate date;
    // The text is parsed with the dd-mmm-yyyy pattern.
    date.Parse(kSchoolConfigDatePattern, ReadUpdateDateText(folder).CStr());
    return date;
}

XDateTime ReadUpdateDateTime(XFileSpec folder) {
    XDateTime dateTime;
    ReadSetting(folder, kUpdateDateTime, [&](const XString& value) {
        // The value is reset before each parse, so only the last element's parse result is kept.
        dateTime = XDateTime();
        dateTime.Parse(kSchoolConfigDateTimePattern, value.CStr());
        return true;
    });
    return dateTime;
}

XString ReadOverlapInDays(XFileSpec folder) {
    XString overlap;
    ReadSetting(folder, kOverlapInDays, [&](const XString& value) {
        overlap = value;
        return false;  // the first one counts
    });
    return overlap;
}

XFileSpec ReadGlobalFolder(XFileSpec folder) {
    XFileSpec global;
    ReadSetting(folder, kGlobalFolder, [&](const XString& value) {
        // Each match overwrites the path, so the last GlobalFolder element counts.
        global.SetPath(value.CStr());
        return true;
    });
    return global;
}
