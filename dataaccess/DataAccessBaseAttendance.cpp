// The export of the changed rows of the attendance cache into the update file.
//
// Each cached row carries the code read last (newcode) and the code exported
// last (oldcode); a row whose codes differ is written into the update file and
// marked by copying newcode into oldcode, all of a header's rows by one
// statement on the export's own condition. The marks are made in one cache
// transaction that EndUpdate commits only once the update file is complete and
// waits under its pending name: the file reaches the host only with every row
// it carries marked, and a row is marked only in a file that reaches the host.
// So any failure from the export's first line to that commit (a read of the
// cache, a write of the file, a mark that fails or misses a row, SQLite rolling
// the transaction back on a full disk or an I/O error) fails the run and rolls
// the marks back: the file never gets its name, and the next run compares with
// the cache as it stands and sends what differs. Once codes can go back in the
// SIS, marks without their file would keep a code with the host that the SIS no
// longer holds, for good. A changed row without a readable date (NULL, empty, no
// date) is never written: the host cannot place it. It is counted and logged,
// and the mark takes it with the others, so it is reported in the run that
// would have sent it.
#include "DataAccessBase.h"

#include <string>
#include <unordered_map>

#include "AttendanceCache.h"
#include "XException.h"
#include "XTextFile.h"
#include "database.h"

using AttendanceCache::CacheCause;
using AttendanceCache::HeldByAnotherProcess;
using AttendanceCache::kNotSent;
using AttendanceCache::NotMarked;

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
                                    "CreateStudentDailyAttendanceFromDB"};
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
                                     "CreateStudentPeriodAttendanceFromDB"};
    ExportCachedAttendance(period);
}

void DataAccessBase::ExportCachedAttendance(const CachedAttendance& kind) {
    // Whether the cache was being marked (else read), for a cache error.
    bool marking = false;
    try {
        ExportCachedRows(kind, &marking);
    } catch (const sqlite::BusyError& e) {
        RollBackAttendanceMarks();
        throw XException(HeldByAnotherProcess(CacheFile().GetPath(), e).CStr(), 0);
    } catch (const sqlite::SqlError& e) {
        RollBackAttendanceMarks();
        const XString cache = CacheFile().GetPath();
        const XString text =
            marking ? NotMarked(cache, CacheCause(e), kNotSent)
                    : XString("The attendance cache ") + cache + " could not be read (" + CacheCause(e) + ")" + kNotSent;
        throw XException(text.CStr(), e.Code());
    } catch (const XException& e) {
        // The update file's own errors name the file and the cause.
        RollBackAttendanceMarks();
        throw XException((XString(e.what()) + kNotSent).CStr(), e.Code());
    } catch (...) {
        RollBackAttendanceMarks();
        throw;
    }
}

void DataAccessBase::ExportCachedRows(const CachedAttendance& kind, bool* marking) {
    if (!AttendanceTableExists(kind.table)) {
        PutJobText(kind.missingText);
        return;
    }
    PutLog(7, kind.startText);
    if (updateFile == nullptr) {
        PutLog(4, XString(kind.function) + ": no update file is open, nothing exported.");
        return;
    }
    if (!attendanceMarksPending) {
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
        *marking = false;
        // The rows of the export and the rows its mark changes are chosen by
        // the same condition, inside the one transaction: nothing else writes
        // the cache in between, so the mark meets the rows written. Rows of
        // the default header name may carry no header at all.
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

        // One mark for every row chosen, written or left out. It succeeds or
        // fails as a whole, and so does the run.
        *marking = true;
        sqlite::Query mark(attendanceDatabase);
        mark.Prepare((XString("UPDATE ") + kind.table + " SET oldcode = newcode" + changed).CStr(), header.CStr());
        PutLog(9, XString("Update Query: ") + mark.Sql());
        mark.Step();
        // A row the mark did not change (a trigger may refuse one quietly)
        // would go out in the file and stay unmarked: the next run would send
        // it again, and a code set back in the SIS meanwhile never.
        const int marked = attendanceDatabase.Changes();
        if (marked < written + leftOut)
            throw XException((XString("The attendance cache ") + CacheFile().GetPath() + " marked " + XString(marked) +
                              " of the " + XString(written + leftOut) + " exported rows of " + header +
                              " as sent")
                                 .CStr(),
                             0);
        PutLog(8, XString("Attendance Query: Wrote") + XString(written) + " records.");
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

void DataAccessBase::StartUpdate(XTextFile* file) {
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
        throw XException(NotMarked(CacheFile().GetPath(), CacheCause(e),
                                   ": the update file waits under its pending name for the next run.")
                             .CStr(),
                         0);
    }
    CacheRecordCommitted();
}

bool DataAccessBase::AttendanceMarksOpened() const { return attendanceMarksPending; }

void DataAccessBase::AbandonRun() {
    // No mark of a failed run may reach a commit.
    RollBackAttendanceMarks();
    GRXWriter::AbandonRun();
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
