// The sample script in its one-file form: builds a database with the catalog views
// from any schema and data file, and the ini files of its data source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Read(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Two tables and a view, as a test fixture would write them.
const char* const kFixture = R"SQL(
CREATE TABLE school (schoolc INTEGER NOT NULL PRIMARY KEY, name VARCHAR(60) NOT NULL, district VARCHAR(10) NOT NULL,
                     opened DATETIME);
CREATE TABLE student (suniq INTEGER NOT NULL PRIMARY KEY, schoolc INTEGER NOT NULL, lastname VARCHAR(40) NOT NULL,
                      firstname VARCHAR(40) NOT NULL, birthdate DATETIME, photo BLOB);
CREATE VIEW schoolstudent AS
  SELECT s.suniq, s.lastname, c.name AS schoolname FROM student s JOIN school c ON c.schoolc = s.schoolc;
INSERT INTO school VALUES (101, 'North Elementary', '7', '1998-09-01');
INSERT INTO student VALUES (1, 101, 'Åberg', 'Zoë', '2014-03-05', NULL);
)SQL";

int MakeSis(const std::string& arguments) {
  const std::string command = std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' " + arguments +
                              " >/dev/null 2>&1";
  return std::system(command.c_str());
}

}  // namespace

TEST(SampleSis, BuildsTheDatabaseAndItsDataSource) {
  char pattern[] = "/tmp/sample-sis-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ofstream(folder + "/fixture.sql") << kFixture;
  const std::string sample = "'" + folder + "/fixture.sql'";

  ASSERT_EQ(MakeSis(sample + " '" + folder + "'"), 0);
  EXPECT_TRUE(std::filesystem::exists(folder + "/sis.db"));
  EXPECT_NE(Read(folder + "/odbc.ini").find("[SampleSIS]\n"), std::string::npos);
  EXPECT_NE(Read(folder + "/odbc.ini").find("Database=" + folder + "/sis.db\n"), std::string::npos);
  EXPECT_NE(Read(folder + "/odbcinst.ini").find("libsqlite3odbc.so\n"), std::string::npos);
  // The catalog views list the sample's tables and view, and nothing of their own.
  const std::string listing = folder + "/objects.txt";
  ASSERT_EQ(std::system(("sqlite3 '" + folder + "/sis.db' \"SELECT xtype || ' ' || name FROM sysobjects ORDER BY name;"
                         " SELECT count(*) FROM syscolumns;\" > '" + listing + "'").c_str()),
            0);
  EXPECT_EQ(Read(listing), "U school\nV schoolstudent\nU student\n13\n");

  // Run again: the database is made anew, not added to.
  EXPECT_EQ(MakeSis(sample + " '" + folder + "' OtherName"), 0);
  EXPECT_NE(Read(folder + "/odbc.ini").find("[OtherName]\n"), std::string::npos);

  EXPECT_NE(MakeSis("'" + folder + "/missing.sql' '" + folder + "'"), 0);
  EXPECT_NE(MakeSis(sample + " '" + folder + "' 'bad;name'"), 0);
  std::filesystem::remove_all(folder);
}
