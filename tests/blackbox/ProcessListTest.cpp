// The password in the process list: every local user reads a process's arguments
// (ps, /proc/PID/cmdline) for as long as it runs. The program blanks the value of
// each password option there as soon as it has read its options, and keeps using
// the value it read.
#include <gtest/gtest.h>

#include "BridgeRunner.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string sqliteDriver()
{
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so",
                                  "/usr/local/lib/libsqlite3odbc.so"}) {
        if (fileExists(candidate))
            return candidate;
    }
    return std::string();
}

// A data source whose database another connection holds under an exclusive lock:
// a run that reaches it waits there (the driver's busy time-out, two minutes)
// until the lock goes, however slow the machine.
class LockedSource
{
    static std::string linkTarget(const std::string& link)
    {
        char target[4096];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
    }

public:
    explicit LockedSource(BridgeRunner& bridge) : database_(bridge.path("sis.db"))
    {
        const std::string driver = sqliteDriver();
        if (driver.empty())
            throw std::runtime_error("the SQLite ODBC driver (Debian libsqliteodbc) is not installed");
        writeFileBytes(bridge.path("odbcinst.ini"), "[SQLite3]\nDriver=" + driver + "\n");
        writeFileBytes(bridge.path("odbc.ini"),
                       "[Locked]\nDriver=SQLite3\nDatabase=" + database_ + "\nStepAPI=1\nTimeout=120000\n");
        bridge.env("ODBCSYSINI", bridge.dir()).env("ODBCINI", bridge.path("odbc.ini"));
        if (sqlite3_open(database_.c_str(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_, "CREATE TABLE t(a INTEGER); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr,
                         nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot lock the test database");
    }
    ~LockedSource() { release(); }

    // Whether the program runs in the process and has the database open: it has
    // read its options and connected, and now waits for the lock. (Before it
    // starts the program, the child holds what the test holds, this database too.)
    bool openedBy(pid_t pid, const std::string& program) const
    {
        if (linkTarget("/proc/" + std::to_string(pid) + "/exe") != program)
            return false;
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
        for (int fd = 0; fd < 256; ++fd) {
            if (linkTarget(fds + std::to_string(fd)) == database_)
                return true;
        }
        return false;
    }
    void release()
    {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

private:
    std::string database_;
    sqlite3* db_ = nullptr;
};

// The arguments of a process as the system shows them, one per NUL.
std::vector<std::string> shownArguments(pid_t pid)
{
    const std::string bytes = readFileBytes("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\0', at);
        arguments.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return arguments;
}

bool alive(pid_t pid)
{
    // A child that ended stays a zombie until its parent waits for it.
    const std::string stat = readFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

}  // namespace

// While a run goes on, its arguments show each password option with its value
// blanked (one "x" for each byte), in every form the host may give it, and no
// record, log line or status file holds it. (That the value read is kept is
// shown in-process: ConfigurationTest.)
TEST(ProcessList, APasswordIsBlankedWhileTheRunGoesOn)
{
    const std::string secret = "Hunter2Secret";
    std::string encoded;   // with the default alphabet
    for (unsigned char c : secret) {
        encoded += "KLMNOPQRSTUVWXYZ"[c >> 4];
        encoded += "KLMNOPQRSTUVWXYZ"[c & 15];
    }
    const std::string xs(secret.size(), 'x');
    const std::string encodedXs(encoded.size(), 'x');
    const struct
    {
        std::vector<std::string> given;
        std::vector<std::string> shown;
    } cases[] = {
        {{"--pwd=" + secret}, {"--pwd=" + xs}},
        {{"--pwd", secret}, {"--pwd", xs}},
        {{"--pwdencode=" + encoded}, {"--pwdencode=" + encodedXs}},
        {{"--pwdencode", encoded}, {"--pwdencode", encodedXs}},
        // A GUI option the program strips from its arguments before it reads them.
        {{"-style", "x", "--pwd=" + secret}, {"-style", "x", "--pwd=" + xs}},
        // Given twice: the later value counts, both are blanked.
        {{"--pwd=first" + secret, "--pwd=" + secret}, {"--pwd=" + std::string(5 + secret.size(), 'x'), "--pwd=" + xs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.front());
        BridgeRunner bridge;
        bridge.fakeTime("2013-09-09 13:05:09");
        LockedSource source(bridge);
        const std::vector<std::string> common = {"run", "--path=" + bridge.path("out"), "--dsn=Locked", "--user=U",
                                                 "--district=1", "--school=9"};
        std::vector<std::string> args = common;
        args.insert(args.end(), c.given.begin(), c.given.end());
        const pid_t child = bridge.start(args);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!source.openedBy(child, bridge.program()) && alive(child) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool waiting = source.openedBy(child, bridge.program());
        const std::vector<std::string> shown = shownArguments(child);
        source.release();
        const BridgeResult r = bridge.finish(child);
        ASSERT_TRUE(waiting) << "the run never reached the data source: " << r.out << r.err;

        std::vector<std::string> expected = {bridge.program()};
        expected.insert(expected.end(), common.begin(), common.end());
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(shown, expected);

        const std::string written = r.out + r.err + readFileBytes(bridge.path("out/Korvath-9-2013-09-09.log")) +
                                    readFileBytes(bridge.path("out/Data ExtractorStatus.tmp"));
        EXPECT_EQ(written.find(secret), std::string::npos) << written;
        EXPECT_EQ(written.find(encoded), std::string::npos) << written;
        EXPECT_FALSE(r.timedOut);
    }
}
