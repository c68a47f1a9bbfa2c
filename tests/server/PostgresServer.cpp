/*
 * Reads the test server's settings from the environment and drives the server from outside the
 * bridge through shell commands. Psql and LibpqEnvironment share a password file in the caller's
 * folder: the first call makes it and later calls reuse it. Commands run through popen or system,
 * with their arguments single-quoted for the shell. Stop and Start run the command held in
 * KORVATH_PG_CTL.
 */
#include "PostgresServer.h"

#include <sys/stat.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace server {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    // Quotes for a POSIX shell: each ' closes the quote, adds an escaped quote and reopens it, so
    // it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Capture(const std::string& command, int* exitCode) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (exitCode != nullptr) *exitCode = -1;
        return out;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int status = pclose(pipe);
    // -1 stands for a child that did not exit normally, as it does for a pipe that could not be
    // opened; pclose's raw status is never passed on.
    if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}  // namespace

std::string PostgresServer::Unavailable() {
    // A reason given in KORVATH_PG_SKIP wins over the check of port and password.
    const std::string skip = Env("KORVATH_PG_SKIP");
    if (!skip.empty()) return skip;
    if (Env("KORVATH_PG_PORT").empty() || Env("KORVATH_PG_PASSWORD").empty())
        return "no test server: run the tests through scripts/test-server.sh (scripts/test.sh does)";
    return "";
}

std::string PostgresServer::Host() { return Env("KORVATH_PG_HOST"); }
std::string PostgresServer::Port() { return Env("KORVATH_PG_PORT"); }
std::string PostgresServer::User() { return Env("KORVATH_PG_USER"); }
std::string PostgresServer::Password() { return Env("KORVATH_PG_PASSWORD"); }

std::string PostgresServer::LibpqEnvironment(const std::string& folder) {
    const std::string passfile = folder + "/pgpass";
    struct stat existing;
    // The file is made only when absent, so a later change of the environment does not reach an
    // existing file; it gets mode 0600 because libpq ignores a password file that others can read.
    if (stat(passfile.c_str(), &existing) != 0) {
        std::ofstream(passfile) << Host() << ":" << Port() << ":*:" << User() << ":" << Password() << "\n";
        chmod(passfile.c_str(), 0600);
    }
    return "PGHOST=" + Quoted(Host()) + " PGPORT=" + Quoted(Port()) + " PGUSER=" + Quoted(User()) +
           " PGPASSFILE=" + Quoted(passfile) + " PGCONNECT_TIMEOUT=10 ";
}

std::string PostgresServer::Psql(const std::string& folder, const std::string& database, const std::string& sql,
                                 int* exitCode) {
    // The counter gives every call its own statement file, even when a watcher thread calls Psql
    // while another call runs.
    static std::atomic<int> statements{0};
    const std::string file = folder + "/statement-" + std::to_string(++statements) + ".sql";
    std::ofstream(file, std::ios::trunc) << sql << "\n";
    // -At gives bare rows, so a true result reads "t\n". ON_ERROR_STOP turns a failing statement
    // into a nonzero exit, and 2>&1 puts psql's errors into the returned text.
    const std::string out = Capture(LibpqEnvironment(folder) + "psql -X -q -At -v ON_ERROR_STOP=1 -d " +
                                        Quoted(database) + " -f " + Quoted(file) + " 2>&1",
                                    exitCode);
    std::remove(file.c_str());
    return out;
}

bool PostgresServer::Stop() {
    // Fast mode ends every open session; the result is true only when the command exits 0.
    return std::system((Env("KORVATH_PG_CTL") + " -m fast stop >/dev/null 2>&1").c_str()) == 0;
}

bool PostgresServer::Start() { return std::system((Env("KORVATH_PG_CTL") + " start >/dev/null 2>&1").c_str()) == 0; }

}  // namespace server
