// The attendance cache seen through SQL: its table layout, how rows are
// stored and blanked, when a table may be dropped, the date windows, and how a
// failure inside the step leaves the cache and fails the run.
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <QTemporaryDir>

#include "AttendanceSource.h"
#include "RowPostFault.h"
#include "WriterTestSupport.h"
#include "XException.h"

using namespace writertest;

namespace {

class AttendanceCacheTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        TestClock::Set(2013, 3, 25);
        ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(Folder())));
    }

    std::string CachePath() const { return Folder() + "Attendance/Attendance.db"; }

    // A cache holding PERIOD_ATT, opened through the writer.
    void OpenCache() {
        ASSERT_TRUE(source.SetAttendanceDatabase(Folder().c_str()));
        ASSERT_TRUE(source.CreateAttendanceTable("PERIOD_ATT"));
    }
    void Sql(const char* sql) { source.attendanceDatabase.Execute(sql); }
    void Upsert(const char* stdkey, const char* date, const char* code, int expected) {
        EXPECT_EQ(expected, source.UpsertAttendanceRow("PERIOD_ATT", stdkey, XDate("YYYY-MM-DD", date), "3",
                                                       "AttPerRef", code, "", "", "", "", "", ""))
            << stdkey << " " << date << " " << code;
    }
    bool TableExists(const char* name) {
        return source.AttendanceTableExists(&source.attendanceDatabase, name);
    }

    AttendanceSource source;
};

TEST_F(AttendanceCacheTest, CreatesBothTablesWithTheirLayoutOnce) {
    OpenCache();
    ASSERT_TRUE(source.CreateAttendanceTable("DAILY_ATT"));
    EXPECT_TRUE(source.CreateAttendanceTable("OTHER_ATT"));  // other names: nothing, and no failure

    sqlite::Query query(source.attendanceDatabase);
    query.Prepare("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name");
    std::vector<std::string> tables;
    while (query.Step()) tables.push_back(std::string(query.StringColumn("name")) + ": " + query.StringColumn("sql"));
    query.Finalize();
    const char* columns =
        " VARCHAR(100), reason VARCHAR(100), excused VARCHAR(100), absent VARCHAR(100), tardy VARCHAR(100), "
        "truant VARCHAR(100), discipline VARCHAR(100), header VARCHAR(10), oldcode VARCHAR(100), newcode "
        "VARCHAR(100), PRIMARY KEY (stdkey, attdate, ";
    EXPECT_EQ((std::vector<std::string>{
                  std::string("DAILY_ATT: CREATE TABLE DAILY_ATT (stdkey VARCHAR(100), attdate DATETIME, timeframe") +
                      columns + "timeframe, header))",
                  std::string("PERIOD_ATT: CREATE TABLE PERIOD_ATT (stdkey VARCHAR(100), attdate DATETIME, perkey") +
                      columns + "perkey, header))"}),
              tables);

    // A second CREATE is refused by the engine; the table and its rows stay.
    Upsert("S1", "2013-03-04", "A", 1);
    EXPECT_FALSE(source.CreateAttendanceTable("PERIOD_ATT"));
    EXPECT_TRUE(source.Logged("8|Attendance: Create Table Failed: PERIOD_ATT: table PERIOD_ATT already exists|"));
    EXPECT_EQ(1u, CacheRows(CachePath()).size());
    // The name is matched exactly.
    EXPECT_TRUE(TableExists("PERIOD_ATT"));
    EXPECT_FALSE(TableExists("period_att"));
}

TEST_F(AttendanceCacheTest, UpsertsMarkNewAndChangedRows) {
    OpenCache();
    Upsert("S1", "2013-03-04", "A", 1);    // new: oldcode NULL
    Upsert("S2", "2013-03-04", "A", 1);
    Upsert("S3", "2013-03-04", "", 0);     // no code and not cached: nothing
    Sql("UPDATE PERIOD_ATT SET oldcode = newcode");  // what the export does
    Upsert("S1", "2013-03-04", "A", 1);    // same code: one row updated, unchanged
    Upsert("S2", "2013-03-04", "T", 1);    // another code: changed
    Upsert("a'b'c", "2013-03-05", "'E'", 1);  // single quotes are never stored
    // Values are bound: a value never changes the statement.
    Upsert("x', 'y'); DROP TABLE PERIOD_ATT; --", "2013-03-06", "A", 1);

    EXPECT_EQ((std::vector<std::string>{"S1|2013-03-04|3|AttPerRef|A|A", "S2|2013-03-04|3|AttPerRef|A|T",
                                        "abc|2013-03-05|3|AttPerRef|~|E",
                                        "x, y); DROP TABLE PERIOD_ATT; --|2013-03-06|3|AttPerRef|~|A"}),
              CacheRows(CachePath()));
}

// The same upserts give the same cache whether the table has the writer's key
// (one statement per row) or none that an upsert could name (a cache made
// elsewhere: UPDATE, then INSERT): an update keeps reason and oldcode and sets
// the code and the five counts; a row without a code only updates.
TEST_F(AttendanceCacheTest, AnUpdateKeepsReasonAndOldCodeWithOrWithoutTheKey) {
    const char* const tables[] = {
        nullptr,  // the writer's own
        "CREATE TABLE PERIOD_ATT (stdkey, attdate, perkey, header, newcode, oldcode, reason, excused, absent, "
        "tardy, truant, discipline)",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table ? "without a key" : "the writer's table");
        AttendanceSource writer;
        QTemporaryDir dir;
        ASSERT_TRUE(writer.SetGRXFolder(dir.path()));
        ASSERT_TRUE(writer.SetAttendanceDatabase(writer.GetGRXFolder().GetPath()));
        if (table)
            writer.attendanceDatabase.Execute(table);
        else
            ASSERT_TRUE(writer.CreateAttendanceTable("PERIOD_ATT"));
        auto upsert = [&](const char* code, const char* reason, const char* count, int expected) {
            EXPECT_EQ(expected, writer.UpsertAttendanceRow("PERIOD_ATT", "S1", XDate("YYYY-MM-DD", "2013-03-04"),
                                                           "3", "AttPerRef", code, reason, count, count, count,
                                                           count, count))
                << code;
        };
        upsert("A", "first", "1", 1);
        writer.attendanceDatabase.Execute("UPDATE PERIOD_ATT SET oldcode = newcode");
        upsert("T", "second", "2", 1);
        upsert("", "third", "3", 1);  // cached: updated to no code
        writer.attendanceDatabase.Execute("DELETE FROM PERIOD_ATT");
        upsert("", "fourth", "4", 0);  // not cached: nothing
        upsert("E", "fifth", "5", 1);
        upsert("U", "sixth", "6", 1);

        sqlite::Query query(writer.attendanceDatabase);
        query.Prepare("SELECT stdkey, attdate, perkey, header, oldcode, newcode, reason, excused, absent, tardy, "
                      "truant, discipline FROM PERIOD_ATT");
        std::vector<std::string> rows;
        while (query.Step()) {
            std::string row;
            for (const char* column : {"stdkey", "attdate", "perkey", "header", "oldcode", "newcode", "reason",
                                       "excused", "absent", "tardy", "truant", "discipline"}) {
                const char* value = query.StringColumn(column);
                row += std::string(row.empty() ? "" : "|") + (value ? value : "~");
            }
            rows.push_back(row);
        }
        EXPECT_EQ((std::vector<std::string>{"S1|2013-03-04|3|AttPerRef|~|U|fifth|6|6|6|6|6"}), rows);
    }
}

TEST_F(AttendanceCacheTest, BlanksNewCodesFromTheBoundaryDateThroughTheLastDayRead) {
    OpenCache();
    for (const char* date : {"2013-03-03", "2013-03-04", "2013-03-05", "2013-03-06", "2013-03-09"})
        Upsert("S1", date, "A", 1);
    source.BlankNewCodeInSQLiteDB("PERIOD_ATT", XDate("YYYY-MM-DD", "2013-03-04"), XDate("YYYY-MM-DD", "2013-03-05"));
    // Rows after the last day read are neither read nor blanked: blanked, they
    // would go out as deleted.
    EXPECT_EQ((std::vector<std::string>{"S1|2013-03-03|3|AttPerRef|~|A", "S1|2013-03-04|3|AttPerRef|~|",
                                        "S1|2013-03-05|3|AttPerRef|~|", "S1|2013-03-06|3|AttPerRef|~|A",
                                        "S1|2013-03-09|3|AttPerRef|~|A"}),
              CacheRows(CachePath()));
    EXPECT_TRUE(source.Logged("4|The attendance cache holds attendance dated up to 2013-03-09, after the last day "
                              "this run reads (2013-03-05): the clock or the time zone may have been set back since "
                              "an earlier run. Those rows are left as they are and read again once a run's day "
                              "reaches them.|"));
}

TEST_F(AttendanceCacheTest, DropsATableUnlessUpdateConfigRecordsARecentUpdate) {
    struct Case {
        const char* what;
        const char* updateConfig;  // rows of UPDATECONFIG, or null for no such table
        bool dropped;
    };
    // Now is 2013-03-25 13:46:07.
    const Case cases[] = {
        {"no UPDATECONFIG", nullptr, true},
        {"updated 11 hours ago", "('PERIOD_ATT', '2013-03-25 02:46:07.000')", false},
        {"updated 13 hours ago", "('PERIOD_ATT', '2013-03-25 00:46:07.000')", true},
        {"the last row counts", "('PERIOD_ATT', '2013-03-25 02:46:07.000'), ('PERIOD_ATT', '2013-03-20 00:00:00.000')",
         true},
        {"another element only", "('DAILY_ATT', '2013-03-25 12:00:00.000')", true},
        // A "never drop" time has no twelve hours after it in the calendar: it
        // is in the future, never a failure of the clean-up.
        {"never: 9999-12-31 12:00", "('PERIOD_ATT', '9999-12-31 12:00:00.000')", false},
        {"never: 9999-12-31 23:59", "('PERIOD_ATT', '9999-12-31 23:59:59.999')", false},
        {"9999-12-31 11:59", "('PERIOD_ATT', '9999-12-31 11:59:59.000')", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(source.SetAttendanceDatabase(Folder().c_str()));
        Sql("DROP TABLE IF EXISTS UPDATECONFIG; DROP TABLE IF EXISTS PERIOD_ATT");
        ASSERT_TRUE(source.CreateAttendanceTable("PERIOD_ATT"));
        if (c.updateConfig) {
            Sql("CREATE TABLE UPDATECONFIG (ELEMENT VARCHAR(20), UPDATED VARCHAR(30))");
            Sql((std::string("INSERT INTO UPDATECONFIG VALUES ") + c.updateConfig).c_str());
        }
        EXPECT_NO_THROW(source.DropAttendanceTable("PERIOD_ATT"));
        EXPECT_EQ(!c.dropped, TableExists("PERIOD_ATT"));
    }
    EXPECT_TRUE(source.Logged("8|Check SQLite Update Date: no such table: UPDATECONFIG|"));
    // A table that is not there is logged and passed over.
    Sql("DROP TABLE UPDATECONFIG");
    source.DropAttendanceTable("DAILY_ATT");
    EXPECT_TRUE(source.Logged("3|Failed to Drop table: DAILY_ATT: no such table: DAILY_ATT|"));
}

// A folder that is not there sends the cache to the GRX folder; deleting a
// cache that has no file closes it and says nothing.
TEST_F(AttendanceCacheTest, OpensUnderTheGrxFolderWhenTheFolderIsMissing) {
    std::string missing = Folder() + "missing";
    ASSERT_TRUE(source.SetAttendanceDatabase(missing.c_str()));
    EXPECT_TRUE(source.Logged("8|Folder does not exist" + missing + " trying: " + Folder() + "|SetAttendanceDatabase"));
    EXPECT_TRUE(FileExists(CachePath()));
    EXPECT_FALSE(QDir(QString::fromStdString(missing)).exists());

    ASSERT_EQ(0, std::remove(CachePath().c_str()));
    size_t lines = source.log.size();
    source.DeleteAttendanceDatabase();
    EXPECT_FALSE(source.attendanceDatabase.IsOpen());
    EXPECT_EQ(lines, source.log.size());
}

TEST(NextDateWindowTest, SevenDayWindowsUpToTodayWithinTheSchoolYear) {
    struct Case {
        const char* what;
        const char* today;
        const char* cursor;  // "" for null
        bool extend;
        std::vector<std::string> windows;
    };
    const Case cases[] = {
        {"a recorded date", "2013-03-25", "2013-03-06", false,
         {"2013-03-06..2013-03-12", "2013-03-12..2013-03-18", "2013-03-18..2013-03-24", "2013-03-24..2013-03-25"}},
        {"no recorded date starts at the school start", "2012-09-12", "", false,
         {"2012-09-03..2012-09-09", "2012-09-09..2012-09-12"}},
        {"six days before the limit is the last window", "2013-03-25", "2013-03-19", false,
         {"2013-03-19..2013-03-25"}},
        {"today after the school end", "2013-07-01", "2013-06-10", false, {"2013-06-10..2013-06-14"}},
        {"today before the school start", "2012-08-01", "", false, {"2012-09-03..2012-09-03"}},
        {"the last window extended by a day", "2013-03-25", "2013-03-19", true, {"2013-03-19..2013-03-26"}},
    };
    const XDate start("YYYY-MM-DD", "2012-09-03"), end("YYYY-MM-DD", "2013-06-14");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XDate today("YYYY-MM-DD", c.today);
        int y, m, d;
        today.GetYMD(&y, &m, &d);
        TestClock::Set(y, m, d);
        XDate cursor("YYYY-MM-DD", c.cursor), from, to;
        std::vector<std::string> windows;
        for (bool last = false; !last && windows.size() < 10;) {
            last = NextDateWindow(cursor, from, to, start, end, c.extend);
            windows.push_back(std::string(from.ToString().CStr()) + ".." + to.ToString().CStr());
        }
        EXPECT_EQ(c.windows, windows);
    }
    XClock::Now = XClock::SystemNow;
}

// The example of a recorded update date: 2013-03-20, no overlap recorded (14
// days), today 2013-03-25.
TEST_F(AttendanceCacheTest, RereadsTheOverlapAndKeepsAnEmptyCodeForRowsGoneFromTheSis) {
    // The update date as the run's start reads it.
    source.updateDate = XDate("YYYY-MM-DD", "2013-03-20");
    OpenCache();
    Upsert("S1", "2013-03-05", "A", 1);  // before the overlap: kept as it is
    Upsert("S1", "2013-03-06", "A", 1);  // re-read: gone from the SIS
    Upsert("S2", "2013-03-07", "A", 1);  // re-read: still there
    Sql("UPDATE PERIOD_ATT SET oldcode = newcode");
    source.attendance = {{"S2", "3", "03/07/2013", "A"}, {"S3", "4", "03/20/2013", "T"}};

    source.ExportPeriodAttendance();

    EXPECT_EQ((std::vector<std::string>{"2013-03-06..2013-03-12", "2013-03-12..2013-03-18", "2013-03-18..2013-03-24",
                                        "2013-03-24..2013-03-25"}),
              source.windows);
    EXPECT_EQ((std::vector<std::string>{"S1|2013-03-05|3|AttPerRef|A|A", "S1|2013-03-06|3|AttPerRef|A|",
                                        "S2|2013-03-07|3|AttPerRef|A|A", "S3|2013-03-20|4|AttPerRef|~|T"}),
              CacheRows(CachePath()));
    EXPECT_EQ(XString("14"), source.overlapDays);
    ASSERT_EQ(1u, source.periodHeaderNames.Count());
    EXPECT_EQ(XString("AttPerRef"), *source.periodHeaderNames.At(0));
    EXPECT_TRUE(source.filterCleared);
    EXPECT_TRUE(source.Logged("7|Reading Student Period Attendance (03/06/2013 to 03/12/2013)...|"
                              "BridgeTaskBase::PutJobText"));
}

// Rows whose header is NULL or empty (caches written before header names were
// stored; the export sends them as the default header's) are the default
// header's: a row read now for the same student, period and date meets them
// under its key, so one key holds one row and gives one line in the update
// file. The oldest row's oldcode is kept, so a code the host has is not sent
// again. Where a cache holds both already (the two lines of one key went out
// last time and the host may have taken either), the named row stays and goes
// out again; another header's rows are left as they are.
TEST_F(AttendanceCacheTest, RowsWithoutAHeaderAreTheDefaultHeadersAndMeetItsNewRows) {
    source.updateDate = XDate("YYYY-MM-DD", "2013-03-20");
    OpenCache();
    Sql("INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, oldcode, newcode) VALUES "
        "('S0', '2013-03-01', '3', NULL, 'A', 'A'), "             // before the overlap: named, kept
        "('S1', '2013-03-20', '3', '', 'A', 'A'), "               // read again with another code
        "('S2', '2013-03-20', '3', NULL, 'A', 'A'), "             // read again with the same code
        "('S3', '2013-03-20', '3', '', '', ''), "                 // beside a named row of its key
        "('S3', '2013-03-20', '3', 'AttPerRef', 'T', 'T'), "
        "('S4', '2013-03-20', '3', '', 'A', 'A'), "               // gone from the SIS
        "('S5', '2013-03-20', '3', NULL, 'A', 'A'), "             // both forms under one key
        "('S5', '2013-03-20', '3', '', 'A', 'A'), "
        "('S6', '2013-03-20', 'H', 'AttHomeroom', 'A', 'A')");    // another header
    source.attendance = {{"S1", "3", "03/20/2013", "T"}, {"S2", "3", "03/20/2013", "A"},
                         {"S3", "3", "03/20/2013", "T"}, {"S5", "3", "03/20/2013", "A"}};

    source.ExportPeriodAttendance();

    EXPECT_EQ((std::vector<std::string>{"S0|2013-03-01|3|AttPerRef|A|A", "S1|2013-03-20|3|AttPerRef|A|T",
                                        "S2|2013-03-20|3|AttPerRef|A|A", "S3|2013-03-20|3|AttPerRef|~|T",
                                        "S4|2013-03-20|3|AttPerRef|A|", "S5|2013-03-20|3|AttPerRef|~|A",
                                        "S6|2013-03-20|H|AttHomeroom|A|"}),
              CacheRows(CachePath()));
}

// Rows before the school start are never read again, so they keep their codes
// even when the overlap reaches back past the start.
TEST_F(AttendanceCacheTest, BlanksNothingBeforeTheSchoolStart) {
    source.updateDate = XDate("YYYY-MM-DD", "2012-09-10");
    TestClock::Set(2012, 9, 12);
    OpenCache();
    Upsert("S1", "2012-08-30", "A", 1);
    Upsert("S1", "2012-09-04", "A", 1);

    source.ExportPeriodAttendance();

    EXPECT_EQ((std::vector<std::string>{"2012-09-03..2012-09-09", "2012-09-09..2012-09-12"}), source.windows);
    EXPECT_EQ((std::vector<std::string>{"S1|2012-08-30|3|AttPerRef|~|A", "S1|2012-09-04|3|AttPerRef|~|"}),
              CacheRows(CachePath()));
}

// The school dates are taken as the calendar gives them, but a calendar whose
// first and last dates lie more than 400 days apart (one row of 1900-01-01, a
// common default date, makes the school year a century long) is named at
// level 4 with both dates and the number of windows the run reads, which is
// what it then reads: the whole span on a first run, the overlap on.
TEST_F(AttendanceCacheTest, ASchoolYearOfMoreThan400DaysIsNamedWithItsWindows) {
    const struct {
        const char* what;
        const char* start;
        const char* end;
        const char* updateDate;  // null: none recorded
        size_t windows;          // 0: no warning
    } cases[] = {
        {"a row of 1900", "1900-01-01", "2013-06-14", nullptr, 6893},
        {"a row of 1900 with an update date", "1900-01-01", "2013-06-14", "2013-03-20", 4},
        {"400 days", "2012-05-10", "2013-06-14", nullptr, 0},
        {"401 days", "2012-05-09", "2013-06-14", nullptr, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AttendanceSource run;
        ASSERT_TRUE(run.SetGRXFolder(QString::fromStdString(Folder() + c.what)));
        run.schoolStart = XDate("YYYY-MM-DD", c.start);
        run.schoolEnd = XDate("YYYY-MM-DD", c.end);
        if (c.updateDate != nullptr) {
            run.updateDate = XDate("YYYY-MM-DD", c.updateDate);
            ASSERT_TRUE(run.SetAttendanceDatabase((Folder() + c.what).c_str()));
        }

        run.ExportPeriodAttendance();

        std::vector<std::string> warnings;
        for (const auto& line : run.log)
            if (line.rfind("4|", 0) == 0) warnings.push_back(line);
        if (c.windows == 0) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        EXPECT_EQ(c.windows, run.windows.size());
        EXPECT_EQ((std::vector<std::string>{"4|The school calendar's first and last dates, " + std::string(c.start) +
                                            " and " + c.end + ", lie more than 400 days apart: this run reads " +
                                            std::to_string(c.windows) +
                                            " attendance windows. Check the calendar for a wrong date.|"}),
                  warnings);
    }
}

// Header names decide what a column is: a period range gives one row per
// number, a count of excused absences gives the excused flag, and headers the
// cache does not know are passed over; of all these warnings the writer logs
// only the first of its life.
TEST_F(AttendanceCacheTest, ColumnsAreReadByTheirHeaderNames) {
    struct Case {
        const char* what;
        const char* rangeStart;
        const char* rangeEnd;
        std::vector<std::string> rows;  // empty: the step fails
    };
    const Case cases[] = {
        {"a range", "3", "5",
         {"S1|2013-03-20|3|AttPerRef|~|A", "S1|2013-03-20|4|AttPerRef|~|A", "S1|2013-03-20|5|AttPerRef|~|A"}},
        {"a range at the top of the int range", "2147483647", "2147483647",
         {"S1|2013-03-20|2147483647|AttPerRef|~|A"}},
        {"a range that is not numeric", "3A", "5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttendanceSource source;
        ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(Folder() + c.what)));
        source.dateColumn = 3;
        source.attendance = {{"S1", c.rangeStart, c.rangeEnd, "03/20/2013", "A", "0", "x", "y"}};
        source.StartAttTable("PERIOD_ATT", true, false);
        const char* headers[] = {"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttDate",
                                 "AttAttCodeRef", "AttExcAbs", "AttBogus", "AttOther"};
        for (size_t i = 0; i < 8; ++i) source.AddSourceColumn(i, headers[i]);
        if (c.rows.empty()) {
            EXPECT_THROW(source.WriteAttendanceTable(source.schoolStart, source.schoolEnd, nullptr, false),
                         XException);
            EXPECT_TRUE(source.Logged("3|SQLite Attendance: Unsupported header: AttPerRef, cannot continue because "
                                      "Periods or Timeframes are not numeric.|"));
            continue;
        }
        source.WriteAttendanceTable(source.schoolStart, source.schoolEnd, nullptr, false);
        std::string cache = Folder() + c.what + "/Attendance/Attendance.db";
        EXPECT_EQ(c.rows, CacheRows(cache));
        sqlite::Database db;
        db.Open(cache.c_str(), 2);
        sqlite::Query query(db, "SELECT DISTINCT excused, absent FROM PERIOD_ATT");
        ASSERT_TRUE(query.Step());
        EXPECT_EQ(std::string("N|0"), std::string(query.StringColumn("excused")) + "|" + query.StringColumn("absent"));
        int warnings = 0;
        for (const auto& line : source.log) warnings += line.rfind("4|", 0) == 0;
        EXPECT_EQ(1, warnings);
        EXPECT_TRUE(source.Logged("4|SQLite Attendance: Untested header: AttExcAbs, please ensure this is tested|"));
    }
}

// A failure in the second window: what was written stays (committed), the
// filter is forgotten, the connection is out of the transaction, and the
// failure reaches the caller.
TEST_F(AttendanceCacheTest, AFailureInsideAWindowCommitsWhatWasWrittenAndFails) {
    TestClock::Set(2012, 9, 12);
    source.attendance = {{"S1", "1", "09/04/2012", "A"}, {"S2", "1", "09/10/2012", "A"},
                         {"S3", "1", "09/11/2012", "T"}};
    source.FailConverterAt(1);  // the second row of a window: only the second window has one

    EXPECT_THROW(source.ExportPeriodAttendance(), XException);

    EXPECT_TRUE(source.Logged("7|Write Attendance Table: Failed with Error.  Cleaning up.|"));
    EXPECT_TRUE(source.filterCleared);
    EXPECT_EQ((std::vector<std::string>{"S1|2012-09-04|1|AttPerRef|~|A", "S2|2012-09-10|1|AttPerRef|~|A"}),
              CacheRows(CachePath()));
    EXPECT_NO_THROW(Sql("begin transaction; commit transaction"));
}

// A window whose query cannot be opened is a failure, not a window without
// rows: the step fails, what was written stays, the filter is forgotten.
TEST_F(AttendanceCacheTest, AWindowThatCannotBeOpenedFailsTheStep) {
    TestClock::Set(2012, 9, 12);
    source.attendance = {{"S1", "1", "09/04/2012", "A"}};
    source.FailOpen(true);

    try {
        source.ExportPeriodAttendance();
        FAIL() << "a query that could not be opened passed for an empty window";
    } catch (const XException& e) {
        EXPECT_STREQ("Write Attendance Table: The query of Student Period Attendance (09/03/2012 to 09/09/2012) "
                     "could not be opened.",
                     e.what());
    }
    EXPECT_TRUE(source.Logged("7|Open table Student Period Attendance failed, skipping.|"));
    EXPECT_TRUE(source.Logged("7|Write Attendance Table: Failed with Error.  Cleaning up.|"));
    EXPECT_TRUE(source.filterCleared);
    EXPECT_TRUE(CacheRows(CachePath()).empty());
    EXPECT_NO_THROW(Sql("begin transaction; commit transaction"));
}

// A row without a readable date is left out: the date is part of the cache's
// key. A row with no date at all has no date that cannot be read: the two
// kinds are counted and logged apart, each with its first rows.
TEST_F(AttendanceCacheTest, RowsWithoutADateAreLeftOutAndLoggedApartFromDatesThatCannotBeRead) {
    // A window query that lets rows without a date through.
    struct Unfiltered : AttendanceSource {
        void FilterAttendance(const XDate&, const XDate&) override { SetRows(attendance); }
    } unfiltered;
    ASSERT_TRUE(unfiltered.SetGRXFolder(QString::fromStdString(Folder() + "unfiltered")));
    TestClock::Set(2012, 9, 5);  // one window
    unfiltered.attendance = {{"S1", "1", "", "A"},
                             {"S2", "2", "02/30/2012", "A"},
                             {"S3", "3", "", "T"},
                             {"S4", "1", "09/04/2012", "A"}};

    unfiltered.ExportPeriodAttendance();

    EXPECT_EQ(std::vector<std::string>{"S4|2012-09-04|1|AttPerRef|~|A"},
              CacheRows(Folder() + "unfiltered/Attendance/Attendance.db"));
    std::vector<std::string> warnings;
    for (const auto& line : unfiltered.log)
        if (line.rfind("4|", 0) == 0) warnings.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  "4|Student Period Attendance: 1 rows left out: their date cannot be read (student S2 AttPerRef 2: "
                  "\"02/30/2012\").|",
                  "4|Student Period Attendance: 2 rows left out: they have no date (student S1 AttPerRef 1; "
                  "student S3 AttPerRef 3).|"}),
              warnings);
}

// Every cache write that fails ends the step with an exception, so the run
// fails instead of exporting blanked rows.
TEST(AttendanceCacheFailureTest, ACacheWriteThatFailsFailsTheStep) {
    struct Case {
        const char* what;
        const char* setUp;  // SQL run on the cache first; null: "Attendance" is a file
        const char* logged;
        // The step's error, when it is its own (the run logs it once); CACHE
        // stands for the cache's path.
        const char* error = nullptr;
    };
    const Case cases[] = {
        {"the cache cannot be opened", nullptr, "8|Set Database: unable to open database file|SetAttendanceDatabase"},
        {"the table is neither created nor there", "CREATE VIEW PERIOD_ATT AS SELECT 1 AS stdkey",
         "8|Attendance: Create Table Failed: PERIOD_ATT: view PERIOD_ATT already exists|",
         "Attendance: The attendance table PERIOD_ATT could not be created in the attendance cache CACHE (view "
         "PERIOD_ATT already exists)."},
        {"the blanking fails",
         "CREATE TABLE PERIOD_ATT (stdkey, attdate, perkey, header, newcode, oldcode, reason, excused, absent, "
         "tardy, truant, discipline, PRIMARY KEY (stdkey, attdate, perkey, header));"
         "INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, newcode) VALUES ('S1', '2012-09-04', '1', "
         "'AttPerRef', 'A');"
         "CREATE TRIGGER refuse BEFORE UPDATE OF newcode ON PERIOD_ATT WHEN NEW.newcode = '' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "8|Attendance::BlankNewCodeInSQLiteDB: refused|"},
        {"a row cannot be stored",
         "CREATE TABLE PERIOD_ATT (stdkey, attdate, perkey, header, newcode, oldcode, reason, excused, absent, "
         "tardy, truant, discipline, PRIMARY KEY (stdkey, attdate, perkey, header));"
         "CREATE TRIGGER refuse BEFORE INSERT ON PERIOD_ATT WHEN NEW.stdkey = 'S2' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "8|Attendance: Insert Row: INSERT INTO PERIOD_ATT (stdkey, attdate, reason, excused, absent, tardy, "
         "truant, discipline, perkey, header, newcode) VALUES ('S2', '2012-09-05', '', '', '', '', '', '', '1', "
         "'AttPerRef', 'A')|"},
        {"a cached row cannot be updated",
         "CREATE TABLE PERIOD_ATT (stdkey, attdate, perkey, header, newcode, oldcode, reason, excused, absent, "
         "tardy, truant, discipline, PRIMARY KEY (stdkey, attdate, perkey, header));"
         "INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, newcode) VALUES ('S2', '2012-09-05', '1', "
         "'AttPerRef', 'T');"
         "CREATE TRIGGER refuse BEFORE UPDATE ON PERIOD_ATT WHEN NEW.newcode = 'A' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "8|Attendance: Update Row: UPDATE PERIOD_ATT SET newcode='A', excused='', absent='', tardy='', truant='', "
         "discipline='' WHERE stdkey='S2' AND attdate='2012-09-05' AND perkey='1' AND header='AttPerRef'|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        std::string folder = dir.path().toStdString() + "/";
        if (c.setUp) {
            QDir().mkpath(QString::fromStdString(folder + "Attendance"));
            sqlite::Database db;
            db.Open((folder + "Attendance/Attendance.db").c_str(), 6);
            db.Execute(c.setUp);
        } else {
            WriteBytes(folder + "Attendance", "a file, not a folder");
        }
        TestClock::Set(2012, 9, 12);
        AttendanceSource source;
        ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(folder)));
        source.attendance = {{"S1", "1", "09/04/2012", "A"}, {"S2", "1", "09/05/2012", "A"}};

        try {
            source.ExportPeriodAttendance();
            ADD_FAILURE() << "no exception";
        } catch (const XException& e) {
            if (c.error != nullptr) {
                std::string error = c.error;
                error.replace(error.find("CACHE"), 5, folder + "Attendance/Attendance.db");
                EXPECT_EQ(error, e.what());
            }
        }
        EXPECT_TRUE(source.Logged(c.logged));
    }
    XClock::Now = XClock::SystemNow;
}

// A cache under folder whose PERIOD_ATT refuses to take the row of student.
void MakeRefusingCache(const std::string& folder, const char* student) {
    QDir().mkpath(QString::fromStdString(folder + "Attendance"));
    sqlite::Database db;
    db.Open((folder + "Attendance/Attendance.db").c_str(), 6);
    db.Execute("CREATE TABLE PERIOD_ATT (stdkey, attdate, perkey, header, newcode, oldcode, reason, excused, "
               "absent, tardy, truant, discipline, PRIMARY KEY (stdkey, attdate, perkey, header))");
    db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON PERIOD_ATT WHEN NEW.stdkey = %Q "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
               student);
}

// The rows go into the cache on the writer's thread, in batches, while the SIS
// is read. A row that cannot be stored among thousands ends the step with its
// own text; the rows read before it are stored (and committed with the step,
// as when rows are stored one by one), none after it, and the next window is
// never read. The text gives SQLite's cause.
TEST(AttendanceCacheFailureTest, ARowThatFailsAmongManyEndsTheStepWithItsOwnText) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    MakeRefusingCache(folder, "S01500");
    TestClock::Set(2012, 9, 12);
    AttendanceSource source;
    ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(folder)));
    std::vector<std::string> before;
    for (int i = 0; i < 4000; ++i) {
        char key[16];
        snprintf(key, sizeof key, "S%05d", i);
        // Two windows: 3 to 9 and 9 to 12 September.
        source.attendance.push_back({key, "1", i < 2000 ? "09/04/2012" : "09/10/2012", "A"});
        if (i < 1500) before.push_back(std::string(key) + "|2012-09-04|1|AttPerRef|~|A");
    }
    try {
        source.ExportPeriodAttendance();
        ADD_FAILURE() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Attendance: The row of student S01500 on 2012-09-04 could not be stored in PERIOD_ATT of the "
                  "attendance cache " + folder + "Attendance/Attendance.db. Cause: refused",
                  e.what());
    }
    EXPECT_EQ(before, CacheRows(folder + "Attendance/Attendance.db"));
    // The writer's lines come before the step's own, as the rows' order has it.
    const std::string insertLine =
        "8|Attendance: Insert Row: INSERT INTO PERIOD_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, "
        "discipline, perkey, header, newcode) VALUES ('S01500', '2012-09-04', '', '', '', '', '', '', '1', "
        "'AttPerRef', 'A')|";
    const auto at = [&](const std::string& line) {
        return std::find(source.log.begin(), source.log.end(), line) - source.log.begin();
    };
    ASSERT_TRUE(source.Logged(insertLine));
    ASSERT_TRUE(source.Logged("7|Write Attendance Table: Failed with Error.  Cleaning up.|"));
    EXPECT_LT(at(insertLine), at("7|Write Attendance Table: Failed with Error.  Cleaning up.|"));
    EXPECT_EQ(std::vector<std::string>{"2012-09-03..2012-09-09"}, source.windows);
    XClock::Now = XClock::SystemNow;
}

// A cache that refuses student S00500's row, and 521 rows to store in it: the
// first batch goes to the writer at row 512, and the reader fails at row 520,
// a range that is not numeric, while the writer stores that batch.
void PrepareReaderAndWriterFailing(const std::string& folder, AttendanceSource& source) {
    MakeRefusingCache(folder, "S00500");
    ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(folder)));
    source.dateColumn = 3;
    for (int i = 0; i < 521; ++i) {
        char key[16];
        snprintf(key, sizeof key, "S%05d", i);
        source.attendance.push_back({key, i < 520 ? "1" : "3A", "1", "09/04/2012", "A"});
    }
    source.StartAttTable("PERIOD_ATT", true, false);
    const char* headers[] = {"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttDate", "AttAttCodeRef"};
    for (size_t i = 0; i < 5; ++i) source.AddSourceColumn(i, headers[i]);
}

// The reading thread and the cache writer's thread fail at about the same
// moment, each with a text of its own: the writer's row came first, so its
// text is the step's, whole. (Run under ThreadSanitizer: neither the texts
// nor the writer's log lines are touched by both threads.)
TEST(AttendanceCacheFailureTest, TheReaderAndTheWriterFailingAtOnceGiveTheRowsText) {
    TestClock::Set(2012, 9, 12);
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        AttendanceSource source;
        ASSERT_NO_FATAL_FAILURE(PrepareReaderAndWriterFailing(folder, source));
        try {
            source.WriteAttendanceTable(source.schoolStart, source.schoolEnd, nullptr, false);
            ADD_FAILURE() << "no exception";
        } catch (const XException& e) {
            EXPECT_EQ("Attendance: The row of student S00500 on 2012-09-04 could not be stored in PERIOD_ATT of the "
                      "attendance cache " + folder + "Attendance/Attendance.db. Cause: refused",
                      e.what());
        }
        EXPECT_TRUE(source.Logged("3|SQLite Attendance: Unsupported header: AttPerRef, cannot continue because "
                                  "Periods or Timeframes are not numeric.|"));
        EXPECT_EQ(500u, CacheRows(folder + "Attendance/Attendance.db").size());
    }
    XClock::Now = XClock::SystemNow;
}

// The same, with the hand-over of the rows read before the reader's failure
// throwing too (a failed allocation there): the writer is still drained
// before the step ends, so its row's text stays the step's and its log lines
// are taken on the reading thread, once, before the step's own. (Under
// ThreadSanitizer, a failure path that skipped the drain shows as a race on
// the writer's deferred log lines.)
TEST(AttendanceCacheFailureTest, AHandOverThatThrowsInTheFailurePathStillDrainsTheWriter) {
    struct Disarm {
        ~Disarm() { RowPostFault::Disarm(); }
    } disarm;
    TestClock::Set(2012, 9, 12);
    const std::string insertLine =
        "8|Attendance: Insert Row: INSERT INTO PERIOD_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, "
        "discipline, perkey, header, newcode) VALUES ('S00500', '2012-09-04', '', '', '', '', '', '', '1', "
        "'AttPerRef', 'A')|";
    const std::string cleaningUp = "7|Write Attendance Table: Failed with Error.  Cleaning up.|";
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        AttendanceSource source;
        ASSERT_NO_FATAL_FAILURE(PrepareReaderAndWriterFailing(folder, source));
        // Hand-over 2, of rows 513 to 519, throws.
        RowPostFault::Arm(2);
        try {
            source.WriteAttendanceTable(source.schoolStart, source.schoolEnd, nullptr, false);
            ADD_FAILURE() << "no exception";
        } catch (const XException& e) {
            EXPECT_EQ("Attendance: The row of student S00500 on 2012-09-04 could not be stored in PERIOD_ATT of the "
                      "attendance cache " + folder + "Attendance/Attendance.db. Cause: refused",
                      e.what());
        }
        EXPECT_TRUE(RowPostFault::Fired());
        EXPECT_EQ(2, RowPostFault::Calls());
        RowPostFault::Disarm();
        const auto at = [&](const std::string& line) {
            return std::find(source.log.begin(), source.log.end(), line) - source.log.begin();
        };
        EXPECT_EQ(1, std::count(source.log.begin(), source.log.end(), insertLine));
        EXPECT_EQ(1, std::count(source.log.begin(), source.log.end(), cleaningUp));
        EXPECT_LT(at(insertLine), at(cleaningUp));
        EXPECT_EQ(500u, CacheRows(folder + "Attendance/Attendance.db").size());
    }
    XClock::Now = XClock::SystemNow;
}

}  // namespace
