// The names and texts the writer's attendance files share (GRXWriterConfigChange.cpp,
// GRXWriterCache.cpp, GRXWriterPeriodAttendance.cpp): the cache's file and
// tables, the form of a cached date and a table's key column, and what a run
// says when the cache is held by another process or taken from under it.
// Defined once here, so the clean-up, the cache and the writing of rows never
// disagree on them.
#pragma once

#include "XException.h"
#include "XString.h"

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

}  // namespace AttendanceCache
