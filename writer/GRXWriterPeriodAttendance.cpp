// Period (and daily) attendance into the cache: the SIS read in date windows,
// each row stored in the cache under its key, on a writer thread of its own
// while the next rows are read, all in one transaction.
//
// Attendance is what parents and teachers act on, so every write into the
// cache that fails ends the run: a run that blanked rows and could not refill
// them must not go on to export them with empty codes and record an update
// date past them.
#include "GRXWriter.h"

#include "AttendanceCache.h"
#include "CachePause.h"
#include "RowPostFault.h"
#include "SISExpHeaderField.h"
#include "SerialWorker.h"
#include "XException.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace AttendanceCache;

namespace {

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

// Rows are handed to the cache writer in batches of kRowBatch, with at most
// kWaitingBatches waiting: the reader runs ahead by at most some 4,000 rows.
const size_t kRowBatch = 512;
const size_t kWaitingBatches = 8;

// A school year's calendar spans some 300 days; one that spans more than this
// holds a date from another year (1900-01-01, a common default date), and the
// run reads a week's window for every week between.
const uint32_t kLongestSchoolYear = 400;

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

}  // namespace

void GRXWriter::StartAttTable(const char* table, bool blank, bool addDayFlag) {
    attendanceTableName = table;
    addDay = addDayFlag;
    PutLog(7, XString("Start Attendance Table at: ") + LogTimeStamp());
    // A cache that cannot be opened, or a table that is neither created
    // nor there already, would lose the run's attendance: the run stops, and
    // logs the error once. The cache whose record the start found matching is
    // the one opened here, checked again, and never made anew: a new one would
    // hold nothing to compare the re-read span with. A cache that did not
    // match is read into anew, and gets its tables where they are missing.
    CachePause::At(CachePause::kAtOpen);
    if (cacheRecordKept) {
        CheckHeldCache();
    } else {
        if (heldCacheFile >= 0) CheckHeldCacheFile();
        if (!SetAttendanceDatabase(grxFolder.GetPath()))
            throw XException(
                (XString("Attendance: The attendance cache could not be opened in ") + grxFolder.GetPath()).CStr(), 0);
        if (!CreateAttendanceTable(table) && !AttendanceTableExists(&attendanceDatabase, table)) {
            const XString text =
                XString("Attendance: The attendance table ") + table + " could not be created in the attendance cache " +
                CacheFile().GetPath() +
                (createTableFailure.Length() > 0 ? XString(" (") + createTableFailure + ")" : XString()) + ".";
            throw XException(text.CStr(), 0);
        }
    }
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

XDate LastWindowEnd(XDate cursor, const XDate& schoolStart, const XDate& schoolEnd, bool extendLastWindow,
                    bool addDay) {
    XDate windowStart, windowEnd;
    while (!NextDateWindow(cursor, windowStart, windowEnd, schoolStart, schoolEnd, extendLastWindow)) {
    }
    if (addDay && !windowEnd.IsNull()) windowEnd.Add(0, 0, 1);
    return windowEnd;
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
    // The dates stay as the calendar gives them (the school's to mend), but
    // the operator learns why the run reads so long, and which dates to look for.
    if (!schoolStart.IsNull() && !schoolEnd.IsNull() && schoolEnd > schoolStart &&
        schoolEnd.DayNumber() - schoolStart.DayNumber() > kLongestSchoolYear) {
        int windows = 0;
        XDate counted = cursor, from, to;
        for (bool last = false; !last; ++windows)
            last = NextDateWindow(counted, from, to, schoolStart, schoolEnd, extendLastWindow);
        PutLog(4, XString("The school calendar's first and last dates, ") + schoolStart.Format("YYYY-MM-DD") +
                      " and " + schoolEnd.Format("YYYY-MM-DD") + ", lie more than " +
                      XString(static_cast<int>(kLongestSchoolYear)) + " days apart: this run reads " +
                      XString(windows) + " attendance windows. Check the calendar for a wrong date.");
    }
    try {
        // A cache without a matching record holds nothing the run may compare
        // with: it is emptied in the transaction that reads it anew, so a run
        // stopped before the commit leaves it as it was, still not matching.
        if (emptyCachePending) attendanceDatabase.Execute("DELETE FROM %s", table);
        // Before the blanking, so that the rows named now are blanked too.
        NameDefaultHeaderRows(table);
        // Blank from where the first window will start reading, never earlier,
        // and no later than the windows or the run's day reach: a row blanked
        // and not read again goes out as deleted.
        if (blankPending) {
            blankPending = false;
            const XDate lastRead = LastWindowEnd(cursor, schoolStart, schoolEnd, extendLastWindow, addDay);
            const XDate today = Today();
            BlankNewCodeInSQLiteDB(table, cursor < schoolStart ? schoolStart : cursor,
                                   lastRead.IsNull() || today > lastRead ? today : lastRead);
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
        WriteCacheRecord(false);
        attendanceDatabase.Execute("commit transaction");
        CacheRecordCommitted();
    } catch (...) {
        PutLog(7, "Write Attendance Table: Failed with Error.  Cleaning up.");
        cacheTransactionOpen = false;
        // A lock that another process kept through the wait is no failure of
        // the cache: nothing of the run stays, as the check before the run
        // promises. Nor does anything of a whole year read again after a lost
        // cache: the next run must find the cache lost again, not a part of
        // the year behind the update date SchoolConfig.xml still records. Any
        // other failure keeps the rows stored before it, as when rows are
        // stored one by one, and names the cache.
        bool held = false;
        XString sqlFailure;
        uint32_t code = 0;
        try {
            throw;
        } catch (const sqlite::BusyError&) {
            held = true;
        } catch (const sqlite::SqlError& e) {
            sqlFailure = CacheCause(e);
            code = e.Code();
        } catch (...) {
        }
        const bool rollBack = held || rereadAfterLostCache;
        try {
            // The rows kept go with a record that counts them.
            if (!rollBack && !CacheTransactionLost()) WriteCacheRecord(false);
            attendanceDatabase.Execute(rollBack ? "rollback transaction" : "commit transaction");
            if (!rollBack) CacheRecordCommitted();
        } catch (const XException&) {
            // The connection must not stay inside the transaction.
            try {
                attendanceDatabase.Execute("rollback transaction");
            } catch (const XException&) {
            }
        }
        ClearAttendanceFilter();
        const XFileSpec cache = CacheFile();
        if (held) throw XException(HeldByAnotherProcess(cache.GetPath(), "database is locked").CStr(), 0);
        if (sqlFailure.Length() > 0)
            throw XException(
                (XString("Attendance: The attendance cache ") + cache.GetPath() + " could not be written (" +
                 sqlFailure + ").")
                    .CStr(),
                code);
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
    RowPostFault::Check();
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
        XThrow(0, "Attendance: The row of student %s on %s could not be stored in %s of the attendance cache %s.%s%s",
               row.stdkey.CStr(), row.date.Format(kCacheDatePattern).CStr(), table, CacheFile().GetPath(),
               rowFailure.Length() > 0 ? " Cause: " : "", rowFailure.CStr());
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
    rowFailure = CacheCause(e);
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
