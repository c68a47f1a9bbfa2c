// An attendance cache that SQLite cannot read through: the run with the update
// fails before it writes anything, says which file, and leaves the file and the
// rest of the output folder as they were.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>

#include <cstdio>
#include <map>
#include <random>

#include "AttendanceSource.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace {

class DamagedCacheTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        TestClock::Set(2013, 3, 25);
    }

    bool Run(const std::string& folder, int flags = 2) {
        AttendanceSource source;
        return Run(source, folder, flags, {{"S1", "1", "03/20/2013", "A"}, {"S2", "2", "03/21/2013", "T"}});
    }
    bool Run(AttendanceSource& source, const std::string& folder, int flags, const std::vector<AttendanceSource::Row>& attendance) {
        source.district = "North";
        source.schoolNumber = "7";
        source.attendance = attendance;
        const bool result = source.RunExtraction(folder, flags, "1.0.0");
        log = source.log;
        TestClock::Reading().minute += 1;
        return result;
    }

    // Every file below folder (relative path) with its bytes.
    static std::map<std::string, std::string> Snapshot(const std::string& folder) {
        std::map<std::string, std::string> files;
        QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string path = it.next().toStdString();
            files[path.substr(folder.size())] = ReadBytes(path);
        }
        return files;
    }

    std::vector<std::string> log;
};

TEST_F(DamagedCacheTest, FailsTheUpdateRunNamingTheFileAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(const std::string& cache)> damage;
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& cache) {
             std::mt19937 random(19);
             std::string bytes(12288, '\0');
             for (char& b : bytes) b = static_cast<char>(random());
             WriteBytes(cache, bytes);
         }},
        {"cut short after the first page",
         [](const std::string& cache) { ASSERT_EQ(0, truncate(cache.c_str(), 4096)); }},
        {"cut short inside the header", [](const std::string& cache) { ASSERT_EQ(0, truncate(cache.c_str(), 50)); }},
        {"a folder in its place",
         [](const std::string& cache) {
             ASSERT_EQ(0, unlink(cache.c_str()));
             ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache + "/inside")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Folder() + c.what + "/";
        const std::string cache = folder + "Attendance/Attendance.db";
        ASSERT_TRUE(Run(folder));
        ASSERT_GT(ReadBytes(cache).size(), 4096u);  // the truncations cut something off
        c.damage(cache);
        const auto before = Snapshot(folder);

        EXPECT_FALSE(Run(folder));

        bool named = false;
        for (const auto& line : log)
            named = named || (line.rfind("3|Attendance: The attendance cache " + cache + " cannot be read (", 0) == 0);
        EXPECT_TRUE(named);
        // No update file, no new update date, the damaged file as it was.
        EXPECT_EQ(before, Snapshot(folder));

        // A run without the update does not read the cache.
        EXPECT_TRUE(Run(folder, 1));

        // Once the file is moved away, the next run starts a new cache.
        QDir(QString::fromStdString(folder + "Attendance")).removeRecursively();
        EXPECT_TRUE(Run(folder));
        EXPECT_EQ(2u, CacheRows(cache).size());
    }
}

// A journal left by a run killed inside its cache transaction is no damage: it
// is rolled back and the run goes on.
TEST_F(DamagedCacheTest, AJournalLeftByAKilledRunIsRolledBack) {
    const std::string folder = Folder();
    const std::string cache = folder + "Attendance/Attendance.db";
    ASSERT_TRUE(Run(folder));
    {
        // A child changes the cache inside a transaction and dies without
        // ending it, leaving its rollback journal.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite::Database db;
            db.Open(cache.c_str(), 2);
            db.Execute("BEGIN; UPDATE PERIOD_ATT SET newcode = 'X'");
            sqlite3_db_cacheflush(db.Handle());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(FileExists(cache + "-journal"));
    }
    EXPECT_TRUE(Run(folder));
    for (const std::string& row : CacheRows(cache)) EXPECT_EQ(std::string::npos, row.find("|X")) << row;
}

// A cache that another process holds locked through the whole wait is no damage:
// the run fails saying so and that nothing was changed, never telling the user
// to move away or delete a file that is in use. Both a reader shut out (the
// other process is committing) and a writer shut out (it is writing) count.
TEST_F(DamagedCacheTest, ACacheLockedByAnotherProcessIsReportedAsHeldAndLeftAlone) {
    for (const char* lock : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(lock);
        const std::string folder = Folder() + lock + "/";
        const std::string cache = folder + "Attendance/Attendance.db";
        ASSERT_TRUE(Run(folder));
        const int waited = sqlite::Database::BusyTimeout();
        sqlite::Database::SetBusyTimeout(300);
        int ready[2], release[2];
        ASSERT_EQ(0, pipe(ready));
        ASSERT_EQ(0, pipe(release));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite::Database db;
            db.Open(cache.c_str(), 2);
            db.Execute(lock);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            if (read(release[0], &byte, 1) < 0) _exit(1);  // holds the lock until told
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(1, read(ready[0], &byte, 1));
        const auto before = Snapshot(folder);

        const bool result = Run(folder);

        ASSERT_EQ(1, write(release[1], &byte, 1));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
        sqlite::Database::SetBusyTimeout(waited);

        EXPECT_FALSE(result);
        const std::string expected = "3|Attendance: The attendance cache " + cache +
                                     " is held by another process (database is locked). Nothing was changed; run "
                                     "again once that process has finished.|";
        bool said = false;
        for (const auto& line : log) {
            said = said || line == expected;
            EXPECT_EQ(std::string::npos, line.find("move it away")) << line;
        }
        EXPECT_TRUE(said);
        EXPECT_EQ(before, Snapshot(folder));
        // Once the other process is done, the next run goes on with the cache.
        EXPECT_TRUE(Run(folder));
        EXPECT_EQ(2u, CacheRows(cache).size());
    }
}

// Every connection opened while it is installed finds its database full once it
// holds one page: a new cache then fails at its first table.
int FullAtOnePage(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
}

// A disk that is full while the cache is made: the run's error says why, not
// only the Debug line before it.
TEST_F(DamagedCacheTest, ACacheThatCannotBeMadeSaysWhyInTheError) {
    const std::string folder = Folder();
    using Entry = void (*)();
    ASSERT_EQ(SQLITE_OK, sqlite3_auto_extension(reinterpret_cast<Entry>(&FullAtOnePage)));
    const bool result = Run(folder);
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&FullAtOnePage));

    EXPECT_FALSE(result);
    // A full cache reads as the disk does.
    const std::string expected = "3|Attendance: The attendance table PERIOD_ATT could not be created in the "
                                 "attendance cache " + folder + "Attendance/Attendance.db (No space left on device).|";
    bool said = false;
    for (const auto& line : log) said = said || line == expected;
    EXPECT_TRUE(said);
    // With room again the run makes the cache.
    EXPECT_TRUE(Run(folder));
    EXPECT_EQ(2u, CacheRows(folder + "Attendance/Attendance.db").size());
}

// count rows of students N0000 on, one a student, on date (mm/dd/yyyy).
std::vector<AttendanceSource::Row> ManyRows(int from, int count, const char* date) {
    std::vector<AttendanceSource::Row> rows;
    for (int i = from; i < from + count; ++i) {
        char student[16];
        snprintf(student, sizeof student, "N%04d", i);
        rows.push_back({student, "1", date, "A"});
    }
    return rows;
}

// Every connection opened while it is installed may not grow its database: an
// existing cache stays at its size, a new one holds its schema and table.
int NoRoomToGrow(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr);
}
// Every connection opened while it is installed refuses to write.
int ReadOnly(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
}

// The error line of a failed run (its level-3 lines, the last one).
std::string ErrorLine(const std::vector<std::string>& log) {
    std::string error;
    for (const auto& line : log)
        if (line.rfind("3|", 0) == 0) error = line;
    return error;
}

// A cache that cannot take the run's rows: the error line gives the first
// cause (SQLite's own text), never what failed after it because of it ("cannot
// commit - no transaction is active" once SQLite has rolled the transaction
// back, as it does when the journal finds the disk full: here a trigger
// plays that part), and never only the row without the cause. Once the cause
// is gone, the run goes on.
TEST_F(DamagedCacheTest, ACacheThatCannotTakeTheRowsSaysWhyInTheError) {
    using Entry = void (*)();
    const auto noRoom = [](const std::string&, bool on) {
        if (on)
            ASSERT_EQ(SQLITE_OK, sqlite3_auto_extension(reinterpret_cast<Entry>(&NoRoomToGrow)));
        else
            sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&NoRoomToGrow));
    };
    struct Case {
        const char* what;
        bool update;  // a first run made the cache before
        std::function<void(const std::string& cache, bool on)> cause;
        const char* text;
    };
    const Case cases[] = {
        {"the disk fills during an update", true, noRoom, "No space left on device"},
        {"the disk fills during a first run", false, noRoom, "No space left on device"},
        {"SQLite rolls the transaction back during an update", true,
         [](const std::string& cache, bool on) {
             sqlite::Database db;
             db.Open(cache.c_str(), 2);
             // Only while the run's transaction holds its first row: once
             // rolled back, the same row goes in.
             db.Execute(on ? "CREATE TRIGGER lose BEFORE INSERT ON PERIOD_ATT WHEN NEW.stdkey = 'N1500' AND "
                             "EXISTS (SELECT 1 FROM PERIOD_ATT WHERE stdkey = 'N1000') BEGIN SELECT "
                             "RAISE(ROLLBACK, 'rolled back'); END"
                           : "DROP TRIGGER lose");
         },
         "rolled back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Folder() + c.what + "/";
        const std::string cache = folder + "Attendance/Attendance.db";
        if (c.update) {
            AttendanceSource first;
            ASSERT_TRUE(Run(first, folder, 2, ManyRows(0, 300, "03/20/2013")));
        }
        c.cause(cache, true);
        AttendanceSource failing;
        const bool result = Run(failing, folder, 2, ManyRows(1000, 2000, "03/21/2013"));
        c.cause(cache, false);

        EXPECT_FALSE(result);
        const std::string error = ErrorLine(log);
        EXPECT_EQ(0u, error.rfind("3|Attendance: The row of student N", 0)) << error;
        EXPECT_NE(std::string::npos,
                  error.find(" on 2013-03-21 could not be stored in PERIOD_ATT of the attendance cache " + cache +
                             ". Cause: " + c.text + "|"))
            << error;
        EXPECT_EQ(std::string::npos, error.find("no transaction is active")) << error;

        AttendanceSource again;
        EXPECT_TRUE(Run(again, folder, 2, ManyRows(1000, 2000, "03/21/2013")));
        EXPECT_EQ(c.update ? 2300u : 2000u, CacheRows(cache).size());
    }
}

// Another process that reads the cache while the windows are read keeps the
// run from committing: the run says which file is held and that nothing was
// changed, as the check before the run does, and changes nothing.
class ReaderDuringTheWindows : public AttendanceSource {
public:
    std::string cache;
    sqlite::Database reader;

    void FilterAttendance(const XDate& from, const XDate& to) override {
        if (!reader.IsOpen()) {
            reader.Open(cache.c_str(), 2);
            reader.Execute("BEGIN; SELECT count(*) FROM PERIOD_ATT");
        }
        AttendanceSource::FilterAttendance(from, to);
    }
};

TEST_F(DamagedCacheTest, ACacheHeldWhileTheWindowsAreReadIsReportedAsHeld) {
    const std::string folder = Folder();
    const std::string cache = folder + "Attendance/Attendance.db";
    ASSERT_TRUE(Run(folder));
    const auto before = Snapshot(folder);
    const int waited = sqlite::Database::BusyTimeout();
    sqlite::Database::SetBusyTimeout(300);
    bool result;
    {
        ReaderDuringTheWindows source;
        source.cache = cache;
        result = Run(source, folder, 2, {{"S3", "1", "03/22/2013", "A"}});
        source.reader.Execute("COMMIT");
    }
    sqlite::Database::SetBusyTimeout(waited);

    EXPECT_FALSE(result);
    EXPECT_EQ("3|Attendance: The attendance cache " + cache +
                  " is held by another process (database is locked). Nothing was changed; run again once that "
                  "process has finished.|",
              ErrorLine(log));
    EXPECT_EQ(before, Snapshot(folder));
    EXPECT_TRUE(Run(folder));
}

// A cache SQLite may not write (a read-only file or folder): the error line
// names the cache and keeps SQLite's text.
TEST_F(DamagedCacheTest, ACacheThatMayNotBeWrittenIsNamedInTheError) {
    const std::string folder = Folder();
    const std::string cache = folder + "Attendance/Attendance.db";
    ASSERT_TRUE(Run(folder));
    using Entry = void (*)();
    ASSERT_EQ(SQLITE_OK, sqlite3_auto_extension(reinterpret_cast<Entry>(&ReadOnly)));
    const bool result = Run(folder);
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&ReadOnly));

    EXPECT_FALSE(result);
    const std::string error = ErrorLine(log);
    EXPECT_EQ("3|Attendance: The attendance cache " + cache + " could not be written (attempt to write a readonly database).|",
              error);
    EXPECT_TRUE(Run(folder));
}

}  // namespace
