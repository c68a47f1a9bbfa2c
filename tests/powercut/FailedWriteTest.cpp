// A write, a flush or a name the system refuses at the one moment where the
// update file and the cache's marks meet, and a read of the run's own state
// (SchoolConfig.xml, the cache, the output folder's listing) the system cannot
// answer. The real program runs a short chain of runs on one output folder,
// with SIS changes between them, and again on a second folder where strace
// makes one chosen call fail (or kills the run there); the call is picked out
// of a record of the same run on the first folder. After the runs that follow,
// the host's view of the second folder (its update files taken in name order)
// must equal that of the first: a failure may fail a run, but never leaves the
// host with a code the SIS does not hold.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CallPlan.h"
#include "PowerCutSupport.h"
#include "SyscallRecord.h"

namespace fs = std::filesystem;
using namespace powercut;

namespace {

// On the sample SIS made for 10 March 2026: a first full run, an attendance run
// that afternoon after codes changed and rows went, one the next morning after a
// row was deleted and more codes changed (some of them back to what they were
// before the afternoon), one that afternoon with nothing changed, and one the
// morning after, with a row deleted and codes changed again.
const std::vector<ScenarioRun>& Chain() {
    static const std::vector<ScenarioRun> runs = {
        {"First", "2026-03-10 08:00:00", false, ""},
        {"Changed", "2026-03-10 15:00:00", true,
         "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'E' WHEN 'E' THEN 'T' ELSE 'A' END "
         "WHERE ddate >= '2026-03-04' AND suniq % 3 = 0;"
         "DELETE FROM attend WHERE ddate >= '2026-03-04' AND suniq % 5 = 1;"},
        {"RowDeleted", "2026-03-11 08:00:00", true,
         "DELETE FROM attend WHERE rowid = (SELECT min(rowid) FROM attend WHERE suniq % 3 = 0 "
         "AND ddate >= '2026-03-04');"
         "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'T' WHEN 'T' THEN 'E' ELSE 'A' END "
         "WHERE ddate >= '2026-03-03' AND suniq % 4 = 1;"},
        {"Unchanged", "2026-03-11 15:00:00", true, ""},
        {"NextDay", "2026-03-12 08:00:00", true,
         "DELETE FROM attend WHERE rowid = (SELECT max(rowid) FROM attend WHERE suniq % 3 = 0 "
         "AND ddate >= '2026-03-02');"
         "UPDATE attend SET attendc = CASE attendc WHEN 'E' THEN 'A' ELSE 'E' END "
         "WHERE ddate = '2026-03-05' AND suniq % 4 = 2;"},
    };
    return runs;
}

const size_t kFaultedRun = 1;

// Codes changed in January, long before the span an update reads again (the
// recorded update date less the overlap of 14 days): a run that reads the whole
// year sends them, one that reads its span does not.
const char* const kOldCodesChanged =
    "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'T' ELSE 'A' END "
    "WHERE ddate BETWEEN '2026-01-12' AND '2026-01-16';";

// What a record holds besides what the durability model follows, for the reads.
const char* const kReadCalls = "%stat,%lstat,%fstat,getdents64,pread64";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "Update <stamp>.GRU.<generation>.tmp"
bool IsPendingName(const std::string& name) {
    const size_t gru = name.find(".GRU.");
    return name.rfind("Update ", 0) == 0 && gru != std::string::npos && EndsWith(name, ".tmp") &&
           name.size() > gru + 9;
}

// The update file's own name, "Update <stamp>.GRU", of a pending name.
std::string NamedFrom(const std::string& pending) { return pending.substr(0, pending.rfind('.', pending.size() - 5)); }

// Any name an update file has, at any step: ".GRU", ".GRU.tmp" and the pending name.
bool IsUpdateName(const std::string& name) { return name.rfind("Update ", 0) == 0; }

// The names in folder that f accepts, in order.
std::vector<std::string> Names(const std::string& folder, const std::function<bool(const std::string&)>& f) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (f(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a log holds now past what it held before (all of it when it was
// replaced meanwhile).
std::string Since(const std::string& now, const std::string& before) {
    return now.compare(0, before.size(), before) == 0 ? now.substr(before.size()) : now;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string CacheOf(const std::string& folder) { return folder + "/Attendance/Attendance.db"; }

// Every cached row's mark (the code last exported, "NULL" for none) by its key,
// as the next open of the cache sees it: a journal left beside it is rolled
// back in a copy, never in the folder itself.
std::map<std::string, std::string> Marks(const std::string& folder, const std::string& scratch, std::string* error) {
    std::map<std::string, std::string> marks;
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    fs::create_directories(scratch, ignored);
    const std::string copy = scratch + "/Attendance.db";
    fs::copy_file(CacheOf(folder), copy, ignored);
    if (fs::exists(CacheOf(folder) + "-journal")) fs::copy_file(CacheOf(folder) + "-journal", copy + "-journal", ignored);
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT stdkey, attdate, perkey, header, oldcode FROM PERIOD_ATT", -1, &rows, nullptr) !=
            SQLITE_OK) {
        *error = std::string("the cache cannot be read: ") + sqlite3_errmsg(db);
    } else {
        const auto text = [&rows](int column) {
            const unsigned char* value = sqlite3_column_text(rows, column);
            return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("NULL");
        };
        while (sqlite3_step(rows) == SQLITE_ROW)
            marks[text(0) + "|" + text(1) + "|" + text(2) + "|" + text(3)] = text(4);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return marks;
}

// The log lines that tell what a run read and why: the update date it started
// from and each window it read, a configuration change, a cache taken as lost;
// the folder's path as "<folder>". One line each, so that a difference shows as
// a diff.
std::vector<std::string> ReadDecisions(const std::string& log, const std::string& folder) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool lost = line.find("The attendance cache ") != std::string::npos &&
                          (line.find("read and sent again") != std::string::npos ||
                           line.find("it is read anew") != std::string::npos);
        if (line.find("Update Date is:") == std::string::npos &&
            line.find("Bridge Configuration Changed.") == std::string::npos && !lost)
            continue;
        for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
            line.replace(at, folder.size(), "<folder>");
        lines.push_back(line);
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class FailedWriteTest : public testing::Test {
protected:
    void SetUp() override {
        if (StracePath().empty()) GTEST_SKIP() << "strace is not installed";
        std::string why;
        ASSERT_TRUE(bench_.Ready(&why)) << why;
    }

    BridgeResult Run(size_t run, const std::string& folder, const std::vector<std::string>& tracer = {}) {
        return bench_.Run(Chain()[run], folder, folder + "-logs", tracer);
    }

    // Runs the chain's run on the clean folder (recorded, with the calls in more
    // besides) and returns the record. Without result the run must succeed.
    SyscallRecord RunRecorded(size_t run, const std::string& more = std::string(), BridgeResult* result = nullptr) {
        const std::string recordFile = bench_.Path("record");
        std::vector<std::string> recorder{StracePath()};
        for (const std::string& option : RecordOptions(recordFile, more)) recorder.push_back(option);
        const BridgeResult done = Run(run, clean_, recorder);
        if (result != nullptr)
            *result = done;
        else
            EXPECT_EQ(done.exitCode, 0) << done.out << done.err;
        return ReadSyscallRecord(ReadText(recordFile), clean_);
    }

    // Runs the chain's run on the faulted folder with action at the planned call;
    // whether strace acted is in *acted.
    BridgeResult RunFaulted(size_t run, const CallPlan& plan, const std::string& action, bool* acted) {
        const std::string recordFile = bench_.Path("fault-record");
        std::vector<std::string> injector{StracePath()};
        for (const std::string& option : InjectOptions(plan, faulted_, action, recordFile))
            injector.push_back(option);
        const BridgeResult result = Run(run, faulted_, injector);
        const std::string record = ReadText(recordFile);
        *acted = record.find("(INJECTED)") != std::string::npos || record.find("= ?") != std::string::npos;
        return result;
    }

    void ChangeSis(size_t run, const std::string& more = std::string()) {
        std::string error;
        bench_.ChangeSis(Chain()[run].sisChange + more, &error);
        ASSERT_EQ(error, "");
    }

    // Runs the chain's run on both folders, the faulted one as is.
    void RunBoth(size_t run) {
        ChangeSis(run);
        const BridgeResult clean = Run(run, clean_);
        ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
        last_ = Run(run, faulted_);
    }

    void ExpectSameHostView(const std::string& after) {
        std::string error;
        const HostView expected = ReadHostView(clean_, &error);
        const HostView actual = ReadHostView(faulted_, &error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(actual == expected) << "after " << after << ":\n" << DescribeDifference(expected, actual);
    }

    // Every log file of folder's runs, in name order: a run's lines are what it
    // added at the end.
    std::string LogText(const std::string& folder) {
        std::string text;
        for (const std::string& name : Names(folder + "-logs", [](const std::string&) { return true; }))
            text += ReadText(folder + "-logs/" + name);
        return text;
    }

    // The failed read's own line: an error (level 3) that names path and the
    // system's reason, last in its brackets (SQLite's text may come before it:
    // "(disk I/O error: Input/output error)").
    void ExpectReadFailureLogged(const BridgeResult& result, const std::string& path) {
        std::istringstream in(result.out);
        std::string said;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("log\tError", 0) == 0 && line.find(path) != std::string::npos &&
                line.find("Input/output error)") != std::string::npos)
                return;
            if (line.rfind("log\tError", 0) == 0 || line.rfind("log\tWarning", 0) == 0) said += line + "\n";
        }
        ADD_FAILURE() << "no error line names " << path << " and the system's reason (Input/output error); the run "
                      << "said:\n" << said;
    }

    // The chain with the update file's pending name left by a killed run, and
    // calls (a strace syscall set) failing with EIO in the next run on that file,
    // or with onTheFolder at the first of them on the folder that holds it.
    void FailThePendingFile(const std::string& calls, bool onTheFolder = false);

    Workbench bench_;
    const std::string clean_ = bench_.Path("clean");
    const std::string faulted_ = bench_.Path("faulted");
    BridgeResult last_;
};

// ---------------------------------------------------------------------------
// Finding the call in a record
// ---------------------------------------------------------------------------

// The index of the n-th call (from 1) at or after from that pick accepts;
// record.calls.size() when there is none.
size_t NthCall(const SyscallRecord& record, size_t from, int n, const std::function<bool(const TracedCall&)>& pick) {
    size_t at = FindCall(record, from, pick);
    while (at < record.calls.size() && --n > 0) at = FindCall(record, at + 1, pick);
    return at;
}

// The index of the first write of a line of the run's log (to standard output
// or the log file) that holds text, at or after from.
size_t LogLine(const SyscallRecord& record, const std::string& text, size_t from = 0) {
    return FindCall(record, from, [&](const TracedCall& call) {
        return NamedOneOf(call, {"write", "writev"}) && call.text.find(text) != std::string::npos;
    });
}

// The unquoted string argument at index; empty when there is none.
std::string StringArg(const TracedCall& call, size_t index) {
    std::string text;
    return index < call.args.size() && Unquote(call.args[index], &text) ? text : std::string();
}

// The path of the descriptor argument at index; empty when there is none.
std::string DescriptorArg(const TracedCall& call, size_t index) {
    int fd = 0;
    std::string path;
    return index < call.args.size() && ParseDescriptor(call.args[index], &fd, &path) ? path : std::string();
}

bool HasFlag(const TracedCall& call, size_t index, const char* flag) {
    return index < call.args.size() && call.args[index].find(flag) != std::string::npos;
}

// A stat of path by its name, following a link at its end or not.
bool StatsByName(const TracedCall& call, const std::string& path) {
    if (NamedOneOf(call, {"stat", "lstat"})) return StringArg(call, 0) == path;
    return NamedOneOf(call, {"newfstatat", "fstatat64", "statx"}) && StringArg(call, 1) == path;
}

// An lstat of path: its status without following a link at its end.
bool LooksUp(const TracedCall& call, const std::string& path) {
    if (call.name == "lstat") return StringArg(call, 0) == path;
    const size_t flags = call.name == "statx" ? 2 : 3;
    return StatsByName(call, path) && HasFlag(call, flags, "AT_SYMLINK_NOFOLLOW");
}

// An fstat of a descriptor open on path.
bool TakesSizeOf(const TracedCall& call, const std::string& path) {
    if (call.name == "fstat") return DescriptorArg(call, 0) == path;
    return NamedOneOf(call, {"newfstatat", "fstatat64", "statx"}) && DescriptorArg(call, 0) == path &&
           call.args.size() > 1 && call.args[1] == "\"\"";
}

bool Opens(const TracedCall& call, const std::string& path) {
    return NamedOneOf(call, {"open", "openat", "openat2"}) && call.value >= 0 && !call.paths.empty() &&
           call.paths[0] == path;
}

// The size a read of SchoolConfig.xml at or after from takes of the open file:
// its descriptor's last fstat before the close (the open's own check of what
// it opened comes before it). A failure there reads as an empty file.
size_t SizeOfConfigRead(const SyscallRecord& record, const std::string& folder, size_t from) {
    const std::string config = folder + "/SchoolConfig.xml";
    const size_t open = FindCall(record, from, [&](const TracedCall& call) { return Opens(call, config); });
    if (open >= record.calls.size()) return open;
    const size_t close = FindCall(record, open + 1, [&](const TracedCall& call) {
        return call.name == "close" && !call.paths.empty() && call.paths[0] == config;
    });
    size_t size = record.calls.size();
    for (size_t i = open + 1; i < close && i < record.calls.size(); ++i)
        if (TakesSizeOf(record.calls[i], config)) size = i;
    return size;
}

// The start reads the update date from SchoolConfig.xml before anything else.
size_t StartsRead(const SyscallRecord& r, const std::string& folder) { return SizeOfConfigRead(r, folder, 0); }

// The configuration test's read: the last read of the file before the run says
// whether its configuration changed.
size_t ConfigurationTestsRead(const SyscallRecord& r, const std::string& folder) {
    const size_t said = LogLine(r, "Bridge Configuration");
    size_t last = r.calls.size();
    for (size_t i = 0; i < said && i < r.calls.size(); ++i)
        if (r.calls[i].returned && Opens(r.calls[i], folder + "/SchoolConfig.xml")) last = i;
    return last < said ? SizeOfConfigRead(r, folder, last) : r.calls.size();
}

// The cache check takes the recorded update again (the date and time first),
// to tell a cache brought up to an older update.
size_t CacheChecksRead(const SyscallRecord& r, const std::string& folder) {
    return SizeOfConfigRead(r, folder, LogLine(r, "Import Folder: "));
}

// XFileSpec::Exists looks a path up twice, the first time to find its letter
// case: its own lstat is the second of a pair.
size_t ExistsLookUp(const SyscallRecord& r, const std::string& path, size_t from) {
    return NthCall(r, from, 2, [&](const TracedCall& call) { return LooksUp(call, path); });
}

// Whether there is a cache to check: the first question about it once the
// configuration test is over.
size_t CacheChecksLookUp(const SyscallRecord& r, const std::string& folder) {
    return ExistsLookUp(r, CacheOf(folder), LogLine(r, "Import Folder: "));
}

// Whether there is a cache whose record to read, after the update is read again.
size_t CacheRecordChecksLookUp(const SyscallRecord& r, const std::string& folder) {
    return ExistsLookUp(r, CacheOf(folder), CacheChecksRead(r, folder));
}

// Whether there is a cache to delete, in a configuration change's clean-up.
size_t CleanUpsLookUp(const SyscallRecord& r, const std::string& folder) {
    return ExistsLookUp(r, CacheOf(folder), LogLine(r, "Bridge Configuration Changed."));
}

// SQLite's first fstat of the cache: the check's open, which looks at what it opened.
size_t SqlitesFirstSize(const SyscallRecord& r, const std::string& folder) {
    return FindCall(r, LogLine(r, "Import Folder: "),
                    [&](const TracedCall& call) { return TakesSizeOf(call, CacheOf(folder)); });
}

// SQLite begins each read of the cache by looking for a hot journal and a WAL
// file, and then takes the file's size. On the connection the record is read
// through, the first read takes the schema (for the connection's settings),
// the second is the record check's first query.
size_t SqlitesSizeAtTheRecordsQuery(const SyscallRecord& r, const std::string& folder) {
    const std::string cache = CacheOf(folder);
    const size_t wal = NthCall(r, CacheRecordChecksLookUp(r, folder), 2,
                               [&](const TracedCall& call) { return StatsByName(call, cache + "-wal"); });
    return FindCall(r, wal, [&](const TracedCall& call) { return TakesSizeOf(call, cache); });
}

// A read SQLite makes of the cache: its header and first page are read at
// offset 0, the change counter at 24; any other offset is a page past the first.
bool ReadsOf(const TracedCall& call, const std::string& path, bool aLaterPage) {
    if (call.name != "pread64" || DescriptorArg(call, 0) != path || call.args.size() < 4) return false;
    return !aLaterPage || std::strtoull(call.args[3].c_str(), nullptr, 10) > 100;
}

// The cache's check reads every page: one past the first, which the check
// reports as a row like any damage when the system refuses it.
size_t SqlitesPageReadInTheCacheCheck(const SyscallRecord& r, const std::string& folder) {
    return FindCall(r, LogLine(r, "Import Folder: "),
                    [&](const TracedCall& call) { return ReadsOf(call, CacheOf(folder), true); });
}

// The record check's query's first read of the cache (the change counter),
// which SQLite reports as damage when the system refuses it with EIO.
size_t SqlitesReadAtTheCacheRecordsQuery(const SyscallRecord& r, const std::string& folder) {
    return FindCall(r, SqlitesSizeAtTheRecordsQuery(r, folder),
                    [&](const TracedCall& call) { return ReadsOf(call, CacheOf(folder), false); });
}

// The index of the call that gives the update file its pending name.
size_t PendingName(const SyscallRecord& record, const std::string& folder) {
    return FindCall(record, 0, [&](const TracedCall& call) {
        const std::string named = NewName(call);
        return Within(named, folder) && IsPendingName(fs::path(named).filename().string());
    });
}

// A flush (fsync or fdatasync) on path by the thread of the call at index, after it.
size_t FlushAfter(const SyscallRecord& record, size_t index, const std::string& path) {
    if (index >= record.calls.size()) return index;
    const int tid = record.calls[index].tid;
    return FindCall(record, index + 1, [&](const TracedCall& call) {
        return call.tid == tid && NamedOneOf(call, {"fsync", "fdatasync"}) && !call.paths.empty() &&
               call.paths[0] == path;
    });
}

// The marks' transaction's first write to the journal: after the windows'
// transaction removed its journal, before the update file's pending name.
size_t MarksFirstJournalWrite(const SyscallRecord& r, const std::string& folder) {
    const std::string journal = folder + "/Attendance/Attendance.db-journal";
    const size_t pending = PendingName(r, folder);
    size_t windowsDone = r.calls.size();
    for (size_t i = 0; i < pending && i < r.calls.size(); ++i)
        if (r.calls[i].returned && NamedOneOf(r.calls[i], {"unlink", "unlinkat"}) && !r.calls[i].paths.empty() &&
            r.calls[i].paths[0] == journal)
            windowsDone = i;
    if (windowsDone >= r.calls.size()) return windowsDone;
    const size_t write = FindCall(r, windowsDone + 1, [&](const TracedCall& call) {
        return NamedOneOf(call, {"write", "pwrite64", "writev", "pwritev", "pwritev2"}) && !call.paths.empty() &&
               call.paths[0] == journal;
    });
    return write < pending ? write : r.calls.size();
}

// ---------------------------------------------------------------------------
// Failed writes and flushes where the update file and the marks meet
// ---------------------------------------------------------------------------

struct FaultCase {
    const char* name;
    // The call to fail, in the record of the faulted run on folder.
    std::function<size_t(const SyscallRecord&, const std::string& folder)> find;
    const char* action;
    bool fails;            // the run ends Failed
    const char* message;   // in its records; empty for none checked
    // The failure comes before the update file has a name of its own: the
    // folder holds no new update file under any name, and the marks are
    // rolled back.
    bool beforeTheFile = false;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const std::vector<FaultCase>& FaultCases() {
    static const std::vector<FaultCase> cases = {
        // The marks' commit: the journal's first flush fails; or the journal is
        // gone and the folder's flush after its removal fails, so that SQLite
        // cannot tell whether the commit reached the disk.
        {"MarksCommitsFirstFlush",
         [](const SyscallRecord& r, const std::string& folder) {
             return FlushAfter(r, PendingName(r, folder), folder + "/Attendance/Attendance.db-journal");
         },
         "error=EIO", true, "The exported attendance rows could not be marked in the attendance cache "},
        {"CacheFolderFlushAfterTheJournalGoes",
         [](const SyscallRecord& r, const std::string& folder) {
             const size_t pending = PendingName(r, folder);
             if (pending >= r.calls.size()) return pending;
             const size_t unlinked = FindCall(r, pending + 1, [&](const TracedCall& call) {
                 return call.tid == r.calls[pending].tid && NamedOneOf(call, {"unlink", "unlinkat"}) &&
                        !call.paths.empty() && call.paths[0] == folder + "/Attendance/Attendance.db-journal";
             });
             return FlushAfter(r, unlinked, folder + "/Attendance");
         },
         "error=EIO", true, "The exported attendance rows could not be marked in the attendance cache "},
        // The output folder after the pending name: the name may not be on the
        // disk, so the marks must not commit. A file system without folder
        // flushes is only a warning.
        {"FolderFlushAfterThePendingNameEIO",
         [](const SyscallRecord& r, const std::string& folder) {
             return FlushAfter(r, PendingName(r, folder), folder);
         },
         "error=EIO", true, "Error flushing the folder of file: "},
        {"FolderFlushAfterThePendingNameEINVAL",
         [](const SyscallRecord& r, const std::string& folder) {
             return FlushAfter(r, PendingName(r, folder), folder);
         },
         "error=EINVAL", false, "cannot be flushed to the disk (Invalid argument)"},
        // After the update file's name: the run fails with both names left,
        // and the next run drops the pending one once the folder is flushed.
        {"FolderFlushAfterTheUpdateName",
         [](const SyscallRecord& r, const std::string& folder) {
             const size_t named = FindCall(r, PendingName(r, folder), [&](const TracedCall& call) {
                 const std::string name = fs::path(NewName(call)).filename().string();
                 return Within(NewName(call), folder) && name.rfind("Update ", 0) == 0 && EndsWith(name, ".GRU");
             });
             return FlushAfter(r, named, folder);
         },
         "error=EIO", true, "Error flushing the folder of file: "},
        // The status file holds its line, but its name may not outlive a cut:
        // said on standard error, the run's own exit code kept.
        {"FolderFlushAfterTheStatusFile",
         [](const SyscallRecord& r, const std::string& folder) {
             const size_t named = FindCall(r, 0, [&](const TracedCall& call) {
                 return NewName(call) == folder + "/Data ExtractorStatus.tmp";
             });
             return FlushAfter(r, named, folder);
         },
         "error=EIO", false, "error\tStatus File Error\tWritten, but could not be flushed to the disk: "},
        // The marks' first write to the journal: SQLite rolls the marks back.
        // A file sent with its rows unmarked would never be corrected: a code
        // set back in the SIS afterwards equals the unmarked old code again, and
        // the next run sends nothing for it.
        {"MarksFirstJournalWriteEIO", MarksFirstJournalWrite, "error=EIO", true, "", true},
        {"MarksFirstJournalWriteENOSPC", MarksFirstJournalWrite, "error=ENOSPC", true, "", true},
    };
    return cases;
}

class FailedFlushTest : public FailedWriteTest, public testing::WithParamInterface<FaultCase> {};

// ---------------------------------------------------------------------------
// Failed reads of the run's own state
// ---------------------------------------------------------------------------

// Something done to an output folder between runs, as an operator or another
// program might.
using FolderChange = std::function<void(const std::string& folder)>;

// A page the cache counts and never uses: damage that the cache's own check
// finds (every page is read there) and nothing else in a run trips over.
void DamageTheCache(const std::string& folder) {
    std::string bytes = ReadText(CacheOf(folder));
    ASSERT_GT(bytes.size(), 100u);
    const auto byte = [&bytes](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])); };
    // The header's page size (1 for 65536) and page count, big-endian.
    const uint32_t size = byte(16) << 8 | byte(17);
    const size_t pageSize = size == 1 ? 65536u : size;
    const uint32_t pages = (byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31)) + 1;
    for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<char>(pages >> (24 - 8 * i) & 0xff);
    bytes.append(pageSize, '\0');
    std::ofstream(CacheOf(folder), std::ios::binary | std::ios::trunc) << bytes;
}

// What the check's message asks for: the damaged cache is deleted.
void DeleteTheCache(const std::string& folder) {
    std::error_code ignored;
    fs::remove(CacheOf(folder), ignored);
}

// The cache as it was before the run before (kept beside the folder before
// every run): brought up to an older update than SchoolConfig.xml records, as
// a cache restored from a copy is.
void PutBackAnOlderCache(const std::string& folder) {
    ASSERT_TRUE(fs::exists(folder + ".cache")) << "no copy of the cache was kept";
    fs::copy_file(folder + ".cache", CacheOf(folder), fs::copy_options::overwrite_existing);
}

// The folder was last written from another data source: the run is a
// configuration change, which deletes the cache.
void RecordAnotherDataSource(const std::string& folder) {
    std::string config = ReadText(folder + "/SchoolConfig.xml");
    const std::string from = "LastDSNValue=\"SampleSIS\"";
    const size_t at = config.find(from);
    ASSERT_NE(at, std::string::npos) << config;
    config.replace(at, from.size(), "LastDSNValue=\"AnotherSIS\"");
    std::ofstream(folder + "/SchoolConfig.xml", std::ios::binary | std::ios::trunc) << config;
}

struct ReadCase {
    const char* name;
    size_t run;             // the chain's run the read fails in
    FolderChange prepare;   // done to both folders before it; empty for nothing
    // The call to fail, in the record of that run on folder.
    std::function<size_t(const SyscallRecord&, const std::string& folder)> find;
    FolderChange after;     // done to both folders after it; empty for nothing
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Each read fails with EIO. A read taken for an empty file, or a failed lookup
// for a missing file, silently reads the whole year, changes the configuration
// or takes the cache for lost; the read of January's changed codes before the
// run shows such a whole-year read in the host's view.
const std::vector<ReadCase>& ReadCases() {
    static const std::vector<ReadCase> cases = {
        // SchoolConfig.xml read as empty: no update date (the whole year), a
        // changed configuration (everything deleted), no recorded update to
        // find the older cache by.
        {"TheStartsReadOfTheUpdateDate", kFaultedRun, nullptr, StartsRead, nullptr},
        {"TheConfigurationTestsRead", kFaultedRun, nullptr, ConfigurationTestsRead, nullptr},
        {"TheCacheChecksReadOfTheUpdate", kFaultedRun + 1, PutBackAnOlderCache, CacheChecksRead, nullptr},
        // The cache taken as missing: its check skipped, its record not read
        // (the whole year sent again), or a configuration change's cache left
        // in place to be exported against.
        {"TheCheckOfADamagedCache", kFaultedRun, DamageTheCache, CacheChecksLookUp, DeleteTheCache},
        {"TheCacheRecordsCheck", kFaultedRun, nullptr, CacheRecordChecksLookUp, nullptr},
        {"TheConfigurationChangesCleanUp", kFaultedRun, RecordAnotherDataSource, CleanUpsLookUp, nullptr},
        // SQLite cannot take the cache's size: at its first open, and at the
        // record check's query, where a failed query was taken for a missing table.
        {"SqlitesFirstSizeOfTheCache", kFaultedRun, nullptr, SqlitesFirstSize, nullptr},
        {"SqlitesSizeAtTheCacheRecordsQuery", kFaultedRun, nullptr, SqlitesSizeAtTheRecordsQuery, nullptr},
        // SQLite reports a read refused with EIO as a damaged file: the check
        // called the cache damaged and asked for it to be moved away, and the
        // record check took the failed query for a missing table.
        {"SqlitesPageReadInTheCacheCheck", kFaultedRun, nullptr, SqlitesPageReadInTheCacheCheck, nullptr},
        {"SqlitesReadAtTheCacheRecordsQuery", kFaultedRun, nullptr, SqlitesReadAtTheCacheRecordsQuery, nullptr},
    };
    return cases;
}

class FailedReadTest : public FailedWriteTest, public testing::WithParamInterface<ReadCase> {};

}  // namespace

// A run killed once its marks committed leaves its update file under the pending
// name; the next run meets a failure on that file, where it once flushed it again
// (and lost it when the flush failed) or where it links it to its name, or on
// the folder's listing, which once read as an empty folder: the pending file
// was passed over and removed by the run after, its rows marked as sent. The
// file is never removed while its rows stay marked: the run after gives the
// host what the chain without the failure gives.
void FailedWriteTest::FailThePendingFile(const std::string& calls, bool onTheFolder) {
    RunBoth(0);
    ASSERT_EQ(last_.exitCode, 0) << last_.out << last_.err;

    ChangeSis(kFaultedRun);
    const auto isUpdate = [](const std::string& name) { return EndsWith(name, ".GRU"); };
    const std::vector<std::string> before = Names(clean_, isUpdate);
    ASSERT_EQ(Run(kFaultedRun, clean_).exitCode, 0);
    std::string update;
    for (const std::string& name : Names(clean_, isUpdate))
        if (std::find(before.begin(), before.end(), name) == before.end()) update = name;
    ASSERT_FALSE(update.empty());
    bool acted = false;
    const BridgeResult killed =
        RunFaulted(kFaultedRun, CallPlan{"link,linkat", "/" + update, 1, ""}, "signal=SIGKILL", &acted);
    ASSERT_EQ(killed.exitCode, -1) << "not killed at the link of " << update << ": " << killed.out << killed.err;
    const std::vector<std::string> pending = Names(faulted_, IsPendingName);
    ASSERT_EQ(pending.size(), 1u);

    ChangeSis(kFaultedRun + 1);
    ASSERT_EQ(Run(kFaultedRun + 1, clean_).exitCode, 0);
    const CallPlan plan{calls, onTheFolder ? std::string() : "/" + pending[0], 1, ""};
    const BridgeResult faulted = RunFaulted(kFaultedRun + 1, plan, "error=EIO", &acted);
    if (onTheFolder) {
        ASSERT_TRUE(acted) << "strace did not fail the first " << calls << " of the folder";
        EXPECT_EQ(faulted.exitCode, 1) << "a listing that failed passed for an empty folder\n"
                                       << faulted.out << faulted.err;
        ExpectReadFailureLogged(faulted, faulted_);
    }
    if (faulted.exitCode != 0) {
        EXPECT_TRUE(fs::exists(faulted_ + "/" + pending[0])) << "a failed run removed the file its rows are marked in";
        EXPECT_NE(faulted.out.find("(Input/output error)"), std::string::npos) << faulted.out;
    }

    for (size_t run = kFaultedRun + 2; run < Chain().size(); ++run) {
        SCOPED_TRACE(Chain()[run].label);
        RunBoth(run);
        EXPECT_EQ(last_.exitCode, 0) << last_.out << last_.err;
        if (onTheFolder && run == kFaultedRun + 2) {
            EXPECT_TRUE(fs::exists(faulted_ + "/" + NamedFrom(pending[0])))
                << "the run after did not name " << pending[0] << "\n" << last_.out;
            EXPECT_FALSE(fs::exists(faulted_ + "/" + pending[0]));
        }
        ExpectSameHostView(Chain()[run].label);
    }
}

TEST_F(FailedWriteTest, APendingFileWhoseFlushFailsIsKeptForTheNextRun) { FailThePendingFile("fsync,fdatasync"); }

TEST_F(FailedWriteTest, APendingFileWhoseLinkFailsIsKeptForTheNextRun) { FailThePendingFile("link,linkat"); }

TEST_F(FailedWriteTest, AFolderThatCannotBeListedFailsTheRunAndKeepsThePendingFile) {
    FailThePendingFile("getdents64", true);
}

TEST_P(FailedFlushTest, TheRunsAfterGiveTheHostWhatTheChainWithoutTheFailureGives) {
    const FaultCase& c = GetParam();
    RunBoth(0);
    ASSERT_EQ(last_.exitCode, 0) << last_.out << last_.err;

    ChangeSis(kFaultedRun);
    const SyscallRecord record = RunRecorded(kFaultedRun);
    ASSERT_TRUE(record.errors.empty()) << record.errors.front();
    CallPlan plan;
    std::string why;
    ASSERT_TRUE(PlanCall(record, clean_, c.find(record, clean_), &plan, &why)) << why;
    const std::string config = ReadText(faulted_ + "/SchoolConfig.xml");
    const std::vector<std::string> updates = Names(faulted_, IsUpdateName);
    std::string error;
    std::map<std::string, std::string> marks;
    if (c.beforeTheFile) marks = Marks(faulted_, bench_.Path("marks"), &error);
    ASSERT_EQ(error, "");
    bool acted = false;
    const BridgeResult faulted = RunFaulted(kFaultedRun, plan, c.action, &acted);
    ASSERT_TRUE(acted) << "strace did not fail " << plan.text << " (count " << plan.when << ")";
    const std::string status = ReadText(faulted_ + "/Data ExtractorStatus.tmp");
    if (c.fails) {
        EXPECT_EQ(faulted.exitCode, 1) << faulted.out << faulted.err;
        EXPECT_NE(status.find("\tFailed\t"), std::string::npos) << status;
        EXPECT_EQ(ReadText(faulted_ + "/SchoolConfig.xml"), config) << "SchoolConfig.xml records the failed update";
    } else {
        EXPECT_EQ(faulted.exitCode, 0) << faulted.out << faulted.err;
        EXPECT_NE(status.find("\tSucceeded\t"), std::string::npos) << status;
        ExpectSameHostView(Chain()[kFaultedRun].label);
    }
    EXPECT_NE((faulted.out + faulted.err + LogText(faulted_)).find(c.message), std::string::npos)
        << faulted.out << faulted.err;
    if (c.beforeTheFile) {
        for (const std::string& name : Names(faulted_, IsUpdateName))
            EXPECT_TRUE(Holds(updates, name)) << "the failed run left " << name;
        const std::map<std::string, std::string> after = Marks(faulted_, bench_.Path("marks"), &error);
        EXPECT_EQ(error, "");
        size_t kept = 0;
        for (const auto& [key, mark] : after)
            if (mark != (marks.count(key) ? marks.at(key) : std::string("NULL"))) ++kept;
        EXPECT_EQ(kept, 0u) << "rows marked by the failed run";
    }

    for (size_t run = kFaultedRun + 1; run < Chain().size(); ++run) {
        SCOPED_TRACE(Chain()[run].label);
        RunBoth(run);
        EXPECT_EQ(last_.exitCode, 0) << last_.out << last_.err;
        ExpectSameHostView(Chain()[run].label);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedFlushTest, testing::ValuesIn(FaultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A read of the run's own state that fails is no answer: the run fails before
// anything that depends on it, or, where the read does not matter, does what
// the chain does. It never reads the whole year, changes the configuration or
// takes the cache for lost on a read the system could not make, and the runs
// after give the host what the chain gives.
TEST_P(FailedReadTest, TheRunFailsOrDoesWhatTheChainDoes) {
    const ReadCase& c = GetParam();
    for (size_t run = 0; run < c.run; ++run) {
        SCOPED_TRACE(Chain()[run].label);
        for (const std::string& folder : {clean_, faulted_})
            if (fs::exists(CacheOf(folder)))
                fs::copy_file(CacheOf(folder), folder + ".cache", fs::copy_options::overwrite_existing);
        RunBoth(run);
        ASSERT_EQ(last_.exitCode, 0) << last_.out << last_.err;
    }

    ChangeSis(c.run, kOldCodesChanged);
    if (c.prepare) {
        c.prepare(clean_);
        c.prepare(faulted_);
        if (HasFatalFailure()) return;
    }
    const std::string config = ReadText(faulted_ + "/SchoolConfig.xml");
    const std::vector<std::string> updates = Names(faulted_, IsUpdateName);
    const std::string cleanLog = LogText(clean_);
    const std::string faultedLog = LogText(faulted_);
    BridgeResult clean;
    const SyscallRecord record = RunRecorded(c.run, kReadCalls, &clean);
    ASSERT_TRUE(record.errors.empty()) << record.errors.front();
    CallPlan plan;
    std::string why;
    ASSERT_TRUE(PlanCall(record, clean_, c.find(record, clean_), &plan, &why)) << why;
    bool acted = false;
    const BridgeResult faulted = RunFaulted(c.run, plan, "error=EIO", &acted);
    ASSERT_TRUE(acted) << "strace did not fail " << plan.text << " (count " << plan.when << ")";

    const std::vector<std::string> chain = ReadDecisions(Since(LogText(clean_), cleanLog), clean_);
    const std::vector<std::string> decisions = ReadDecisions(Since(LogText(faulted_), faultedLog), faulted_);
    if (faulted.exitCode != 0) {
        EXPECT_EQ(faulted.exitCode, 1) << faulted.out << faulted.err;
        const std::string status = ReadText(faulted_ + "/Data ExtractorStatus.tmp");
        EXPECT_NE(status.find("\tFailed\t"), std::string::npos) << status;
        ExpectReadFailureLogged(faulted, faulted_ + plan.path);
        // A configuration change's clean-up may have taken SchoolConfig.xml
        // before the read failed; it never records the failed run.
        if (fs::exists(faulted_ + "/SchoolConfig.xml")) {
            EXPECT_EQ(ReadText(faulted_ + "/SchoolConfig.xml"), config) << "SchoolConfig.xml records the failed run";
        }
        const std::vector<std::string> kept = Names(clean_, IsUpdateName);
        const std::vector<std::string> left = Names(faulted_, IsUpdateName);
        for (const std::string& name : left)
            EXPECT_TRUE(Holds(updates, name)) << "the failed run left " << name;
        for (const std::string& name : updates) {
            if (Holds(kept, name)) {
                EXPECT_TRUE(Holds(left, name)) << "the failed run removed " << name;
            }
        }
        for (const std::string& line : decisions) {
            if (line.find("Update Date is:") == std::string::npos) {
                EXPECT_TRUE(Holds(chain, line)) << "the failed run logged what the chain does not: " << line;
            }
        }
    } else {
        EXPECT_EQ(faulted.exitCode, clean.exitCode) << "the chain's run ended " << clean.exitCode << "\n"
                                                    << faulted.out << faulted.err;
        EXPECT_EQ(Joined(decisions), Joined(chain)) << "the run read other dates, or for other reasons, than the chain's";
    }

    if (c.after) {
        c.after(clean_);
        c.after(faulted_);
    }
    for (size_t run = c.run + 1; run < Chain().size(); ++run) {
        SCOPED_TRACE(Chain()[run].label);
        RunBoth(run);
        EXPECT_EQ(last_.exitCode, 0) << last_.out << last_.err;
        ExpectSameHostView(Chain()[run].label);
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, FailedReadTest, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
