/*
 * Builds one temporary SQLite SIS per test program run and opens read-only ADO connections to it
 * through ODBC. A gtest global environment does the setup before any test runs. It writes kSchema
 * into a fresh temporary folder and runs the sample script there, which makes the database and the
 * TestSIS data source. It then points ODBCSYSINI and ODBCINI at that folder's ini files. Connect
 * finds the data source only by name, so it relies on that setup having finished, and TearDown
 * deletes the whole folder afterwards.
 */
#include "SisDatabase.h"

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Dates as text: 'YYYY-MM-DD' at midnight, with the time otherwise. Row 2 of
// vals is all NULL; row 3 has a date before the OLE range; row 4 has dates and
// a time that name none; row 5 has text in integer columns. Table nums holds
// values as SQLite keeps them in its number columns, whatever their type.
const char* const kSchema = R"SQL(
CREATE TABLE school (schoolc INTEGER NOT NULL, name VARCHAR(60), district VARCHAR(10));
INSERT INTO school VALUES (101, 'North', '7'), (202, 'Lake', '7'), (303, 'Hill', '8');
CREATE TABLE student (suniq INTEGER, schoolc INTEGER, lastname VARCHAR(40));
CREATE VIEW schoolview AS SELECT schoolc, name FROM school;
CREATE TABLE vals (id INTEGER, i INTEGER, si SMALLINT, ti TINYINT, bi BIGINT, d DECIMAL(10,2), n NUMERIC(12,4),
                   f DOUBLE, b BIT, dt DATE, tm TIME, ts DATETIME, ts0 DATETIME, vc VARCHAR(40), tx TEXT, bl BLOB);
INSERT INTO vals VALUES (1, -2147483648, -32768, 200, 5000000000, 12.50, -7.25, 2.5, 1, '2013-10-01', '14:05:09',
                         '2013-10-01 14:05:09', '2013-10-01', 'Zoë Ångström € Ω 😀', 'tab	end', X'00FF10');
INSERT INTO vals (id) VALUES (2);
INSERT INTO vals (id, dt) VALUES (3, '0050-01-01');
INSERT INTO vals (id, dt, tm, ts) VALUES (4, 'first day', 'noon', '2013-09-31 10:00:00');
INSERT INTO vals (id, i, si, bi) VALUES (5, '', '12a', 'none');
CREATE TABLE nums (id INTEGER, i INTEGER, si SMALLINT, ti TINYINT, n NUMERIC, r REAL);
INSERT INTO nums (id, i) VALUES (1, 5000000001), (2, -7), (3, 12.7), (4, 1e30), (5, ' 12 '), (6, '4294967297a'),
                                (7, -9223372036854775808);
INSERT INTO nums (id, si) VALUES (10, 70000), (11, -32768);
INSERT INTO nums (id, ti) VALUES (20, 300), (21, -5), (22, 200);
INSERT INTO nums (id, n) VALUES (30, 9223372036854775807), (31, -7.25), (32, '12a'), (33, 2147483647.5);
INSERT INTO nums (id, r) VALUES (40, 2147483647.5);
CREATE TABLE big (tx TEXT, bl BLOB);
INSERT INTO big
  WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000)
  SELECT group_concat(printf('%05dé', i), ''), randomblob(20000) FROM c;
)SQL";

class SisEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array, and the
    // folder's real name is read back from it.
    char pattern[] = "/tmp/ado-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script reads it.
    std::ofstream(folder_ + "/schema.sql") << kSchema;
    const std::string command = std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' '" + folder_ +
                                "/schema.sql' '" + folder_ + "' TestSIS >/dev/null";
    // A nonzero exit status returns from SetUp here, before the ODBC variables are set, so no test
    // can reach a half-made data source.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Both variables are overwritten and must be set before the first connection. ODBCSYSINI names
    // the folder that holds odbcinst.ini, and ODBCINI names the odbc.ini file itself.
    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
  }

  void TearDown() override {
    // folder_ stays empty when mkdtemp failed, because the assertion returned before it was
    // assigned, so nothing is removed in that case.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

 private:
  std::string folder_;
};

// Registering during static initialization makes the environment run before every test; gtest owns
// the object, and the pointer is kept only so that the call runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SisEnvironment);

}  // namespace

std::shared_ptr<ado::Connection> SisDatabase::Connect() {
  auto connection = ado::Connection::Create();
  // The mode is set before Open, so that the connection is opened read-only.
  connection->PutMode(ado::adModeRead);
  // The data source name must match the name passed to the script in SetUp.
  connection->Open(u"Provider=MSDASQL;Persist Security Info=False;Data Source=TestSIS;Trusted_Connection=yes;");
  return connection;
}

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }
