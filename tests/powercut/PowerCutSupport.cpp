/*
 * Supports the power-cut tests by running the bridge against a sample SIS and comparing what it
 * wrote for the host. A Workbench owns a scratch folder holding the sample SIS, built by a script
 * when the Workbench is made; any failure there is kept and reported by Ready. Each run of
 * Scenario is played in order: ChangeSis applies the run's SQL, then Run starts the bridge at the
 * run's fake time, either directly or under a tracer. ReadHostView folds the update files into a
 * HostView, DescribeDifference compares two views, and VouchedFiles collects output files with
 * their times passed through MarkTimes.
 */
#include "PowerCutSupport.h"
#include "TimeMarks.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace powercut {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The time limit of each bridge run: 600 seconds when built with AddressSanitizer, otherwise 180.
const int kRunSeconds = 600;
#else
const int kRunSeconds = 180;
#endif

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}


// Keeps empty fields: "a\t\tb" gives "a", "", "b", a trailing tab gives a trailing empty field,
// and an empty line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// Index of the first header field equal to name, or -1 when there is none.
int Column(const std::vector<std::string>& header, const std::string& name) {
    const auto it = std::find(header.begin(), header.end(), name);
    return it == header.end() ? -1 : static_cast<int>(it - header.begin());
}

// Reads one update file's data lines into view.
void ApplyUpdateFile(const std::string& name, const std::string& bytes, HostView* view,
                     std::string* error) {
    // Files are applied one after another into the same view, so a later file's row replaces or
    // erases an earlier one's. For example, the header
    // "AttStdRef\tAttDate\tAttPerRef\tAttAttCodeRef" followed by the row "10008\t2026-03-10\t3\tA"
    // sets the key "AttPerRef|10008|2026-03-10|3" to "A". The period column's name is part of the
    // key, so AttPerRef and AttTimeFrameRef rows never meet.
    std::istringstream in(bytes);
    std::vector<std::string> header;
    int student = -1, date = -1, period = -1, code = -1;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A block ends with a line "*" (or a blank line or a comment).
        if (line.empty() || line == "*" || line.rfind("//", 0) == 0 || line[0] == '#') {
            header.clear();
            continue;
        }
        const std::vector<std::string> fields = SplitTabs(line);
        if (header.empty()) {
            // A block's first line names its columns.
            header = fields;
            student = Column(header, "AttStdRef");
            date = Column(header, "AttDate");
            period = Column(header, "AttPerRef");
            if (period < 0)
                period = Column(header, "AttTimeFrameRef");
            code = Column(header, "AttAttCodeRef");
            if (student < 0 || date < 0 || period < 0 || code < 0)
                *error += name + " line " + std::to_string(number) +
                          ": a block without the attendance columns\n";
            continue;
        }
        // The header of this block lacked a column and was already reported once, so its rows are
        // skipped silently.
        if (student < 0 || date < 0 || period < 0 || code < 0)
            continue;
        // A row with the wrong field count is reported and skipped, never applied in part.
        if (fields.size() != header.size()) {
            *error += name + " line " + std::to_string(number) + ": " +
                      std::to_string(fields.size()) + " fields where the header has " +
                      std::to_string(header.size()) + "\n";
            continue;
        }
        const std::string key =
            header[static_cast<size_t>(period)] + "|" + fields[static_cast<size_t>(student)] + "|" +
            fields[static_cast<size_t>(date)] + "|" + fields[static_cast<size_t>(period)];
        // An empty code means the row was withdrawn, so the key leaves the view instead of keeping
        // an empty value.
        if (fields[static_cast<size_t>(code)].empty())
            view->erase(key);
        else
            (*view)[key] = fields[static_cast<size_t>(code)];
    }
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

// Each entry is, in order: the run's name, the fake current time, whether it runs with --att, and
// SQL applied to the SIS before the run (empty means no change). The SQL updates, deletes and
// inserts attendance rows so that the later runs have changes to send.
const std::vector<ScenarioRun>& Scenario() {
    static const std::vector<ScenarioRun> runs = {
        {"FirstFullRun", "2026-03-10 08:00:00", false, ""},
        {"SecondFullRun", "2026-03-11 08:00:00", false,
         "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'E' WHEN 'E' THEN 'T' ELSE 'A' "
         "END "
         "WHERE ddate >= '2026-03-04' AND suniq % 3 = 0;"
         "DELETE FROM attend WHERE ddate >= '2026-03-04' AND suniq % 5 = 1;"
         "INSERT INTO attend (suniq, meetuniq, ddate, attendc) "
         "SELECT suniq, meetuniq, '2026-03-11', 'T' FROM attend WHERE ddate = '2026-03-10' AND "
         "suniq % 2 = 0;"},
        {"AttendanceRun", "2026-03-11 15:00:00", true,
         "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'T' WHEN 'T' THEN 'E' ELSE 'A' "
         "END "
         "WHERE ddate >= '2026-03-03' AND suniq % 4 = 1;"
         "DELETE FROM attend WHERE rowid = (SELECT min(rowid) FROM attend WHERE suniq = 10008 "
         "AND ddate >= '2026-03-03');"
         "INSERT INTO attend (suniq, meetuniq, ddate, attendc) "
         "SELECT suniq, meetuniq, '2026-03-11', 'A' FROM attend WHERE ddate = '2026-03-10' AND "
         "suniq % 2 = 1;"},
        {"NextAttendanceRun", "2026-03-12 08:00:00", true, ""},
    };
    return runs;
}

// Options for strace: follow children, record to recordFile, show file paths for descriptors, cut
// strings at 96 bytes, and trace only the listed calls. Those calls change files, sync them, or
// move descriptors and processes; more, when given, is added to that list after a comma.
std::vector<std::string> RecordOptions(const std::string& recordFile, const std::string& more) {
    return {"-f",
            "-qq",
            "-y",
            "-s",
            "96",
            "--seccomp-bpf",
            "-e",
            "signal=none",
            "-o",
            recordFile,
            "-e",
            "trace=open,openat,openat2,creat,write,pwrite64,writev,pwritev,pwritev2,sendfile,copy_"
            "file_range,"
            "ftruncate,truncate,fallocate,fsync,fdatasync,sync,syncfs,sync_file_range,rename,"
            "renameat,renameat2,"
            "link,linkat,symlink,symlinkat,mknod,mknodat,unlink,unlinkat,rmdir,mkdir,mkdirat,close,"
            "close_range,"
            "dup,dup2,dup3,fcntl,clone,clone3,fork,vfork,chdir,fchdir" +
                (more.empty() ? std::string() : "," + more)};
}

// The first strace found executable at the two usual paths; empty when there is none.
std::string StracePath() {
    for (const char* candidate : {"/usr/bin/strace", "/bin/strace"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return std::string();
}

Workbench::Workbench() {
    // mkdtemp rewrites the X's in place, so pattern becomes the folder's path.
    char pattern[] = "/tmp/korvath-powercut-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        failure_ = "cannot make a scratch folder";
        return;
    }
    dir_ = pattern;
    const std::string make = "bash " +
                             Quoted(std::string(KORVATH_SOURCE_DIR) + "/samples/make-sis.sh") +
                             " --date=2026-03-10 " + Quoted(Path("sis")) + " >/dev/null";
    // A failure is only stored here; callers learn of it through Ready.
    if (std::system(make.c_str()) != 0)
        failure_ = "the sample SIS could not be made: " + make;
}

Workbench::~Workbench() {
    // Setting KORVATH_POWERCUT_KEEP leaves the scratch folder in place after the test.
    if (!dir_.empty() && std::getenv("KORVATH_POWERCUT_KEEP") == nullptr) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

bool Workbench::Ready(std::string* why) const {
    *why = failure_;
    return failure_.empty();
}

void Workbench::ChangeSis(const std::string& sql, std::string* error) {
    if (sql.empty())
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open(Path("sis/sis.db").c_str(), &db) != SQLITE_OK) {
        *error = "cannot open the sample SIS";
        // sqlite3_open may hand back a handle even when it fails, so it is closed here as well.
        sqlite3_close(db);
        return;
    }
    char* message = nullptr;
    // sqlite3_exec runs every statement of the semicolon-separated text in turn and stops at the
    // first error.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        *error = message != nullptr ? message : "the SIS change failed";
    sqlite3_free(message);
    sqlite3_close(db);
}

BridgeResult Workbench::Run(const ScenarioRun& run, const std::string& folder,
                            const std::string& logs, const std::vector<std::string>& tracer) const {
    // With a tracer, tracer[0] is the program started and the bridge becomes one of its arguments.
    // For example, {"/usr/bin/strace", "-f", ...} runs strace -f ... followed by the bridge and
    // then "run --path=...".
    BridgeRunner runner(tracer.empty() ? std::string(KORVATH_BRIDGE) : tracer[0]);
    runner.fakeTime(run.now).timeLimit(kRunSeconds);
    runner.env("ODBCSYSINI", Path("sis")).env("ODBCINI", Path("sis/odbc.ini"));
    std::vector<std::string> args;
    if (!tracer.empty()) {
        // LeakSanitizer cannot work under ptrace: a sanitized program traced by
        // strace would end in a fatal error at its exit.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        // Any LSAN_OPTIONS already set are kept, with detect_leaks=0 appended after a colon.
        runner.env("LSAN_OPTIONS",
                   std::string(lsan != nullptr ? std::string(lsan) + ":" : "") + "detect_leaks=0");
        args.assign(tracer.begin() + 1, tracer.end());
        args.push_back(KORVATH_BRIDGE);
    }
    for (const std::string& arg :
         {std::string("run"), "--path=" + folder, "--logpath=" + logs,
          std::string("--dsn=SampleSIS"), std::string("--user=sample"), std::string("--pwd=sample"),
          std::string("--district=1"), std::string("--school=1")})
        args.push_back(arg);
    if (run.attendanceOnly)
        args.push_back("--att");
    return runner.run(args);
}

HostView ReadHostView(const std::string& folder, std::string* error) {
    std::vector<std::string> names;
    std::error_code ignored;
    // A missing folder is not an error here; it gives an empty view.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Update", 0) == 0 && EndsWith(name, ".GRU") && entry.is_regular_file())
            names.push_back(name);
    }
    // The names are sorted so that update files apply in name order and later ones win.
    std::sort(names.begin(), names.end());
    HostView view;
    for (const std::string& name : names)
        ApplyUpdateFile(name, ReadText(folder + "/" + name), &view, error);
    return view;
}

// The result is empty when both views match. Otherwise there is one line per kind of difference,
// each naming at most six keys; for example, eight lost keys give "the host lost 8:", six
// bracketed items and " ...".
std::string DescribeDifference(const HostView& expected, const HostView& actual) {
    std::vector<std::string> lost, invented, wrong;
    for (const auto& [key, code] : expected) {
        const auto it = actual.find(key);
        if (it == actual.end())
            lost.push_back(key + " " + code);
        else if (it->second != code)
            wrong.push_back(key + " " + it->second + " instead of " + code);
    }
    for (const auto& [key, code] : actual)
        if (!expected.count(key))
            invented.push_back(key + " " + code);
    std::string text;
    auto list = [&text](const char* what, const std::vector<std::string>& items) {
        if (items.empty())
            return;
        text += std::string(what) + " " + std::to_string(items.size()) + ":";
        for (size_t i = 0; i < items.size() && i < 6; ++i)
            text += " [" + items[i] + "]";
        text += items.size() > 6 ? " ...\n" : "\n";
    };
    list("the host lost", lost);
    list("the host has rows it should not have,", invented);
    list("the host has another code for", wrong);
    return text;
}

std::map<std::string, std::string> VouchedFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_regular_file())
            continue;
        const std::string name = fs::relative(it->path(), folder).string();
        // Photos are kept byte for byte. Top-level text outputs go through MarkTimes, so comparing
        // two runs does not depend on when each ran.
        const bool photo = name.rfind("Extracted Photos/", 0) == 0 && EndsWith(name, ".jpg");
        const bool text = name.find('/') == std::string::npos &&
                          (EndsWith(name, ".grt") || name == "Korvath.GRX" ||
                           (name.rfind("Update ", 0) == 0 && EndsWith(name, ".GRU")));
        if (photo)
            files[name] = ReadText(it->path().string());
        if (text)
            files[name] = MarkTimes(ReadText(it->path().string()));
    }
    return files;
}

std::string ReadText(const std::string& path) {
    return readFileBytes(path);
}

bool CopyTree(const std::string& from, const std::string& to) {
    // cp -a keeps times, modes and links, so the copy looks like the original folder. Only the
    // exit status of cp decides the result.
    return std::system(("cp -a " + Quoted(from) + " " + Quoted(to)).c_str()) == 0;
}

}  // namespace powercut
