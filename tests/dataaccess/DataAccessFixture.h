// What the data-access tests share: a throw-away Korvath-shaped SIS (an SQLite
// database made by the sample script, reached as data source "TestDA" through
// the real driver manager and the real SQLite ODBC driver; one per test program
// run), and a task of the data-access chain that collects its log lines and
// progress records in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ODBCExpEngineBase.h"
#include "XClock.h"

namespace datest {

// The connection string of the fixture's data source.
extern const char* const kConnectionString;
// The folder of the fixture's SIS (sis.db, odbc.ini).
const std::string& SisFolder();

// A fixed "now": 26 August 2013, 13:46:07 (put back by the destructor).
class FixedClock {
public:
    FixedClock();
    ~FixedClock();
    static XClock::Reading Read();
};

// The chain as the engine sets it up (options 3 unless told, MSSQL, quoted names).
class TestAccess : public ODBCExpEngineBase {
public:
    explicit TestAccess(AccessOptions options = 3);
    ~TestAccess() override;

    std::vector<std::string> log;      // "level|message|method"
    std::vector<std::string> records;  // progress records: "type\ttext"

    // The log lines from the first one containing `from` on (all when empty).
    std::vector<std::string> LogFrom(const std::string& from) const;
    bool Logged(const std::string& line) const;
    void ClearLog() { log.clear(); records.clear(); }

    void SetParams(const ParamMap& params) {
        params_ = params;
        runParams = &params_;
    }

    using BridgeTaskBase::grxFolder;
    using BridgeTaskBase::updateDate;
    using BridgeTaskBase::updateFile;
    using DataAccessBase::commandTimeout;
    using DataAccessBase::connectionTimeout;
    using DataAccessBase::dataSource;
    using DataAccessBase::password;
    using DataAccessBase::userName;
    using GRXWriter::attendanceFilterCount;
    using GRXWriter::periodHeaderNames;
    using GRXWriter::timeSlotHeaderNames;
    using ODBCDataAccess::accessOptions;
    using ODBCDataAccess::changeDateField;
    using ODBCDataAccess::conditionFields;
    using ODBCDataAccess::conditions;
    using ODBCDataAccess::connection;
    using ODBCDataAccess::databaseType;
    using ODBCDataAccess::fields;
    using ODBCDataAccess::keepConnection;
    using ODBCDataAccess::orders;
    using ODBCDataAccess::quoteFieldNames;
    using ODBCDataAccess::quoteTableNames;
    using ODBCDataAccess::readByteLimit;
    using ODBCDataAccess::readForward;
    using ODBCDataAccess::recordset;
    using ODBCDataAccess::selectDistinct;
    using ODBCDataAccess::tables;

private:
    ParamMap params_;
};

// Runs sql against the fixture's SIS with the sqlite3 shell (for changing the
// SIS under a test); false when it failed.
bool SisShell(const std::string& sql);

// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace datest
