// The attendance cache seen by the program as the host runs it, on the sample
// SIS: a cache whose rows are gone while SchoolConfig.xml records an update date
// (an emptied table, a whole-year re-read that was killed or failed) is a lost
// cache, read and sent again whole; and a cache the run cannot use says so once.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/file.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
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
    ExpectWholeYearSentAgain(folder, (" holds 0 attendance rows where its record counts " +
                                      std::to_string(baseCache.size()))
                                         .c_str());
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
        ExpectWholeYearSentAgain(folder, " holds no record of the update it was brought up to");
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

// The names of the files that one of a and b lacks or holds otherwise, one a line.
std::string Differing(const Files& a, const Files& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
        if (b.count(name) == 0 || b.at(name) != bytes) names += name + "\n";
    for (const auto& entry : b)
        if (a.count(entry.first) == 0) names += entry.first + "\n";
    return names;
}

// Runs sql on the cache of folder with SQLite's own tools, as a hand with sqlite3 would.
void CacheSql(const std::string& folder, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder + "Attendance/Attendance.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql;
}

// The cache changed while a run uses it, at the two points where the run
// takes it up again after its start: where attendance opens it, and before
// the export, once the windows are in. Each once ended "Succeeded" with a
// short or foreign update (a re-created file took the freed inode number; a
// file rewritten in place kept it; a dropped table was made anew). The run
// fails, sends and records nothing, and the next run finds the cache lost and
// sends the whole year again.
TEST_F(LostCacheTest, ACacheChangedWhileTheRunUsesItFailsTheRun) {
    // Another school's cache: base's, its record naming school 2.
    const std::string otherSchool = ScratchFolder() + "other-school/";
    CopyFolder(base, otherSchool);
    CacheSql(otherSchool, "UPDATE CACHE_RECORD SET school = '1|2'");
    const std::string baseCacheFile = base + "Attendance/Attendance.db";
    const auto putBack = [](const std::string& folder, const std::string& from) {
        const std::string cache = folder + "Attendance/Attendance.db";
        fs::remove(cache);
        WriteBytes(cache, ReadBytes(from));
    };
    const auto cut = [](const std::string& folder) { fs::resize_file(folder + "Attendance/Attendance.db", 0); };
    const auto deleteRows = [](const std::string& folder) {
        CacheSql(folder, "DELETE FROM PERIOD_ATT WHERE rowid % 7 = 0");
    };
    const struct {
        const char* point;
        const char* what;
        std::function<void(const std::string& folder)> change;
        // The next run's warning, after the path; "" for a lost cache of any
        // kind; null: the cache is as the start found it, the next run an
        // ordinary update.
        const char* lost;
    } cases[] = {
        {"open", "deleted and a copy of it put back", [&](const std::string& f) { putBack(f, baseCacheFile); },
         nullptr},
        {"open", "cut to 0 bytes", cut, " holds no attendance table"},
        {"open", "another school's written over it in place",
         [&](const std::string& f) { WriteBytes(f + "Attendance/Attendance.db", ReadBytes(otherSchool + "Attendance/Attendance.db")); },
         " is another school's (1|2)"},
        {"open", "rows deleted with sqlite3", deleteRows, ""},
        {"open", "table dropped with sqlite3", [](const std::string& f) { CacheSql(f, "DROP TABLE PERIOD_ATT"); },
         " holds no attendance table"},
        {"export", "cut to 0 bytes", cut, " holds no attendance table"},
        {"export", "rows deleted with sqlite3", deleteRows, ""},
        {"export", "the copy from before the run written over it in place",
         [&](const std::string& f) { WriteBytes(f + "Attendance/Attendance.db", ReadBytes(baseCacheFile)); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.point) + ": " + c.what);
        const std::string name = std::string(c.point) + "-" + std::to_string(&c - cases);
        const std::string folder = CopyOfBase("changed-" + name);
        const std::string signals = ScratchFolder() + "pause-" + name;
        fs::create_directories(signals);
        RunOptions paused;
        paused.now = kFailingNow;
        paused.pause = std::string(c.point) + ":" + signals;
        const std::string logs = ScratchFolder() + "logs-changed";
        auto run = std::async(std::launch::async,
                              [&] { return RunBridge(Arguments(folder, logs), paused); });
        ASSERT_TRUE(WaitForFile(signals + "/" + c.point + ".reached", 120));
        c.change(folder);
        WriteBytes(signals + "/" + c.point + ".go", "");
        const RunResult failed = run.get();

        ExpectFailureReported(folder, failed);
        const std::string error = "Attendance: The attendance cache " + folder +
                                  "Attendance/Attendance.db was removed or replaced while this run used it. Nothing "
                                  "of this update was sent; run again.";
        EXPECT_EQ(Lines(failed.out, error), 1) << failed.out;
        // The import files of the run's first part may be out; no update file, no update date.
        ExpectNothingLostOrHalfWritten(folder);
        EXPECT_EQ(NewUpdateLines(folder), 0) << "something was sent";
        EXPECT_EQ(ReadBytes(folder + "SchoolConfig.xml"), baseFiles.at("SchoolConfig.xml"));

        // The next run: a cache changed is lost; one as the start found it
        // serves an ordinary update.
        const RunResult clean = RunBridge(Arguments(folder, ScratchFolder() + "logs-clean"), RunOptions());
        ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
        const std::string warning = Logs(ScratchFolder() + "logs-clean");
        EXPECT_EQ(Lines(warning, ", though SchoolConfig.xml records an update date (03/09/2026): the whole school "
                                 "year is read and sent again."),
                  c.lost != nullptr ? 1 : 0)
            << warning;
        if (c.lost == nullptr) {
            ExpectSameAsReference(folder);
            continue;
        }
        if (*c.lost) {
            EXPECT_EQ(Lines(warning, LostWarning(folder, c.lost)), 1) << warning;
        }
        const std::vector<std::string> expected = ReferenceWithoutDeletions();
        EXPECT_EQ(CacheRows(folder), expected);
        EXPECT_EQ(NewUpdateLines(folder), static_cast<int>(expected.size()));
    }
}

// Two runs on one output folder, the second started while the first writes
// its update: the second once deleted the first's temporary update file at its
// start, and the first failed ("Could not rename file") and left "Failed" as
// the folder's status. The second now stops at once and changes nothing; the
// first ends as it would alone, with its log in the output folder or
// elsewhere. Another command given the folder leaves the run's status files
// alone and says so.
TEST_F(LostCacheTest, ASecondRunOnTheSameFolderStopsAtOnceAndChangesNothing) {
    for (const bool logElsewhere : {false, true}) {
        SCOPED_TRACE(logElsewhere ? "log elsewhere" : "log in the output folder");
        const std::string name = logElsewhere ? "two-runs-logs" : "two-runs";
        const std::string folder = CopyOfBase(name);
        const std::string signals = ScratchFolder() + "pause-" + name;
        fs::create_directories(signals);
        const std::string firstLogs = ScratchFolder() + "logs-first";
        fs::remove_all(firstLogs);
        // Without --logpath the log goes into the output folder itself.
        const auto arguments = [&](const std::string& logs) {
            std::vector<std::string> args = RunArguments(folder, logs);
            if (!logElsewhere)
                args.erase(std::remove_if(args.begin(), args.end(),
                                          [](const std::string& a) { return a.rfind("--logpath=", 0) == 0; }),
                           args.end());
            return args;
        };
        const std::vector<std::string> firstArgs = arguments(firstLogs);
        RunOptions paused;
        paused.pause = "export:" + signals;
        auto first = std::async(std::launch::async, [&] { return RunBridge(firstArgs, paused); });
        ASSERT_TRUE(WaitForFile(signals + "/export.reached", 120));

        // Every byte of the folder (the first run's temporary update file, its
        // status files and log among them), and of the first run's log folder.
        const auto snapshot = [](const std::string& where) {
            Files all;
            if (!fs::exists(where)) return all;
            for (const auto& entry : fs::recursive_directory_iterator(where))
                if (entry.is_regular_file()) all[fs::relative(entry.path(), where).string()] = ReadBytes(entry.path());
            return all;
        };
        const auto before = snapshot(folder);
        const auto logsBefore = snapshot(firstLogs);
        const std::string secondLogs = ScratchFolder() + "logs-second";
        fs::remove_all(secondLogs);
        const RunResult second = RunBridge(arguments(secondLogs), RunOptions());
        const std::string message = "Another run is using the output folder " + folder;
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_NE(second.err.find(message), std::string::npos) << second.err;
        EXPECT_EQ(Differing(snapshot(folder), before), "");
        EXPECT_EQ(Differing(snapshot(firstLogs), logsBefore), "");
        if (logElsewhere) {
            EXPECT_EQ(Lines(Logs(secondLogs), message), 1);
        }

        // Another command on the folder does its work and leaves the status files.
        const RunResult version = RunBridge({"version", "--path=" + folder}, RunOptions());
        EXPECT_EQ(version.exitCode, 0) << version.out;
        EXPECT_NE(version.out.find("its status files were left as they are."), std::string::npos) << version.out;
        EXPECT_EQ(Differing(snapshot(folder), before), "");

        WriteBytes(signals + "/export.go", "");
        const RunResult ended = first.get();
        EXPECT_EQ(ended.exitCode, 0) << ended.out << ended.err;
        EXPECT_NE(ReadBytes(folder + "Data ExtractorStatus.tmp").find("\tSucceeded"), std::string::npos);
        ExpectSameAsReference(folder);
        const std::string firstLog = logElsewhere ? Logs(firstLogs) : LogText(folder);
        EXPECT_EQ(Lines(firstLog, "Another run is using"), 0);
        EXPECT_GT(Lines(firstLog, "Export complete."), 0) << firstLog;
    }
}

}  // namespace
