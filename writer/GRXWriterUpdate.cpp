// The writer's configuration record (SchoolConfig.xml at the end of every
// extraction) and the update file, "Update YYYYMMDDHHNNSS.GRU": the changed
// cached attendance inline, between the head that the main import file shares
// and the timing block. The configuration-change test is in
// GRXWriterConfigChange.cpp, the attendance cache in GRXWriterCache.cpp.
#include "GRXWriter.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AttendanceCache.h"
#include "CachePause.h"
#include "XFileReplacement.h"
#include "SchoolConfigXml.h"
#include "XException.h"
#include "XFileSync.h"
#include "XFolderIterator.h"
#include "XSystemError.h"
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
const size_t kStampLength = 14;
// An update file waiting for its name: "<update file name>.<generation>.tmp".
const char* const kPendingUpdatePattern = "update *.gru.*.tmp";
// How many later names a file whose name was taken meanwhile tries.
const int kLaterNames = 60;

bool AllDigits(const std::string& text, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

struct StampFields {
    int year, month, day, hour, minute, second;
};

// The fields of a stamp "YYYYMMDDHHNNSS" that names a real second of the
// calendar the program keeps; false for anything else.
bool ReadStamp(const std::string& stamp, StampFields* fields) {
    if (stamp.size() != kStampLength || !AllDigits(stamp, 0, kStampLength)) return false;
    const auto number = [&stamp](size_t at, size_t length) { return std::atoi(stamp.substr(at, length).c_str()); };
    *fields = {number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2)};
    return fields->year >= 1600 && fields->month >= 1 && fields->month <= 12 && fields->day >= 1 &&
           fields->day <= XDate::DaysInMonth(fields->month, fields->year) && fields->hour < 24 &&
           fields->minute < 60 && fields->second < 60;
}

// The stamp an update file's name carries: "Update " + stamp + ".GRU",
// ".GRU.tmp" or ".GRU.<digits>.tmp", letter case ignored; empty for any other
// name, or digits that name no real second.
std::string StampOfName(const std::string& name) {
    const char* const text = name.c_str();
    const bool named = XFolderIterator::Matches("update ??????????????.gru", text) ||
                       XFolderIterator::Matches("update ??????????????.gru.tmp", text);
    // "update " + stamp + ".gru." + generation + ".tmp"
    const bool pending = XFolderIterator::Matches("update ??????????????.gru.*.tmp", text) &&
                         AllDigits(name, 7 + kStampLength + 5, name.size() - 4);
    if (!named && !pending) return std::string();
    const std::string stamp = name.substr(7, kStampLength);
    StampFields fields;
    return ReadStamp(stamp, &fields) ? stamp : std::string();
}

// The second after stamp; empty when the calendar has none (after the last
// second of 9999).
std::string NextStamp(const std::string& stamp) {
    StampFields t;
    if (!ReadStamp(stamp, &t)) return std::string();
    if (++t.second == 60) {
        t.second = 0;
        if (++t.minute == 60) {
            t.minute = 0;
            if (++t.hour == 24) {
                t.hour = 0;
                if (++t.day > XDate::DaysInMonth(t.month, t.year)) {
                    t.day = 1;
                    if (++t.month == 13) {
                        t.month = 1;
                        if (++t.year > 9999) return std::string();
                    }
                }
            }
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// The newest stamp among the names in folder, with the name that carries it
// and whether that is a folder's; every entry counts, whatever its type. A
// listing that fails throws: a stamp missed could go back.
std::string NewestStampIn(const XFileSpec& folder, std::string* name, bool* isFolder) {
    std::string newest;
    XFolderIterator entries(folder.GetPath(), XString("update ??????????????.gru*"),
                            XFolderIterator::kFolders | XFolderIterator::kChecked);
    XFileSpec entry;
    uint32_t attributes = 0;
    for (bool more = entries.First(entry, &attributes); more; more = entries.Next(entry, &attributes)) {
        // A folder is delivered as its path, with its trailing "/".
        std::string path = entry.GetPath();
        if (!path.empty() && path.back() == '/') path.pop_back();
        const std::string entryName = path.substr(path.rfind('/') + 1);
        const std::string stamp = StampOfName(entryName);
        if (stamp > newest) {
            newest = stamp;
            *name = entryName;
            *isFolder = (attributes & XFolderIterator::kAttrDirectory) != 0;
        }
    }
    return newest;
}

XString UpdateFileName(const std::string& stamp) { return XString("Update ") + stamp.c_str() + ".GRU"; }

}  // namespace

XString GRXWriter::NewUpdateStamp() {
    // A host takes update files in the order of their names (or of their
    // pragmas, the same stamp), or only those stamped after the last it took:
    // a file stamped before one it has already taken would be taken too early,
    // or never. So a clock or a zone set back never gives an earlier stamp
    // than the folder holds or than this cache gave (a host may have removed
    // the files it took).
    const std::string now = Now().Format(kUpdateStampPattern).CStr();
    std::string newestName;
    bool newestIsFolder = false;
    const std::string inFolder = NewestStampIn(grxFolder, &newestName, &newestIsFolder);
    StampFields fields;
    const std::string given =
        cacheRecordKept && ReadStamp(expectedRecord.stamp.CStr(), &fields) ? expectedRecord.stamp.CStr() : "";
    const bool fromFolder = inFolder >= given;
    const std::string latest = fromFolder ? inFolder : given;
    if (latest.empty() || latest < now) return now.c_str();
    // What the new stamp follows, as the log names it.
    const XString follows = fromFolder ? XString(newestName.c_str()) + " in the output folder"
                                       : XString(latest.c_str()) + ", the last stamp the attendance cache gave";
    const std::string next = NextStamp(latest);
    if (next.empty()) {
        // Named by what holds the stamp, with what clears it: a configuration
        // change removes the update files and the cache, but no run removes a
        // folder.
        const XString holder =
            fromFolder ? XString(newestIsFolder ? "the folder " : "the file ") + newestName.c_str() +
                             " in the output folder"
                       : XString(latest.c_str()) + ", the last stamp the attendance cache " + CacheFile().GetPath() +
                             " gave";
        const XString clear =
            fromFolder && newestIsFolder
                ? XString("Remove that folder from the output folder.")
                : XString("Let the host take the waiting update files, then remove SchoolConfig.xml from the output "
                          "folder: the next run is then a configuration change, which removes the update files and "
                          "the attendance cache and stamps from the clock again.");
        throw XException((XString("No update file can be stamped after ") + holder +
                          ": a clock once set that far ahead gave that stamp. " + clear)
                             .CStr(),
                         0);
    }
    // A run in the same second as the last one is no warning.
    if (latest > now)
        PutLog(4, XString("The update file is stamped ") + next.c_str() + ", after the clock's " + now.c_str() +
                      ", to follow " + follows +
                      ": the clock or the time zone may have been set back since an earlier run.");
    return next.c_str();
}

void GRXWriter::StartUpdate(XTextFile* file) {
    updateMode = true;
    startTime = Now();
    OpenUpdateFile(file);
}

void GRXWriter::OpenUpdateFile(XTextFile* file) {
    // What a run killed while writing its update file left under a temporary
    // name; a run that fails removes its own (AbandonRun).
    grxFolder.DeleteFiles("update *.gru.tmp", XFileSpec::kChecked);
    updateStamp = NewUpdateStamp();
    updateFileName = UpdateFileName(updateStamp.CStr());
    // The host imports every update file it finds: the file gets its name only
    // once it is complete (EndUpdate).
    XFileSpec target(grxFolder);
    target.SetName(updateFileName);
    updateReplacement.reset(new XFileReplacement(target, XFileSpec::kChecked));
    updateFile = file;
    file->Open(updateReplacement->GetTemporary(), kXFileWrite, false);
    WriteFileBanner(file);
    WriteUpdatePragma(file);
    WriteImportFilesHeading(file);
}

void GRXWriter::WriteUpdatePragma(XFile* file) {
    // The name's own stamp: a host may order the files by either.
    WritePragmaLine(file, "update", XString("#pragma update ") + updateStamp.Quoted());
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
    // then. The record names this update, and its file's stamp, from the
    // marks' commit on (or at once, when the marks have no transaction of
    // their own).
    bool marksPending = false;
    if (attendanceDatabase.IsOpen()) {
        const bool inTransaction = sqlite3_get_autocommit(attendanceDatabase.Handle()) == 0;
        // Marks that SQLite rolled back with their transaction: the record
        // written now would commit alone, and the file carry rows no commit marks.
        if (AttendanceMarksOpened() && !inTransaction)
            throw XException(AttendanceCache::NotMarked(CacheFile().GetPath(), "its transaction was rolled back",
                                                        AttendanceCache::kNotSent)
                                 .CStr(),
                             0);
        CheckHeldCache(!inTransaction);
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
    // next (NamePendingUpdateFiles). From that name on nothing of this run
    // removes it: whether a failed commit reached the disk is for the next
    // run to read.
    XFileSpec pending(grxFolder);
    pending.SetName(updateFileName + "." + XString(static_cast<int>(pendingRecord.generation)) + ".tmp");
    updateReplacement->RenameTemporary(pending);
    CommitAttendanceMarks();
    NameUpdateFile();
}

void GRXWriter::CommitAttendanceMarks() {}

void GRXWriter::NameUpdateFile() {
    // A name is taken now only by something outside the program (the stamp
    // follows every name in the folder): the file takes the next free later
    // second, its pragma as it was.
    XFileSpec target(grxFolder);
    const XString first = updateFileName;
    std::string stamp = StampOfName(updateFileName.CStr());
    for (int later = 0;; ++later) {
        target.SetName(updateFileName);
        // The link finds a taken name in any letter case, whatever entry has it.
        if (updateReplacement->CommitWithoutReplacing(target)) break;
        const std::string next = later < kLaterNames ? NextStamp(stamp) : std::string();
        if (next.empty())
            throw XException((XString("No free name for the update file ") +
                              updateReplacement->GetTemporary().GetName() + ": " + first + " to " + updateFileName +
                              " are all taken.")
                                 .CStr(),
                             0);
        stamp = next;
        updateFileName = UpdateFileName(stamp);
    }
    updateReplacement.reset();
}

void GRXWriter::FlushFolderAfter(const XFileSpec& folder, const XString& after) {
    if (const int error = XFileSync::Folder(XFileSpec::SystemPath(folder.GetPath())))
        throw XException((XString("The folder ") + folder.GetPath() + " could not be flushed to the disk after " +
                          after + " (" + XSystemError::Text(error).c_str() + ").")
                             .CStr(),
                         0);
}

void GRXWriter::NamePendingUpdateFiles() {
    // A listing that failed would pass for a folder without waiting files, and
    // the next commit would move the generation past the one they wait for.
    XFolderIterator entries(grxFolder.GetPath(), kPendingUpdatePattern, XFolderIterator::kChecked);
    XFileSpec entry;
    XString removed;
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
            entry.Delete(XFileSpec::kChecked);
            if (removed.Length() == 0) removed = name.c_str();
            continue;
        }
        XFileSpec target(grxFolder);
        target.SetName(XString(name.substr(0, dot).c_str()));
        struct stat named, waiting;
        if (target.Stat(&named, XFileSpec::kChecked) && entry.Stat(&waiting, XFileSpec::kChecked) &&
            named.st_ino == waiting.st_ino && named.st_dev == waiting.st_dev) {
            // Named already, but the name may not be on the disk: the waiting
            // name goes only once it is.
            FlushFolderAfter(grxFolder, XString("naming ") + target.GetName());
            entry.Delete(XFileSpec::kChecked);
            PutLog(8, XString("Update file ") + target.GetName() + " was named already; its pending name removed.");
            continue;
        }
        // Flushed before it got its pending name: naming it is the link and the
        // folder's flush.
        updateFileName = target.GetName();
        updateReplacement = XFileReplacement::Kept(target, entry, XFileSpec::kChecked);
        NameUpdateFile();
        PutLog(7, XString("Update file ") + updateFileName + ", whose rows a stopped run had marked as sent, named.");
    }
    // Back after a cut once the cache's next commit records its generation, a
    // removed file would be named with rows never marked.
    if (removed.Length() > 0) FlushFolderAfter(grxFolder, XString("removing ") + removed);
}

void GRXWriter::AbandonRun() {
    // The text file itself belonged to the failed run and is gone. A file
    // under its pending name stays for the next run (the replacement keeps it).
    updateFile = nullptr;
    if (updateReplacement) updateReplacement->Discard();
    updateReplacement.reset();
}
