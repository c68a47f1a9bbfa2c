// The starting points of the server tests: the reliability tests' base and
// reference folders (RunSupport.h), made here by runs against the sample SIS
// loaded into a PostgreSQL database of the test server and read through
// psqlODBC's "PostgreSQL Unicode" driver; and the same sample on SQLite, with
// the output of a run on it on the same clock ("liteBase"). Both samples carry
// the non-ASCII text of non-ascii.sql.
//
// Each test program run loads a database of its own (dropped at the end).
// Without a server (see PostgresServer::Unavailable) every test is skipped,
// saying why.
#pragma once

#include <string>

#include "RunSupport.h"

namespace server {

class ServerTest : public reliability::ReliabilityTest {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;

    // The data sources the runs read from then on: "SampleSIS" on the server
    // (user and password of the test server) or on SQLite.
    static void UsePostgres();
    static void UseSqlite();
    // The same server data source with a wrong password, and one for a port of
    // 127.0.0.1 where nothing listens.
    static void UseWrongPassword();
    static void UseNothingListening();

    static std::string database;   // the test program run's own database
    static std::string liteBase;   // the run on SQLite on kBaseNow, ends in "/"
    static std::string skipReason; // why the server tests cannot run, else empty
};

}  // namespace server
