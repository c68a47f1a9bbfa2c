// Real faults of a database server during a full run (ExtractFlags -1), on the
// next day, from the base folder: the bridge's session ended by the server
// (pg_terminate_backend) while a data set, period attendance and the staff
// photos (after the student photos) are read; the server stopped; the running
// statement cancelled (pg_cancel_backend); a wrong password; nothing listening.
// To hit the step exactly, a second session holds a lock on the table the step
// reads, and the fault strikes the bridge's session while its statement waits
// for it.
//
// Each run must end with exit code 1 and "Failed", the driver's own text in the
// log, no password anywhere, nothing half-written under a final name, no update
// date moved, no cached row marked exported that no whole update file carries;
// one clean run afterwards gives the reference.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PostgresServer.h"
#include "ServerTest.h"
#include "TableLock.h"

namespace fs = std::filesystem;
using namespace reliability;
using namespace server;

namespace {

// The log of a run into folder (RunArguments puts it into a folder beside it).
std::string LogOf(const std::string& folder) {
    std::string logs = folder;
    while (!logs.empty() && logs.back() == '/') logs.pop_back();
    logs += "-logs";
    std::string text;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(logs, ignored))
        if (entry.path().extension() == ".log") text += ReadBytes(entry.path().string());
    return text;
}

// Every file a run could have written: its folder, its log folder.
std::string EverythingWritten(const std::string& folder, const RunResult& run) {
    std::string text = run.out + run.err;
    std::string logs = folder;
    while (!logs.empty() && logs.back() == '/') logs.pop_back();
    for (const std::string& root : {folder, logs + "-logs"}) {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_regular_file()) text += ReadBytes(it->path().string());
    }
    return text;
}

class ServerFault : public ServerTest {
public:
    static void SetUpTestSuite() {
        ServerTest::SetUpTestSuite();
        if (!ready) return;
        MakeBase();
        if (!::testing::Test::HasFatalFailure()) MakeReference();
        Made();
    }

protected:
    // Checks what a run that met a fault left in folder, then one clean run.
    void ExpectFailedCleanly(const std::string& folder, const RunResult& run, const std::string& driverText,
                             const std::vector<std::string>& secrets) {
        ASSERT_FALSE(run.hung) << "the run hung";
        ExpectFailureReported(folder, run);
        const std::string log = LogOf(folder);
        EXPECT_NE(log.find(driverText), std::string::npos) << "the log does not give the driver's text \""
                                                          << driverText << "\":\n" << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
        const std::string written = EverythingWritten(folder, run);
        for (const std::string& secret : secrets)
            EXPECT_EQ(written.find(secret), std::string::npos) << "a password was written";
        ExpectNothingLostOrHalfWritten(folder);
        for (const auto& [name, bytes] : OutputFiles(folder))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " is left behind";
        std::printf("[server] %s\n  exit code %d; records:\n", folder.c_str(), run.exitCode);
        for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = run.out.substr(at, end - at);
            if (line.find("Error") != std::string::npos || line.find("Critical") != std::string::npos ||
                line.find("Failed") != std::string::npos)
                std::printf("    %s\n", line.c_str());
        }
        ExpectCleanRunRecovers(folder);
    }
};

struct LockedStep {
    const char* name;
    const char* table;      // what the step reads first
    const char* fault;      // "terminate", "cancel" or "stop"
    const char* driverText; // what the driver's message says
    bool inSanitizerBuild;  // its runs are several times slower: one step of each fault there
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

}  // namespace

TEST_F(ServerFault, SessionLostOrStatementCancelledWhileAStepReads) {
    const char* const ended = "terminating connection due to administrator command";
    const LockedStep steps[] = {
        {"terminated-dataset", "stulockr", "terminate", ended, true},
        {"terminated-attendance", "attend", "terminate", ended, false},
        {"terminated-photos", "facphoto", "terminate", ended, false},
        {"server-stopped", "attend", "stop", ended, true},
        {"cancelled", "stulockr", "cancel", "canceling statement due to user request", true},
    };
    for (const LockedStep& step : steps) {
        if (kSanitizerBuild && !step.inSanitizerBuild) continue;
        SCOPED_TRACE(step.name);
        const std::string folder = CopyOfBase(step.name);
        RunResult run;
        std::string waiting;
        bool acted = false;
        {
            TableLock lock(scratch, database, step.table);
            ASSERT_TRUE(lock.Held()) << "no lock on " << step.table;
            std::atomic<bool> runEnded{false};
            std::thread watcher([&] {
                waiting = lock.WaitingBackend(runEnded);
                if (!waiting.empty()) {
                    const std::string fault = step.fault;
                    if (fault == "stop") {
                        acted = PostgresServer::Stop();
                    } else {
                        const std::string call = fault == "cancel" ? "pg_cancel_backend" : "pg_terminate_backend";
                        acted = PostgresServer::Psql(scratch, database, "SELECT " + call + "(" + waiting + ")") ==
                                "t\n";
                    }
                }
                lock.Release();
            });
            RunOptions options;
            options.now = kFailingNow;
            options.timeoutSeconds = 300;
            run = RunBridge(RunArguments(folder), options);
            runEnded = true;
            watcher.join();
        }
        if (std::string(step.fault) == "stop") {
            ASSERT_TRUE(PostgresServer::Start()) << "the server did not start again";
        }
        ASSERT_FALSE(waiting.empty()) << "the run never waited for " << step.table << ":\n" << run.out;
        ASSERT_TRUE(acted) << step.fault << " failed";
        ExpectFailedCleanly(folder, run, step.driverText, {PostgresServer::Password()});
        if (HasFatalFailure()) return;
    }
}

TEST_F(ServerFault, LoginRefused) {
    struct Login {
        const char* name;
        std::function<void()> use;
        const char* driverText;
    };
    const Login logins[] = {
        {"wrong-password", UseWrongPassword, "password authentication failed"},
        {"nothing-listening", UseNothingListening, "Connection refused"},
    };
    for (const Login& login : logins) {
        SCOPED_TRACE(login.name);
        const std::string folder = CopyOfBase(login.name);
        login.use();
        const std::vector<std::string> args = RunArguments(folder);
        std::vector<std::string> secrets{PostgresServer::Password()};
        for (const std::string& a : args)
            if (a.rfind("--pwd=", 0) == 0) secrets.push_back(a.substr(6));
        RunOptions options;
        options.now = kFailingNow;
        options.timeoutSeconds = 120;
        const RunResult run = RunBridge(args, options);
        UsePostgres();
        ExpectFailedCleanly(folder, run, login.driverText, secrets);
        if (HasFatalFailure()) return;
    }
}
