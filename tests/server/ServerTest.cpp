#include "ServerTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PostgresServer.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace server {

std::string ServerTest::database;
std::string ServerTest::liteBase;
std::string ServerTest::skipReason;

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A port of 127.0.0.1 that nothing listens on (the system's pick of a free one).
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

std::string wrongPassword;

}  // namespace

void ServerTest::UsePostgres() {
    const std::string sis = scratch + "pg";
    setenv("ODBCSYSINI", sis.c_str(), 1);
    setenv("ODBCINI", (sis + "/odbc.ini").c_str(), 1);
    UseSisLogin("SampleSIS", PostgresServer::User(), PostgresServer::Password());
}

void ServerTest::UseSqlite() {
    const std::string sis = scratch + "lite";
    setenv("ODBCSYSINI", sis.c_str(), 1);
    setenv("ODBCINI", (sis + "/odbc.ini").c_str(), 1);
    UseSisLogin("SampleSIS", "sample", "sample");
}

void ServerTest::UseWrongPassword() {
    UsePostgres();
    UseSisLogin("SampleSIS", PostgresServer::User(), wrongPassword);
}

void ServerTest::UseNothingListening() {
    UsePostgres();
    setenv("ODBCINI", (scratch + "pg/odbc-nothing-listening.ini").c_str(), 1);
}

void ServerTest::SetUpTestSuite() {
    ready = false;
    skipReason = PostgresServer::Unavailable();
    if (!skipReason.empty()) return;
    char pattern[] = "/tmp/korvath-server-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = std::string(pattern) + "/";
    database = "korvath_" + std::to_string(getpid());
    wrongPassword = "not-" + PostgresServer::Password().substr(0, 6) + "-wrong";

    // The same sample twice: on SQLite, and on the server through the loader.
    const std::string make = "bash " + Quoted(std::string(KORVATH_SOURCE_DIR) + "/samples/make-sis.sh") +
                             " --date=" + kReferenceDate + " --add=" +
                             Quoted(std::string(KORVATH_SOURCE_DIR) + "/tests/server/non-ascii.sql") + " ";
    const std::string lite = make + Quoted(scratch + "lite") + " >/dev/null";
    ASSERT_EQ(std::system(lite.c_str()), 0) << lite;
    const std::string pg = PostgresServer::LibpqEnvironment(scratch) + make + "--postgres=" + database + " " +
                           Quoted(scratch + "pg") + " >" + Quoted(scratch + "load.txt") + " 2>&1";
    ASSERT_EQ(std::system(pg.c_str()), 0) << ReadBytes(scratch + "load.txt");
    // The same data source (a run on another one starts its output anew) in a
    // file of its own, for a port where nothing listens.
    std::string dead = ReadBytes(scratch + "pg/odbc.ini");
    dead.replace(dead.find("Port=" + PostgresServer::Port()), 5 + PostgresServer::Port().size(),
                 "Port=" + std::to_string(FreePort()));
    WriteBytes(scratch + "pg/odbc-nothing-listening.ini", dead);

    ready = true;
}

void ServerTest::MakeSqliteRun() {
    UseSqlite();
    liteBase = scratch + "lite-base/";
    RunOptions first;
    first.now = kBaseNow;
    const RunResult onSqlite = RunBridge(RunArguments(liteBase), first);
    UsePostgres();
    ASSERT_EQ(onSqlite.exitCode, 0) << onSqlite.out << onSqlite.err;
}

void ServerTest::MakeBase() {
    UsePostgres();
    base = scratch + "base/";
    RunOptions first;
    first.now = kBaseNow;
    const RunResult made = RunBridge(RunArguments(base), first);
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    baseFiles = OutputFiles(base);
    baseCache = CacheRows(base);
}

void ServerTest::MakeReference() {
    // What changed in the SIS by the next day, as in the reliability tests; the
    // statistics made anew at once, so that no plan (and no row order) changes
    // between the reference run and a later one.
    int psql = 0;
    const std::string changed = PostgresServer::Psql(
        scratch, database,
        "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'E' WHEN 'E' THEN 'T' ELSE 'A' END "
        "WHERE ddate >= DATE '2026-03-10' - 6 AND suniq % 3 = 0;"
        "DELETE FROM attend WHERE ddate >= DATE '2026-03-10' - 6 AND suniq % 5 = 1;"
        "ANALYZE;",
        &psql);
    ASSERT_EQ(psql, 0) << changed;

    UsePostgres();
    reference = scratch + "reference/";
    CopyFolder(base, reference);
    referenceRun = RunBridge(RunArguments(reference), RunOptions());
    ASSERT_EQ(referenceRun.exitCode, 0) << referenceRun.out << referenceRun.err;
    referenceFiles = OutputFiles(reference);
    referenceCache = CacheRows(reference);
    ASSERT_NE(baseCache, referenceCache) << "the SIS changes reached no cached row";
}

void ServerTest::Made() { ready = ready && !::testing::Test::HasFatalFailure(); }

void ServerTest::TearDownTestSuite() {
    if (skipReason.empty() && !database.empty()) {
        // The server may have been left stopped by a test that failed half-way.
        if (PostgresServer::Psql(scratch, "postgres", "SELECT 1") != "1\n") PostgresServer::Start();
        PostgresServer::Psql(scratch, "postgres", "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    }
    UseSisLogin("SampleSIS", "sample", "sample");
    ReliabilityTest::TearDownTestSuite();
}

void ServerTest::SetUp() {
    if (!skipReason.empty()) GTEST_SKIP() << "no PostgreSQL server: " << skipReason;
    ReliabilityTest::SetUp();
    UsePostgres();
}

}  // namespace server
