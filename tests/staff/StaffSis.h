// The staff tests' SIS: an SQLite database made by the sample script from the
// sample schema, the sample photos and the rows of staff-sis.sql, reached as
// the data source "StaffSIS" through the real driver manager, the real SQLite
// ODBC driver and the ADO layer. Made once per test program (the driver
// manager keeps what it read of the ini files for the life of the process).
//
// "Today" is 2013-10-01 in every test (XClock); the rows are written around it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "ExpEngine.h"
#include "XClock.h"
#include "ado/FaultInjection.h"

namespace stafftest {

inline XClock::Reading FixedNow() { return {2013, 10, 1, 9, 30, 0, 0}; }

// The engine with the run values a test sets made reachable.
class StaffEngine : public ExpEngine {
public:
    void SetSchool(const char* school) { schoolNumber = school; }
    void SetCutoff(const XDate& cutoff) { inactiveCutoff = cutoff; }
    // The host field names of the header of the table with that display name,
    // joined by ","; "<none>" when no such header was begun.
    std::string HeaderFields(const char* displayName) const;
    // The run's custom fields as "name|title|type|format", joined by ",".
    std::string CustomFields() const;

    // Notes, at each read of a photo or a text, the bytes the current
    // recordset holds.
    XBuffer GetFieldBytes(DataAccessField* field) override
    {
        NoteRowBytes();
        return ExpEngine::GetFieldBytes(field);
    }
    XString GetFieldString(DataAccessField* field) override
    {
        NoteRowBytes();
        return ExpEngine::GetFieldString(field);
    }
    void NoteRowBytes()
    {
        if (recordset) peakRowBytes = std::max(peakRowBytes, recordset->BytesHeld());
    }
    size_t peakRowBytes = 0;  // the most noted
    // Whether the next query is to be read forward.
    bool ReadsForward() const { return readForward; }

    // With countForwardRead set, the ODBC calls are counted afresh
    // (ado::FaultInjection) when a query that is read forward is opened.
    int OpenQueryStatus() override
    {
        if (countForwardRead && readForward) ado::FaultInjection::Count();
        return ExpEngine::OpenQueryStatus();
    }
    bool countForwardRead = false;
};

struct LogLine {
    int level;
    std::string message;
    std::string method;
};

// A fresh engine for each test, its log collected, the clock fixed, and an
// output folder of its own.
class StaffTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a run does before its data sets: the school "100" and the cut-off
    // (none when null), the connection, the look-up tables, the GRX folder and
    // the start of a full import.
    void Prepare(const XDate& cutoff = XDate());

    // The GRX folder, ending with "/", followed by rest.
    std::string Out(const std::string& rest = "") const { return dir_.path().toStdString() + "/out/" + rest; }
    // Runs SQL on the test SIS directly (not through the bridge); a test that
    // changes it puts it back.
    static void Sql(const std::string& statements);
    // The messages logged at level (any level for -1), in order.
    std::vector<std::string> Messages(int level = -1) const;

    StaffEngine* engine = nullptr;
    std::vector<LogLine> log;
    QTemporaryDir dir_;
};

// The whole file; empty when it is missing.
std::string ReadFile(const std::string& path);
// The lines of a table file (each ended by CR LF, which is checked), sorted.
std::vector<std::string> SortedLines(const std::string& path);
// The names in a folder, sorted; empty when it is missing.
std::vector<std::string> Entries(const std::string& folder);

}  // namespace stafftest
