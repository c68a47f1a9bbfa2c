// The export of the changed rows of the attendance cache into the update file.
//
// Each cached row carries the code read last (newcode) and the code exported
// last (oldcode); a row whose codes differ is written into the update file and
// marked by copying newcode into oldcode. The marks are made in one cache
// transaction that EndUpdate commits only once the update file is complete and
// in place: a run that fails before that leaves the rows changed, and the next
// run exports them again instead of losing them.
#include "DataAccessBase.h"

#include <memory>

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

    // The list is walked by index: nothing adds to it meanwhile.
    for (uint32_t h = 0; h < kind.headerNames->Count(); ++h) {
        const XString header = *kind.headerNames->At(h);
        const bool defaultHeader = header == kind.defaultHeader;
        // Rows of the default header name may carry no header at all.
        const char* headerCondition =
            defaultHeader ? "(header = ?5 OR header = '' OR header IS NULL)" : "header = ?5";

        BeginTable(kind.tableName, kind.fileName, false);
        ClearColumns();
        for (const char* field : {"AttStdRef", "AttDate", header.CStr(), "AttAttCodeRef", "AttAttReasonRef",
                                  "AttExcused", "AttAbs", "AttTardy", "AttTruant", "AttDiscipline"})
            AddField(field);
        WriteCurrentHeader(updateFile);

        int written = 0;
        int unmarked = 0;
        XString lastUpdate;
        bool inUnit = false;
        try {
            sqlite::Query selection(attendanceDatabase);
            // The header name goes in as a literal of SQLite's own quoting.
            selection.Prepare(
                (XString("SELECT stdkey, attdate, reason, excused, absent, tardy, truant, discipline, ") +
                 kind.keyColumn + ", oldcode, newcode FROM " + kind.table +
                 " WHERE newcode IS NOT NULL AND (oldcode IS NULL OR oldcode <> newcode) AND " +
                 (defaultHeader ? "(header = %Q OR header = '' OR header IS NULL)" : "header = %Q"))
                    .CStr(),
                header.CStr());
            PutLog(9, XString("Attendance Query: ") + selection.Sql());

            sqlite::Query mark(attendanceDatabase);
            mark.Prepare("%s", (XString("UPDATE ") + kind.table + " SET oldcode = newcode WHERE stdkey IS ?1 AND "
                                "attdate IS ?2 AND " + kind.keyColumn + " IS ?3 AND newcode IS ?4 AND " +
                                headerCondition)
                                   .CStr());

            if (kind.savepoint) {
                attendanceDatabase.Execute("savepoint header_rows");
                inUnit = true;
            }
            while (selection.Step()) {
                ++written;
                auto column = [&selection](const char* name) { return XString(selection.StringColumn(name)); };
                const XString stdkey = column("stdkey");
                const XString attdate = column("attdate");
                const XString key = column(kind.keyColumn);
                const XString newcode = column("newcode");
                const char* rawDate = selection.StringColumn("attdate");
                updateFile->WriteField(stdkey);
                updateFile->WriteField(attdate.Length() == 0 ? XString()
                                                             : XDate("YYYY-MM-DD", attdate.CStr()).Format(dateFormat));
                updateFile->WriteField(key);
                updateFile->WriteField(newcode);
                for (const char* name : {"reason", "excused", "absent", "tardy", "truant", "discipline"})
                    updateFile->WriteField(column(name));
                updateFile->EndLine();

                // Every exported row is marked, whatever became of the rows before it.
                mark.BindText(1, selection.StringColumn("stdkey"));
                mark.BindText(2, rawDate);
                mark.BindText(3, selection.StringColumn(kind.keyColumn));
                mark.BindText(4, selection.StringColumn("newcode"));
                mark.BindText(5, header.CStr());
                lastUpdate = mark.Sql();
                mark.Step();
                if (attendanceDatabase.Changes() == 0) ++unmarked;
                mark.Reset();
            }
            if (inUnit) {
                inUnit = false;
                attendanceDatabase.Execute("release header_rows");
            }
            PutLog(8, XString("Attendance Query: Wrote") + XString(written) + " records.");
        } catch (const XException& e) {
            if (inUnit) {
                // What was marked so far stays with the lines already written.
                try {
                    attendanceDatabase.Execute("release header_rows");
                } catch (const XException&) {
                }
            }
            PutLog(4, XString(kind.function) + (kind.savepoint ? " Warning: " : " Error: ") + e.what());
            PutLog(9, XString("Update Query: ") + lastUpdate);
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
    if (!attendanceMarksPending) return;
    attendanceMarksPending = false;
    try {
        attendanceDatabase.Execute("commit transaction");
    } catch (const XException& e) {
        // The update file is in place; unmarked rows are only exported again.
        PutLog(4, XString("The exported attendance rows could not be marked: ") + e.what());
        try {
            attendanceDatabase.Execute("rollback transaction");
        } catch (const XException&) {
        }
    }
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
