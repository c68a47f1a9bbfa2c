// The export of the changed rows of the attendance cache into the update file.
//
// Each cached row carries the code read last (newcode) and the code exported
// last (oldcode); a row whose codes differ is written into the update file and
// marked by copying newcode into oldcode, all of a header's rows by one
// statement on the export's own condition. The marks are made in one cache
// transaction that EndUpdate commits only once the update file is complete and
// in place: a run that fails before that leaves the rows changed, and the next
// run exports them again instead of losing them. A changed row without a
// readable date (NULL, empty, no date) is never written: the host cannot place
// it. It is counted and logged, and the mark takes it with the others, so it
// is reported in the run that would have sent it. A failure that makes SQLite
// roll that transaction back (a full disk, an I/O error) takes the marks made
// before it, and nothing is marked after it in the run: a later mark would
// commit on its own.
#include "DataAccessBase.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "XException.h"
#include "XTextFile.h"
#include "database.h"

struct DataAccessBase::CachedAttendance {
    const char* table;
    const char* keyColumn;
    XVector<XString>* headerNames;
    const char* defaultHeader;
    const char* tableName;
    const char* fileName;
    const char* missingText;
    const char* startText;
    const char* function;  // names the export in its log lines
    bool savepoint;        // each header name's rows in a unit of their own
};

void DataAccessBase::CreateStudentAttendanceFromDB(bool filter) {
    CreateStudentDailyAttendanceFromDB(filter);
    CreateStudentPeriodAttendanceFromDB(filter);
}

void DataAccessBase::CreateStudentDailyAttendanceFromDB(bool) {
    const CachedAttendance daily = {"DAILY_ATT",
                                    "timeframe",
                                    &timeSlotHeaderNames,
                                    "AttTimeFrameRef",
                                    "Cached Daily Attendance",
                                    "StudentDailyAtt.grt",
                                    "Daily Attendance Table does not exist, skipping",
                                    "Exporting Daily Attendance from DB",
                                    "CreateStudentDailyAttendanceFromDB",
                                    false};
    ExportCachedAttendance(daily);
}

void DataAccessBase::CreateStudentPeriodAttendanceFromDB(bool) {
    const CachedAttendance period = {"PERIOD_ATT",
                                     "perkey",
                                     &periodHeaderNames,
                                     "AttPerRef",
                                     "Cached Period Attendance",
                                     "StudentPeriodAtt.grt",
                                     "Period Attendance Table does not exist, skipping",
                                     "Exporting Period Attendance from DB",
                                     "CreateStudentPeriodAttendanceFromDB",
                                     true};
    ExportCachedAttendance(period);
}

void DataAccessBase::ExportCachedAttendance(const CachedAttendance& kind) {
    if (!AttendanceTableExists(kind.table)) {
        PutJobText(kind.missingText);
        return;
    }
    PutLog(7, kind.startText);
    if (updateFile == nullptr) {
        PutLog(4, XString(kind.function) + ": no update file is open, nothing exported.");
        return;
    }
    if (!attendanceMarksPending && !attendanceMarksLost) {
        attendanceDatabase.Execute("begin transaction");
        attendanceMarksPending = true;
    }
    if (kind.headerNames->Count() == 0 && XString(kind.table) == "PERIOD_ATT") {
        kind.headerNames->Insert(new XString(kind.defaultHeader));
        PutLog(8,
               "CreateStudentPeriodAttendanceFromDB: Either no data returned or No Period Timeframe header set, "
               "assuming AttPerRef");
    }

    // Rows left out for their date, with the first few ("student S HEADER KEY",
    // and the text when there is one) for the log: those without a date apart
    // from those whose date cannot be read, as the rows read from the SIS are.
    const int kSamples = 5;
    int missingDates = 0, unreadableDates = 0;
    XString missingSamples, unreadableSamples;

    // The list is walked by index: nothing adds to it meanwhile.
    for (uint32_t h = 0; h < kind.headerNames->Count(); ++h) {
        const XString header = *kind.headerNames->At(h);
        const bool defaultHeader = header == kind.defaultHeader;
        BeginTable(kind.tableName, kind.fileName, false);
        ClearColumns();
        for (const char* field : {"AttStdRef", "AttDate", header.CStr(), "AttAttCodeRef", "AttAttReasonRef",
                                  "AttExcused", "AttAbs", "AttTardy", "AttTruant", "AttDiscipline"})
            AddField(field);
        WriteCurrentHeader(updateFile);

        int written = 0;
        int leftOut = 0;
        int unmarked = 0;
        XString lastUpdate;
        bool inUnit = false;
        // Once SQLite has rolled the marks back, the lines are still written
        // and go out again with the next run.
        const bool marking = !attendanceMarksLost;
        try {
            // The rows of the export and the rows its mark changes are chosen
            // by the same condition, inside the one transaction: nothing else
            // writes the cache in between, so the mark meets the rows written.
            // Rows of the default header name may carry no header at all.
            const XString changed =
                XString(" WHERE newcode IS NOT NULL AND (oldcode IS NULL OR oldcode <> newcode) AND ") +
                (defaultHeader ? "(header = %Q OR header = '' OR header IS NULL)" : "header = %Q");
            sqlite::Query selection(attendanceDatabase);
            // The header name goes in as a literal of SQLite's own quoting.
            selection.Prepare((XString("SELECT stdkey, attdate, reason, excused, absent, tardy, truant, discipline, ") +
                               kind.keyColumn + ", oldcode, newcode FROM " + kind.table + changed)
                                  .CStr(),
                              header.CStr());
            PutLog(9, XString("Attendance Query: ") + selection.Sql());

            if (kind.savepoint && marking) {
                attendanceDatabase.Execute("savepoint header_rows");
                inUnit = true;
            }
            // The columns by their places in the SELECT above.
            enum { kStdkey, kDate, kReason, kExcused, kAbsent, kTardy, kTruant, kDiscipline, kKey, kOldcode, kNewcode };
            static const int kTrailing[] = {kReason, kExcused, kAbsent, kTardy, kTruant, kDiscipline};
            // A year holds some 200 school days and every row one of them: each
            // date is formatted once.
            std::unordered_map<std::string, XString> dates;
            // A column's bytes go into the file as they are.
            auto copy = [&selection, this](int column) {
                int length = 0;
                const char* value = selection.ColumnText(column, &length);
                updateFile->WriteField(value, static_cast<uint32_t>(length));
            };
            while (selection.Step()) {
                int length = 0;
                const char* rawDate = selection.ColumnText(kDate, &length);
                const XString* date = nullptr;
                if (length > 0) {
                    std::string key(rawDate, static_cast<size_t>(length));
                    auto found = dates.find(key);
                    if (found == dates.end())
                        found = dates.emplace(key, XDate("YYYY-MM-DD", rawDate).Format(dateFormat)).first;
                    if (found->second.Length() > 0) date = &found->second;
                }
                if (date == nullptr) {
                    ++leftOut;
                    const bool missing = length == 0;
                    XString& samples = missing ? missingSamples : unreadableSamples;
                    if ((missing ? missingDates : unreadableDates)++ < kSamples) {
                        const char* student = selection.ColumnText(kStdkey, nullptr);
                        const char* key = selection.ColumnText(kKey, nullptr);
                        samples += XString(samples.Length() > 0 ? "; " : "") + "student " +
                                   (student != nullptr ? student : "") + " " + header + " " +
                                   (key != nullptr ? key : "") +
                                   (missing ? XString() : XString(": \"") + rawDate + "\"");
                    }
                    continue;
                }
                ++written;
                copy(kStdkey);
                updateFile->WriteField(*date);
                copy(kKey);
                copy(kNewcode);
                for (int column : kTrailing) copy(column);
                updateFile->EndLine();
            }
            selection.Reset();

            if (marking) {
                // One mark for every exported row. It succeeds or fails as a
                // whole: a failed mark marks nothing, and every row goes out
                // again next run (twice is harmless, never would not be).
                sqlite::Query mark(attendanceDatabase);
                mark.Prepare((XString("UPDATE ") + kind.table + " SET oldcode = newcode" + changed).CStr(),
                             header.CStr());
                lastUpdate = mark.Sql();
                mark.Step();
                // Rows the mark did not change (a trigger may refuse one quietly).
                unmarked = written + leftOut - attendanceDatabase.Changes();
                if (unmarked < 0) unmarked = 0;
                if (inUnit) {
                    inUnit = false;
                    attendanceDatabase.Execute("release header_rows");
                }
            } else {
                unmarked = written;
            }
            PutLog(8, XString("Attendance Query: Wrote") + XString(written) + " records.");
        } catch (const XException& e) {
            if (inUnit) {
                // The failed statement changed nothing; the unit ends with the lines written.
                try {
                    attendanceDatabase.Execute("release header_rows");
                } catch (const XException&) {
                }
            }
            // The failure is the mark's or the reading's: either way no row is marked.
            unmarked = written;
            PutLog(4, XString(kind.function) + (kind.savepoint ? " Warning: " : " Error: ") + e.what());
            PutLog(9, XString("Update Query: ") + lastUpdate);
            CheckAttendanceMarksKept(kind, e);
        }
        if (unmarked > 0) {
            PutLog(7, XString(kind.function) + " At least 1 update failed.");
            PutLog(7, XString(kind.function) + ": " + XString(unmarked) + " of " + XString(written) +
                          " exported rows could not be marked as exported.");
        }
        WriteHeaderEnd(updateFile);
        updateDate = Today();
        updateDateTime = Now();
        CloseQuery();
        ClearColumns();
        TableFinished();
        EndTable();
    }
    const auto logLeftOut = [&](int count, const char* why, const XString& samples) {
        if (count > 0)
            PutLog(4, XString(kind.tableName) + ": " + XString(count) + " rows left out: " + why + " (" + samples +
                          (count > kSamples ? "; ..." : "") + ").");
    };
    logLeftOut(unreadableDates, "their date cannot be read", unreadableSamples);
    logLeftOut(missingDates, "they have no date", missingSamples);
}

void DataAccessBase::CheckAttendanceMarksKept(const CachedAttendance& kind, const XException& failure) {
    if (!attendanceMarksPending || !attendanceDatabase.IsOpen() ||
        sqlite3_get_autocommit(attendanceDatabase.Handle()) == 0)
        return;
    attendanceMarksPending = false;
    attendanceMarksLost = true;
    const char* cause = failure.Detail() != nullptr && *failure.Detail() ? failure.Detail() : failure.what();
    PutLog(4, XString(kind.function) + ": The attendance cache rolled back this run's marks (" + cause +
                  "): no exported row is marked in this run; they all go out again with the next run.");
}

void DataAccessBase::StartUpdate(XTextFile* file) {
    attendanceMarksLost = false;
    RollBackAttendanceMarks();
    GRXWriter::StartUpdate(file);
}

void DataAccessBase::EndUpdate() {
    try {
        GRXWriter::EndUpdate();
    } catch (...) {
        RollBackAttendanceMarks();
        throw;
    }
}

void DataAccessBase::CommitAttendanceMarks() {
    if (!attendanceMarksPending) return;
    attendanceMarksPending = false;
    try {
        attendanceDatabase.Execute("commit transaction");
    } catch (const XException& e) {
        // The run fails before SchoolConfig.xml records the update. Whether the
        // commit reached the disk is not known (SQLite may fail once the
        // journal is gone): the update file waits under its pending name, and
        // the next run names it when the cache records its generation, or
        // removes it and sends its rows again.
        try {
            attendanceDatabase.Execute("rollback transaction");
        } catch (const XException&) {
        }
        const char* cause = e.Detail() != nullptr && *e.Detail() ? e.Detail() : e.what();
        throw XException((XString("The exported attendance rows could not be marked in the attendance cache (") +
                          cause + "): the update file waits under its pending name for the next run.")
                             .CStr(),
                         0);
    }
    CacheRecordCommitted();
}

void DataAccessBase::RollBackAttendanceMarks() {
    if (!attendanceMarksPending) return;
    attendanceMarksPending = false;
    try {
        attendanceDatabase.Execute("rollback transaction");
    } catch (const XException&) {
        // The cache was closed meanwhile, which ended the transaction.
    }
}
