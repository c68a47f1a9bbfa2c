#include "TableLock.h"

#include <signal.h>
#include <pthread.h>

#include <chrono>
#include <thread>

#include "PostgresServer.h"

namespace server {

TableLock::TableLock(const std::string& folder, const std::string& database, const std::string& table)
    : folder_(folder), database_(database), table_(table) {
    // No ON_ERROR_STOP: the session stays, reading its input, whatever the
    // server does to it, until Release ends its input.
    const std::string command = PostgresServer::LibpqEnvironment(folder) + "psql -X -q -d '" + database +
                                "' >/dev/null 2>&1";
    session_ = popen(command.c_str(), "w");
    if (session_ == nullptr) return;
    std::fprintf(session_, "BEGIN;\nLOCK TABLE \"%s\" IN ACCESS EXCLUSIVE MODE;\n", table.c_str());
    std::fflush(session_);
    const std::string granted =
        "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
        "JOIN pg_database d ON d.oid = l.database WHERE d.datname = '" + database + "' AND c.relname = '" + table +
        "' AND l.mode = 'AccessExclusiveLock' AND l.granted";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!held_ && std::chrono::steady_clock::now() < deadline) {
        held_ = PostgresServer::Psql(folder_, database_, granted) == "1\n";
        if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TableLock::~TableLock() { Release(); }

std::string TableLock::WaitingBackend(const std::atomic<bool>& stop) const {
    // A client's session (not autovacuum's), and not one of psql's (this test's).
    const std::string waiting = "SELECT pid FROM pg_stat_activity WHERE datname = '" + database_ +
                                "' AND wait_event_type = 'Lock' AND backend_type = 'client backend' "
                                "AND application_name <> 'psql' LIMIT 1";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        std::string pid = PostgresServer::Psql(folder_, database_, waiting);
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r')) pid.pop_back();
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

void TableLock::Release() {
    if (session_ == nullptr) return;
    // A session the server ended has gone: writing to it must not end the test
    // program (SIGPIPE is kept pending on this thread and never delivered).
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    std::fputs("ROLLBACK;\n\\q\n", session_);
    std::fflush(session_);
    pclose(session_);
    session_ = nullptr;
    struct timespec none = {0, 0};
    while (sigtimedwait(&pipe, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace server
