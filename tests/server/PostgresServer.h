// The PostgreSQL server of the server tests, as scripts/test-server.sh describes
// it in the environment (KORVATH_PG_HOST, _PORT, _USER, _PASSWORD, _CTL; or
// KORVATH_PG_SKIP with the reason there is none), and what the tests do to it
// from outside the bridge: psql statements (with the password in a file of the
// test's own, never on a command line), stopping and starting it.
#pragma once

#include <string>

namespace server {

class PostgresServer {
public:
    // Empty when the server can be used; else why the server tests cannot run.
    static std::string Unavailable();

    static std::string Host();
    static std::string Port();
    static std::string User();
    static std::string Password();

    // The environment for libpq programs (psql, make-sis.sh --postgres) as a
    // shell prefix: host, port, user and a password file made in folder.
    static std::string LibpqEnvironment(const std::string& folder);

    // Runs sql through psql on database; its output (unaligned, tuples only).
    // exitCode receives psql's exit code.
    static std::string Psql(const std::string& folder, const std::string& database, const std::string& sql,
                            int* exitCode = nullptr);

    // Stops the server (fast: every session is ended) and starts it again.
    static bool Stop();
    static bool Start();
};

}  // namespace server
