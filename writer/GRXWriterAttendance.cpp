// The writer's side of the attendance update that is not the update file: the
// configuration-change test with its clean-up, the attendance cache
// (Attendance.db) and the writing of period attendance into it.
//
// Attendance is what parents and teachers act on, so every write into the
// cache that fails ends the run: a run that blanked rows and could not refill
// them must not go on to export them with empty codes and record an update
// date past them.
#include "GRXWriter.h"

#include "SISExpHeaderField.h"
#include "SchoolConfigSetting.h"
#include "SchoolConfigXml.h"
#include "SerialWorker.h"
#include "XException.h"
#include "XFolderIterator.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kDailyTable = "DAILY_ATT";
const char* const kPeriodTable = "PERIOD_ATT";
const char* const kCacheFolder = "Attendance";
const char* const kCacheFile = "Attendance.db";
// What SQLite may leave beside a database file; a cache deleted without them
// could come back to life from its journal.
const char* const kCacheCompanions[] = {"-journal", "-wal", "-shm"};

// The cache connection's settings for a run that is its only writer. A full
// year's cache (some 200 MB) outgrows SQLite's default page cache of 2 MB, and
// the upserts' B-tree descents then read their pages back from the file. A
// fixed page cache of 32 MB (measured: 64 MB was no faster, 256 MB slower)
// keeps memory bounded whatever the cache's size. Memory-mapped reads were
// measured too: no faster on a full year once the rows are stored on a thread
// of their own, and every mapped page counts as resident memory (58 MB more
// at the peak), so the cache is read as SQLite reads by default. The journal
// mode stays DELETE: the run commits a handful of times, so the mode costs
// nothing measurable, and a killed run's journal is rolled back as before.
const char* const kCacheSettings = "PRAGMA cache_size=-32768";

// Open flags of the cache: read-write, create when missing.
const int kOpenReadWriteCreate = 6;
// Read-write without creating: a journal left by a run that was killed is
// rolled back, as the run's own open would.
const int kOpenReadWrite = 2;

// CREATE TABLE of both cache tables: the table, twelve columns, four key columns.
const char* const kCreateTableFormat =
    "CREATE TABLE %s (%s VARCHAR(100), %s DATETIME, %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), "
    "%s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(10), %s VARCHAR(100), "
    "%s VARCHAR(100), PRIMARY KEY (%s, %s, %s, %s))";

// Rows are handed to the cache writer in batches of kRowBatch, with at most
// kWaitingBatches waiting: the reader runs ahead by at most some 4,000 rows.
const size_t kRowBatch = 512;
const size_t kWaitingBatches = 8;

// The date form of attdate; textual order is date order.
const char* const kCacheDatePattern = "yyyy-mm-dd";

const char* KeyColumn(const char* table) {
    return XString(table) == kDailyTable ? "timeframe" : "perkey";
}

// The header name the export counts a row without one under.
const char* DefaultHeader(const char* table) {
    return XString(table) == kDailyTable ? "AttTimeFrameRef" : "AttPerRef";
}

// What the run says when another process keeps the cache locked: before the
// run and while it reads alike.
XString HeldByAnotherProcess(const XString& path, const XString& cause) {
    return XString("Attendance: The attendance cache ") + path + " is held by another process (" + cause +
           "). Nothing was changed; run again once that process has finished.";
}

XString Detail(const XException& e) { return XString(e.Detail()); }

// date as the cache stores it, "yyyy-mm-dd" (what XDate::Format gives for
// kCacheDatePattern, made here without the pattern: it runs for every row).
void CacheDate(const XDate& date, char (&text)[24]) {
    if (date.IsNull()) {
        text[0] = 0;
        return;
    }
    int year, month, day;
    date.GetYMD(&year, &month, &day);
    snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
}

// A copy of a value as the cache stores it: without single quotes, which the
// rows already cached never hold and the export relies on.
XString CacheValue(const XString& value) {
    XString copy(value);
    copy.RemoveChars("'");
    return copy;
}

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
    XFolderIterator entries(folder.GetPath(), XString(step.pattern), XFolderIterator::kFolders);
    XFileSpec entry;
    uint32_t attributes = 0;
    const uint32_t folderLike = XFolderIterator::kAttrDirectory | XFolderIterator::kAttrReparsePoint;
    for (bool more = entries.First(entry, &attributes); more; more = entries.Next(entry, &attributes)) {
        if (step.onlyFolders && (attributes & folderLike) == 0) continue;
        if (step.found) task.PutLog(8, step.found);
        entry.Delete();
        if (step.deleted) task.PutLog(8, step.deleted);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Configuration change
// ---------------------------------------------------------------------------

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
        ForgetUpdateDatesWithoutCache();
    }
}

bool GRXWriter::ConfigurationChanged() {
    ReadSchoolConfigXml(grxFolder, &configSettings);
    // Anything short of all fourteen settings counts as a change.
    if (configSettings.Count() != kSchoolConfigItemCount) return true;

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

void GRXWriter::DeleteUpdateFiles(XFileSpec folder) {
    PutLog(8, "DeleteUpdateFiles: Assigned import folder");
    folder.DeleteFiles("*.gru");
    // What a run that died while writing its update file left behind.
    folder.DeleteFiles("*.gru.tmp");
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

// ---------------------------------------------------------------------------
// The attendance cache
// ---------------------------------------------------------------------------

bool GRXWriter::SetAttendanceDatabase(const char* folder) {
    return OpenAttendanceDatabase(attendanceDatabase, folder);
}

bool GRXWriter::OpenAttendanceDatabase(sqlite::Database& db, const char* folder) {
    static const char* const kMethod = "SetAttendanceDatabase";
    XFileSpec path(folder);
    path.MakeFolder();
    if (!path.Exists()) {
        PutLog(8, XString("Folder does not exist") + folder + " trying: " + grxFolder.GetPath(), kMethod);
        path = grxFolder;
    }
    // Folder failures pass to the caller.
    path.SetFolder(kCacheFolder);
    path.Create();
    path.SetName(kCacheFile);
    try {
        if (!db.IsOpen()) {
            db.Open(path.GetPath(), kOpenReadWriteCreate);
            if (&db == &attendanceDatabase) RememberCacheFile(path.GetPath());
        }
        return true;
    } catch (const XException& e) {
        PutLog(8, XString("Set Database: ") + Detail(e), kMethod);
        PutLog(8, XString("Tried to set: ") + folder + " tried: " + path.GetPath(), kMethod);
        return false;
    }
}

bool GRXWriter::CreateAttendanceTable(const char* table) {
    XString name(table);
    createTableFailure = XString();
    try {
        if (name == kDailyTable || name == kPeriodTable) {
            const char* key = KeyColumn(table);
            attendanceDatabase.Execute(kCreateTableFormat, table, "stdkey", "attdate", key, "reason", "excused",
                                       "absent", "tardy", "truant", "discipline", "header", "oldcode", "newcode",
                                       "stdkey", "attdate", key, "header");
        }
        return true;
    } catch (const XException& e) {
        PutLog(8, XString("Attendance: Create Table Failed: ") + table + ": " + Detail(e));
        createTableFailure = Detail(e).Length() > 0 ? Detail(e) : XString(e.what());
        return false;
    }
}

void GRXWriter::BlankNewCodeInSQLiteDB(const char* table, const XDate& from) {
    XString fromText = from.Format(kCacheDatePattern);
    try {
        attendanceDatabase.Execute("UPDATE %s SET %s='' WHERE %s >= '%s'", table, "newcode", "attdate",
                                   fromText.CStr());
    } catch (const XException& e) {
        // Rows left with their codes would not be exported when they left the
        // SIS; the run stops instead.
        PutLog(8, XString("Attendance::BlankNewCodeInSQLiteDB: ") + Detail(e));
        throw;
    }
}

void GRXWriter::NameDefaultHeaderRows(const char* table) {
    const char* const unnamed = "(header IS NULL OR header = '')";
    const char* header = DefaultHeader(table);
    const char* key = KeyColumn(table);
    try {
        // Nearly every cache has none: one read, no change.
        sqlite::Query any(attendanceDatabase);
        any.Prepare("SELECT 1 FROM %s WHERE %s LIMIT 1", table, unnamed);
        if (!any.Step()) return;
        any.Finalize();
        attendanceDatabase.Execute("UPDATE OR IGNORE %s SET header = '%s' WHERE %s", table, header, unnamed);
        // What is left has a named row under its key already (or a row of the
        // other unnamed form, just named): that row stays and goes out again,
        // since the host may have taken either of the two lines sent for the key.
        attendanceDatabase.Execute("UPDATE %s SET oldcode = NULL WHERE header = '%s' AND (stdkey, attdate, %s) IN "
                                   "(SELECT stdkey, attdate, %s FROM %s WHERE %s)",
                                   table, header, key, key, table, unnamed);
        attendanceDatabase.Execute("DELETE FROM %s WHERE %s", table, unnamed);
    } catch (const XException& e) {
        PutLog(8, XString("Attendance::NameDefaultHeaderRows: ") + Detail(e));
        throw;
    }
}

bool GRXWriter::CheckUpdateConfig(const char* element) { return CheckUpdateConfig(attendanceDatabase, element); }

bool GRXWriter::CheckUpdateConfig(sqlite::Database& db, const char* element) {
    XDateTime updated;
    try {
        sqlite::Query query(db);
        query.Prepare("SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT='%s'", element);
        PutLog(9, XString("UpdateConfig Query: ") + query.Sql());
        // The last row counts.
        while (query.Step()) updated.FromString(query.StringColumn("UPDATED"));
    } catch (const XException& e) {
        // Typically "no such table": nothing forbids the drop.
        PutLog(8, XString("Check SQLite Update Date: ") + Detail(e));
        return true;
    }
    // A missing value ends up far in the past. A time from 9999-12-31 12:00
    // on (a "never drop" value) has no twelve hours after it in the calendar:
    // it is in the future, and never fails the clean-up.
    const XDateTime lastThatAddsUp(XDate().SetYMD(9999, 12, 31), XTime(12 * 3600 * 1000));
    if (!(lastThatAddsUp > updated)) return false;
    updated.Add(0, 0, 0, 12, 0, 0, 0);
    return Now() > updated;
}

void GRXWriter::DropAttendanceTable(const char* table) {
    // Asked through the virtual test, which a task may refine.
    if (!CheckUpdateConfig(table)) return;
    DropTable(attendanceDatabase, table);
}

void GRXWriter::DropAttendanceTable(sqlite::Database& db, const char* table) {
    if (!CheckUpdateConfig(db, table)) return;
    DropTable(db, table);
}

void GRXWriter::DropTable(sqlite::Database& db, const char* table) {
    XString name(table);
    try {
        if (name == kDailyTable || name == kPeriodTable) db.Execute("DROP TABLE %s", table);
    } catch (const XException& e) {
        PutLog(3, XString("Failed to Drop table: ") + table + ": " + Detail(e));
    }
}

void GRXWriter::CheckAttendanceDatabase() {
    XFileSpec file(grxFolder);
    file.SetFolder(kCacheFolder);
    file.SetName(kCacheFile);
    if (!file.Exists()) return;
    XString problem;
    XString heldBy;  // the lock another process kept through the whole wait
    XFileSpec asFolder(file);
    asFolder.MakeFolder();
    if (asFolder.Exists()) {
        problem = "a folder stands in its place";
    } else {
        try {
            sqlite::Database db;
            db.Open(file.GetPath(), kOpenReadWrite);
            // Every page is read, so a file cut short shows here and not
            // halfway through the update.
            sqlite::Query check(db, "PRAGMA quick_check");
            const char* answer = check.Step() ? check.StringColumn("quick_check") : nullptr;
            if (answer == nullptr || XString(answer) != "ok") problem = answer != nullptr ? answer : "no answer";
            check.Finalize();
            // Another process that is writing lets the check read, but would
            // stop the run's first write after the same wait: ask for the
            // write lock now, while nothing has changed. Other refusals (a
            // read-only file) are left to the write itself, as before.
            if (problem.Length() == 0) {
                try {
                    db.Execute("BEGIN IMMEDIATE");
                    db.Execute("ROLLBACK");
                } catch (const sqlite::BusyError&) {
                    throw;
                } catch (const XException&) {
                }
            }
        } catch (const sqlite::BusyError& e) {
            heldBy = Detail(e).Length() > 0 ? Detail(e) : XString("database is locked");
        } catch (const XException& e) {
            problem = Detail(e).Length() > 0 ? Detail(e) : XString("it cannot be opened");
        }
    }
    // A lock is no damage: moving the file away would lose the cache that the
    // other process is using.
    if (heldBy.Length() > 0) LogAndThrow(3, HeldByAnotherProcess(file.GetPath(), heldBy));
    if (problem.Length() == 0) return;
    LogAndThrow(3, XString("Attendance: The attendance cache ") + file.GetPath() + " cannot be read (" + problem +
                       "). It is left as it is: move it away or delete it, and the next run starts a new one.");
}

void GRXWriter::ForgetUpdateDatesWithoutCache() {
    if (updateDate.IsNull() || updateDate == XDate(0)) return;
    XFileSpec file(grxFolder);
    file.SetFolder(kCacheFolder);
    file.SetName(kCacheFile);
    XString lost;
    if (!file.Exists()) {
        lost = " is missing";
    } else {
        // CheckAttendanceDatabase has opened it already: it can be read.
        sqlite::Database db;
        try {
            db.Open(file.GetPath(), kOpenReadWrite);
            if (!AttendanceTableExists(&db, kPeriodTable)) lost = " holds no attendance table";
        } catch (const XException& e) {
            PutLog(8, XString("Attendance: Cache not read: ") + Detail(e));
        }
    }
    if (lost.Length() == 0) return;
    PutLog(4, XString("The attendance cache ") + file.GetPath() + lost +
                  ", though SchoolConfig.xml records an update date (" + updateDate.Format("mm/dd/yyyy") +
                  "): the whole school year is read and sent again. Attendance deleted in the SIS before this run "
                  "cannot be sent as deleted.");
    updateDate = XDate();
    updateDateTime = XDateTime();
}

void GRXWriter::RememberCacheFile(const XString& path) {
    struct stat info;
    // The system path, as SQLite was given it.
    cacheFileKnown = ::stat(XFileSpec::SystemPath(path.CStr()).c_str(), &info) == 0;
    cacheFilePath = path;
    cacheFileDevice = cacheFileKnown ? static_cast<uint64_t>(info.st_dev) : 0;
    cacheFileInode = cacheFileKnown ? static_cast<uint64_t>(info.st_ino) : 0;
}

void GRXWriter::CheckAttendanceCacheInPlace() {
    if (!cacheFileKnown || !attendanceDatabase.IsOpen()) return;
    struct stat info;
    const std::string systemPath = XFileSpec::SystemPath(cacheFilePath.CStr());
    if (::stat(systemPath.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_dev) == cacheFileDevice &&
        static_cast<uint64_t>(info.st_ino) == cacheFileInode)
        return;
    // Logged once, by the run that fails with it.
    const XString text = XString("Attendance: The attendance cache ") + cacheFilePath +
                         " was removed or replaced while this run used it. Nothing of this update was sent; run "
                         "again.";
    throw XException(text.CStr(), 0);
}

void GRXWriter::DeleteAttendanceDatabase() {
    // Prepared statements would keep the connection from closing.
    ReleaseRowStatements();
    attendanceDatabase.Close();
    cacheFileKnown = false;
    // A cache that stays would be exported under the new configuration,
    // so a file that cannot be deleted fails the run.
    XFileSpec file(grxFolder);
    file.SetFolder(kCacheFolder);
    try {
        file.SetName(kCacheFile);
        file.Delete();
        for (const char* suffix : kCacheCompanions) {
            file.SetName(XString(kCacheFile) + suffix);
            file.Delete();
        }
    } catch (const XException&) {
        PutLog(8, "Attendance: Database could not be deleted");
        throw;
    }
}

bool GRXWriter::AttendanceTableExists(const char* name) { return AttendanceTableExists(&attendanceDatabase, name); }

bool GRXWriter::AttendanceTableExists(sqlite::Database* db, const char* name) {
    try {
        sqlite::Query query(*db);
        query.Prepare("SELECT * FROM sqlite_master WHERE type='table' AND name='%s'", name);
        return query.Step();
    } catch (const XException& e) {
        PutLog(8, XString("SQLite: Create Table Failed: ") + name + ": " + Detail(e));
        return false;
    }
}

// ---------------------------------------------------------------------------
// Writing period attendance
// ---------------------------------------------------------------------------

void GRXWriter::StartAttTable(const char* table, bool blank, bool addDayFlag) {
    attendanceTableName = table;
    addDay = addDayFlag;
    PutLog(7, XString("Start Attendance Table at: ") + LogTimeStamp());
    // A cache that cannot be opened, or a table that is neither created
    // nor there already, would lose the run's attendance: the run stops.
    if (!SetAttendanceDatabase(grxFolder.GetPath()))
        LogAndThrow(3, XString("Attendance: The attendance cache could not be opened in ") + grxFolder.GetPath());
    if (!CreateAttendanceTable(table) && !AttendanceTableExists(&attendanceDatabase, table))
        LogAndThrow(3, XString("Attendance: The attendance table could not be created: ") + table +
                           (createTableFailure.Length() > 0 ? XString(" (") + createTableFailure + ")" : XString()));
    // Only once the cache has shown it can be read (setting the page cache's
    // size reads the schema): a matter of speed, never a reason to fail. It
    // does not change how a transaction is journalled: a killed run's journal
    // is still rolled back by the next open.
    try {
        attendanceDatabase.Execute(kCacheSettings);
    } catch (const XException& e) {
        PutLog(8, XString("Attendance: Cache settings not applied: ") + Detail(e));
    }
    XString name, file;
    if (attendanceTableName == kPeriodTable) {
        name = "Student Period Attendance";
        file = "StudentPeriodAtt.grt";
    } else if (attendanceTableName == kDailyTable) {
        name = "Student Daily Attendance";
        file = "StudentDailyAtt.grt";
    }
    // The update date the run's start read, as the configuration-change test
    // and the cache check left it; read once a run, so its warnings are too.
    PutLog(8, XString("StartAttTable: After: Update Date is: ") + updateDate.Format(dateFormat));
    // The blanking itself waits for the school start, which
    // WriteAttendanceTable is given: rows before it are never read again.
    blankPending = blank;
    if (blank) {
        overlapDays = ReadOverlapInDaysOrDefault();
        const uint32_t overlap = static_cast<uint32_t>(overlapDays.ToInt());
        // A recorded date within the overlap of 1600-01-01 has no date that far
        // back: the re-read starts at the school start, as for no date at all.
        if (!updateDate.IsNull() && updateDate != XDate(0))
            updateDate = updateDate.DayNumber() > overlap ? updateDate.Subtract(0, 0, overlap) : XDate(0);
    }
    PutLog(8, XString("StartAttTable: Before StartTable: Update Date is: ") + updateDate.Format(dateFormat));
    BeginTable(name, file, false);
}

bool NextDateWindow(XDate& cursor, XDate& windowStart, XDate& windowEnd, const XDate& schoolStart,
                    const XDate& schoolEnd, bool extendLastWindow) {
    XDate limit;
    limit.SetToday();
    if (limit > schoolEnd) limit = schoolEnd;
    if (limit < schoolStart) limit = schoolStart;
    if (cursor < schoolStart || cursor.IsNull()) cursor = schoolStart;
    if (schoolStart == XDate(0) && cursor == XDate(0)) {
        cursor = limit;
        windowStart = XDate();
    } else {
        windowStart = cursor > limit ? limit : cursor;
    }
    XDate sixOn = cursor;
    sixOn.Add(0, 0, 6);
    if (limit > sixOn) {
        windowEnd = sixOn;
        cursor = windowEnd;
        return false;
    }
    if (extendLastWindow) limit.Add(0, 0, 1);
    windowEnd = limit;
    cursor = windowEnd;
    return true;
}

void GRXWriter::WriteAttendanceTable(const XDate& schoolStart, const XDate& schoolEnd, RowFilter filter,
                                     bool extendLastWindow) {
    static const char* const kMethod = "WriteAttendanceTable";
    const char* table = attendanceTableName.CStr();
    XDate cursor = updateDate;
    XDate windowStart, windowEnd;
    XString title = currentTableName;
    attendanceFilterCount = 0;
    unreadableDates = missingDates = 0;
    unreadableDateSamples = missingDateSamples = XString();
    attendanceDateText = XString();
    attendanceDatabase.Execute("begin transaction");
    cacheTransactionOpen = true;
    PutLog(8, XString("Update Date is: ") + cursor.Format(dateFormat), kMethod);
    PutLog(8, XString("startUpdateDate is: ") + windowStart.Format(dateFormat), kMethod);
    PutLog(8, XString("endUpdateDate is: ") + windowEnd.Format(dateFormat), kMethod);
    PutLog(8, XString("School Start Date is: ") + schoolStart.Format(dateFormat), kMethod);
    PutLog(8, XString("School End Date is: ") + schoolEnd.Format(dateFormat), kMethod);
    try {
        // Before the blanking, so that the rows named now are blanked too.
        NameDefaultHeaderRows(table);
        // Blank from where the first window will start reading, never earlier.
        if (blankPending) {
            blankPending = false;
            BlankNewCodeInSQLiteDB(table, cursor < schoolStart ? schoolStart : cursor);
        }
        // The rows go into the cache on a thread of their own while the SIS is
        // read; the connection is the writer's until it has drained. The
        // hand-over is undone after the writer is joined (declared before it).
        struct Handover {
            GRXWriter& w;
            ~Handover() {
                w.rowBatch = nullptr;
                w.rowWorker = nullptr;
                w.cacheLogDeferred = false;
                w.deferredCacheLog.clear();
            }
        } handover{*this};
        std::vector<AttendanceRow> batch;
        batch.reserve(kRowBatch);
        SerialWorker writer(kWaitingBatches);
        rowBatch = &batch;
        rowWorker = &writer;
        cacheLogDeferred = true;
        try {
            for (bool last = false; !last;) {
                // Every row of the windows before is stored before the next
                // query: a row that failed ends the run here.
                if (!PostAttendanceRows(table)) writer.Drain();
                writer.Drain();
                FlushCacheLog();
                last = NextDateWindow(cursor, windowStart, windowEnd, schoolStart, schoolEnd, extendLastWindow);
                PutLog(8, XString("Update Date is: ") + cursor.Format(dateFormat), kMethod);
                PutLog(8, XString("startUpdateDate is: ") + windowStart.Format(dateFormat), kMethod);
                PutLog(8, XString("endUpdateDate is: ") + windowEnd.Format(dateFormat), kMethod);
                PutLog(8, XString("m_schoolStartDate is: ") + schoolStart.Format(dateFormat), kMethod);
                PutLog(8, XString("m_schoolEndDate is: ") + schoolEnd.Format(dateFormat), kMethod);
                if (!cursor.IsNull())
                    title = currentTableName + " (" + windowStart.Format(dateFormat) + " to " +
                            windowEnd.Format(dateFormat) + ")";
                PutJobText(XString("Reading ") + title + "...");
                if (addDay) windowEnd.Add(0, 0, 1);
                FilterAttendance(windowStart, windowEnd);
                PutLog(9, "Write Attendance Table: Done Filtering Attendance");
                // A window that cannot be read must not pass for a window without rows.
                if (!OpenTable(true))
                    LogAndThrow(2, XString("Write Attendance Table: The query of ") + title + " could not be opened.");
                PutLog(9, "Write Attendance Table: Table Opened");
                FixAttendanceColumns();
                attendanceNamesJoined = false;
                for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
                    if (filter != nullptr && !(this->*filter)()) continue;
                    WriteAttendanceRow(table);
                }
            }
            if (!PostAttendanceRows(table)) writer.Drain();
            writer.Drain();
            FlushCacheLog();
        } catch (...) {
            // The rows read before the failure are stored first, as they are
            // when rows are stored one by one; a row that failed to store came
            // before the failure, so its error is the run's. The writer is
            // drained before its log lines are taken, also when posting throws.
            std::exception_ptr failure = std::current_exception();
            try {
                PostAttendanceRows(table);
            } catch (...) {
                failure = std::current_exception();
            }
            try {
                writer.Drain();
            } catch (...) {
                failure = std::current_exception();
            }
            FlushCacheLog();
            std::rethrow_exception(failure);
        }
        const auto logLeftOut = [&](int count, const char* why, const XString& samples) {
            if (count > 0)
                PutLog(4, currentTableName + ": " + XString(count) + " rows left out: " + why + " (" + samples +
                              (count > 5 ? "; ..." : "") + ").");
        };
        logLeftOut(unreadableDates, "their date cannot be read", unreadableDateSamples);
        logLeftOut(missingDates, "they have no date", missingDateSamples);
        attendanceDatabase.Execute("commit transaction");
    } catch (...) {
        PutLog(7, "Write Attendance Table: Failed with Error.  Cleaning up.");
        cacheTransactionOpen = false;
        // A lock that another process kept through the wait is no failure of
        // the cache: nothing of the run stays, as the check before the run
        // promises. Any other failure keeps the rows stored before it, as
        // when rows are stored one by one, and names the cache.
        bool held = false;
        XString sqlFailure;
        uint32_t code = 0;
        try {
            throw;
        } catch (const sqlite::BusyError&) {
            held = true;
        } catch (const sqlite::SqlError& e) {
            sqlFailure = e.what();
            code = e.Code();
        } catch (...) {
        }
        try {
            attendanceDatabase.Execute(held ? "rollback transaction" : "commit transaction");
        } catch (const XException&) {
            // The connection must not stay inside the transaction.
            try {
                attendanceDatabase.Execute("rollback transaction");
            } catch (const XException&) {
            }
        }
        ClearAttendanceFilter();
        XFileSpec cache(grxFolder);
        cache.SetFolder(kCacheFolder);
        cache.SetName(kCacheFile);
        if (held) throw XException(HeldByAnotherProcess(cache.GetPath(), "database is locked").CStr(), 0);
        if (sqlFailure.Length() > 0)
            throw XException((sqlFailure + ". Attendance cache: " + cache.GetPath()).CStr(), code);
        throw;
    }
    cacheTransactionOpen = false;
    ClearAttendanceFilter();
}

bool GRXWriter::CacheTransactionLost() const {
    return cacheTransactionOpen && attendanceDatabase.IsOpen() &&
           sqlite3_get_autocommit(attendanceDatabase.Handle()) != 0;
}

// One cache row as the output columns of the current SIS row give it.
struct GRXWriter::AttendanceRow {
    XString stdkey;
    XDate date;
    XString key;
    XString keyHeader;
    XString code;
    XString reason;
    XString excused;
    XString absent;
    XString tardy;
    XString truant;
    XString discipline;
    XString rangeStart;
    XString rangeEnd;
    bool range = false;
};

namespace {

// Adds name to a sorted list of header names unless it is there; the list owns it.
void JoinHeaderNames(XVector<XString>& names, const XString& name) {
    if (names.BinarySearch(&name) == nullptr) names.Insert(new XString(name));
}

// "Y" or "N" from a count: a count of "0" means the opposite of what the
// header's name says.
XString Excused(const XString& value, bool excusedHeader) {
    bool zero = value == "0";
    return (excusedHeader ? !zero : zero) ? "Y" : "N";
}

}  // namespace

void GRXWriter::WarnHeader(const XString& text) {
    if (!untestedHeaderWarning) return;
    untestedHeaderWarning = false;
    PutLog(4, text);
}

void GRXWriter::FixAttendanceColumns() {
    static const struct {
        const char* name;
        AttendanceRole role;
    } kRoles[] = {
        {"ATTSTDREF", AttendanceRole::kStudent},          {"ATTDATE", AttendanceRole::kDate},
        {"ATTPERREF", AttendanceRole::kPeriodKey},        {"ATTSECREF", AttendanceRole::kPeriodKey},
        {"ATTTIMESLOT", AttendanceRole::kPeriodKey},      {"ATTTIMEFRAMEREF", AttendanceRole::kTimeFrameKey},
        {"ATTATTCODEREF", AttendanceRole::kCode},         {"ATTATTREASONREF", AttendanceRole::kReason},
        {"ATTSTARTPERREF", AttendanceRole::kStartPeriod}, {"ATTENDPERREF", AttendanceRole::kEndPeriod},
        {"ATTSTARTTIMESLOT", AttendanceRole::kStartTimeSlot},
        {"ATTENDTIMESLOT", AttendanceRole::kEndTimeSlot}, {"ATTEXCUSED", AttendanceRole::kExcused},
        {"ATTABS", AttendanceRole::kAbsent},              {"ATTTARDY", AttendanceRole::kTardy},
        {"ATTTRUANT", AttendanceRole::kTruant},           {"ATTEXCABS", AttendanceRole::kExcusedAbsent},
        {"ATTUNEXCABS", AttendanceRole::kUnexcusedAbsent}, {"ATTEXCTARDY", AttendanceRole::kExcusedTardy},
        {"ATTUNEXCTARDY", AttendanceRole::kUnexcusedTardy}, {"ATTDISCIPLINE", AttendanceRole::kDiscipline},
    };
    attendanceColumns.clear();
    uint32_t headerIndex = 0;
    for (uint32_t c = 0; c < outputColumns.Count(); ++c) {
        OutputColumn* column = outputColumns.At(c);
        ValueConverter converter = column->GetConverter();
        if (converter == nullptr) continue;
        const XString& declared = currentHeader->GetField(headerIndex)->GetName();
        ++headerIndex;
        XString name(declared);
        name.MakeUpper();
        AttendanceRole role = AttendanceRole::kUnsupported;
        for (const auto& known : kRoles)
            if (name == known.name) {
                role = known.role;
                break;
            }
        attendanceColumns.push_back(AttendanceColumn{column, converter, role, declared});
    }
}

bool GRXWriter::WriteAttendanceRow(const char* table) {
    AttendanceRow row;
    const AttendanceColumn* dateColumn = nullptr;
    bool dated = false;
    // Each header name goes into its list once a row of the window carries it.
    const bool join = !attendanceNamesJoined;
    attendanceNamesJoined = true;
    for (const AttendanceColumn& a : attendanceColumns) {
        currentColumn = a.column;
        XString value = (this->*a.converter)();
        // The warning text is made only when it is logged, not for every cell.
        auto warnUntested = [&] {
            if (untestedHeaderWarning)
                WarnHeader(XString("SQLite Attendance: Untested header: ") + a.declared +
                           ", please ensure this is tested");
        };
        switch (a.role) {
        case AttendanceRole::kStudent:
            row.stdkey = value;
            break;
        case AttendanceRole::kDate:
            dateColumn = &a;
            // Rows come in runs of one date: the text is read once per run.
            if (value != attendanceDateText || attendanceDateText.Length() == 0) {
                attendanceDate = XDate(dateFormat.CStr(), value.CStr());
                attendanceDateText = value;
            }
            row.date = attendanceDate;
            dated = !row.date.IsNull();
            break;
        case AttendanceRole::kPeriodKey:
        case AttendanceRole::kTimeFrameKey:
            row.key = value;
            row.keyHeader = a.declared;
            if (join)
                JoinHeaderNames(a.role == AttendanceRole::kPeriodKey ? periodHeaderNames : timeSlotHeaderNames,
                                a.declared);
            break;
        case AttendanceRole::kCode:
            row.code = value;
            break;
        case AttendanceRole::kReason:
            row.reason = value;
            break;
        case AttendanceRole::kStartPeriod:
        case AttendanceRole::kEndPeriod:
            (a.role == AttendanceRole::kStartPeriod ? row.rangeStart : row.rangeEnd) = value;
            row.keyHeader = "AttPerRef";
            if (join) JoinHeaderNames(periodHeaderNames, row.keyHeader);
            row.range = true;
            break;
        case AttendanceRole::kStartTimeSlot:
        case AttendanceRole::kEndTimeSlot:
            (a.role == AttendanceRole::kStartTimeSlot ? row.rangeStart : row.rangeEnd) = value;
            row.keyHeader = "AttTimeSlot";
            if (join) JoinHeaderNames(timeSlotHeaderNames, row.keyHeader);
            row.range = true;
            break;
        case AttendanceRole::kExcused:
            row.excused = value;
            break;
        case AttendanceRole::kAbsent:
            row.absent = value;
            break;
        case AttendanceRole::kTardy:
            row.tardy = value;
            break;
        case AttendanceRole::kTruant:
            row.truant = value;
            break;
        case AttendanceRole::kExcusedAbsent:
        case AttendanceRole::kUnexcusedAbsent:
            row.absent = value;
            if (value.Length() > 0) {
                row.excused = Excused(value, a.role == AttendanceRole::kExcusedAbsent);
                warnUntested();
            }
            break;
        case AttendanceRole::kExcusedTardy:
        case AttendanceRole::kUnexcusedTardy:
            row.tardy = value;
            if (value.Length() > 0) {
                row.excused = Excused(value, a.role == AttendanceRole::kExcusedTardy);
                warnUntested();
            }
            break;
        case AttendanceRole::kDiscipline:
            row.discipline = value;
            warnUntested();
            break;
        case AttendanceRole::kUnsupported:
            if (untestedHeaderWarning)
                WarnHeader(XString("SQLite Attendance: Unsupported header: ") + a.declared + ", skipping.");
            break;
        }
    }
    if (outputColumns.Count() > 0) currentColumn = outputColumns.At(outputColumns.Count() - 1);

    // The date is part of the cache's key: a row without one would merge with
    // the student's rows of the same period on other days. It is left out,
    // counted, and the first few go into the log.
    if (dateColumn != nullptr && !dated) {
        const int kSamples = 5;
        currentColumn = dateColumn->column;
        const XString text = GetCurrentFieldText();
        if (outputColumns.Count() > 0) currentColumn = outputColumns.At(outputColumns.Count() - 1);
        // No value at all is a missing date, not one that cannot be read: counted apart.
        const bool missing = text.Length() == 0;
        XString& samples = missing ? missingDateSamples : unreadableDateSamples;
        if ((missing ? missingDates : unreadableDates)++ < kSamples) {
            XString key = row.range ? row.rangeStart + "-" + row.rangeEnd : row.key;
            samples += XString(samples.Length() > 0 ? "; " : "") + "student " + row.stdkey + " " + row.keyHeader +
                       " " + key + (missing ? XString() : XString(": \"") + text + "\"");
        }
        return false;
    }

    if (!row.range) {
        StoreAttendanceRow(table, row);
        return true;
    }
    if (!row.rangeStart.IsDigits() || !row.rangeEnd.IsDigits()) {
        PutLog(3, XString("SQLite Attendance: Unsupported header: ") + row.keyHeader +
                      ", cannot continue because Periods or Timeframes are not numeric.");
        XThrow(0, "SQLite Attendance: Unsupported header: %s, cannot continue.", row.keyHeader.CStr());
    }
    // A wider counter: an end at the top of the int range must still end the loop.
    for (int64_t n = row.rangeStart.ToInt(), end = row.rangeEnd.ToInt(); n <= end; ++n) {
        row.key = XString(n);
        StoreAttendanceRow(table, row);
    }
    return true;
}

void GRXWriter::StoreAttendanceRow(const char* table, const AttendanceRow& row) {
    if (rowBatch != nullptr) {
        rowBatch->push_back(row);
        // A refusal means a row before this one failed: its error ends the run.
        if (rowBatch->size() >= kRowBatch && !PostAttendanceRows(table)) rowWorker->Drain();
        return;
    }
    StoreAttendanceRowNow(table, row);
}

bool GRXWriter::PostAttendanceRows(const char* table) {
    if (rowBatch == nullptr || rowBatch->empty()) return true;
    auto rows = std::make_shared<std::vector<AttendanceRow>>();
    rows->swap(*rowBatch);
    rowBatch->reserve(kRowBatch);
    // Refused once the writer has failed: the rows after a failed one are
    // never stored, as when the rows are stored one by one.
    return rowWorker->Post([this, table, rows] {
        for (const AttendanceRow& row : *rows) StoreAttendanceRowNow(table, row);
    });
}

void GRXWriter::FlushCacheLog() {
    std::vector<std::pair<int, XString>> lines;
    lines.swap(deferredCacheLog);
    for (const auto& line : lines) PutLog(line.first, line.second);
}

void GRXWriter::CacheLog(int level, const XString& text) {
    if (cacheLogDeferred) {
        deferredCacheLog.emplace_back(level, text);
        return;
    }
    PutLog(level, text);
}

void GRXWriter::StoreAttendanceRowNow(const char* table, const AttendanceRow& row) {
    int result = UpsertAttendanceRow(table, row.stdkey, row.date, row.key, row.keyHeader, row.code, row.reason,
                                     row.excused, row.absent, row.tardy, row.truant, row.discipline);
    // A row that could not be stored keeps its blanked code and would be
    // exported empty: the run stops.
    if (result < 0)
        XThrow(0, "Attendance: The row of student %s on %s could not be stored in %s.%s%s", row.stdkey.CStr(),
               row.date.Format(kCacheDatePattern).CStr(), table, rowFailure.Length() > 0 ? " Cause: " : "",
               rowFailure.CStr());
}

void GRXWriter::StepRowStatement(const char* table, RowStatement which, const XString* const values[], int count) {
    const char* texts[11];
    for (int i = 0; i < count; ++i) texts[i] = values[i]->CStr();
    StepRowStatement(table, which, texts, count);
}

void GRXWriter::StepRowStatement(const char* table, RowStatement which, const char* const values[], int count) {
    if (rowStatementTable != table) {
        ReleaseRowStatements();
        rowStatementTable = table;
    }
    std::unique_ptr<sqlite::Query>& statement =
        which == kInsertRow ? insertRowStatement : which == kUpdateRow ? updateRowStatement : upsertRowStatement;
    if (!statement) {
        const char* key = KeyColumn(table);
        std::unique_ptr<sqlite::Query> prepared(new sqlite::Query(attendanceDatabase));
        if (which == kInsertRow)
            prepared->Prepare("INSERT INTO %s (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              table, "stdkey", "attdate", "reason", "excused", "absent", "tardy", "truant",
                              "discipline", key, "header", "newcode");
        else if (which == kUpdateRow)
            prepared->Prepare("UPDATE %s SET %s=?, %s=?, %s=?, %s=?, %s=?, %s=? "
                              "WHERE %s=? AND %s=? AND %s=? AND %s=?",
                              table, "newcode", "excused", "absent", "tardy", "truant", "discipline", "stdkey",
                              "attdate", key, "header");
        else
            // The same columns as the UPDATE and the INSERT: a cached row
            // keeps its reason and its oldcode.
            prepared->Prepare("INSERT INTO %s (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (%s, %s, %s, %s) DO UPDATE SET %s=excluded.%s, %s=excluded.%s, "
                              "%s=excluded.%s, %s=excluded.%s, %s=excluded.%s, %s=excluded.%s",
                              table, "stdkey", "attdate", "reason", "excused", "absent", "tardy", "truant",
                              "discipline", key, "header", "newcode", "stdkey", "attdate", key, "header", "newcode",
                              "newcode", "excused", "excused", "absent", "absent", "tardy", "tardy", "truant",
                              "truant", "discipline", "discipline");
        statement = std::move(prepared);
    }
    statement->Reset();
    // Bound in place: the values outlive the step, and the next row resets first.
    for (int i = 0; i < count; ++i) statement->BindTextInPlace(i + 1, values[i]);
    statement->Step();
}

void GRXWriter::RowStatementFailed(const XException& e) {
    // Called while e is being handled: a lock is rethrown as it is.
    if (dynamic_cast<const sqlite::BusyError*>(&e) != nullptr) throw;
    rowFailure = Detail(e).Length() > 0 ? Detail(e) : XString(e.what());
}

void GRXWriter::ReleaseRowStatements() {
    updateRowStatement.reset();
    insertRowStatement.reset();
    upsertRowStatement.reset();
    upsertUnavailable = false;
    rowStatementTable = XString();
}

// One row's values as the cache stores them: without single quotes (the
// header name is the writer's own), the date as "yyyy-mm-dd".
struct GRXWriter::CacheValues {
    XString stdkey, date, key, header, code, reason, excused, absent, tardy, truant, discipline;

    CacheValues(const XString& stdkey_, const XDate& date_, const XString& key_, const XString& header_,
                const XString& code_, const XString& reason_, const XString& excused_, const XString& absent_,
                const XString& tardy_, const XString& truant_, const XString& discipline_)
        : stdkey(CacheValue(stdkey_)),
          date(date_.Format(kCacheDatePattern)),
          key(CacheValue(key_)),
          header(header_),
          code(CacheValue(code_)),
          reason(CacheValue(reason_)),
          excused(CacheValue(excused_)),
          absent(CacheValue(absent_)),
          tardy(CacheValue(tardy_)),
          truant(CacheValue(truant_)),
          discipline(CacheValue(discipline_)) {}
};

int GRXWriter::UpsertAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                                   const XString& keyHeader, const XString& code, const XString& reason,
                                   const XString& excused, const XString& absent, const XString& tardy,
                                   const XString& truant, const XString& discipline) {
    // A row with a code is inserted, or updated where its key is cached, in
    // one statement. A failure there goes the two-statement way below, which
    // fails the same way and tells which of the two failed.
    if (strspn(code.CStr(), "'") < code.Length() && (rowStatementTable != table || !upsertUnavailable)) {
        // Values without quotes (nearly all) are bound as they are.
        std::string cleaned[11];
        int cleanedCount = 0;
        auto bound = [&](const XString& value) {
            if (strchr(value.CStr(), '\'') == nullptr) return value.CStr();
            std::string& copy = cleaned[cleanedCount++];
            for (const char* p = value.CStr(); *p; ++p)
                if (*p != '\'') copy += *p;
            return copy.c_str();
        };
        char dateText[24];
        CacheDate(date, dateText);
        const char* values[] = {bound(stdkey),   dateText,    bound(reason),     bound(excused),
                                bound(absent),   bound(tardy), bound(truant),    bound(discipline),
                                bound(key),      keyHeader.CStr(), bound(code)};
        try {
            StepRowStatement(table, kUpsertRow, values, 11);
            return attendanceDatabase.Changes();
        } catch (const XException& e) {
            RowStatementFailed(e);
            // SQLite rolled the run's transaction back (a full disk): the two
            // statements below would run outside it, and the commit would fail
            // with a text that hides this cause.
            if (CacheTransactionLost()) {
                CacheLog(8, XString("Attendance: Upsert Row: ") + Detail(e));
                return -1;
            }
            // Preparing fails when the table has no key of these columns.
            if (!upsertRowStatement) upsertUnavailable = true;
        }
    }
    const CacheValues v(stdkey, date, key, keyHeader, code, reason, excused, absent, tardy, truant, discipline);
    const XString* values[] = {&v.code,  &v.excused, &v.absent, &v.tardy, &v.truant,
                               &v.discipline, &v.stdkey, &v.date, &v.key, &v.header};
    // The values are bound, never pasted into the statement. The reason
    // is not updated, and oldcode is left to the export.
    try {
        StepRowStatement(table, kUpdateRow, values, 10);
    } catch (const XException& e) {
        RowStatementFailed(e);
        XString text;
        text.Format(2048,
                    "UPDATE %s SET %s='%s', %s='%s', %s='%s', %s='%s', %s='%s', %s='%s' WHERE %s='%s' AND %s='%s' "
                    "AND %s='%s' AND %s='%s'",
                    table, "newcode", v.code.CStr(), "excused", v.excused.CStr(), "absent", v.absent.CStr(),
                    "tardy", v.tardy.CStr(), "truant", v.truant.CStr(), "discipline", v.discipline.CStr(),
                    "stdkey", v.stdkey.CStr(), "attdate", v.date.CStr(), KeyColumn(table), v.key.CStr(), "header",
                    v.header.CStr());
        CacheLog(8, XString("Attendance: Update Row: ") + text);
        CacheLog(8, XString("Attendance: Update Row: ") + Detail(e));
        return -1;
    }
    int changes = attendanceDatabase.Changes();
    return changes == 0 ? InsertCacheValues(table, v) : changes;
}

int GRXWriter::InsertAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                                   const XString& keyHeader, const XString& code, const XString& reason,
                                   const XString& excused, const XString& absent, const XString& tardy,
                                   const XString& truant, const XString& discipline) {
    return InsertCacheValues(
        table, CacheValues(stdkey, date, key, keyHeader, code, reason, excused, absent, tardy, truant, discipline));
}

int GRXWriter::InsertCacheValues(const char* table, const CacheValues& v) {
    // A row the SIS gives without a code is not worth a new cache row.
    if (v.code.Length() == 0) return 0;
    const XString* values[] = {&v.stdkey, &v.date,       &v.reason, &v.excused, &v.absent, &v.tardy,
                               &v.truant, &v.discipline, &v.key,    &v.header,  &v.code};
    try {
        StepRowStatement(table, kInsertRow, values, 11);
    } catch (const XException& e) {
        RowStatementFailed(e);
        XString text;
        text.Format(4096,
                    "INSERT INTO %s (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) VALUES ('%s', '%s', '%s', '%s', "
                    "'%s', '%s', '%s', '%s', '%s', '%s', '%s')",
                    table, "stdkey", "attdate", "reason", "excused", "absent", "tardy", "truant", "discipline",
                    KeyColumn(table), "header", "newcode", v.stdkey.CStr(), v.date.CStr(), v.reason.CStr(),
                    v.excused.CStr(), v.absent.CStr(), v.tardy.CStr(), v.truant.CStr(), v.discipline.CStr(),
                    v.key.CStr(), v.header.CStr(), v.code.CStr());
        CacheLog(8, XString("Attendance: Insert Row: ") + text);
        CacheLog(8, XString("Attendance: Insert Row: ") + Detail(e));
        return -1;
    }
    return attendanceDatabase.Changes();
}
