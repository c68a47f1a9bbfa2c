/*
 * Tests a wrapper around SQLite: how Check picks an error class from a result code, what an error
 * keeps when copied, how Database opens, executes and closes, and how Query prepares, binds, steps
 * and reads columns by name. Tests on SqliteTest work in a temporary folder, and Thrown captures
 * what a call throws as its most derived class, so a test can compare typeid names. For one test a
 * file system whose reads fail is registered as the default, and the real one is restored
 * afterwards. SqliteQueryTest opens a database holding a three-row table before each of its tests.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>

#include "database.h"
#include "foundation/FileTestSupport.h"

namespace {

// A temporary folder for database files, removed with the test.
class SqliteTest : public TempFolderTest {};

// Read-write plus create: opening a path that does not exist makes a new database file there.
const int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// Runs action and returns what it threw; fails the test when nothing was thrown.
template <typename Action>
std::unique_ptr<sqlite::SqlError> Thrown(Action action) {
    // Only SqlError and the classes derived from it are caught; any other exception passes out of
    // Thrown to the test.
    try {
        action();
    } catch (sqlite::SqlError& e) {
        // Keep the most derived class: rethrow into typed catches.
        try {
            // Rethrowing lets the typed handlers below pick the thrown class; SqlError comes last
            // so that every class derived from it is tried first, since a copy made as a plain
            // SqlError would lose the derived type.
            throw;
        } catch (sqlite::PermError& d) {
            return std::make_unique<sqlite::PermError>(d);
        } catch (sqlite::AbortError& d) {
            return std::make_unique<sqlite::AbortError>(d);
        } catch (sqlite::BusyError& d) {
            return std::make_unique<sqlite::BusyError>(d);
        } catch (sqlite::IOError& d) {
            return std::make_unique<sqlite::IOError>(d);
        } catch (sqlite::DataTypeMismatchError& d) {
            return std::make_unique<sqlite::DataTypeMismatchError>(d);
        } catch (sqlite::SqlError& d) {
            return std::make_unique<sqlite::SqlError>(d);
        }
    }
    // When action returns normally the test is marked failed but goes on, and a blank error is
    // returned so the caller can still dereference the result.
    ADD_FAILURE() << "nothing thrown";
    return std::make_unique<sqlite::SqlError>("", "", 0, "", "");
}

}  // namespace

TEST(SqliteCheck, ChoosesTheClassByThePrimaryCode) {
    // Extended codes are classed by their low byte: 517 & 255 = 5 (busy), 266 & 255 = 10 (I/O
    // error), 2067 & 255 = 19 (constraint, which has no class of its own and stays SqlError).
    struct {
        int code;
        const char* type;
    } cases[] = {
        {3, typeid(sqlite::PermError).name()},
        {4, typeid(sqlite::AbortError).name()},
        {5, typeid(sqlite::BusyError).name()},
        {517, typeid(sqlite::BusyError).name()},  // SQLITE_BUSY_SNAPSHOT
        {10, typeid(sqlite::IOError).name()},
        {266, typeid(sqlite::IOError).name()},    // SQLITE_IOERR_READ
        {20, typeid(sqlite::DataTypeMismatchError).name()},
        {19, typeid(sqlite::SqlError).name()},
        {2067, typeid(sqlite::SqlError).name()},  // SQLITE_CONSTRAINT_UNIQUE
        {26, typeid(sqlite::SqlError).name()},
        {-1, typeid(sqlite::SqlError).name()},
    };
    for (const auto& c : cases) {
        // A false condition throws; with a null handle there is no engine text, so what() has an
        // empty part after "Sql Error:" followed by what and where in parentheses.
        auto e = Thrown([&] { sqlite::Check(false, c.code, nullptr, "where", "what"); });
        EXPECT_STREQ(typeid(*e).name(), c.type) << c.code;
        EXPECT_EQ(e->Result(), c.code);
        EXPECT_STREQ(e->what(), "Sql Error:  (what) (where)");
        EXPECT_EQ(e->Detail(), nullptr);  // no engine text
    }
    // A true condition throws nothing, whatever code is passed.
    EXPECT_NO_THROW(sqlite::Check(true, 1, nullptr, "where", "what"));
}

TEST(SqliteError, ACopyKeepsItsOwnTexts) {
    std::unique_ptr<sqlite::SqlError> original =
        std::make_unique<sqlite::IOError>("message", "sqlite::Query::Step", 266, "disk I/O error", "failed");
    // Copied through the derived class; resetting the original frees it, so the reads that follow
    // show that the copy's strings live on their own.
    sqlite::IOError copy(static_cast<sqlite::IOError&>(*original));
    original.reset();  // the copy's detail must not point into the original
    EXPECT_STREQ(copy.what(), "message");
    EXPECT_STREQ(copy.Detail(), "disk I/O error");
    EXPECT_STREQ(copy.ErrMsg(), "disk I/O error");
    EXPECT_STREQ(copy.Where(), "sqlite::Query::Step");
    EXPECT_STREQ(copy.What(), "failed");
    // Code returns the full extended code as an unsigned value.
    EXPECT_EQ(copy.Code(), 266u);
}

TEST_F(SqliteTest, ANewDatabaseReservesFourBytesPerPage) {
    {
        sqlite::Database db;
        // The database is closed when db leaves the block, before its file is read below.
        db.Open(Path("new.db").c_str(), kOpenFlags);
        EXPECT_TRUE(db.IsOpen());
        db.Execute("CREATE TABLE t (a TEXT)");
        EXPECT_EQ(db.Execute("INSERT INTO t VALUES ('%s')", "x"), 1);
    }
    std::string bytes = ReadAll(Path("new.db"));
    ASSERT_GT(bytes.size(), 100u);
    // Byte 20 of the SQLite file header is the count of reserved bytes per page; a database the
    // wrapper makes gets 4.
    EXPECT_EQ(bytes[20], 4);  // reserved bytes at the end of each page

    // A database made without them keeps its layout and stays readable.
    sqlite3* raw = nullptr;
    // Made with the raw API, so this file has no reserved bytes.
    ASSERT_EQ(sqlite3_open(Path("plain.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('y')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    sqlite::Database plain;
    plain.Open(Path("plain.db").c_str(), kOpenFlags);
    sqlite::Query query(plain, "SELECT a FROM t");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("a"), "y");
    query.Finalize();
    plain.Execute("INSERT INTO t VALUES ('z')");
    plain.Close();
    // After the wrapper opened and wrote to it, byte 20 is still 0: the reserve is set only on a
    // database the wrapper makes.
    EXPECT_EQ(ReadAll(Path("plain.db"))[20], 0);
}

TEST_F(SqliteTest, ThePathIsAWindows1252PathFoundWithoutRegardToCase) {
    // Only the lower-case folder exists; the open below names "Attendance".
    std::filesystem::create_directories(Path("attendance"));
    {
        sqlite::Database db;
        // "\xE9" is the Windows-1252 byte for é; the file is created under its UTF-8 bytes
        // "\xC3\xA9", in the existing folder.
        db.Open(Path("Attendance/caf\xE9.db").c_str(), kOpenFlags);
        db.Execute("CREATE TABLE t (a TEXT)");
    }
    EXPECT_TRUE(std::filesystem::exists(Path("attendance/caf\xC3\xA9.db")));
    // No second folder with the capitalised name was created beside it.
    EXPECT_FALSE(std::filesystem::exists(Path("Attendance")));
}

TEST_F(SqliteTest, AFailingKeyCallFailsTheOpenAndLeavesItOpen) {
    sqlite::KeyFunction previous =
        sqlite::SetKeyFunction([](sqlite3*, const void*, int) { return SQLITE_NOTADB; });
    sqlite::Database db;
    auto e = Thrown([&] { db.Open(Path("k.db").c_str(), kOpenFlags); });
    sqlite::SetKeyFunction(previous);
    EXPECT_STREQ(e->What(), "Unable to decrypt database.");
    EXPECT_STREQ(e->Where(), "sqlite::Database::Open");
    EXPECT_EQ(e->Result(), SQLITE_NOTADB);
    // The handle stays open after the failed key call, so the caller still has to Close it.
    EXPECT_TRUE(db.IsOpen());
    db.Close();
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SqliteTest, OpeningInAMissingFolderFailsWithThePath) {
    sqlite::Database db;
    std::string path = Path("no/such/folder.db");
    auto e = Thrown([&] { db.Open(path.c_str(), kOpenFlags); });
    // SQLITE_CANTOPEN because a folder on the path is missing.
    EXPECT_EQ(e->Result(), SQLITE_CANTOPEN);
    // The engine's text and the system's reason, read before the handle goes.
    EXPECT_EQ(std::string(e->what()), "Sql Error: unable to open database file (" + path + ") (sqlite::Database::Open)");
    EXPECT_EQ(e->SystemErrno(), ENOENT);
    EXPECT_EQ(e->Cause(), "unable to open database file: No such file or directory");
    EXPECT_TRUE(e->IsSystemFailure());
    // A failed open leaves no handle open.
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SqliteTest, ExecuteReturnsTheChangeCount) {
    sqlite::Database db;
    // On a closed database Execute throws with result -1 rather than an engine code.
    auto closed = Thrown([&] { db.Execute("SELECT 1"); });
    EXPECT_EQ(closed->Result(), -1);
    EXPECT_STREQ(closed->what(), "Sql Error:  (db not open) (sqlite::Database::Execute)");

    db.Open(Path("x.db").c_str(), kOpenFlags);
    db.Execute("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT); INSERT INTO t VALUES ('a', '1')");
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES ('b', '2'), ('c', '3')"), 2);
    EXPECT_EQ(db.Execute("UPDATE t SET v = '9' WHERE k = 'none'"), 0);
    EXPECT_EQ(db.Execute("DELETE FROM t WHERE k <> 'a'"), 2);
    // The change count is that of the last statement that changed rows: the 2 rows deleted above,
    // since BEGIN and COMMIT change none.
    EXPECT_EQ(db.Execute("begin transaction"), 2);  // what the last change left
    EXPECT_EQ(db.Execute("commit transaction"), 2);
    // Execute formats its text: %s pastes as is, while %q doubles the quote, giving 'it''s'.
    EXPECT_EQ(db.Execute("UPDATE %s SET %s='%q' WHERE k='a'", "t", "v", "it's"), 1);

    auto constraint = Thrown([&] { db.Execute("INSERT INTO t VALUES ('a', 'dup')"); });
    EXPECT_STREQ(typeid(*constraint).name(), typeid(sqlite::SqlError).name());
    // The low byte is the primary code and the full code is the extended one, so extended result
    // codes are enabled on the handle.
    EXPECT_EQ(constraint->Result() & 255, SQLITE_CONSTRAINT);
    EXPECT_EQ(constraint->Result(), SQLITE_CONSTRAINT_PRIMARYKEY);  // extended codes are on
    EXPECT_STREQ(constraint->What(), "UNIQUE constraint failed: t.k");
    EXPECT_STREQ(constraint->Detail(), "UNIQUE constraint failed: t.k");
    EXPECT_STREQ(constraint->what(),
                 "Sql Error: UNIQUE constraint failed: t.k (UNIQUE constraint failed: t.k) "
                 "(sqlite::Database::Execute)");
}

TEST_F(SqliteTest, ALockHeldElsewhereIsABusyError) {
    sqlite::Database db;
    db.Open(Path("busy.db").c_str(), kOpenFlags);
    db.Execute("CREATE TABLE t (a TEXT)");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path("busy.db").c_str(), &other), SQLITE_OK);
    // The other connection takes the write lock and keeps it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Inside a read transaction the engine reports the lock at once instead of
    // waiting out the 30-second timeout (waiting could deadlock).
    db.Execute("BEGIN; SELECT * FROM t");
    // Within the open read transaction the insert needs the write lock the other connection holds.
    auto e = Thrown([&] { db.Execute("INSERT INTO t VALUES ('x')"); });
    EXPECT_STREQ(typeid(*e).name(), typeid(sqlite::BusyError).name());
    EXPECT_EQ(e->Result() & 255, SQLITE_BUSY);
    // Ends the read transaction before the other connection is closed.
    db.Execute("ROLLBACK");
    sqlite3_close(other);
}

TEST_F(SqliteTest, AFileThatIsNoDatabase) {
    // 4096 bytes with no valid SQLite header.
    std::ofstream(Path("junk.db"), std::ios::binary) << std::string(4096, 'J');
    sqlite::Database db;
    db.Open(Path("junk.db").c_str(), kOpenFlags);  // the engine reads nothing yet
    // The first statement reads the header and fails there.
    auto e = Thrown([&] { db.Execute("SELECT * FROM sqlite_master"); });
    EXPECT_EQ(e->Result(), SQLITE_NOTADB);
    EXPECT_STREQ(e->ErrMsg(), "file is not a database");
    // The failed database was left byte for byte as it was: no reserved bytes were set and nothing
    // was written.
    EXPECT_EQ(ReadAll(Path("junk.db")), std::string(4096, 'J'));  // nothing reserved or written
}

namespace {

// A file system that fails reads of main database files while failReads is
// set: the default one, with its read call wrapped.
bool failReads = false;
// Filled in by copying the default file system in the test that registers it.
sqlite3_vfs failingVfs;
sqlite3_io_methods failingMethods;
const sqlite3_io_methods* realMethods = nullptr;

// While failReads is off, forwards to the read method that FailingOpen saved.
int FailingRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (failReads) {
        return SQLITE_IOERR_READ;
    }
    return realMethods->xRead(file, buffer, amount, offset);
}

// Opens through the real file system kept in pAppData; only main database files get the copied
// method table with xRead replaced, so journals and other files read as usual.
int FailingOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    int rc = real->xOpen(real, name, file, flags, outFlags);
    // A failed open may leave pMethods null, so the swap happens only on success with a method
    // table present.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) != 0 && file->pMethods != nullptr) {
        realMethods = file->pMethods;
        failingMethods = *file->pMethods;
        failingMethods.xRead = &FailingRead;
        file->pMethods = &failingMethods;
    }
    return rc;
}

}  // namespace

TEST_F(SqliteTest, AnIOErrorKeepsItsExtendedCode) {
    {
        sqlite::Database db;
        db.Open(Path("io.db").c_str(), kOpenFlags);
        db.Execute("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')");
    }
    // A null name finds the current default file system.
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    failingVfs = *real;
    failingVfs.zName = "failing-reads";
    failingVfs.pAppData = real;
    failingVfs.xOpen = &FailingOpen;
    // Registered as the default, so the wrapper's Open uses it without naming it.
    ASSERT_EQ(sqlite3_vfs_register(&failingVfs, 1), SQLITE_OK);

    sqlite::Database db;
    // Opened before failReads is set, so the open itself reads normally.
    db.Open(Path("io.db").c_str(), kOpenFlags);
    failReads = true;
    // Preparing and stepping read the main file through FailingRead, which reports
    // SQLITE_IOERR_READ.
    auto e = Thrown([&] { sqlite::Query query(db, "SELECT a FROM t"); query.Step(); });
    failReads = false;
    db.Close();
    // The real file system is made the default again so later tests do not use the failing one.
    sqlite3_vfs_unregister(&failingVfs);
    sqlite3_vfs_register(real, 1);

    EXPECT_STREQ(typeid(*e).name(), typeid(sqlite::IOError).name());
    EXPECT_EQ(e->Result(), SQLITE_IOERR_READ);
    EXPECT_EQ(e->Code(), 266u);
}

class SqliteQueryTest : public SqliteTest {
protected:
    // Three rows: 'Y', NULL and empty text, so that a test can tell NULL from an empty string.
    void SetUp() override {
        SqliteTest::SetUp();
        db_.Open(Path("q.db").c_str(), kOpenFlags);
        db_.Execute(
            "CREATE TABLE UPDATECONFIG (ELEMENT TEXT, UPDATED TEXT);"
            "INSERT INTO UPDATECONFIG VALUES ('PERIOD_ATT', 'Y'), ('DAILY_ATT', NULL), ('EMPTY', '')");
    }
    sqlite::Database db_;
};

TEST_F(SqliteQueryTest, ColumnsByNameWithoutRegardToCase) {
    sqlite::Query query(db_);
    // Before any Prepare, Sql returns empty text.
    EXPECT_STREQ(query.Sql(), "");
    query.Prepare("SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT='%s'", "PERIOD_ATT");
    EXPECT_STREQ(query.Sql(), "SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT='PERIOD_ATT'");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("updated"), "Y");
    EXPECT_EQ(query.FindColumn("Updated"), 0);
    // find_column returns -1 for an unknown name, while StringColumn throws.
    EXPECT_EQ(query.find_column("missing"), -1);
    auto e = Thrown([&] { query.StringColumn("missing"); });
    EXPECT_EQ(e->Result(), -1);
    EXPECT_STREQ(e->What(), "Request for non-existent column \"missing\"");
    // Only one row matches, so the second Step reports the end.
    EXPECT_FALSE(query.Step());

    query.Prepare("SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT='%s'", "DAILY_ATT");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.StringColumn("UPDATED"), nullptr);  // NULL is no text
    query.Prepare("SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT='%s'", "EMPTY");
    ASSERT_TRUE(query.Step());
    ASSERT_NE(query.StringColumn("UPDATED"), nullptr);
    EXPECT_STREQ(query.StringColumn("UPDATED"), "");
}

TEST_F(SqliteQueryTest, OnlyTheFirstStatementOfATextIsCompiled) {
    // Only the SELECT is compiled; the DROP after the semicolon is never run.
    sqlite::Query query(db_, "SELECT COUNT(*) AS n FROM UPDATECONFIG; DROP TABLE UPDATECONFIG");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("N"), "3");
    EXPECT_FALSE(query.Step());
    query.Prepare("SELECT 1; DROP TABLE UPDATECONFIG");
    ASSERT_TRUE(query.Step());
    EXPECT_FALSE(query.Step());
    query.Finalize();
    // Three rows updated shows the table is still there.
    EXPECT_EQ(db_.Execute("UPDATE UPDATECONFIG SET UPDATED='N'"), 3);  // the table survived
}

TEST_F(SqliteQueryTest, MisuseAndCompileFailures) {
    sqlite::Query empty(db_);
    auto step = Thrown([&] { empty.Step(); });
    EXPECT_EQ(step->Result(), -1);
    EXPECT_STREQ(step->what(), "Sql Error:  (No prepared statement) (sqlite::Query::Step)");
    EXPECT_STREQ(step->ErrMsg(), "");

    auto blank = Thrown([&] { empty.Prepare("   "); });
    // A blank text compiles to no statement, and Prepare reports it with 101, SQLITE_DONE.
    EXPECT_EQ(blank->Result(), 101);
    EXPECT_STREQ(blank->What(), "no statement to prepare");
    EXPECT_STREQ(blank->Where(), "sqlite::Query::Prepare");
    // The constructor accepts a text with no statement; the failure comes only at Step.
    sqlite::Query blankAtBirth(db_, "  -- only a comment");  // no error here
    EXPECT_THROW(blankAtBirth.Step(), sqlite::SqlError);

    auto compile = Thrown([&] { sqlite::Query bad(db_, "SELECT x FROM nowhere"); });
    EXPECT_EQ(compile->Result(), SQLITE_ERROR);
    // A compile failure is reported from QueryImp::prepare, with the engine's message.
    EXPECT_STREQ(compile->Where(), "sqlite::QueryImp::prepare");
    EXPECT_STREQ(compile->ErrMsg(), "no such table: nowhere");

    sqlite::Query twice(db_, "SELECT 1");
    twice.Finalize();
    auto again = Thrown([&] { twice.Finalize(); });
    EXPECT_STREQ(again->What(), "No prepared statement");
    EXPECT_STREQ(again->Where(), "sqlite::Query::Finalize");
    // ... and destroying the finalized query throws nothing.

    sqlite::Database closed;
    // A Query on a database that is not open throws as it is constructed.
    auto noDb = Thrown([&] { sqlite::Query q(closed, "SELECT 1"); });
    EXPECT_STREQ(noDb->What(), "No database");
}

TEST_F(SqliteQueryTest, TextValuesAreBoundNotPasted) {
    sqlite::Query update(db_);
    update.Prepare("UPDATE UPDATECONFIG SET UPDATED=? WHERE ELEMENT=?");
    // Bound as a parameter, this text is stored as a value and never run as SQL.
    const char* hostile = "x'; DROP TABLE UPDATECONFIG; --";
    update.BindText(1, hostile);
    update.BindText(2, "PERIOD_ATT");
    // An UPDATE yields no row, so Step returns false once it is done.
    EXPECT_FALSE(update.Step());
    EXPECT_EQ(db_.Changes(), 1);
    // Reset is needed before the parameters are bound again and the statement is rerun.
    update.Reset();
    update.BindText(1, nullptr);  // NULL
    update.BindText(2, "EMPTY");
    update.Step();
    EXPECT_EQ(db_.Changes(), 1);
    update.Reset();
    update.BindText(1, "z");
    update.BindText(2, "none");
    update.Step();
    EXPECT_EQ(db_.Changes(), 0);
    EXPECT_STREQ(update.Sql(), "UPDATE UPDATECONFIG SET UPDATED=? WHERE ELEMENT=?");
    update.Reset();
    // The statement has two parameters, so index 3 is out of range.
    auto range = Thrown([&] { update.BindText(3, "x"); });
    EXPECT_EQ(range->Result(), SQLITE_RANGE);
    update.Finalize();

    // Ordered by ELEMENT the rows come as DAILY_ATT, EMPTY, PERIOD_ATT.
    sqlite::Query check(db_, "SELECT ELEMENT, UPDATED FROM UPDATECONFIG ORDER BY ELEMENT");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.StringColumn("UPDATED"), nullptr);  // DAILY_ATT
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.StringColumn("UPDATED"), nullptr);  // EMPTY, bound NULL
    ASSERT_TRUE(check.Step());
    EXPECT_STREQ(check.StringColumn("UPDATED"), hostile);
}

TEST_F(SqliteQueryTest, ClosingUnderAnOpenStatementFailsAndStaysOpen) {
    sqlite::Query query(db_, "SELECT * FROM UPDATECONFIG");
    // Closing while a statement is still prepared fails with a busy error and the handle stays
    // open.
    auto e = Thrown([&] { db_.Close(); });
    EXPECT_STREQ(typeid(*e).name(), typeid(sqlite::BusyError).name());
    EXPECT_STREQ(e->What(), "failed");
    EXPECT_STREQ(e->Where(), "sqlite::Database::Close");
    EXPECT_TRUE(db_.IsOpen());
    // Once the statement is finalized the close succeeds.
    query.Finalize();
    db_.Close();
    EXPECT_FALSE(db_.IsOpen());
}
