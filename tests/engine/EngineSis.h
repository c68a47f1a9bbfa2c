// The engine tests' SIS: an SQLite database made by the sample script from the
// schema and rows in EngineSis.cpp, reached as the data source "EngineSIS"
// through the real driver manager, the real SQLite ODBC driver and the ADO
// layer. One per test program run (the driver manager keeps what it read of the
// ini files for the life of the process); a test that changes rows puts them
// back with Sql().
//
// "Today" is 2013-10-01 in every test (XClock); the rows are written around it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTemporaryDir>

#include "ExpEngine.h"
#include "ParamMap.h"
#include "XClock.h"

namespace enginetest {

inline XClock::Reading FixedNow() { return {2013, 10, 1, 9, 30, 0, 0}; }

// The engine with the members a test sets or reads made reachable.
class ProbeEngine : public ExpEngine {
public:
    using ExpEngine::schoolEndDate;
    using ExpEngine::schoolStartDate;
    void SetSchool(const char* school) { schoolNumber = school; }
    void SetCutoff(const XDate& cutoff) { inactiveCutoff = cutoff; }
    // Connects to the data source as a run does.
    void ConnectTo(const char* dsn)
    {
        SetDataSource(dsn);
        Connect(BuildConnectionString(XString(dsn), "", ""));
    }
};

struct LogLine {
    int level;
    std::string message;
    std::string method;
};

// The folder of the fixture database and its ini files.
std::string SisFolder();

// The whole content of a file, as bytes.
std::string ReadBytes(const std::string& path);

// A fresh engine for each test, its log lines collected, and the clock fixed.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL on the fixture database directly (not through the bridge).
    static void Sql(const std::string& statements);
    // The keys of a look-up store, in store order, joined by ",".
    std::string StoreKeys(ExpEngine::Store store) const;
    // key=value pairs of a store, joined by ",".
    std::string StorePairs(ExpEngine::Store store) const;
    // The parameter map of a run into the scratch folder.
    ParamMap RunParams(const char* cutoff = nullptr) const;
    // The messages logged at level (any level for -1), in order.
    std::vector<std::string> Messages(int level = -1) const;
    bool Logged(const std::string& message, int level = -1) const;
    std::string Folder() const { return dir_.path().toStdString() + "/"; }

    ProbeEngine* engine = nullptr;
    std::vector<LogLine> log;
    QTemporaryDir dir_;
};

}  // namespace enginetest
