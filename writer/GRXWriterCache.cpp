// The attendance cache, Attendance/Attendance.db under the GRX folder: opening
// and checking it before the run, creating and dropping its tables, blanking
// the re-read span, and its record of itself (CACHE_RECORD: the school, the
// update it was last brought up to, the number of PERIOD_ATT rows), which
// decides whether the cache is the run's memory, at the start and wherever
// the run takes the cache up again.
//
// Attendance is what parents and teachers act on, so a cache that cannot be
// opened, read or kept ends the run: a run that went on without it would send
// an update that misses changes and record an update date past them.
#include "GRXWriter.h"

#include "AttendanceCache.h"
#include "SchoolConfigXml.h"
#include "XException.h"
#include "XSystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace AttendanceCache;

namespace {

// What SQLite may leave beside a database file; a cache deleted without them
// could come back to life from its journal.
const char* const kCacheCompanions[] = {"-journal", "-wal", "-shm"};

// Open flags of the cache: read-write, create when missing.
const int kOpenReadWriteCreate = 6;
// Read-write without creating: a journal left by a run that was killed is
// rolled back, as the run's own open would.
const int kOpenReadWrite = 2;
const int kOpenReadOnly = 1;

// CREATE TABLE of both cache tables: the table, twelve columns, four key columns.
const char* const kCreateTableFormat =
    "CREATE TABLE %s (%s VARCHAR(100), %s DATETIME, %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), "
    "%s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(10), %s VARCHAR(100), "
    "%s VARCHAR(100), PRIMARY KEY (%s, %s, %s, %s))";

// Opens the cache for the run's writes. A commit must be on the disk, the
// journal's removal included, before the run names what it vouches for:
// otherwise a power cut brings the journal back, the next open rolls the
// marks back, and SchoolConfig.xml records an update the cache never got
// (the next run then finds the cache older and lost). FULL flushes the
// journal and the database; EXTRA flushes the folder after the journal goes.
void OpenCache(sqlite::Database& db, const char* path, int flags) {
    db.Open(path, flags);
    db.Execute("PRAGMA synchronous=EXTRA");
}

// The first column of a COUNT(*) that has stepped onto its row.
int64_t CountColumn(sqlite::Query& count) {
    const char* text = count.ColumnText(0);
    return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

// Whether the cache's record has the column of the last update file's stamp.
bool RecordHasStamp(sqlite::Database& db) {
    sqlite::Query columns(db);
    columns.Prepare("PRAGMA table_info(%s)", kRecordTable);
    while (columns.Step()) {
        const char* name = columns.StringColumn("name");
        if (name != nullptr && XString(name).ToLower() == "stamp") return true;
    }
    return false;
}

// The header name the export counts a row without one under.
const char* DefaultHeader(const char* table) {
    return XString(table) == kDailyTable ? "AttTimeFrameRef" : "AttPerRef";
}

}  // namespace

bool GRXWriter::SetAttendanceDatabase(const char* folder) {
    return OpenAttendanceDatabase(attendanceDatabase, folder);
}

bool GRXWriter::OpenAttendanceDatabase(sqlite::Database& db, const char* folder) {
    static const char* const kMethod = "SetAttendanceDatabase";
    // The run's own cache is looked up checked: a folder that cannot be looked
    // up is no folder to make anew.
    const XFileSpec::Lookup lookup = &db == &attendanceDatabase ? XFileSpec::kChecked : XFileSpec::kLenient;
    XFileSpec path(folder);
    path.MakeFolder();
    if (!path.Exists(lookup)) {
        PutLog(8, XString("Folder does not exist") + folder + " trying: " + grxFolder.GetPath(), kMethod);
        path = grxFolder;
    }
    // Folder failures pass to the caller.
    path.SetFolder(kCacheFolder);
    path.Create(lookup);
    path.SetName(kCacheFile);
    try {
        if (!db.IsOpen()) {
            OpenCache(db, path.GetPath(), kOpenReadWriteCreate);
            // The cache the run goes on with, also when the start found none.
            if (&db == &attendanceDatabase && heldCacheFile < 0) HoldCacheFile(path.GetPath());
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
        createTableFailure = CacheCause(e);
        return false;
    }
}

void GRXWriter::BlankNewCodeInSQLiteDB(const char* table, const XDate& from, const XDate& through) {
    XString fromText = from.Format(kCacheDatePattern);
    // The dates compare as text ("yyyy-mm-dd"): before the day after through.
    XDate after(through);
    after.Add(0, 0, 1);
    const XString afterText = after.Format(kCacheDatePattern);
    try {
        attendanceDatabase.Execute("UPDATE %s SET %s='' WHERE %s >= '%s' AND %s < '%s'", table, "newcode", "attdate",
                                   fromText.CStr(), "attdate", afterText.CStr());
        // Rows dated after the last day the run reads were cached by a run
        // whose clock or time zone stood later: blanked, they would go out
        // as deleted though the SIS still holds them.
        sqlite::Query later(attendanceDatabase);
        later.Prepare("SELECT MAX(attdate) FROM %s WHERE attdate >= '%s'", table, afterText.CStr());
        const char* newest = later.Step() ? later.ColumnText(0) : nullptr;
        if (newest != nullptr && *newest != 0)
            PutLog(4, XString("The attendance cache holds attendance dated up to ") + newest +
                          ", after the last day this run reads (" + through.Format(kCacheDatePattern) +
                          "): the clock or the time zone may have been set back since an earlier run. Those rows "
                          "are left as they are and read again once a run's day reaches them.");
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

XFileSpec GRXWriter::CacheFile() const {
    XFileSpec file(grxFolder);
    file.SetFolder(kCacheFolder);
    file.SetName(kCacheFile);
    return file;
}

void GRXWriter::CheckAttendanceDatabase() {
    const XFileSpec file = CacheFile();
    if (!file.Exists(XFileSpec::kChecked)) return;
    XString problem;
    XString heldBy;  // what the run says of a lock kept through the whole wait
    XString unread;  // what the run says of a read the system refused
    XFileSpec asFolder(file);
    asFolder.MakeFolder();
    if (asFolder.Exists(XFileSpec::kChecked)) {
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
            // A page the system would not read is no damage, though the check
            // reports it as a row like any damage: moving the cache away on
            // that advice would lose it over a read that may succeed next time.
            if (problem.Length() > 0 && db.FileErrno() != 0) {
                unread = CouldNotBeRead(file.GetPath(), XSystemError::Text(db.FileErrno()).c_str());
                problem = XString();
            }
            // Another process that is writing lets the check read, but would
            // stop the run's first write after the same wait: ask for the
            // write lock now, while nothing has changed. Other refusals (a
            // read-only file) are left to the write itself, as before.
            if (problem.Length() == 0 && unread.Length() == 0) {
                try {
                    db.Execute("BEGIN IMMEDIATE");
                    db.Execute("ROLLBACK");
                } catch (const sqlite::BusyError&) {
                    throw;
                } catch (const XException&) {
                }
            }
        } catch (const sqlite::BusyError& e) {
            heldBy = HeldByAnotherProcess(file.GetPath(), e);
        } catch (const XException& e) {
            if (SystemFailure(e))
                unread = CouldNotBeRead(file.GetPath(), e);
            else
                problem = Detail(e).Length() > 0 ? Detail(e) : XString("it cannot be opened");
        }
    }
    // A lock is no damage: moving the file away would lose the cache that the
    // other process is using; nor is a read the disk refused. Each error is
    // logged once, by the run that fails with it.
    if (heldBy.Length() > 0) throw XException(heldBy.CStr(), 0);
    if (unread.Length() > 0) throw XException(unread.CStr(), 0);
    if (problem.Length() == 0) return;
    const XString text = XString("Attendance: The attendance cache ") + file.GetPath() + " cannot be read (" +
                         problem +
                         "). It is left as it is: move it away or delete it, and the next run starts a new one.";
    throw XException(text.CStr(), 0);
}

bool GRXWriter::UpdateDateRecorded() const { return !updateDate.IsNull() && updateDate != XDate(0); }

XString GRXWriter::CacheSchoolKey() const { return (district + "|" + schoolNumber).ToLower(); }

XString GRXWriter::RecordedUpdate() const { return UpdateStamp(SchoolConfigUpdateDate(), SchoolConfigUpdateDateTime()); }

int GRXWriter::HoldCacheFile(const XString& path) {
    ReleaseCacheFile();
    heldCacheFile = ::open(XFileSpec::SystemPath(path.CStr(), XFileSpec::kChecked).c_str(), O_RDONLY | O_CLOEXEC);
    return heldCacheFile >= 0 ? 0 : errno;
}

void GRXWriter::ReleaseCacheFile() {
    if (heldCacheFile >= 0) ::close(heldCacheFile);
    heldCacheFile = -1;
}

XString GRXWriter::ReadCacheRecord(sqlite::Database& db, CacheRecord& record) {
    record = CacheRecord();
    if (!AttendanceTableExists(&db, kPeriodTable)) return " holds no attendance table";
    int64_t rows = 0;
    {
        sqlite::Query count(db);
        count.Prepare("SELECT COUNT(*) FROM %s", kPeriodTable);
        if (count.Step()) rows = CountColumn(count);
    }
    if (!AttendanceTableExists(&db, kRecordTable)) return " holds no record of the update it was brought up to";
    sqlite::Query query(db);
    // A record kept before the stamp was has none.
    query.Prepare(RecordHasStamp(db) ? "SELECT school, updated, periodrows, generation, stamp FROM %s"
                                     : "SELECT school, updated, periodrows, generation, NULL FROM %s",
                  kRecordTable);
    if (!query.Step()) return " holds no record of the update it was brought up to";
    const char* school = query.ColumnText(0);
    const char* updated = query.ColumnText(1);
    const char* counted = query.ColumnText(2);
    const char* generation = query.ColumnText(3);
    const char* stamp = query.ColumnText(4);
    record.generation = generation != nullptr ? std::strtoll(generation, nullptr, 10) : 0;
    record.stamp = stamp != nullptr ? stamp : "";
    record.school = school != nullptr ? school : "";
    record.updated = updated != nullptr ? updated : "";
    record.rows = counted != nullptr ? std::strtoll(counted, nullptr, 10) : -1;
    if (record.school != CacheSchoolKey()) return XString(" is another school's (") + record.school + ")";
    if (record.rows != rows)
        return XString(" holds ") + std::to_string(rows).c_str() + " attendance rows where its record counts " +
               std::to_string(record.rows).c_str();
    return XString();
}

void GRXWriter::CheckCacheRecord() {
    rereadAfterLostCache = false;
    cacheRecordKept = false;
    emptyCachePending = true;
    expectedRecord = CacheRecord();
    // As SchoolConfig.xml holds it, before the run's start moved a date in
    // the future back to today.
    startUpdate = UpdateStamp(ReadUpdateDate(grxFolder), ReadUpdateDateTime(grxFolder));
    const XFileSpec file = CacheFile();
    XString lost;
    if (!file.Exists(XFileSpec::kChecked)) {
        lost = " is missing";
    } else {
        // CheckAttendanceDatabase has opened it already: it can be read. The
        // descriptor comes first: the connection opened after it, and the
        // file at the path afterwards, are then the one it holds.
        if (const int error = HoldCacheFile(file.GetPath())) {
            if (XFileSpec::IsAbsence(error)) throw XException(RemovedOrReplaced(file.GetPath()).CStr(), 0);
            XThrow(static_cast<uint32_t>(error), "Attendance: The attendance cache %s could not be read (%s).",
                   file.GetPath(), XSystemError::Text(error).c_str());
        }
        ReleaseRowStatements();
        attendanceDatabase.Close();
        CacheRecord found;
        try {
            OpenCache(attendanceDatabase, file.GetPath(), kOpenReadWrite);
            lost = ReadCacheRecord(attendanceDatabase, found);
        } catch (const sqlite::BusyError& e) {
            throw XException(HeldByAnotherProcess(file.GetPath(), e).CStr(), 0);
        } catch (const XException& e) {
            // Only an answer of the cache tells that it is lost; a read the
            // system refused tells nothing.
            if (SystemFailure(e) || !attendanceDatabase.IsOpen())
                throw XException(CouldNotBeRead(file.GetPath(), e).CStr(), 0);
            // A record of another layout: not this program's.
            lost = XString(" holds a record that cannot be read (") + Detail(e) + ")";
        }
        if (lost.Length() == 0 && std::strcmp(found.updated.CStr(), startUpdate.CStr()) < 0)
            lost = XString(" was last brought up to an older update (") +
                   (found.updated.Length() > 0 ? found.updated : XString("none")) + ")";
        CheckHeldCacheFile();
        if (lost.Length() == 0) {
            cacheRecordKept = true;
            emptyCachePending = false;
            expectedRecord = found;
            return;
        }
    }
    if (!UpdateDateRecorded()) {
        // Nothing recorded, nothing lost: the whole year is read anyway.
        PutLog(7, XString("The attendance cache ") + file.GetPath() + lost + ": it is read anew.");
        return;
    }
    PutLog(4, XString("The attendance cache ") + file.GetPath() + lost +
                  ", though SchoolConfig.xml records an update date (" + updateDate.Format("mm/dd/yyyy") +
                  "): the whole school year is read and sent again. Attendance deleted in the SIS before this run "
                  "cannot be sent as deleted.");
    updateDate = XDate();
    updateDateTime = XDateTime();
    rereadAfterLostCache = true;
}

void GRXWriter::CheckHeldCacheFile() {
    const XString path = CacheFile().GetPath();
    struct stat held, there;
    // A stat that fails tells nothing of the file: only "no such file" says
    // the cache went. Each error is logged once, by the run that fails with it.
    if (heldCacheFile < 0) throw XException(RemovedOrReplaced(path).CStr(), 0);
    if (::fstat(heldCacheFile, &held) != 0) XFileSpec::LookUpFailed(path.CStr(), errno);
    if (CacheFile().Stat(&there, XFileSpec::kChecked) && held.st_dev == there.st_dev && held.st_ino == there.st_ino)
        return;
    throw XException(RemovedOrReplaced(path).CStr(), 0);
}

void GRXWriter::CheckHeldCache(bool record) {
    if (heldCacheFile < 0) return;
    const XFileSpec file = CacheFile();
    CheckHeldCacheFile();
    if (!record || !cacheRecordKept) return;
    // Through a connection of its own: what the file holds now, whatever the
    // run's connection keeps in its page cache or its open transaction.
    CacheRecord found;
    XString wrong;
    try {
        sqlite::Database fresh;
        fresh.Open(file.GetPath(), kOpenReadOnly);
        wrong = ReadCacheRecord(fresh, found);
    } catch (const sqlite::BusyError& e) {
        throw XException(HeldByAnotherProcess(file.GetPath(), e).CStr(), 0);
    } catch (const XException& e) {
        if (SystemFailure(e)) throw XException(CouldNotBeRead(file.GetPath(), e).CStr(), 0);
        wrong = Detail(e);
    }
    CheckHeldCacheFile();
    if (wrong.Length() == 0 && found.updated == expectedRecord.updated && found.rows == expectedRecord.rows &&
        found.generation == expectedRecord.generation)
        return;
    PutLog(8, XString("Attendance: Cache record changed: ") +
                  (wrong.Length() > 0 ? wrong
                                      : found.updated + " " + std::to_string(found.rows).c_str() + " " +
                                            std::to_string(found.generation).c_str()));
    throw XException(RemovedOrReplaced(file.GetPath()).CStr(), 0);
}

void GRXWriter::WriteCacheRecord(bool update) {
    try {
        WriteCacheRecordNow(update);
    } catch (const sqlite::BusyError&) {
        throw;
    } catch (const sqlite::SqlError& e) {
        XThrow(e.Code(), "Attendance: The record of the attendance cache %s could not be written (%s).",
               CacheFile().GetPath(), CacheCause(e).CStr());
    }
}

void GRXWriter::WriteCacheRecordNow(bool update) {
    CacheRecord record;
    record.school = CacheSchoolKey();
    record.updated = update ? RecordedUpdate() : cacheRecordKept ? expectedRecord.updated : startUpdate;
    // A cache read anew may hold a record of another layout.
    if (!cacheRecordKept) attendanceDatabase.Execute("DROP TABLE IF EXISTS %s", kRecordTable);
    attendanceDatabase.Execute(
        "CREATE TABLE IF NOT EXISTS %s (school TEXT, updated TEXT, periodrows INTEGER, generation INTEGER, "
        "stamp TEXT)",
        kRecordTable);
    if (!RecordHasStamp(attendanceDatabase)) attendanceDatabase.Execute("ALTER TABLE %s ADD COLUMN stamp TEXT", kRecordTable);
    record.generation = (cacheRecordKept ? expectedRecord.generation : 0) + 1;
    // The stamp goes with the marks of the file that carries it.
    record.stamp = update ? updateStamp : cacheRecordKept ? expectedRecord.stamp : XString();
    if (update && cacheRecordKept) {
        // The marks change no row's presence, and the export's transaction
        // keeps other writers out since the check before it: the count read
        // there stands (a full year's table takes a scan to count).
        record.rows = expectedRecord.rows;
    } else {
        sqlite::Query count(attendanceDatabase);
        count.Prepare("SELECT COUNT(*) FROM %s", kPeriodTable);
        record.rows = count.Step() ? CountColumn(count) : 0;
    }
    attendanceDatabase.Execute("DELETE FROM %s", kRecordTable);
    attendanceDatabase.Execute(
        "INSERT INTO %s (school, updated, periodrows, generation, stamp) VALUES (%Q, %Q, %lld, %lld, %Q)",
        kRecordTable, record.school.CStr(), record.updated.CStr(), static_cast<long long>(record.rows),
        static_cast<long long>(record.generation), record.stamp.Length() > 0 ? record.stamp.CStr() : nullptr);
    pendingRecord = record;
}

void GRXWriter::CacheRecordCommitted() {
    expectedRecord = pendingRecord;
    cacheRecordKept = true;
    emptyCachePending = false;
}

void GRXWriter::DeleteAttendanceDatabase() {
    // Prepared statements would keep the connection from closing.
    ReleaseRowStatements();
    attendanceDatabase.Close();
    ReleaseCacheFile();
    cacheRecordKept = false;
    // A cache that stays would be exported under the new configuration,
    // so a file that cannot be deleted fails the run.
    XFileSpec file(grxFolder);
    file.SetFolder(kCacheFolder);
    try {
        file.SetName(kCacheFile);
        file.Delete(XFileSpec::kChecked);
        for (const char* suffix : kCacheCompanions) {
            file.SetName(XString(kCacheFile) + suffix);
            file.Delete(XFileSpec::kChecked);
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
        // A read the system refused is no answer: "no table" would make the
        // cache lost, or skip its rows.
        if (SystemFailure(e)) throw;
        PutLog(8, XString("SQLite: Create Table Failed: ") + name + ": " + Detail(e));
        return false;
    }
}
