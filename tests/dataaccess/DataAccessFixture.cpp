/*
 * Builds one throw-away SQLite SIS per test program run through a gtest global environment, and
 * gives the data-access tests their shared helpers. The environment writes the schema script into
 * a fresh temporary folder and runs the sample script to make the database and its ODBC
 * configuration there. It then points the ODBC driver manager at that folder through environment
 * variables. The folder path lives in one function-local static that SisFolder and SisShell read.
 * TestAccess routes the task's log and progress signals into two vectors in arrival order, and
 * FixedClock swaps the clock hook for a constant reading while it lives.
 */
#include "DataAccessFixture.h"

#include <QObject>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace datest {

namespace {

// A small SIS in the Korvath shape: students, their enrolment rows, schools, a
// view, and a table of values for the typed reads and converters. Dates are
// text: 'YYYY-MM-DD' at midnight, with the time otherwise.
const char* const kSchema = R"SQL(
CREATE TABLE school (schoolc VARCHAR(10) NOT NULL, schname VARCHAR(60), distc VARCHAR(10));
INSERT INTO school VALUES ('101', 'North', '7'), ('202', 'Lake', '7');
CREATE TABLE studemo (suniq INTEGER NOT NULL, ident VARCHAR(20), lastname VARCHAR(40), firstname VARCHAR(40),
                      birthdate DATETIME);
INSERT INTO studemo VALUES (1, 'A100', 'Able', 'Ann', '2001-02-03'), (2, 'B200', 'Baker', 'Bob', NULL),
                           (3, 'C300', 'Cole', 'Cy', '2002-12-31');
CREATE TABLE stustat (suniq INTEGER NOT NULL, schoolc VARCHAR(10), edate DATETIME, xdate DATETIME);
INSERT INTO stustat VALUES (1, '101', '2012-09-04', NULL), (2, '101', '2012-09-04', '2013-01-15'),
                           (3, '202', '2012-09-04', NULL);
CREATE VIEW stuview AS SELECT suniq, lastname FROM studemo;
CREATE TABLE vals (id INTEGER, num INTEGER, big BIGINT, txt VARCHAR(60), dt DATETIME, bl BLOB);
INSERT INTO vals VALUES
  (1, 42, 5000000000, '  a' || char(13) || char(10) || 'b  ', '2013-08-26', X'00FF10'),
  (2, NULL, NULL, NULL, NULL, NULL),
  (3, -5, -5, ' 0 ', '2013-10-01 14:05:09', NULL),
  (4, 0, 0, '-5', '2013-08-26', NULL),
  (5, 7, 7, 'Zoë Ångström €', '2013-08-26', NULL),
  (6, 12, 12, '  ab	c  ', '2013-08-26', NULL),
  (7, 0, 0, '12', '2013-08-26', NULL),
  (8, 0, 0, '00', '2013-08-26', NULL);
INSERT INTO vals (id, dt) VALUES (10, '0050-01-01');
INSERT INTO vals (id, bl) VALUES (9, CAST(printf('%.9000c', 'k') AS BLOB));
CREATE TABLE "O'Hare" (gate INTEGER);
)SQL";

// A function-local static, so the path exists before any static initialiser or test reads it. It
// stays empty until SetUp has made the folder.
std::string& Folder() {
    static std::string folder;
    return folder;
}

// gtest runs SetUp once before the first test and TearDown once after the last.
class SisEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable array and
        // Folder takes the result from it. A failed ASSERT returns from SetUp at once and leaves
        // Folder empty.
        char pattern[] = "/tmp/da-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder() = pattern;
        std::ofstream(Folder() + "/schema.sql") << kSchema;
        // The script is given the schema file, the output folder and the data source name TestDA,
        // which is the name kConnectionString uses. Its output is discarded, so only the exit
        // status is checked.
        const std::string command = std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' '" +
                                    Folder() + "/schema.sql' '" + Folder() + "' TestDA >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Both variables are set with overwrite on, before any test connects, so the driver
        // manager reads this folder's ODBC configuration and not the user's.
        setenv("ODBCSYSINI", Folder().c_str(), 1);
        setenv("ODBCINI", (Folder() + "/odbc.ini").c_str(), 1);
    }

    void TearDown() override {
        // Skips removal when SetUp failed before the folder existed.
        if (!Folder().empty()) std::filesystem::remove_all(Folder());
    }
};

// Registering during static initialisation makes gtest run the environment without main naming it;
// gtest owns the environment from here on. The variable exists only to force the call.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SisEnvironment);

}  // namespace

const char* const kConnectionString =
    "Provider=MSDASQL;Persist Security Info=False;Data Source=TestDA;Trusted_Connection=yes;";

const std::string& SisFolder() { return Folder(); }

// Installs Read as the clock hook. The destructor restores SystemNow, so a nested FixedClock would
// end the fixed time as soon as the inner one is destroyed.
FixedClock::FixedClock() { XClock::Now = Read; }
FixedClock::~FixedClock() { XClock::Now = XClock::SystemNow; }
XClock::Reading FixedClock::Read() { return {2013, 8, 26, 13, 46, 7, 0}; }

TestAccess::TestAccess(AccessOptions options) : ODBCExpEngineBase(options) {
    databaseType = kDatabaseMSSQL;
    quoteFieldNames = true;
    quoteTableNames = true;
    // The lambdas capture this, which is why the destructor disconnects them. For example, level
    // 9, message "x" and an empty method are stored as "9|x|".
    QObject::connect(this, &AppTaskBase::writeLog, [this](int level, const QString& message, const QString& method) {
        log.push_back(std::to_string(level) + "|" + message.toStdString() + "|" + method.toStdString());
    });
    // Increments and totals go into the same vector, so the tests can check their relative order.
    QObject::connect(this, &AppTaskBase::writeProgressIncrement,
                     [this](const QString& message) { records.push_back("inc_progress\t" + message.toStdString()); });
    QObject::connect(this, &AppTaskBase::writeProgress, [this](const QString& type, int total) {
        records.push_back(type.toStdString() + "\t" + std::to_string(total));
    });
}

// The bases still log while they go; the collecting vectors are gone by then.
TestAccess::~TestAccess() { QObject::disconnect(this, nullptr, nullptr, nullptr); }

// Matching is by substring. The first matching line and every line after it are returned, and a
// from that never matches gives an empty result.
std::vector<std::string> TestAccess::LogFrom(const std::string& from) const {
    std::vector<std::string> lines;
    bool on = from.empty();
    for (const std::string& line : log) {
        if (!on && line.find(from) != std::string::npos) on = true;
        if (on) lines.push_back(line);
    }
    return lines;
}

// Only a whole-entry match counts; a substring of an entry does not.
bool TestAccess::Logged(const std::string& line) const {
    for (const std::string& entry : log)
        if (entry == line) return true;
    return false;
}

// Each call overwrites change.sql. With -bail, sqlite3 stops at the first failing statement and
// exits non-zero, and that exit status is all this returns, since the output is discarded.
bool SisShell(const std::string& sql) {
    const std::string file = Folder() + "/change.sql";
    std::ofstream(file) << sql;
    const std::string command = "sqlite3 -bail '" + Folder() + "/sis.db' < '" + file + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Binary mode keeps CR LF pairs and any other bytes exactly as stored.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace datest
