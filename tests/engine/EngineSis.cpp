/*
 * Builds the test SIS once per test program and serves each test a fresh engine against it. A
 * global gtest environment writes the schema and the code tables to an SQL file, runs the sample
 * script to build the SQLite database, and points the ODBC driver manager at the folder through
 * environment variables. EngineTest then gives each test a new ProbeEngine with the clock fixed
 * and every log line collected. Its helpers run SQL straight on sis.db, list store contents and
 * query the collected log.
 */
#include "EngineSis.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StringPair.h"
#include "ToXString.h"
#include "database.h"

#include <sqlite3.h>

namespace enginetest {

namespace {

// Today is 2013-10-01. School 100 (code 10, year 2014) has tracks 1 and 2 this
// year and track 9 last year; school 200 (code 20) has track 5; school 300
// (code 30) has track 6 and no calendar.
const char* const kSchema = R"SQL(
CREATE TABLE zschdist (schdistc VARCHAR(10), descript VARCHAR(60));
INSERT INTO zschdist VALUES ('7', 'Seven Rivers'), ('7', 'Seven Rivers'), ('', 'Unnumbered'), ('12', 'Twelve Oaks');
CREATE TABLE school (schuniq VARCHAR(10), schoolc VARCHAR(10), schyear INTEGER, schname VARCHAR(60),
                     schdistc VARCHAR(10));
INSERT INTO school VALUES ('100', '10', 2014, 'North', '7'), ('200', '20', 2014, 'Lake', '7'),
                          ('300', '30', 2014, 'Hill', '12'), ('O''Neil', '40', 2014, 'Quote', '12');
CREATE TABLE track (trkuniq VARCHAR(10), schoolc VARCHAR(10), schyear INTEGER);
INSERT INTO track VALUES ('1', '10', 2014), ('2', '10', 2014), ('9', '10', 2013), ('5', '20', 2014), ('6', '30', 2014);
CREATE TABLE studemo (suniq VARCHAR(10), stuuniq VARCHAR(10), lastname VARCHAR(40));
INSERT INTO studemo VALUES ('1', 'u1', 'Current'), ('2', 'u2', 'LeftYesterday'), ('3', 'u3', 'LeavesToday'),
                           ('4', 'u4', 'NoEntry'), ('5', 'u5', 'OtherStuuniq'), ('6', 'u6', 'OtherSchool'),
                           ('7', 'u7', 'LastYear'), ('8', 'u8', 'LeftOnCutoff'), ('9', 'u9', 'LeftBeforeCutoff');
CREATE TABLE stustat (suniq VARCHAR(10), stuuniq VARCHAR(10), trkuniq VARCHAR(10), edate DATETIME, xdate DATETIME);
INSERT INTO stustat VALUES ('1', 'u1', '1', '2013-08-20', NULL), ('2', 'u2', '1', '2013-08-20', '2013-09-30'),
                           ('3', 'u3', '2', '2013-08-20', '2013-10-01'), ('4', 'u4', '1', NULL, NULL),
                           ('5', 'x5', '1', '2013-08-20', NULL), ('6', 'u6', '5', '2013-08-20', NULL),
                           ('7', 'u7', '9', '2012-08-20', NULL), ('8', 'u8', '1', '2013-01-20', '2013-06-01'),
                           ('9', 'u9', '1', '2013-01-20', '2013-05-31');
CREATE TABLE trkcal (trkuniq VARCHAR(10), ddate DATETIME, termnum VARCHAR(4), yearday INTEGER);
INSERT INTO trkcal VALUES ('1', '2013-09-02', '1', 1), ('1', '2013-09-03', '2', 2), ('1', '2013-09-04', '2', 3),
                          ('1', '2013-09-05', '2', 4), ('1', '2013-09-06', '3', 5), ('1', '2013-09-09', '3', 6),
                          ('2', NULL, '1', 0),
                          ('5', '2013-12-20', '3', 9), ('5', '2013-08-01', '2', 1), ('9', '2012-12-20', '2', 7);
CREATE TABLE trkterms (trkuniq VARCHAR(10), termc VARCHAR(10));
INSERT INTO trkterms VALUES ('1', 'S1'), ('2', 'S1'), ('1', 'Q9'), ('5', 'S2'), ('9', 'S3');
CREATE TABLE zterm (termc VARCHAR(10), descript VARCHAR(40), trmstart VARCHAR(4), trmend VARCHAR(4));
INSERT INTO zterm VALUES ('S1', 'Semester 1', '1', '3'), ('S2', 'Other school', '1', '2'),
                         ('S3', 'Last year', '1', '2');
CREATE TABLE facdemo (facuniq VARCHAR(10), funiq VARCHAR(10), ident VARCHAR(10), lastname VARCHAR(40),
                      firstname VARCHAR(40), middlename VARCHAR(40));
INSERT INTO facdemo VALUES ('F1', 'f1', 'T01', 'Adams', 'Ann', 'B'), ('F2', 'f2', '', '', 'Zed', ''),
                           ('F3', 'f3', '', 'Brown', '', ''), ('', 'f4', 'T04', 'Nokey', 'No', ''),
                           ('F5', 'f5', 'T05', 'Elsewhere', 'Eve', '');
CREATE TABLE facstat (funiq VARCHAR(10), trkuniq VARCHAR(10), edate DATETIME, xdate DATETIME);
INSERT INTO facstat VALUES ('f1', '1', '2013-08-01', NULL), ('f1', '2', '2013-08-01', NULL),
                           ('f2', '1', '2013-08-01', NULL), ('f3', '2', '2013-08-01', '2013-09-01'),
                           ('f4', '1', '2013-08-01', NULL), ('f5', '5', '2013-08-01', NULL);
CREATE TABLE cases (id INTEGER, val VARCHAR(40), num INTEGER, trk VARCHAR(10), ext VARCHAR(10));
)SQL";

// The code tables: codes A and a differ; code B appears twice (the smaller
// description, "first B", is kept).
const char* const kCodeTables[][2] = {
    {"zgender", "genderc"},   {"zethnic", "ethnicc"},   {"zlang", "langc"},       {"zgrade", "gradec"},
    {"zcitizen", "citizenc"}, {"zcountry", "countryc"}, {"zinforel", "inforelc"}, {"zmarital", "maritalc"},
    {"zcontype", "contypec"}, {"zrelate", "relatec"},   {"zphntype", "phntypec"}, {"zdept", "deptc"},
    {"zedulvl", "edulvlc"},   {"zjob", "jobc"},         {"zsprvise", "sprvisec"}, {"zbarunit", "barunitc"},
    {"zhlticd", "hlticdc"},   {"zhlttrt", "hlttrtc"},   {"zhltserv", "hltservc"}, {"zimmtype", "immtypec"},
    {"schlocat", "locatuniq"}, {"zbehave", "behavec"},  {"zbhvact", "bhvactc"},   {"zinvolve", "involvec"},
};

// Set only by the environment's SetUp and read by SisFolder and Sql. It stays empty if the folder
// could not be made.
std::string g_folder;

class EngineSisEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/engine-test-XXXXXX";
        // A failed ASSERT returns from SetUp at once. g_folder then stays empty, and TearDown
        // deletes nothing.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_folder = pattern;
        std::ofstream sql(g_folder + "/schema.sql");
        sql << kSchema;
        // Each code table gets five rows: 'A' and 'a' as separate codes, 'B' twice, and 'C'. The
        // two 'B' rows let tests check that "first B", the smaller description, is kept.
        for (const auto& t : kCodeTables) {
            const std::string table = t[0], code = t[1];
            sql << "CREATE TABLE " << table << " (" << code << " VARCHAR(10), descript VARCHAR(60));\n"
                << "INSERT INTO " << table << " VALUES ('A', '" << table << " upper A'), ('a', '" << table
                << " lower a'), ('B', '" << table << " first B'), ('B', '" << table << " second B'), ('C', '"
                << table << " C');\n";
        }
        // Closing flushes the file before the script reads it.
        sql.close();
        // The script is given the SQL file, the output folder and the data source name, and its
        // output is discarded. Sql later opens sis.db in the same folder.
        const std::string command = std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' '" +
                                    g_folder + "/schema.sql' '" + g_folder + "' EngineSIS >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Overwrite is on, so these values replace any from the caller's environment. They are set
        // here because every global environment is set up before any test connects. The driver
        // manager then reads the fixture's ini files and not the system's.
        setenv("ODBCSYSINI", g_folder.c_str(), 1);
        setenv("ODBCINI", (g_folder + "/odbc.ini").c_str(), 1);
    }

    void TearDown() override
    {
        // The empty check keeps remove_all from running on an empty path when SetUp failed early.
        if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
    }
};

// gtest takes ownership of the environment. The constant exists so that registration happens
// during static initialisation, before main runs the tests.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineSisEnvironment);

}  // namespace

std::string SisFolder() { return g_folder; }

// Returns an empty string when the file cannot be opened or is empty.
std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps CR LF pairs as they are, so tests can compare line endings.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void EngineTest::SetUp()
{
    // dir_ is a fresh scratch folder per test, removed with the fixture.
    ASSERT_TRUE(dir_.isValid());
    // The fixed clock replaces XClock::Now for the whole process. TearDown restores SystemNow, so
    // later tests see the real time unless their own SetUp sets it again.
    XClock::Now = FixedNow;
    engine = new ProbeEngine();
    // The lambda captures this. TearDown deletes the engine while the fixture still exists, so the
    // connection never outlives the log it writes to.
    QObject::connect(engine, &AppTaskBase::writeLog,
                     [this](int level, const QString& message, const QString& method) {
                         log.push_back({level, message.toStdString(), method.toStdString()});
                     });
}

void EngineTest::TearDown()
{
    delete engine;
    XClock::Now = XClock::SystemNow;
}

// Opens its own SQLite connection, separate from the engine's ODBC one, so a test can change or
// restore rows whether or not the engine is connected.
void EngineTest::Sql(const std::string& statements)
{
    sqlite::Database db;
    db.Open((g_folder + "/sis.db").c_str(), SQLITE_OPEN_READWRITE);
    db.Execute(statements.c_str());
    db.Close();
}

std::string EngineTest::StoreKeys(ExpEngine::Store store) const
{
    std::string keys;
    XVectorIterator<StringPair> it(engine->GetStore(store));
    while (const StringPair* pair = it.Next()) keys += (keys.empty() ? "" : ",") + std::string(pair->key.CStr());
    return keys;
}

std::string EngineTest::StorePairs(ExpEngine::Store store) const
{
    std::string pairs;
    XVectorIterator<StringPair> it(engine->GetStore(store));
    while (const StringPair* pair = it.Next())
        pairs += (pairs.empty() ? "" : ",") + std::string(pair->key.CStr()) + "=" + pair->value.CStr();
    return pairs;
}

// Output goes to an "out" subfolder of the test's scratch folder, and the cutoff is added only
// when one is given.
ParamMap EngineTest::RunParams(const char* cutoff) const
{
    ParamMap params;
    params.insert("path", QString::fromStdString(Folder() + "out"));
    params.insert("dsn", "EngineSIS");
    params.insert("district", "7");
    params.insert("school", "100");
    if (cutoff != nullptr) params.insert("inactivedate", cutoff);
    return params;
}

std::vector<std::string> EngineTest::Messages(int level) const
{
    std::vector<std::string> messages;
    // A negative level matches every line.
    for (const LogLine& line : log)
        if (level < 0 || line.level == level) messages.push_back(line.message);
    return messages;
}

bool EngineTest::Logged(const std::string& message, int level) const
{
    for (const LogLine& line : log)
        if (line.message == message && (level < 0 || line.level == level)) return true;
    return false;
}

}  // namespace enginetest
