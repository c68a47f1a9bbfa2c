// The configuration-change test at the start of an extraction, with its
// clean-up: a run whose configuration differs from the one SchoolConfig.xml
// records deletes what earlier runs left for the update mode (the update
// files, SchoolConfig.xml, the attendance cache) and forgets both recorded
// update dates.
//
// Attendance is what parents and teachers act on, so a clean-up that cannot
// delete something ends the run: a cache that stayed would be exported under
// the new configuration.
#include "GRXWriter.h"

#include "AttendanceCache.h"
#include "SchoolConfigSetting.h"
#include "SchoolConfigXml.h"
#include "XFolderIterator.h"

using namespace AttendanceCache;

namespace {

// The nine settings that tell whether the configuration changed, with the
// line logged when one differs.
struct ComparedSetting {
    SchoolConfigItem item;
    const char* message;
};

const ComparedSetting kComparedSettings[] = {
    {kSIS, "SIS Changed. Old="},
    {kLastBridgeVersion, "Version Changed. Old="},
    {kLastSchoolNumber, "School Changed. Old="},
    {kLastDistrict, "District Changed. Old="},
    {kLastSchoolYear, "Year Changed. Old="},
    {kLastDSN, "DSN Changed. Old="},
    {kLastMasterFile, "MasterFile Changed. Old="},
    {kLastMasterFolder, "MasterFolder Changed. Old="},
    {kLastSecurityFile, "Security File Changed. Old="},
};

// Deletes every entry of folder whose name matches pattern, letter case
// ignored: files, folders with everything below them, links (never followed).
// With onlyFolders, plain files are left. Logs found and deleted (when given)
// around each deletion; a deletion that fails throws.
struct CleanUpStep {
    const char* pattern;
    bool onlyFolders;
    const char* found;
    const char* deleted;
};

void DeleteEntries(BridgeTaskBase& task, const XFileSpec& folder, const CleanUpStep& step) {
    // Checked: an entry that a failed listing hid would outlive the change.
    XFolderIterator entries(folder.GetPath(), XString(step.pattern), XFolderIterator::kFolders | XFolderIterator::kChecked);
    XFileSpec entry;
    uint32_t attributes = 0;
    const uint32_t folderLike = XFolderIterator::kAttrDirectory | XFolderIterator::kAttrReparsePoint;
    for (bool more = entries.First(entry, &attributes); more; more = entries.Next(entry, &attributes)) {
        if (step.onlyFolders && (attributes & folderLike) == 0) continue;
        if (step.found) task.PutLog(8, step.found);
        entry.Delete(XFileSpec::kChecked);
        if (step.deleted) task.PutLog(8, step.deleted);
    }
}

}  // namespace

void GRXWriter::StartGRXWriter() {
    PutLog(7, "Starting GRX Writer");
    globalFolder = ReadGlobalFolder(grxFolder);
    if (ConfigurationChanged()) {
        PutLog(7, "Bridge Configuration Changed.");
        DeleteUpdateFiles(grxFolder);
        // Both recorded dates go: an import-only run after a change would
        // otherwise record the old date again from the date and time.
        updateDate = XDate();
        updateDateTime = XDateTime();
    } else {
        PutLog(7, "Bridge Configuration Did Not Change.");
    }
    PutLog(7, XString("Import Folder: ") + grxFolder.GetPath());
    if (runFlags & 2) {
        CheckAttendanceDatabase();
        CheckCacheRecord();
        NamePendingUpdateFiles();
    }
}

bool GRXWriter::ConfigurationChanged() {
    // Anything short of all fourteen settings counts as a change.
    if (!ReadSchoolConfigXml(grxFolder, &configSettings)) return true;

    // The run's values, in the order of kComparedSettings.
    const XString current[] = {
        sisName,          RunParam("appVersion_"),  schoolNumber,
        district,         schoolYear,               *GetDataSource(),
        masterFile.GetPath(), masterFolder.GetPath(), securityFile.GetPath(),
    };
    bool changed = false;
    for (uint32_t i = 0; i < configSettings.Count(); ++i) {
        SchoolConfigSetting* recorded = configSettings.At(i);
        for (size_t s = 0; s < sizeof kComparedSettings / sizeof kComparedSettings[0]; ++s) {
            const SchoolConfigName& name = GetSchoolConfigName(kComparedSettings[s].item);
            if (XStrICmp(recorded->GetElement().CStr(), name.element) != 0 ||
                XStrICmp(recorded->GetAttribute().CStr(), name.attribute) != 0)
                continue;
            XString old = recorded->GetValue();
            if (old.ToLower() != current[s].ToLower()) {
                PutLog(7, XString(kComparedSettings[s].message) + old + " new=" + current[s]);
                changed = true;
            }
        }
    }
    return changed;
}

bool GRXWriter::RecordedDistrict(XString* recorded) {
    // Read apart from the change test's settings, which the run has not
    // reached yet; the records go whatever the reading ends with.
    struct Settings {
        XVector<SchoolConfigSetting> list{5, CompareSchoolConfigSettings};
        ~Settings() { DeleteSchoolConfigSettings(&list); }
    } settings;
    if (!ReadSchoolConfigXml(grxFolder, &settings.list)) return false;
    const char* element = GetSchoolConfigName(kLastDistrict).element;
    for (uint32_t i = 0; i < settings.list.Count(); ++i)
        if (settings.list.At(i)->GetElement() == element) *recorded = settings.list.At(i)->GetValue();
    return true;
}

void GRXWriter::DeleteUpdateFiles(XFileSpec folder) {
    PutLog(8, "DeleteUpdateFiles: Assigned import folder");
    folder.DeleteFiles("*.gru", XFileSpec::kChecked);
    // What a run that died while writing its update file, or before naming
    // it, left behind.
    folder.DeleteFiles("*.gru.tmp", XFileSpec::kChecked);
    folder.DeleteFiles("*.gru.*.tmp", XFileSpec::kChecked);
    // The new cache's generations start again at 1: a pending file that a cut
    // brought back would be named once a commit gives the cache its number.
    FlushFolderAfter(folder, "removing the update files");
    PutLog(8, "Deleted gru files");
    PutLog(8, "Changed FileName to SchoolConfig");
    DeleteEntries(*this, folder, {"SchoolConfig.xml", false, nullptr, nullptr});
    PutLog(8, "Deleted SchoolConfig");
    PutLog(8, "Got Parent Folder");
    PutLog(8, "Appended PAT");
    DeleteEntries(*this, folder, {"PAT", true, "Found PAT Folder", "Deleted PAT Folder"});
    PutLog(8, "Reset GRX Folder");
    PutLog(8, "Appended DAT Folder");
    DeleteEntries(*this, folder, {"DAT", true, "Found DAT Folder", "Deleted DAT Folder"});
    PutLog(8, "Assigned AATP Iterator");
    DeleteEntries(*this, folder, {"AATP*", false, "Iterating AATP Folder", "Deleted AATP Folder"});
    PutLog(8, "Assigned AATD Iterator");
    DeleteEntries(*this, folder, {"AATD*", false, nullptr, nullptr});
    DeleteAttendanceDatabase();
    // The global folder's cache loses its tables through a handle of its
    // own, so that this run's attendance still goes into the run's own cache.
    if (globalFolder.Exists()) {
        sqlite::Database globalCache;
        if (OpenAttendanceDatabase(globalCache, globalFolder.GetPath())) {
            DropAttendanceTable(globalCache, kPeriodTable);
            DropAttendanceTable(globalCache, kDailyTable);
            globalCache.Close();
        }
    }
}
