// A task for the attendance-update tests: the SIS attendance comes from memory
// and is filtered by the date windows the writer asks for, the engine's
// period-attendance step and a whole run are played as the engine plays them,
// and the cache is read back through SQL.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MemorySource.h"
#include "XClock.h"
#include "XTextFile.h"
#include "database.h"

namespace writertest {

// "now" for the attendance tests: a settable reading, optionally moving one
// second on at every reading (for the tests of two runs in one second).
struct TestClock {
    static XClock::Reading& Reading() {
        static XClock::Reading reading{2013, 3, 25, 13, 46, 7, 0};
        return reading;
    }
    static bool& Ticking() {
        static bool ticking = false;
        return ticking;
    }
    static XClock::Reading Read() {
        XClock::Reading now = Reading();
        if (Ticking()) {
            XDateTime next(XDate().SetYMD(now.year, now.month, now.day),
                           XTime(((now.hour * 60 + now.minute) * 60 + now.second) * 1000));
            next.Add(0, 0, 0, 0, 0, 1, 0);
            int y, m, d;
            next.date.GetYMD(&y, &m, &d);
            uint32_t ms = next.time.Milliseconds();
            Reading() = {y, m, d, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), 0};
        }
        return now;
    }
    static void Set(int year, int month, int day, int hour = 13, int minute = 46, int second = 7) {
        Reading() = {year, month, day, hour, minute, second, 0};
        Ticking() = false;
        XClock::Now = Read;
    }
};

class AttendanceSource : public MemorySource {
public:
    // The SIS attendance: {student, period, date as mm/dd/yyyy, code}.
    std::vector<Row> attendance;
    size_t dateColumn = 2;             // the cell of a row that holds its date
    std::vector<std::string> windows;  // "from..to" per window, YYYY-MM-DD
    bool filterCleared = false;
    XDate schoolStart = XDate().SetYMD(2012, 9, 3);
    XDate schoolEnd = XDate().SetYMD(2013, 6, 14);

    AttendanceSource() { dataSource = "KorvathDSN"; }

    // Called once the export has marked the rows (a test's hand on the run
    // before its update file gets its name).
    std::function<void()> onExported;
    // Called once the writer's start has checked the cache, before the update
    // begins (a test's hand on the run between the two).
    std::function<void()> onStarted;

    void FilterAttendance(const XDate& from, const XDate& to) override {
        windows.push_back(std::string(from.ToString().CStr()) + ".." + to.ToString().CStr());
        std::vector<Row> rows;
        for (const Row& row : attendance) {
            XDate date("mm/dd/yyyy", row[dateColumn].c_str());
            bool fromOk = from.IsNull() || from == XDate(0) || date >= from;
            bool toOk = to.IsNull() || to == XDate(0) || !(date > to);
            if (fromOk && toOk) rows.push_back(row);
        }
        SetRows(rows);
    }
    void ClearAttendanceFilter() override { filterCleared = true; }

    // The data layer's export of the changed period rows, in the layout it
    // gives them (the marking is reduced to one statement).
    void CreateAttendanceFromDB() override {
        BeginTable("Cached Period Attendance", "StudentPeriodAtt.grt", false);
        ClearColumns();
        for (const char* field : {"AttStdRef", "AttDate", "AttPerRef", "AttAttCodeRef", "AttAttReasonRef",
                                  "AttExcused", "AttAbs", "AttTardy", "AttTruant", "AttDiscipline"})
            AddField(field);
        WriteCurrentHeader(updateFile);
        sqlite::Query query(attendanceDatabase);
        query.Prepare("SELECT stdkey, attdate, perkey, newcode, reason, excused, absent, tardy, truant, discipline "
                      "FROM PERIOD_ATT WHERE newcode IS NOT NULL AND (oldcode IS NULL OR oldcode <> newcode) "
                      "ORDER BY stdkey, attdate, perkey");
        while (query.Step()) {
            for (const char* column : {"stdkey", "attdate", "perkey", "newcode", "reason", "excused", "absent",
                                       "tardy", "truant", "discipline"}) {
                const char* value = query.StringColumn(column);
                XString text(value ? value : "");
                if (std::string(column) == "attdate") text = XDate("YYYY-MM-DD", text.CStr()).Format(dateFormat);
                updateFile->WriteField(text);
            }
            updateFile->EndLine();
        }
        query.Finalize();
        attendanceDatabase.Execute("UPDATE PERIOD_ATT SET oldcode = newcode");
        if (onExported) onExported();
        WriteHeaderEnd(updateFile);
        ClearColumns();
        EndTable();
        updateDate = Today();
        updateDateTime = Now();
    }

    // The engine's period-attendance step.
    void ExportPeriodAttendance() {
        StartAttTable("PERIOD_ATT", true, false);
        AddSourceColumn(0, "AttStdRef");
        AddSourceColumn(1, "AttPerRef");
        AddSourceColumn(2, "AttDate");
        AddSourceColumn(3, "AttAttCodeRef");
        WriteAttendanceTable(schoolStart, schoolEnd, nullptr, false);
        ClearColumns();
        EndTable();
    }

    // One "run" as the engine drives the writer: the start step, the update
    // (flags bit value 2) and the end of the extraction. False when it failed.
    bool RunExtraction(const std::string& folder, int flags = 2, const char* version = "1.0.0") {
        onRun = [this](ParamMap, int runFlags) {
            StartGRXWriter();
            if (onStarted) onStarted();
            if (runFlags & 2) {
                XTextFile file('\t', "", "");
                StartUpdate(&file);
                ExportPeriodAttendance();
                ExportAttendanceFromDB();
                EndUpdate();
            }
            WriteSchoolConfig();
            return true;
        };
        ParamMap params;
        params.insert("path", QString::fromStdString(folder));
        params.insert("appVersion_", version);
        params.insert("appTitle_", "Korvath Bridge");
        params.insert("appType_", "Data Extractor");
        params.insert("appAlias_", "Korvath");
        params.insert("appShortName_", "Korvath");
        params.insert("appBuildDate_", "Oct 01 2013 09:00:00");
        return Execute(params, flags);
    }

    using BridgeTaskBase::district;
    using BridgeTaskBase::schoolNumber;
    using GRXWriter::globalFolder;
    using GRXWriter::overlapDays;
    using GRXWriter::periodHeaderNames;
    using GRXWriter::attendanceDatabase;
};

// The rows of a cache table as "stdkey|attdate|perkey|header|oldcode|newcode"
// (NULL as "~"), in key order.
inline std::vector<std::string> CacheRows(const std::string& cachePath, const char* table = "PERIOD_ATT") {
    sqlite::Database db;
    db.Open(cachePath.c_str(), 2);
    sqlite::Query query(db);
    query.Prepare("SELECT * FROM %s ORDER BY stdkey, attdate, perkey", table);
    std::vector<std::string> rows;
    while (query.Step()) {
        std::string row;
        for (const char* column : {"stdkey", "attdate", "perkey", "header", "oldcode", "newcode"}) {
            const char* value = query.StringColumn(column);
            row += std::string(row.empty() ? "" : "|") + (value ? value : "~");
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace writertest
