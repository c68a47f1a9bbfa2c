// A full run through PostgreSQL, read with psqlODBC's "PostgreSQL Unicode"
// driver (the wide-character read path), against the SQLite run of the same
// sample on the same clock. A server chooses its own row order, so the table
// files and the update file's data lines are compared as multisets; the main
// file, SchoolConfig.xml and the photos byte for byte, times marked. And the
// ADO layer's own part: the SQL Server table hint never reaches the server.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <QString>

#include "ODBCExpEngineBase.h"
#include "PostgresServer.h"
#include "XException.h"
#include "ServerTest.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"

using namespace reliability;
using namespace server;

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> SortedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The update file is named after the second it was written in: one name for it.
Files OneUpdateName(const Files& files) {
    Files renamed;
    for (const auto& [name, bytes] : files) renamed[EndsWith(name, ".GRU") ? "<update>.GRU" : name] = bytes;
    return renamed;
}

std::string LineStarting(const std::string& bytes, const std::string& start) {
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

class ServerRun : public ServerTest {
public:
    static void SetUpTestSuite() {
        ServerTest::SetUpTestSuite();
        if (!ready) return;
        MakeBase();
        MakeSqliteRun();
        Made();
    }
};

class ServerConnection : public ServerTest {
protected:
    // A read-only ADO connection to the sample on the server.
    static std::shared_ptr<ado::Connection> OpenSampleSis() {
        auto connection = ado::Connection::Create();
        connection->PutMode(ado::adModeRead);
        connection->Open(u"Provider=MSDASQL;Persist Security Info=False;Data Source=SampleSIS;",
                         QString::fromStdString(PostgresServer::User()).toStdU16String(),
                         QString::fromStdString(PostgresServer::Password()).toStdU16String());
        return connection;
    }
};

}  // namespace

TEST_F(ServerRun, FullRunWritesWhatTheSqliteRunWrites) {
    const Files onServer = OneUpdateName(WithoutTimes(OutputFiles(base)));
    const Files onSqlite = OneUpdateName(WithoutTimes(OutputFiles(liteBase)));
    std::vector<std::string> serverNames, sqliteNames;
    for (const auto& entry : onServer) serverNames.push_back(entry.first);
    for (const auto& entry : onSqlite) sqliteNames.push_back(entry.first);
    ASSERT_EQ(serverNames, sqliteNames);
    ASSERT_TRUE(onSqlite.count("<update>.GRU")) << "the run wrote no update file";
    ASSERT_TRUE(onSqlite.count("Korvath.GRX"));

    int tables = 0, reordered = 0, photos = 0;
    bool updateReordered = false;
    for (const auto& [name, expected] : onSqlite) {
        const std::string& got = onServer.at(name);
        if (EndsWith(name, ".grt") || EndsWith(name, ".GRU")) {
            EXPECT_EQ(SortedLines(got), SortedLines(expected)) << name << " holds other lines";
            if (EndsWith(name, ".grt")) {
                ++tables;
                if (got != expected) ++reordered;
            } else {
                updateReordered = got != expected;
            }
            continue;
        }
        if (name.find("Photos/") != std::string::npos) ++photos;
        EXPECT_TRUE(got == expected) << name << " differs";
    }
    EXPECT_GT(photos, 0) << "no photo written";
    EXPECT_EQ(CacheRows(base), CacheRows(liteBase));
    std::printf("[server] %zu files alike: %d table files (%d of them in another row order), the update file%s, "
                "%d photos\n",
                onSqlite.size(), tables, reordered, updateReordered ? " (in another row order)" : "", photos);
}

TEST_F(ServerRun, NonAsciiTextComesOutOfTheWidePathAsFromSqlite) {
    // non-ascii.sql: a student's names (short text columns) and a health
    // history note (a TEXT column, which psqlODBC hands out as long text).
    struct Case {
        const char* file;
        const char* row;     // how the row's line starts
        const char* text;    // what the line holds: Windows-1252, one "?" for a character it lacks
    };
    const Case cases[] = {
        {"Students.grt", "10002\t", "\tZo\xEB\t?????\tM\xFCller-\x80\t????\t"},
        {"StudentMedHist.grt", "10005\t", "\tCaf\xE9 \x80 ????? ?? ? end"},
    };
    for (const Case& c : cases) {
        const std::string expected = LineStarting(ReadBytes(liteBase + c.file), c.row);
        const std::string got = LineStarting(ReadBytes(base + c.file), c.row);
        ASSERT_FALSE(expected.empty()) << c.file << " has no row " << c.row;
        EXPECT_NE(expected.find(c.text), std::string::npos) << c.file << ": " << expected;
        EXPECT_EQ(got, expected) << c.file;
    }
}

TEST_F(ServerConnection, TheTableHintNeverReachesTheServerButALiteralKeepsIt) {
    auto connection = OpenSampleSis();
    EXPECT_EQ(connection->DbmsName(), "PostgreSQL");
    // PostgreSQL refuses the hint: the statement runs only because it never
    // gets there; the literal holding it, and the text beyond ASCII around it,
    // come back as they went (read as wide characters).
    auto recordset = ado::Recordset::Create();
    recordset->PutCursorLocation(ado::adUseClient);
    const std::u16string literal = u"Zoë € Ωμέγα 漢字 😀 WITH (NOLOCK) ";
    recordset->Open(ado::Variant::Bstr(u"SELECT '" + literal + u"' AS t, S.\"schuniq\" FROM \"school\" S WITH (NOLOCK)  "
                                       u"WHERE S.\"schuniq\" = 1"),
                    connection, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    ASSERT_EQ(recordset->GetRecordCount(), 1);
    EXPECT_TRUE(recordset->GetFields().GetItem(ado::Variant::I2(0)).GetValue().bstrVal == literal);
    recordset->Close();
    connection->Close();
}

// A connection test refused by the server keeps its record, and the log gives
// the server's reason; the password is nowhere.
TEST_F(ServerConnection, ARefusedConnectionTestLogsTheServersReason) {
    UseWrongPassword();
    std::vector<std::string> args{"test", "--group=connection"};
    std::string password;
    for (const std::string& a : RunArguments(ScratchFolder() + "connection-test/")) {
        if (a.rfind("--dsn=", 0) == 0 || a.rfind("--user=", 0) == 0) args.push_back(a);
        if (a.rfind("--pwd=", 0) == 0) {
            args.push_back(a);
            password = a.substr(6);
        }
    }
    RunOptions options;
    options.timeoutSeconds = 120;
    const RunResult run = RunBridge(args, options);
    UsePostgres();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("test\tconnection\tfail\tConnection Failed.\n"), std::string::npos) << run.out;
    std::string cause;
    for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        if (run.out.compare(at, 4, "log\t") == 0 &&
            run.out.find("\t\tValidateConnection - Exception Occurred : ", at) < end)
            cause = run.out.substr(at, end - at);
    EXPECT_EQ(cause.rfind("log\tError        \t", 0), 0u) << run.out;
    EXPECT_NE(cause.find("password authentication failed"), std::string::npos) << run.out;
    ASSERT_FALSE(password.empty());
    EXPECT_EQ((run.out + run.err).find(password), std::string::npos) << "the password was written";
}

// A timestamp with a time of day on the last window's last day (the run's own
// day, 08:00 before the run at 10:00) is read by that window: the bound once was
// "ddate <= '2026-03-11'", which a timestamp of 08:00 that day passes over.
TEST_F(ServerRun, AttendanceAtATimeOfDayOnTheRunsDayIsRead) {
    // One student's meetings of the base day, again on the run's day at 08:00.
    std::string student;
    std::vector<std::string> keys;
    for (const std::string& row : CacheRows(base)) {
        // table|stdkey|attdate|key|header|oldcode|newcode
        std::vector<std::string> cells;
        std::istringstream in(row);
        for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
        if (cells.size() < 4 || cells[2] != "2026-03-10") continue;
        if (student.empty()) student = cells[1];
        if (cells[1] == student) keys.push_back(cells[3]);
    }
    ASSERT_FALSE(keys.empty()) << "the base cache holds no row of 2026-03-10";
    int psql = 0;
    const std::string added = PostgresServer::Psql(
        scratch, database,
        "INSERT INTO attend (suniq, meetuniq, ddate, attendc) SELECT suniq, meetuniq, "
        "TIMESTAMP '2026-03-11 08:00:00', attendc FROM attend WHERE suniq = " + student +
            " AND ddate = DATE '2026-03-10';",
        &psql);
    ASSERT_EQ(psql, 0) << added;
    struct Undo {
        ~Undo() {
            PostgresServer::Psql(scratch, database,
                                 "DELETE FROM attend WHERE ddate = TIMESTAMP '2026-03-11 08:00:00';");
        }
    } undo;
    const std::string folder = CopyOfBase("time-of-day");

    const RunResult run = RunBridge(RunArguments(folder), RunOptions());

    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> read;
    for (const std::string& row : CacheRows(folder))
        if (row.find("PERIOD_ATT|" + student + "|2026-03-11|") == 0) read.push_back(row);
    EXPECT_EQ(read.size(), keys.size()) << "of the rows at 08:00 on the run's day";
}

// Integers beyond the 32-bit value they are read as, from the server's bigint
// and numeric types: the ADO layer hands them whole, and an int read of any
// of them fails quoting the value, never giving its low 32 bits ("-1" for the
// largest bigint, "1" for 4294967297) or the end of the range.
TEST_F(ServerConnection, IntegersBeyondTheIntRangeAreNeverWrappedOrClamped) {
    auto connection = OpenSampleSis();
    auto recordset = ado::Recordset::Create();
    recordset->PutCursorLocation(ado::adUseClient);
    recordset->Open(ado::Variant::Bstr(u"SELECT 9223372036854775807::bigint, 4294967297::bigint, "
                                       u"(-99999999999999999999.5)::numeric, 2147483648::numeric, 7::bigint"),
                    connection, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    ODBCExpEngineBase access(3);
    const char* const shown[] = {"9223372036854775807", "4294967297", "-99999999999999999999.5", "2147483648"};
    for (int16_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(shown[i]);
        try {
            access.TranslateInt(recordset->GetFields().GetItem(ado::Variant::I2(i)).GetValue());
            ADD_FAILURE() << "read as an int";
        } catch (const XException& e) {
            EXPECT_EQ(std::string("The value ") + shown[i] + " does not fit a 32-bit integer.", e.what());
        }
    }
    EXPECT_EQ(access.TranslateInt(recordset->GetFields().GetItem(ado::Variant::I2(4)).GetValue()), 7);
    recordset->Close();
    connection->Close();
}

// The run's check of its school on the server, where the key is an integer
// column: on a first run the school runs under another district (warned) and,
// recorded without a district, under any (silently); after earlier runs a
// district that is neither theirs nor the school's own fails, as does a key
// written otherwise than the server writes it ("01", " 1", which the server
// compares as the number 1), before anything is deleted.
TEST_F(ServerRun, TheSchoolIsTakenByItsKeyAsTheServerWritesItWhateverTheDistrict) {
    struct Undo {
        ~Undo() { PostgresServer::Psql(scratch, database, "UPDATE school SET schdistc = '1' WHERE schuniq = 1;"); }
    };
    const struct {
        const char* what;
        const char* recorded;  // school 1's schdistc as SQL
        const char* district;
        bool warned;
    } runs[] = {
        {"another district", "'1'", "7", true},
        {"a school recorded without a district", "NULL", "7", false},
    };
    RunOptions sameDay;
    sameDay.now = kBaseNow;
    int n = 0;
    for (const auto& c : runs) {
        SCOPED_TRACE(c.what);
        Undo undo;
        int psql = 0;
        const std::string changed = PostgresServer::Psql(
            scratch, database, std::string("UPDATE school SET schdistc = ") + c.recorded + " WHERE schuniq = 1;", &psql);
        ASSERT_EQ(psql, 0) << changed;
        const std::string name = "district-" + std::to_string(++n);
        const std::string folder = CopyOfBase(name);
        ASSERT_EQ(std::remove((folder + "SchoolConfig.xml").c_str()), 0);  // a first run
        const std::string logs = scratch + name + "-logs";

        const RunResult run = RunBridge(WithSchool(RunArguments(folder, logs), c.district, "1"), sameDay);

        EXPECT_EQ(run.exitCode, 0) << run.out << run.err << LogText(logs);
        if (run.exitCode != 0) continue;
        const std::string warning = std::string("Warning       : School \"1\" is in district \"1\" in the SIS, not in "
                                                "district \"") +
                                    c.district +
                                    "\"; the run reads the school all the same (a school is selected by its key "
                                    "alone).";
        EXPECT_EQ(LogText(logs).find(warning) != std::string::npos, c.warned) << LogText(logs);
        const Files files = WithoutTimes(OutputFiles(folder));
        const Files before = WithoutTimes(baseFiles);
        for (const char* file : {"Students.grt", "Staff.grt"})
            EXPECT_EQ(SortedLines(files.count(file) ? files.at(file) : ""), SortedLines(before.at(file))) << file;
    }

    const struct {
        const char* district;
        const char* school;
        const char* message;
    } refused[] = {
        {"1", "01",
         "School \"01\" is written \"1\" in the SIS (the school is named by its key, written as the SIS writes "
         "it)."},
        {"1", " 1",
         "School \" 1\" is written \"1\" in the SIS (the school is named by its key, written as the SIS writes "
         "it)."},
        {"01", "1",
         "District \"01\" is neither the district of the earlier runs, \"1\" (recorded in SchoolConfig.xml), nor "
         "the district of school \"1\" in the SIS, \"1\"."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.district) + "/" + c.school);
        const std::string name = std::string("refused-") + std::to_string(++n);
        const std::string folder = CopyOfBase(name);
        const std::string logs = scratch + name + "-logs";
        const Files before = AllFiles(folder);

        const RunResult failed = RunBridge(WithSchool(RunArguments(folder, logs), c.district, c.school), RunOptions());

        ExpectFailureReported(folder, failed);
        const std::string message = std::string("Error         : ") + c.message +
                                    " Its import files, update files and attendance cache were left as they were.";
        EXPECT_NE(LogText(logs).find(message), std::string::npos) << LogText(logs);
        EXPECT_TRUE(AllFiles(folder) == before) << "a file changed";
    }
}

// Text holding a number, from the server's text type, reads as that number:
// blanks around it ignored, a sign honoured; a fraction is dropped toward zero
// as a numeric's or a double's is (2147483647.9999999999 is no 2147483648), and
// beyond the int range the read fails quoting the text. Empty text reads as 0;
// other text that is no number is never made one.
TEST_F(ServerConnection, IntegersHeldAsTextReadAsTheirNumber) {
    const int kFails = 0x7fff0000;  // a marker: `why` is what the int read says
    const struct {
        const char* expression;
        const char* text;  // TranslateText
        int number;
        const char* why;
    } cases[] = {
        {"'-12'::text", "-12", -12, nullptr},
        {"'-2147483648'::text", "-2147483648", INT32_MIN, nullptr},
        {"' 12'::text", " 12", 12, nullptr},
        {"' 7 '::varchar(10)", " 7 ", 7, nullptr},
        {"'12.7'::text", "12.7", 12, nullptr},
        {"'-12.7'::text", "-12.7", -12, nullptr},
        {"'2147483647.9999999999'::text", "2147483647.9999999999", INT32_MAX, nullptr},
        {"2147483647.9999999999::numeric", "2147483648", INT32_MAX, nullptr},
        {"(-2147483648.9999999999)::numeric", "-2147483649", INT32_MIN, nullptr},
        {"2147483647.5::float8", "2147483647.5", INT32_MAX, nullptr},
        {"'1e3'::text", "1e3", 1000, nullptr},
        {"''::text", "", 0, nullptr},
        {"'1e30'::text", "1e30", kFails, "The value 1e30 does not fit a 32-bit integer."},
        {"'2147483648'::text", "2147483648", kFails,
         "The value 2147483648 does not fit a 32-bit integer."},
        {"' -2147483649'::text", " -2147483649", kFails,
         "The value -2147483649 does not fit a 32-bit integer."},
        {"2147483648.5::numeric", "2147483648.5", kFails,
         "The value 2147483648.5 does not fit a 32-bit integer."},
        {"9223372036854775807::numeric", "9223372036854775807", kFails,
         "The value 9223372036854775807 does not fit a 32-bit integer."},
        {"'12a'::text", "12a", kFails, "The value \"12a\" is not a number."},
        {"'4294967297a'::text", "4294967297a", kFails,
         "The value \"4294967297a\" is not a number."},
    };
    auto connection = OpenSampleSis();
    std::u16string sql = u"SELECT ";
    for (const auto& c : cases)
        sql += (sql.size() > 7 ? u", " : u"") + QString::fromUtf8(c.expression).toStdU16String();
    auto recordset = ado::Recordset::Create();
    recordset->PutCursorLocation(ado::adUseClient);
    recordset->Open(ado::Variant::Bstr(sql), connection, ado::adOpenStatic, ado::adLockReadOnly,
                    ado::adCmdText);
    ODBCExpEngineBase access(3);
    int16_t column = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const ado::Variant value =
            recordset->GetFields().GetItem(ado::Variant::I2(column++)).GetValue();
        EXPECT_STREQ(c.text, access.TranslateText(value).CStr());
        try {
            const int number = access.TranslateInt(value);
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(c.why, nullptr) << "read as " << number;
        } catch (const XException& e) {
            EXPECT_EQ(std::string(c.why != nullptr ? c.why : "no failure"), e.what());
        }
    }
    recordset->Close();
    // A numeric beyond what a DECIMAL holds cannot be read at all; the failure
    // names its value.
    recordset->Open(ado::Variant::Bstr(u"SELECT 1e30::numeric"), connection, ado::adOpenStatic,
                    ado::adLockReadOnly, ado::adCmdText);
    try {
        recordset->GetFields().GetItem(ado::Variant::I2(0)).GetValue();
        ADD_FAILURE() << "read";
    } catch (const ado::ComError& e) {
        EXPECT_EQ(QString::fromStdU16String(e.Description()).toStdString(),
                  "The decimal value 1000000000000000000000000000000 does not fit a DECIMAL.");
    }
    recordset->Close();
    connection->Close();
}

// A password outside ASCII logs in as the operator's guide makes it: the
// encoded form carries each Windows-1252 byte, the Euro sign included, once the
// shell's UTF-8 is converted; UTF-8 bytes encoded as they stand are another
// password, and the plain form carries Latin-1 only (the Euro sign is lost).
TEST_F(ServerConnection, APasswordOutsideAsciiLogsInInTheFormsThatCarryIt) {
    const std::string role = "korvath_umlaut_" + std::to_string(getpid());
    const std::string latinRole = role + "_latin";
    const std::string created = PostgresServer::Psql(
        scratch, database,
        "SET client_encoding TO 'UTF8';\n"
        "CREATE ROLE " + role + " LOGIN PASSWORD 'Grüße€' IN ROLE " + PostgresServer::User() + ";\n"
        "CREATE ROLE " + latinRole + " LOGIN PASSWORD 'Grüße' IN ROLE " + PostgresServer::User() + ";");
    ASSERT_EQ(created, "") << created;
    struct Drop {
        std::string roles;
        ~Drop() { PostgresServer::Psql(scratch, database, "DROP ROLE IF EXISTS " + roles + ";"); }
    } drop{role + ", " + latinRole};

    // The recipe as the guide gives it, run by the shell.
    const auto encoded = [](const std::string& recipe) {
        std::string out;
        FILE* pipe = popen(recipe.c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[256];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
        return out;
    };
    const std::string fromWindows1252 = encoded(
        "printf %s 'Grüße€' | iconv -f UTF-8 -t WINDOWS-1252 | od -An -tx1 | tr -d ' \\n' | "
        "tr 0-9a-f KLMNOPQRSTUVWXYZ");
    ASSERT_EQ(fromWindows1252, "ORRMZWXZQPSK");  // 47 72 FC DF 65 80
    const std::string fromUtf8 =
        encoded("printf %s 'Grüße€' | od -An -tx1 | tr -d ' \\n' | tr 0-9a-f KLMNOPQRSTUVWXYZ");
    ASSERT_EQ(fromUtf8.size(), 2u * 10u);

    const struct {
        const char* name;
        std::string user;
        std::string password;  // the option as given
        bool logsIn;
    } cases[] = {
        {"encoded from Windows-1252", role, "--pwdencode=" + fromWindows1252, true},
        {"encoded from UTF-8", role, "--pwdencode=" + fromUtf8, false},
        {"plain with the Euro sign", role, "--pwd=Grüße€", false},
        {"plain Latin-1", latinRole, "--pwd=Grüße", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsePostgres();
        RunOptions options;
        options.timeoutSeconds = 120;
        const RunResult run =
            RunBridge({"test", "--group=connection", "--dsn=SampleSIS", "--user=" + c.user, c.password}, options);
        const std::string record = c.logsIn ? "test\tconnection\tsuccess\tConnection Successful.\n"
                                            : "test\tconnection\tfail\tConnection Failed.\n";
        EXPECT_EQ(run.exitCode, c.logsIn ? 0 : 1) << run.out << run.err;
        EXPECT_NE(run.out.find(record), std::string::npos) << run.out;
        if (!c.logsIn) {
            EXPECT_NE(run.out.find("password authentication failed for user \"" + c.user + "\""), std::string::npos)
                << run.out;
        }
        EXPECT_EQ((run.out + run.err).find("Grüße"), std::string::npos) << "the password was written";
    }
}
