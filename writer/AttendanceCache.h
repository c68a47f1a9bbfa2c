// The names and texts the writer's attendance files share (GRXWriterConfigChange.cpp,
// GRXWriterCache.cpp, GRXWriterPeriodAttendance.cpp): the cache's file and
// tables, the form of a cached date and a table's key column, and what a run
// says when the cache is held by another process or taken from under it.
// Defined once here, so the clean-up, the cache and the writing of rows never
// disagree on them.
#pragma once

#include "XException.h"
#include "XString.h"
#include "database.h"

namespace AttendanceCache {

const char* const kDailyTable = "DAILY_ATT";
const char* const kPeriodTable = "PERIOD_ATT";
// The cache's record of itself: which school, which update, how many
// PERIOD_ATT rows. A name of this program's own: UPDATECONFIG belongs to other
// software that may share the file.
const char* const kRecordTable = "CACHE_RECORD";
const char* const kCacheFolder = "Attendance";
const char* const kCacheFile = "Attendance.db";

// The date form of attdate; textual order is date order.
const char* const kCacheDatePattern = "yyyy-mm-dd";

inline const char* KeyColumn(const char* table) {
    return XString(table) == kDailyTable ? "timeframe" : "perkey";
}

// What the run says when another process keeps the cache locked: before the
// run and while it reads alike.
inline XString HeldByAnotherProcess(const XString& path, const XString& cause) {
    return XString("Attendance: The attendance cache ") + path + " is held by another process (" + cause +
           "). Nothing was changed; run again once that process has finished.";
}

inline XString Detail(const XException& e) { return XString(e.Detail()); }

// The same, with the cause SQLite gave for a lock it waited on in vain.
inline XString HeldByAnotherProcess(const XString& path, const XException& busy) {
    return HeldByAnotherProcess(path, Detail(busy).Length() > 0 ? Detail(busy) : XString("database is locked"));
}

// What the run says when the cache file it holds, or the one its start found,
// is no longer the file at its path: what the run stored (or was to compare
// with) went with it.
inline XString RemovedOrReplaced(const XString& path) {
    return XString("Attendance: The attendance cache ") + path +
           " was removed or replaced while this run used it. Nothing of this update was sent; run again.";
}

// The engine's error under e when the system under the cache failed (an I/O
// error, a full disk, no memory, a file that cannot be opened): a read that
// failed so says nothing of what the cache holds. Null for any other failure.
inline const sqlite::SqlError* SystemFailure(const XException& e) {
    const auto* error = dynamic_cast<const sqlite::SqlError*>(&e);
    return error != nullptr && error->IsSystemFailure() ? error : nullptr;
}

// The cause of a cache error as messages give it after the cache's path: the
// engine's (see sqlite::SqlError::Cause), else the exception's own text.
inline XString CacheCause(const XException& e) {
    if (const auto* error = dynamic_cast<const sqlite::SqlError*>(&e)) return XString(error->Cause().c_str());
    return Detail(e).Length() > 0 ? Detail(e) : XString(e.what());
}

// What the run says when the cache could not be read: the run decides nothing
// from a read that failed.
inline XString CouldNotBeRead(const XString& path, const XString& cause) {
    return XString("Attendance: The attendance cache ") + path + " could not be read (" + cause + ").";
}

inline XString CouldNotBeRead(const XString& path, const XException& e) {
    return CouldNotBeRead(path, CacheCause(e));
}

// What a failed export adds after its cause: the marks went back with it.
const char* const kNotSent = ": the update file was not sent; its rows go out with the next run.";

// What the run says when the exported rows could not be marked as sent, then
// what became of the update file (kNotSent, or where it waits).
inline XString NotMarked(const XString& path, const XString& cause, const char* outcome) {
    return XString("The exported attendance rows could not be marked in the attendance cache ") + path + " (" +
           cause + ")" + outcome;
}

}  // namespace AttendanceCache
