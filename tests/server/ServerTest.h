// The starting points of the server tests: the sample SIS loaded into a
// PostgreSQL database of the test server (read through psqlODBC's "PostgreSQL
// Unicode" driver) and made on SQLite, both with the non-ASCII text of
// non-ascii.sql. What a test suite needs of the rest it makes in its own
// SetUpTestSuite: the reliability tests' base and reference folders
// (RunSupport.h), here from runs against the server, and the output of a run
// on SQLite on the base run's clock ("liteBase").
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
    // Loads the samples; a suite's own SetUpTestSuite calls it first, then
    // what it needs of the following, then Made.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static void MakeBase();       // base, a full run on the server on kBaseNow
    static void MakeSqliteRun();  // liteBase
    static void MakeReference();  // the SIS changed, then reference (after MakeBase)
    static void Made();           // ready unless a step failed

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
