// The writer's configuration record (SchoolConfig.xml at the end of every
// extraction) and the update file, "Update YYYYMMDDHHNNSS.GRU": the changed
// cached attendance inline, between the head that the main import file shares
// and the timing block. The configuration-change test is in
// GRXWriterConfigChange.cpp, the attendance cache in GRXWriterCache.cpp.
#include "GRXWriter.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "CachePause.h"
#include "XFileReplacement.h"
#include "SchoolConfigXml.h"
#include "XException.h"
#include "XFolderIterator.h"
#include "XTextFile.h"

XDate GRXWriter::SchoolConfigUpdateDate() const {
    XDate date = updateDate;
    if (date == XDate() || date == XDate(0)) date = updateDateTime.date;
    // 1600-01-01 has no day before it: recorded as no date at all.
    if (date == XDate(0)) date = XDate();
    if (date != XDate()) date.Subtract(0, 0, 1);
    return date;
}

XDateTime GRXWriter::SchoolConfigUpdateDateTime() const {
    if (updateDateTime.date == XDate() || updateDateTime.date == XDate(0)) return XDateTime();
    XDateTime dateTime(updateDateTime);
    dateTime.Subtract(0, 0, 1, 0, 0, 0, 0);
    return dateTime;
}

XString GRXWriter::UpdateStamp(const XDate& date, const XDateTime& dateTime) {
    const bool hasDateTime = dateTime.date != XDate() && dateTime.date != XDate(0);
    const XDate day = hasDateTime ? dateTime.date : date;
    if (day == XDate() || day == XDate(0)) return XString();
    // To the second, as SchoolConfig.xml keeps it. Stamps compare as text, so
    // the hour has two digits ("hh:" alone would give 9:00 after 10:00).
    const XString time = hasDateTime && !dateTime.time.IsNull()
                             ? dateTime.time.Format("hh") + dateTime.time.Format(":nn:ss")
                             : XString("00:00:00");
    return day.Format("yyyy-mm-dd") + " " + time;
}

void GRXWriter::WriteSchoolConfig() {
    // The fourteen settings, each replacing the record read at the start.
    // The dates are recorded one day early, so the next update overlaps this one.
    const XString dateText = SchoolConfigUpdateDate().Format(kSchoolConfigDatePattern);
    const XDateTime dateTime = SchoolConfigUpdateDateTime();
    const XString dateTimeText = dateTime.IsNull() ? XString() : dateTime.Format(kSchoolConfigDateTimePattern);

    PutSchoolConfigSetting(&configSettings, MakeSISSetting(sisName));
    PutSchoolConfigSetting(&configSettings, MakeLastBridgeVersionSetting(RunParam("appVersion_")));
    PutSchoolConfigSetting(&configSettings, MakeLastSchoolNumberSetting(schoolNumber));
    PutSchoolConfigSetting(&configSettings, MakeLastDistrictSetting(district));
    PutSchoolConfigSetting(&configSettings, MakeLastSchoolYearSetting(schoolYear));
    PutSchoolConfigSetting(&configSettings, MakeLastDSNSetting(*GetDataSource()));
    PutSchoolConfigSetting(&configSettings, MakeLastMasterFileSetting(masterFile.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeLastMasterFolderSetting(masterFolder.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeLastSecurityFileSetting(securityFile.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeGlobalFolderSetting(globalFolder.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeUpdateDateSetting(dateText));
    PutSchoolConfigSetting(&configSettings, MakeUpdateDateTimeSetting(dateTimeText));
    // A run without an attendance update read no overlap: the recorded one,
    // which an operator may have raised, stays for the next update.
    PutSchoolConfigSetting(&configSettings, MakeOverlapInDaysSetting(overlapDays.Length() > 0
                                                                         ? overlapDays
                                                                         : ReadOverlapInDays(grxFolder)));
    PutSchoolConfigSetting(&configSettings, MakeLastBridgeLogLevelSetting("7"));

    WriteSchoolConfigXml(grxFolder, &configSettings);
    DeleteSchoolConfigSettings(&configSettings);
}

// ---------------------------------------------------------------------------
// The update file
// ---------------------------------------------------------------------------

namespace {

const char* const kUpdateStampPattern = "YYYYMMDDHHNNSS";
// An update file waiting for its name: "<update file name>.<generation>.tmp".
const char* const kPendingUpdatePattern = "update *.gru.*.tmp";

// Whether folder holds an entry called name, letter case ignored.
bool NameTaken(const XFileSpec& folder, const XString& name) {
    XFolderIterator entries(folder.GetPath(), name, XFolderIterator::kFolders);
    XFileSpec entry;
    return entries.First(entry, nullptr);
}

}  // namespace

XString GRXWriter::FreeUpdateFileName() {
    // A name is free again within a second; a clock that stands still (or a folder
    // that holds the names of many seconds to come) would keep the run waiting for
    // ever, so the wait ends after a few seconds.
    const int kWaits = 50;
    const int kWaitMilliseconds = 100;
    XString previous;
    for (int waits = 0;;) {
        XString name = XString("Update ") + Now().Format(kUpdateStampPattern) + ".GRU";
        // The temporary name is checked too: a run of the same second may
        // still be writing under it.
        if (!NameTaken(grxFolder, name) && !NameTaken(grxFolder, name + ".tmp")) return name;
        // An update file of this second exists already; its rows are marked
        // exported, so it must never be emptied. The next second gives a new name.
        if (name == previous) {
            if (waits++ == kWaits)
                XThrow(0, "No free name for the update file after %d seconds: %s",
                       kWaits * kWaitMilliseconds / 1000, name.CStr());
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
        }
        previous = name;
    }
}

void GRXWriter::StartUpdate(XTextFile* file) {
    updateMode = true;
    startTime = Now();
    OpenUpdateFile(file);
}

void GRXWriter::OpenUpdateFile(XTextFile* file) {
    // What a run killed while writing its update file left under a temporary
    // name; a run that fails removes its own (AbandonRun).
    grxFolder.DeleteFiles("update *.gru.tmp");
    updateFileName = FreeUpdateFileName();
    // The host imports every update file it finds: the file gets its name only
    // once it is complete (EndUpdate).
    XFileSpec target(grxFolder);
    target.SetName(updateFileName);
    updateReplacement.reset(new XFileReplacement(target));
    updateFile = file;
    file->Open(updateReplacement->GetTemporary(), kXFileWrite, false);
    WriteFileBanner(file);
    WriteUpdatePragma(file);
    WriteImportFilesHeading(file);
}

void GRXWriter::WriteUpdatePragma(XFile* file) {
    WritePragmaLine(file, "update", XString("#pragma update ") + Now().Format(kUpdateStampPattern).Quoted());
    WritePragmaBlock(file);
}

void GRXWriter::ExportAttendanceFromDB() {
    // What the windows left in the cache is what goes out: a cache changed
    // since then is not the run's memory any more.
    CachePause::At(CachePause::kBeforeExport);
    CheckHeldCache();
    CreateAttendanceFromDB();
}

void GRXWriter::WriteCurrentHeader(XFile* file) { currentHeader->WriteComment(file); }

void GRXWriter::WriteHeaderEnd(XFile* file) { SISExpHeader::WriteEnd(file); }

void GRXWriter::EndUpdate() {
    if (updateFile == nullptr) return;
    // Before the file gets its name: rows marked in a cache that is no longer
    // the one at its path would never be compared with again. The marks'
    // transaction may hold the cache's write lock: the file alone is checked
    // then. The record names this update from the marks' commit on (or at
    // once, when the marks have no transaction of their own).
    bool marksPending = false;
    if (attendanceDatabase.IsOpen()) {
        CheckHeldCache(sqlite3_get_autocommit(attendanceDatabase.Handle()) != 0);
        WriteCacheRecord(true);
        marksPending = sqlite3_get_autocommit(attendanceDatabase.Handle()) == 0;
        if (!marksPending) CacheRecordCommitted();
    }
    XTextFile* file = updateFile;
    updateFile = nullptr;
    WriteTimingBlock(file);
    file->Close();
    if (!marksPending) {
        NameUpdateFile();
        return;
    }
    // The file and the marks must reach the host and the disk together, yet a
    // name and a commit cannot be one step. Named before the commit, a stop in
    // between leaves codes with the host that the cache does not know it sent;
    // committed before the name, the rows would be marked with no file to
    // carry them. So the whole file waits on the disk under a name that gives
    // the generation of the commit that marks its rows: once the cache records
    // that generation, the file is the cache's to name, by this run or by the
    // next (NamePendingUpdateFiles).
    XFileSpec pending(grxFolder);
    pending.SetName(updateFileName + "." + XString(static_cast<int>(pendingRecord.generation)) + ".tmp");
    updateReplacement->RenameTemporary(pending);
    CommitAttendanceMarks();
    // The next run names it, or removes it when the marks did not commit.
    NamePendingUpdateFile();
}

void GRXWriter::NamePendingUpdateFile() {
    try {
        NameUpdateFile();
    } catch (...) {
        updateReplacement->Keep();
        updateReplacement.reset();
        throw;
    }
}

void GRXWriter::CommitAttendanceMarks() {}

void GRXWriter::NameUpdateFile() {
    XFileSpec target(grxFolder);
    target.SetName(updateFileName);
    while (NameTaken(grxFolder, updateFileName) || !updateReplacement->CommitWithoutReplacing(target)) {
        updateFileName = FreeUpdateFileName();
        target.SetName(updateFileName);
    }
    updateReplacement.reset();
}

void GRXWriter::NamePendingUpdateFiles() {
    XFolderIterator entries(grxFolder.GetPath(), kPendingUpdatePattern, 0);
    XFileSpec entry;
    for (bool more = entries.First(entry, nullptr); more; more = entries.Next(entry, nullptr)) {
        // "<update file name>.<generation>.tmp"
        const std::string name = entry.GetName();
        const size_t dot = name.rfind('.', name.size() - 5);
        const std::string generation = name.substr(dot + 1, name.size() - 4 - dot - 1);
        const bool vouched = cacheRecordKept && !generation.empty() &&
                             generation.find_first_not_of("0123456789") == std::string::npos &&
                             std::strtoll(generation.c_str(), nullptr, 10) == expectedRecord.generation;
        if (!vouched) {
            // Its marks never committed: its rows go out again with this run.
            PutLog(7, XString("Update file ") + name.c_str() + " of a run stopped before it marked its rows removed.");
            entry.Delete();
            continue;
        }
        XFileSpec target(grxFolder);
        target.SetName(XString(name.substr(0, dot).c_str()));
        updateFileName = target.GetName();
        updateReplacement = std::make_unique<XFileReplacement>(target, entry);
        struct stat named, waiting;
        if (::stat(XFileSpec::SystemPath(target.GetPath()).c_str(), &named) == 0 &&
            ::stat(XFileSpec::SystemPath(entry.GetPath()).c_str(), &waiting) == 0 && named.st_ino == waiting.st_ino &&
            named.st_dev == waiting.st_dev) {
            // Named already; only the waiting name was left.
            updateReplacement.reset();
            continue;
        }
        NamePendingUpdateFile();
        PutLog(7, XString("Update file ") + updateFileName + ", whose rows a stopped run had marked as sent, named.");
    }
}

void GRXWriter::AbandonRun() {
    // The text file itself belonged to the failed run and is gone.
    updateFile = nullptr;
    if (updateReplacement) updateReplacement->Discard();
    updateReplacement.reset();
}
