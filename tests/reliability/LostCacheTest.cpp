// The attendance cache seen by the program as the host runs it, on the sample
// SIS: a cache whose rows are gone while SchoolConfig.xml records an update date
// (an emptied table, a whole-year re-read that was killed or failed) is a lost
// cache, read and sent again whole; and a cache the run cannot use says so once.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RunSupport.h"

using namespace reliability;
namespace fs = std::filesystem;

namespace {

class LostCacheTest : public ReliabilityTest {
protected:
    // The run's arguments, its log into a folder of its own.
    std::vector<std::string> Arguments(const std::string& folder, const std::string& logs) {
        fs::remove_all(logs);
        return RunArguments(folder, logs);
    }

    static std::string Logs(const std::string& logs) {
        std::string text;
        for (const auto& entry : fs::directory_iterator(logs))
            if (entry.path().extension() == ".log") text += ReadBytes(entry.path().string());
        return text;
    }

    static int Lines(const std::string& text, const std::string& part) {
        int count = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) ++count;
        return count;
    }

    // The reference run's cache without the rows deleted in the SIS before it:
    // what a run that found the cache lost holds afterwards (those deletions
    // can no longer be sent), every row sent and marked.
    static std::vector<std::string> ReferenceWithoutDeletions() {
        std::vector<std::string> rows;
        for (const std::string& row : referenceCache)
            if (row.back() != '|') rows.push_back(row);
        return rows;
    }

    // The data lines of the update files that base does not have.
    static int NewUpdateLines(const std::string& folder) {
        int count = 0;
        for (const auto& [name, bytes] : OutputFiles(folder)) {
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".GRU") != 0 || baseFiles.count(name) != 0)
                continue;
            std::istringstream in(bytes);
            for (std::string line; std::getline(in, line);)
                if (line.find('\t') != std::string::npos && line[0] != '#' && line.rfind("Att", 0) != 0) ++count;
        }
        return count;
    }

    // The warning of a run that found the cache of folder lost (base records
    // the update date 03/09/2026).
    static std::string LostWarning(const std::string& folder, const char* lost) {
        return "The attendance cache " + folder + "Attendance/Attendance.db" + lost +
               ", though SchoolConfig.xml records an update date (03/09/2026): the whole school year is read and "
               "sent again. Attendance deleted in the SIS before this run cannot be sent as deleted.";
    }

    // A clean run in folder after its cache was lost: it says so once, and the
    // whole year is sent and cached again.
    void ExpectWholeYearSentAgain(const std::string& folder, const char* lost) {
        const std::string logs = ScratchFolder() + "logs-clean";
        const RunResult clean = RunBridge(Arguments(folder, logs), RunOptions());
        ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
        EXPECT_EQ(Lines(Logs(logs), LostWarning(folder, lost)), 1) << Logs(logs);
        const std::vector<std::string> expected = ReferenceWithoutDeletions();
        EXPECT_EQ(CacheRows(folder), expected);
        EXPECT_EQ(NewUpdateLines(folder), static_cast<int>(expected.size()));
    }
};

// A cache whose attendance table holds no row, with an update date recorded,
// once passed for a kept cache: only the overlap was read and sent (57 of 355
// rows of the sample), and the changes made in the SIS before it never went out.
TEST_F(LostCacheTest, AnEmptiedAttendanceTableIsALostCache) {
    const std::string folder = CopyOfBase("emptied");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder + "Attendance/Attendance.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const int rc = sqlite3_exec(db, "DELETE FROM PERIOD_ATT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    ExpectWholeYearSentAgain(folder, " holds no attendance rows");
}

// The run that re-reads the whole year after a lost cache is stopped while it
// reads the windows: killed (its transaction is rolled back, the table stays
// empty) or failed (an ODBC call refused in the third window). Either way the
// next run finds the cache lost again and reads the whole year: it once found
// the table, read only the overlap, and the rows between were never sent.
TEST_F(LostCacheTest, AnInterruptedRecoveryIsRedone) {
    // A recovery run that goes through, to learn where its windows are.
    const std::string probe = CopyOfBase("recovery-probe");
    fs::remove_all(probe + "Attendance");
    RunOptions counted;
    counted.fault = "count";
    const RunResult whole = RunBridge(Arguments(probe, ScratchFolder() + "logs-probe"), counted);
    ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    const std::string window = "inc_progress\tReading Student Period Attendance (";
    const int windows = Lines(whole.out, window);
    ASSERT_GT(windows, 10);
    int firstWindowLine = 0;
    {
        std::istringstream in(whole.out);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (line.find(window) != std::string::npos) {
                firstWindowLine = n;
                break;
            }
    }
    // The windows are the run's last statements.
    const long long executes = whole.counts.at("execute");

    const struct {
        const char* what;
        RunOptions options;
    } cases[] = {
        {"killed", [&] {
             RunOptions o;
             o.now = kFailingNow;
             o.killAtLine = firstWindowLine;
             return o;
         }()},
        {"failed", [&] {
             RunOptions o;
             o.now = kFailingNow;
             o.fault = "execute:" + std::to_string(executes - windows + 3) + ":42000";
             return o;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = CopyOfBase(std::string("recovery-") + c.what);
        fs::remove_all(folder + "Attendance");
        const RunResult stopped = RunBridge(Arguments(folder, ScratchFolder() + "logs-stopped"), c.options);
        ASSERT_FALSE(stopped.hung);
        ASSERT_NE(stopped.exitCode, 0) << stopped.out;
        ASSERT_TRUE(stopped.killed || stopped.fired);
        ASSERT_GT(Lines(stopped.out, window), 0) << "stopped before the windows";
        EXPECT_EQ(ReadBytes(folder + "SchoolConfig.xml"), baseFiles.at("SchoolConfig.xml"));
        ExpectWholeYearSentAgain(folder, " holds no attendance rows");
    }
}

// A damaged cache, or one another process keeps locked, fails the run with one
// Error line: it once stood twice on standard output and twice in the log.
TEST_F(LostCacheTest, TheCachesErrorIsReportedOnce) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "damaged");
        const std::string folder = CopyOfBase(locked ? "locked" : "damaged");
        const std::string cache = folder + "Attendance/Attendance.db";
        int ready[2], release[2];
        ASSERT_EQ(0, pipe(ready));
        ASSERT_EQ(0, pipe(release));
        pid_t holder = -1;
        if (locked) {
            holder = fork();
            ASSERT_GE(holder, 0);
            if (holder == 0) {
                sqlite3* db = nullptr;
                sqlite3_open_v2(cache.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
                if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(1);
                char byte = 1;
                if (write(ready[1], &byte, 1) != 1) _exit(1);
                if (read(release[0], &byte, 1) < 0) _exit(1);  // holds the lock until told
                _exit(0);
            }
            char byte = 0;
            ASSERT_EQ(1, read(ready[0], &byte, 1));
            setenv("KORVATH_TEST_BUSY_MS", "300", 1);
        } else {
            WriteBytes(cache, std::string(8192, 'x'));
        }
        const std::string logs = ScratchFolder() + (locked ? "logs-locked" : "logs-damaged");

        const RunResult failed = RunBridge(Arguments(folder, logs), RunOptions());

        if (locked) {
            unsetenv("KORVATH_TEST_BUSY_MS");
            char byte = 0;
            EXPECT_EQ(1, write(release[1], &byte, 1));
            int status = 0;
            EXPECT_EQ(holder, waitpid(holder, &status, 0));
        }
        for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
        ExpectFailureReported(folder, failed);
        const std::string error =
            "Attendance: The attendance cache " + cache +
            (locked ? " is held by another process (database is locked). Nothing was changed; run again once that "
                      "process has finished."
                    : " cannot be read (file is not a database). It is left as it is: move it away or delete it, "
                      "and the next run starts a new one.");
        EXPECT_EQ(Lines(failed.out, error), 1) << failed.out;
        EXPECT_EQ(Lines(failed.out, "\tError"), 1) << failed.out;
        EXPECT_EQ(Lines(Logs(logs), error), 1) << Logs(logs);
    }
}

}  // namespace
