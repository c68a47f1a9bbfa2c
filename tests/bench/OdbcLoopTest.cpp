// The bare ODBC loop of the end-to-end benchmark (bench_odbc_loop), run as the
// benchmark runs it, on a small SQLite data source through the real driver
// manager and driver: every way of reading counts the same rows, values and
// bytes, the long values whole, also when the driver is taken for one that
// cannot read bound columns with SQLGetData; and a failed ODBC call ends it
// with exit code 1 instead of a count of the rows read until then.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Values longer than their columns' buffers, so that the bound loop reads them
// again: a VARCHAR(4) holding ten characters (SQLite keeps them), and texts of
// 1,000 and 70,000 characters in a TEXT column (a 256-byte buffer).
const char* const kNotes = R"SQL(
CREATE TABLE notes (id INTEGER PRIMARY KEY, code VARCHAR(4), note TEXT, amount NUMERIC(8,2));
INSERT INTO notes VALUES (1, 'AB', 'short', 12.5);
INSERT INTO notes VALUES (2, 'ABCDEFGHIJ', 'x', -3);
INSERT INTO notes VALUES (3, NULL, printf('%.1000c', 'n'), NULL);
INSERT INTO notes VALUES (4, 'C', printf('%.70000c', 'm'), 0);
)SQL";

// The two statements over it read 71,030 and 71,004 bytes of text (ids 4 and
// 3, codes 13, notes 71,006 and 71,001, amounts "12.5", "-3", "0": 7).
const char* const kStatements = "SELECT * FROM notes\nSELECT id, note FROM notes WHERE id > 1\n";
const char* const kCounts = "bench_odbc_loop: 2 statements, 7 rows, 22 values, 142034 bytes\n";

struct LoopResult {
    int exitCode = -1;
    std::string err;
};

class OdbcLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(folder_->isValid());
        std::ofstream(Path("notes.sql")) << kNotes;
        const std::string make = "bash '" + std::string(KORVATH_SOURCE_DIR) + "/samples/make-sis.sh' '" +
                                 Path("notes.sql") + "' '" + Path("sis") + "' LoopSIS >/dev/null";
        ASSERT_EQ(0, std::system(make.c_str()));
        setenv("ODBCSYSINI", Path("sis").c_str(), 1);
        setenv("ODBCINI", Path("sis/odbc.ini").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Path(const std::string& name) { return folder_->path().toStdString() + "/" + name; }

    // Runs the loop on data source dsn with the statements on its standard input.
    static LoopResult Run(const std::string& statements, const std::string& options,
                          const std::string& dsn = "LoopSIS") {
        std::ofstream(Path("statements.sql")) << statements;
        const std::string command = "'" + std::string(KORVATH_ODBC_LOOP) + "' " + dsn + " user pwd " + options + " <'" +
                                    Path("statements.sql") + "' 2>'" + Path("err.txt") + "'";
        const int status = std::system(command.c_str());
        LoopResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(Path("err.txt"));
        std::ostringstream err;
        err << in.rdbuf();
        result.err = err.str();
        return result;
    }

    static QTemporaryDir* folder_;
};

QTemporaryDir* OdbcLoopTest::folder_ = nullptr;

TEST_F(OdbcLoopTest, EveryWayOfReadingCountsTheLongValuesWhole) {
    struct Case {
        const char* options;
        const char* note;  // what it says before the counts
    };
    const Case cases[] = {
        {"", ""},  // bound: the SQLite driver reads bound columns with SQLGetData
        {"--read=bound --no-gd-bound",
         "bench_odbc_loop: the driver does not read bound columns with SQLGetData (no SQL_GD_BOUND): "
         "--read=described\n"},
        {"--no-gd-bound --read=described", ""},
        {"--read=described", ""},
        {"--read=7", ""},  // six bytes a piece
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const LoopResult result = Run(kStatements, c.options);
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(std::string(c.note) + kCounts, result.err);
    }
}

TEST_F(OdbcLoopTest, AFailedOdbcCallEndsTheLoopWithExitCode1) {
    struct Case {
        const char* statements;
        const char* dsn;
        const char* err;
    };
    const Case cases[] = {
        // The third row overflows while it is fetched, after two were read.
        {"SELECT id, abs(CASE WHEN id = 3 THEN -9223372036854775808 ELSE id END) FROM notes\n", "LoopSIS",
         "bench_odbc_loop: SQLFetch: [HY000] [SQLite]integer overflow (1)\n"},
        {"SELECT * FROM notes\nSELECT * FROM missing\n", "LoopSIS",
         "bench_odbc_loop: SELECT * FROM missing: [HY000] [SQLite]no such table: missing (1)\n"},
        {"SELECT * FROM notes\n", "NoSuchSIS",
         "bench_odbc_loop: connect: [IM002] [unixODBC][Driver Manager]Data source name not found and no default "
         "driver specified\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        for (const char* options : {"--read=bound", "--read=described", "--read=64"}) {
            SCOPED_TRACE(options);
            const LoopResult result = Run(c.statements, options, c.dsn);
            EXPECT_EQ(1, result.exitCode);
            EXPECT_EQ(c.err, result.err);
        }
    }
}

}  // namespace
