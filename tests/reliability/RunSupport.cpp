/*
 * Runs the bridge as a child of the test program and checks the folder it leaves against two
 * snapshots. SetUpTestSuite builds a sample SIS, runs a base extraction, changes the SIS and runs
 * a reference extraction on a copy of base, keeping both runs' files and cache rows in static
 * members. A test copies base with CopyOfBase, runs RunBridge with a clock, fault, pause or file
 * size limit, and judges the result with the Expect methods, which compare against those
 * snapshots. RunArguments reads a login shared through UseSisLogin, and SetUp stops every test
 * unless the suite setup reached its end.
 */
#include "RunSupport.h"
#include "TimeMarks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace reliability {

// The SIS is generated for the reference date and base runs on that day; the failing and clean
// clocks fall on the next day, the clean one an hour after the failing one.
const char* const kReferenceDate = "2026-03-10";
const char* const kBaseNow = "2026-03-10 16:00:00";
const char* const kFailingNow = "2026-03-11 09:00:00";
const char* const kCleanNow = "2026-03-11 10:00:00";

// Suite-wide state, filled once by SetUpTestSuite and only read by tests; ready stays false if any
// assertion there stopped the setup early.
std::string ReliabilityTest::scratch;
std::string ReliabilityTest::base;
std::string ReliabilityTest::reference;
Files ReliabilityTest::baseFiles;
Files ReliabilityTest::referenceFiles;
std::vector<std::string> ReliabilityTest::baseCache;
std::vector<std::string> ReliabilityTest::referenceCache;
RunResult ReliabilityTest::referenceRun;
bool ReliabilityTest::ready = false;

namespace {

// The files the shell writes about a run, not for the host's import.
bool IsStatusFile(const std::string& name) {
    // Compared by whole relative path, so only these names at the folder's top level match; the
    // same name in a subfolder counts as output.
    return name == "ZazozaDtatus.tmp" || name == "Data ExtractorStatus.tmp" || name == "finished_bridge.tmp" ||
           name == "finished.tmp";
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size check comes first, so an end longer than the text gives false instead of an
    // out-of-range compare.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsText(const std::string& name) {
    // Only files with these endings pass through MarkTimes in WithoutTimes; every other file is
    // compared byte for byte.
    for (const char* end : {".grt", ".GRX", ".GRU", ".xml", ".tmp"})
        if (EndsWith(name, end)) return true;
    return false;
}


// Keeps a path with spaces as one word in the shell command that SetUpTestSuite builds.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string ExecutablePath() {
    char path[4096];
    // readlink does not add a terminator, so the length it returns sizes the string; an empty
    // result makes execv fail and the child exit with 127.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    return std::string(path, static_cast<size_t>(length));
}

void SisSql(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    // An ASSERT here returns from this helper alone, so the calling test goes on after a failed
    // statement.
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

}  // namespace

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // Truncating replaces an existing file whole; the temporary stream flushes and closes at the
    // end of the statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

namespace {

// The login RunArguments puts in each argument list until UseSisLogin replaces it.
struct SisLogin {
    std::string dsn = "SampleSIS";
    std::string user = "sample";
    std::string password = "sample";
};

// A function-local static, so every caller in the process shares one login.
SisLogin& CurrentLogin() {
    static SisLogin login;
    return login;
}

}  // namespace

void UseSisLogin(const std::string& dsn, const std::string& user, const std::string& password) {
    // Changes only argument lists built afterwards, since RunArguments copies the values into each
    // list.
    CurrentLogin() = SisLogin{dsn, user, password};
}

std::vector<std::string> RunArguments(const std::string& folder, const std::string& logFolder) {
    // Trailing slashes are dropped before "-logs" is added, so "/s/runs/a/" gives the sibling
    // "/s/runs/a-logs" and logs stay outside the folder the checks read.
    std::string logs = folder;
    while (!logs.empty() && logs.back() == '/') logs.pop_back();
    logs += "-logs";
    if (!logFolder.empty()) logs = logFolder;
    const SisLogin& login = CurrentLogin();
    // District and school are always 1 here; WithSchool swaps them in an existing list.
    std::vector<std::string> args{"run", "--path=" + folder, "--logpath=" + logs, "--dsn=" + login.dsn,
                                  "--user=" + login.user, "--pwd=" + login.password, "--district=1", "--school=1"};
    return args;
}

RunResult RunBridge(const std::vector<std::string>& args, const RunOptions& options) {
    // Numbers the runs of the process so the report and stderr files of one run never overwrite
    // another's.
    static std::atomic<int> runs{0};
    const std::string work = ReliabilityTest::ScratchFolder();
    const int run = ++runs;
    const std::string report = work + "report-" + std::to_string(run) + ".txt";
    const std::string errors = work + "stderr-" + std::to_string(run) + ".txt";
    // One HOME for all runs, so anything the bridge keeps under it carries over to later runs.
    const std::string home = work + "home";
    fs::create_directories(home);
    const std::string program = ExecutablePath();

    RunResult result;
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return result;
    }
    const pid_t child = fork();
    // In the child: only environment, limits and descriptors change before execv, and _exit on
    // failure skips the handlers the test process set up.
    if (child == 0) {
        setenv("KORVATH_RELIABILITY_BRIDGE", "1", 1);
        // The clock is set on every run, so the times the bridge writes come from options.now.
        setenv("KORVATH_TEST_NOW", options.now.c_str(), 1);
        if (!options.fault.empty()) {
            setenv("KORVATH_FAULT", options.fault.c_str(), 1);
            setenv("KORVATH_FAULT_REPORT", report.c_str(), 1);
        } else {
            // Unset rather than left, so a value in the test's own environment cannot arm a fault;
            // without a fault no report file is written and counts stay empty.
            unsetenv("KORVATH_FAULT");
            unsetenv("KORVATH_FAULT_REPORT");
        }
        if (!options.pause.empty())
            setenv("KORVATH_TEST_PAUSE", options.pause.c_str(), 1);
        else
            unsetenv("KORVATH_TEST_PAUSE");
        // A private home, the C locale and UTC keep the written numbers and times equal to the
        // snapshots from run to run.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("LC_ALL", "C", 1);
        setenv("TZ", "UTC", 1);
        if (options.fileSizeLimit > 0) {
            // Refused writes fail with EFBIG instead of ending the run.
            signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered and the hard limit read by getrlimit is kept; a write
            // that would take any file past fileSizeLimit bytes is refused.
            rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Standard output goes to the pipe so lines can be counted as they arrive; standard error
        // goes to a file read after the exit, or stays the test's if open fails.
        dup2(out[1], 1);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        // Both pipe ends are closed after dup2 so only descriptor 1 holds the write end.
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        // Static so argv[0] is a writable array that outlives this scope; the bridge sees its
        // shipped name.
        static char name[] = "korvath-bridge";
        argv.push_back(name);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent's write end must close, or read would never see end-of-file.
    close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    char buffer[4096];
    for (;;) {
        // Time left to the deadline in milliseconds; at zero or below the child is killed and the
        // run marked hung.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            kill(child, SIGKILL);
            result.hung = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Each poll waits at most a second so the deadline is checked; a timeout or an interrupted
        // poll just loops.
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        // End-of-file or a read error ends the loop; a killed child also closes the pipe this way.
        if (got <= 0) break;
        // Every byte is kept; a line counts at its newline, so with killAtLine 3 the kill goes out
        // as the third newline arrives, and the killed flag stops a second kill.
        for (ssize_t i = 0; i < got; ++i) {
            result.out += buffer[i];
            if (buffer[i] != '\n') continue;
            ++result.lines;
            if (options.killAtLine > 0 && result.lines == options.killAtLine && !result.killed) {
                kill(child, SIGKILL);
                result.killed = true;
            }
        }
    }
    close(out[0]);
    int status = 0;
    // exitCode is -1 for a child ended by a signal, and any SIGKILL, including the one for a hung
    // run, also sets killed.
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) result.killed = true;
    // A missing file reads as an empty string, since the failed stream copies nothing.
    result.err = ReadBytes(errors);
    std::istringstream counts(ReadBytes(report));
    std::string kind;
    long long n = 0;
    // The report holds "NAME COUNT" lines and one "fired 0|1" line; with no report the loop reads
    // nothing.
    while (counts >> kind >> n) {
        if (kind == "fired")
            result.fired = n != 0;
        else
            result.counts[kind] = n;
    }
    return result;
}

// Polls every 5 ms and gives false once the deadline passes without the file.
bool WaitForFile(const std::string& path, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The error_code forms mean a missing folder yields an empty map and an entry that vanishes during
// the walk is passed over without an exception.
Files OutputFiles(const std::string& folder) {
    Files files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // is_regular_file follows links, so a link to a file is read through it.
        if (!it->is_regular_file() && !it->is_symlink()) continue;
        const std::string name = fs::relative(it->path(), folder).string();
        // A status file's own temporary (written fresh, then renamed) is no output.
        const bool statusTemporary = name.rfind("Data ExtractorStatus.tmp.", 0) == 0 ||
                                     name.rfind("finished_bridge.tmp.", 0) == 0 || name.rfind("ZazozaDtatus.tmp.", 0) == 0;
        // Logs and the attendance cache are left out here; CacheRows compares the cache by its
        // rows.
        if (IsStatusFile(name) || statusTemporary || EndsWith(name, ".log") || name.rfind("Attendance/", 0) == 0)
            continue;
        files[name] = ReadBytes(it->path().string());
    }
    return files;
}

Files WithoutTimes(const Files& files) {
    Files marked;
    for (const auto& [name, bytes] : files) marked[name] = IsText(name) ? MarkTimes(bytes) : bytes;
    return marked;
}

long long CacheGeneration(const std::string& folder) {
    // Stays -1 when there is no cache, it cannot be opened, or CACHE_RECORD has no row.
    long long generation = -1;
    sqlite3* db = nullptr;
    const std::string path = folder + "/Attendance/Attendance.db";
    // No SQLITE_OPEN_CREATE, and the file check comes first, so reading never creates a cache.
    if (fs::is_regular_file(path) && sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT generation FROM CACHE_RECORD", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            generation = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // sqlite3_close accepts a null handle, so this runs also when the open was never tried.
    sqlite3_close(db);
    return generation;
}

std::vector<std::string> CacheRows(const std::string& folder) {
    std::vector<std::string> rows;
    const std::string path = folder + "/Attendance/Attendance.db";
    if (!fs::is_regular_file(path)) return rows;
    sqlite3* db = nullptr;
    // Read-write, as the next run opens it: a journal left behind is rolled back.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        // A marker row so a comparison with a readable cache fails visibly.
        rows.push_back("<cannot open>");
        return rows;
    }
    for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
        // DAILY_ATT rows are keyed by timeframe, PERIOD_ATT rows by perkey; the ORDER BY makes two
        // caches comparable as vectors whatever order rows were written in.
        const std::string key = std::string(table) == "DAILY_ATT" ? "timeframe" : "perkey";
        const std::string sql = "SELECT stdkey, attdate, " + key + ", header, oldcode, newcode FROM " + table +
                                " ORDER BY stdkey, attdate, " + key + ", header";
        sqlite3_stmt* statement = nullptr;
        // A table that cannot be prepared is skipped, so only the other one's rows appear.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row = table;
            for (int c = 0; c < 6; ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                // Each row becomes "TABLE|stdkey|attdate|key|header|oldcode|newcode", with NULL
                // written as "~".
                row += "|" + (text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("~"));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

void CopyFolder(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    // Copies into an existing folder, replacing same-named files; files only in the target stay.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

Files AllFiles(const std::string& folder) {
    Files files;
    // Unlike OutputFiles, keeps the cache and status temporaries and throws on a walk error.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.path().extension() == ".log" || name == "Data ExtractorStatus.tmp" ||
            name == "finished_bridge.tmp" || name == "ZazozaDtatus.tmp")
            continue;
        files[name] = ReadBytes(entry.path().string());
    }
    return files;
}

std::string LogText(const std::string& folder) {
    std::string text;
    // Only the top level is read, and the logs join in directory order.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".log") text += ReadBytes(entry.path().string());
    return text;
}

// Takes the list by value; an argument list without these options comes back unchanged, nothing is
// added.
std::vector<std::string> WithSchool(std::vector<std::string> args, const std::string& district,
                                    const std::string& school) {
    for (std::string& arg : args) {
        if (arg.rfind("--district=", 0) == 0) arg = "--district=" + district;
        if (arg.rfind("--school=", 0) == 0) arg = "--school=" + school;
    }
    return args;
}

// The path ends in a slash, so callers append names directly.
std::string& ReliabilityTest::ScratchFolder() { return scratch; }

void ReliabilityTest::ChangeSampleSis(const std::string& sql) { SisSql(scratch + "sis/sis.db", sql); }

void ReliabilityTest::SetUpTestSuite() {
    char pattern[] = "/tmp/korvath-reliability-XXXXXX";
    // mkdtemp fills the XXXXXX in pattern in place.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = std::string(pattern) + "/";
    const std::string sis = scratch + "sis";
    const std::string make = "bash " + Quoted(std::string(KORVATH_SOURCE_DIR) + "/samples/make-sis.sh") +
                             " --date=" + kReferenceDate + " " + Quoted(sis) + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    // Set in the test process so every forked bridge inherits the sample ODBC configuration.
    setenv("ODBCSYSINI", sis.c_str(), 1);
    setenv("ODBCINI", (sis + "/odbc.ini").c_str(), 1);

    base = scratch + "base/";
    RunOptions first;
    first.now = kBaseNow;
    // Logs go to the sibling "base-logs", outside the folder the checks read.
    const RunResult made = RunBridge(RunArguments(base), first);
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;

    // What changed in the SIS by the next day: codes of the last week, and some
    // rows gone (their cached rows lose their code).
    SisSql(sis + "/sis.db",
           "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'E' WHEN 'E' THEN 'T' ELSE 'A' END "
           "WHERE ddate >= date('2026-03-10', '-6 day') AND suniq % 3 = 0;"
           "DELETE FROM attend WHERE ddate >= date('2026-03-10', '-6 day') AND suniq % 5 = 1;");

    reference = scratch + "reference/";
    // The reference starts from the same files and cache as every CopyOfBase, so a test run can be
    // held against it.
    CopyFolder(base, reference);
    RunOptions counted;
    // Counting records how many calls of each kind a full run makes, in referenceRun.counts.
    counted.fault = "count";
    referenceRun = RunBridge(RunArguments(reference), counted);
    ASSERT_EQ(referenceRun.exitCode, 0) << referenceRun.out << referenceRun.err;

    baseFiles = OutputFiles(base);
    referenceFiles = OutputFiles(reference);
    baseCache = CacheRows(base);
    referenceCache = CacheRows(reference);
    // If the SIS change touched no cached row, the cache comparisons below would prove nothing.
    ASSERT_NE(baseCache, referenceCache) << "the SIS changes reached no cached row";
    ready = true;
}

void ReliabilityTest::TearDownTestSuite() {
    // Setting KORVATH_RELIABILITY_KEEP leaves the scratch folder for inspection.
    if (std::getenv("KORVATH_RELIABILITY_KEEP") == nullptr && !scratch.empty()) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    unsetenv("ODBCSYSINI");
    unsetenv("ODBCINI");
    ready = false;
}

// A failed assertion in SetUp ends the test before its body runs.
void ReliabilityTest::SetUp() { ASSERT_TRUE(ready) << "the base and reference runs did not succeed"; }

std::string ReliabilityTest::CopyOfBase(const std::string& name) {
    const std::string folder = scratch + "runs/" + name + "/";
    std::error_code ignored;
    // Any folder left by an earlier test of the same name goes first, so the copy is exactly base.
    fs::remove_all(folder, ignored);
    CopyFolder(base, folder);
    return folder;
}

namespace {

// The data lines of the update files in files that base does not have: the lines
// between a table block's field-name line and its end mark.
std::set<std::string> NewUpdateLines(const Files& files, const Files& old) {
    // A data line holds a tab and starts with neither '#' nor "Att"; the tab test runs first, so
    // line[0] is read only on a non-empty line.
    std::set<std::string> lines;
    for (const auto& [name, bytes] : files) {
        if (!EndsWith(name, ".GRU") || old.count(name) != 0) continue;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) {
            // A trailing CR is dropped so CRLF and LF files give equal lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find('\t') != std::string::npos && line[0] != '#' && line.rfind("Att", 0) != 0)
                lines.insert(line);
        }
    }
    return lines;
}

struct CacheRow {
    std::string key;  // table|stdkey|attdate|key|header
    std::string oldcode;
    std::string newcode;
    std::vector<std::string> parts;
};

std::map<std::string, CacheRow> ByKey(const std::vector<std::string>& rows) {
    std::map<std::string, CacheRow> keyed;
    for (const std::string& row : rows) {
        CacheRow r;
        std::string part;
        std::istringstream in(row);
        while (std::getline(in, part, '|')) r.parts.push_back(part);
        // A row that does not split into seven parts, such as "<cannot open>", is skipped; a later
        // duplicate key replaces an earlier one.
        if (r.parts.size() != 7) continue;
        r.key = r.parts[0] + "|" + r.parts[1] + "|" + r.parts[2] + "|" + r.parts[3] + "|" + r.parts[4];
        r.oldcode = r.parts[5];
        r.newcode = r.parts[6];
        keyed[r.key] = r;
    }
    return keyed;
}

// Exported when newcode is not NULL ("~") and equals oldcode.
bool Exported(const CacheRow& row) { return row.newcode != "~" && row.oldcode == row.newcode; }

// "YYYY-MM-DD" as the update file writes dates, "mm/dd/yyyy".
std::string HostDate(const std::string& iso) {
    // Shorter text comes back unchanged; anything after the tenth character is dropped.
    if (iso.size() < 10) return iso;
    return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
}

}  // namespace

// Empty when the reference wrote no new update file; with several, the last in name order wins.
std::string ReliabilityTest::ReferenceUpdateFile() {
    std::string found;
    for (const auto& [name, bytes] : referenceFiles)
        if (EndsWith(name, ".GRU") && baseFiles.count(name) == 0) found = MarkTimes(bytes);
    return found;
}

void ReliabilityTest::ExpectNothingLostOrHalfWritten(const std::string& folder) {
    const Files files = OutputFiles(folder);
    const Files marked = WithoutTimes(files);
    const Files baseMarked = WithoutTimes(baseFiles);
    const Files referenceMarked = WithoutTimes(referenceFiles);
    bool reachedTheEnd = false;
    for (const auto& [name, bytes] : marked) {
        // Status temporaries are already gone from OutputFiles, so this skips the remaining
        // temporaries, pending update files among them.
        if (EndsWith(name, ".tmp")) continue;  // a temporary name is no final name
        const auto inBase = baseMarked.find(name);
        if (EndsWith(name, ".GRU")) {
            // An update file of base stays as it was; a new one is whole.
            if (inBase != baseMarked.end())
                EXPECT_TRUE(inBase->second == bytes) << name << " of an earlier run changed";
            else
                EXPECT_TRUE(bytes == ReferenceUpdateFile()) << name << " is not a whole update file";
            continue;
        }
        const auto inReference = referenceMarked.find(name);
        const bool asBase = inBase != baseMarked.end() && inBase->second == bytes;
        const bool asReference = inReference != referenceMarked.end() && inReference->second == bytes;
        // Each other file must be wholly the base version or wholly the reference version, after
        // times are marked.
        EXPECT_TRUE(asBase || asReference) << name << " is neither as it was nor as a complete run writes it";
        // SchoolConfig.xml changing from base shows the run got as far as writing it.
        if (name == "SchoolConfig.xml") reachedTheEnd = !asBase;
    }
    EXPECT_TRUE(files.count("SchoolConfig.xml")) << "SchoolConfig.xml is gone";
    // When the run did not reach it, the unmarked bytes must equal base, so even a new time in it
    // fails.
    if (!reachedTheEnd && files.count("SchoolConfig.xml")) {
        EXPECT_EQ(files.at("SchoolConfig.xml"), baseFiles.at("SchoolConfig.xml")) << "the update date moved";
    }

    // A cached row marked as exported that base had not marked so must be in a
    // complete update file that this run wrote: named, or waiting under the
    // pending name of the generation the cache records, which the next run names.
    Files carriers = files;
    // A pending file of the cache's generation counts as its final name, e.g. generation 7 turns
    // "X.GRU.7.tmp" into "X.GRU"; with no cache the ending is ".GRU.-1.tmp".
    const std::string pendingEnd = ".GRU." + std::to_string(CacheGeneration(folder)) + ".tmp";
    for (const auto& [name, bytes] : files)
        if (EndsWith(name, pendingEnd)) carriers[name.substr(0, name.size() - pendingEnd.size()) + ".GRU"] = bytes;
    const std::set<std::string> delivered = NewUpdateLines(carriers, baseFiles);
    const std::map<std::string, CacheRow> before = ByKey(baseCache);
    for (const auto& [key, row] : ByKey(CacheRows(folder))) {
        if (!Exported(row)) continue;
        const auto old = before.find(key);
        // Rows base already had exported with the same code were delivered earlier and need no
        // carrier here.
        if (old != before.end() && Exported(old->second) && old->second.newcode == row.newcode) continue;
        // The expected start of the update line: stdkey, host date, key and code, tab-separated;
        // matched as a prefix so later fields are not compared.
        const std::string start = row.parts[1] + "\t" + HostDate(row.parts[2]) + "\t" + row.parts[3] + "\t" +
                                  row.newcode + "\t";
        const bool carried = std::any_of(delivered.begin(), delivered.end(),
                                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
        EXPECT_TRUE(carried) << "cached row " << key << " is marked exported (" << row.newcode
                             << ") but no complete update file carries it";
    }
}

void ReliabilityTest::ExpectFailureReported(const std::string& folder, const RunResult& result) {
    EXPECT_EQ(result.exitCode, 1);
    const std::string status = ReadBytes(folder + "Data ExtractorStatus.tmp");
    const std::string finished = ReadBytes(folder + "finished_bridge.tmp");
    // Either file being present means the failure must be written as the status line below.
    if (!status.empty() || !finished.empty()) {
        EXPECT_NE(status.find("\tFailed\tFailed on extraction.\r\n"), std::string::npos) << status;
        // With allowMissingStatus, a status file without a finished marker passes; otherwise the
        // marker must start with "finished".
        if (!allowMissingStatus || !finished.empty()) {
            EXPECT_EQ(finished.rfind("finished", 0), 0u);
        }
    } else {
        // A full disk may leave no room for them either; then nothing that an
        // earlier run left may claim success, and the run says so.
        EXPECT_TRUE(allowMissingStatus) << "no status file and no finished marker";
    }
}

void ReliabilityTest::ExpectCleanRunRecovers(const std::string& folder) {
    // Default options: no fault, no limit, no kill.
    const RunResult clean = RunBridge(RunArguments(folder), RunOptions());
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    ExpectSameAsReference(folder);
}

void ReliabilityTest::ExpectSameAsReference(const std::string& folder) {
    const Files files = OutputFiles(folder);
    // The host receives the same changes, in one update file or (when the
    // failed run got its update file out whole) in two; a run killed after its
    // update file got its name and before it recorded the new update date sends
    // those rows again (twice is harmless: the host imports by key; never is not).
    EXPECT_EQ(NewUpdateLines(files, baseFiles), NewUpdateLines(referenceFiles, baseFiles));
    Files rest = WithoutTimes(files);
    Files expected = WithoutTimes(referenceFiles);
    // New update files are dropped from both sides, since their lines were compared above; update
    // files base had stay and must match.
    for (Files* f : {&rest, &expected})
        for (auto it = f->begin(); it != f->end();)
            it = EndsWith(it->first, ".GRU") && baseFiles.count(it->first) == 0 ? f->erase(it) : std::next(it);
    // Every reference file must be present and equal; the loop after it finds files the reference
    // lacks.
    for (const auto& [name, bytes] : expected) {
        const auto it = rest.find(name);
        if (it == rest.end()) {
            ADD_FAILURE() << name << " is missing after the clean run";
            continue;
        }
        EXPECT_TRUE(it->second == bytes) << name << " differs from the reference after the clean run";
    }
    for (const auto& [name, bytes] : rest)
        EXPECT_TRUE(expected.count(name)) << name << " is left over after the clean run";
    // The cache must end with exactly the reference rows, in the same order.
    EXPECT_EQ(CacheRows(folder), referenceCache);
}

}  // namespace reliability
