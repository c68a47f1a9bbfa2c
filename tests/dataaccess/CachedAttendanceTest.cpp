// The export of changed cached attendance into the update file, on hand-made
// attendance caches: which rows go out, the blocks they go into, the marking of
// exported rows, and what a failure keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DataAccessFixture.h"
#include "XTextFile.h"
#include "database.h"

using datest::TestAccess;

namespace {

const char* const kFields = "AttStdRef\tAttDate\t%s\tAttAttCodeRef\tAttAttReasonRef\tAttExcused\tAttAbs\tAttTardy\t"
                            "AttTruant\tAttDiscipline\r\n";

std::string Block(const char* title, const char* header, const std::string& rows) {
    char fields[200];
    snprintf(fields, sizeof fields, kFields, header);
    return std::string("// ") + title + "\r\n" + fields + rows + "*\r\n\r\n";
}

class CachedAttendanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/da-att-XXXXXX";
        folder = mkdtemp(pattern);
        access.reset(new TestAccess(1));
        ASSERT_TRUE(access->SetGRXFolder(QString::fromStdString(folder)));
        ASSERT_TRUE(access->SetAttendanceDatabase(folder.c_str()));
    }
    void TearDown() override {
        access.reset();
        std::filesystem::remove_all(folder);
    }

    // A cache table in the writer's own layout, with rows
    // (stdkey, attdate, key, header, oldcode, newcode, reason).
    void Table(const char* table, const char* rows) {
        ASSERT_TRUE(access->CreateAttendanceTable(table));
        const char* key = std::string(table) == "DAILY_ATT" ? "timeframe" : "perkey";
        if (rows != nullptr && *rows != '\0')
            access->GetAttendanceDatabase()->ExecuteFormat(
                "INSERT INTO %s (stdkey, attdate, %s, header, oldcode, newcode, reason) VALUES %s", table, key, rows);
    }

    // One update part of a run: the update file, the export, the end of the
    // file. Returns the cached blocks of the update file (which is then removed).
    std::string Export(bool end = true) {
        XTextFile file('\t', "", "");
        access->StartUpdate(&file);
        access->CreateAttendanceFromDB();
        if (!end) return std::string();
        access->EndUpdate();
        std::string blocks;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".GRU") continue;
            const std::string text = datest::ReadFile(entry.path().string());
            for (size_t at = text.find("// Cached"); at != std::string::npos; at = text.find("// Cached", at + 1))
                blocks += text.substr(at, text.find("*\r\n\r\n", at) + 5 - at);
            std::filesystem::remove(entry.path());
        }
        return blocks;
    }

    // "stdkey|attdate|key|header|oldcode|newcode" of every cached row (NULL "~").
    std::vector<std::string> Rows(const char* table = "PERIOD_ATT") {
        sqlite::Database db;
        db.Open((folder + "/Attendance/Attendance.db").c_str(), 2);
        sqlite::Query query(db);
        query.Prepare("SELECT * FROM %s ORDER BY stdkey, attdate", table);
        std::vector<std::string> rows;
        const char* key = std::string(table) == "DAILY_ATT" ? "timeframe" : "perkey";
        while (query.Step()) {
            std::string row;
            for (const char* column : {"stdkey", "attdate", key, "header", "oldcode", "newcode"}) {
                const char* value = query.StringColumn(column);
                row += std::string(row.empty() ? "" : "|") + (value ? value : "~");
            }
            rows.push_back(row);
        }
        return rows;
    }

    datest::FixedClock clock;
    std::string folder;
    std::unique_ptr<TestAccess> access;
};

}  // namespace

TEST_F(CachedAttendanceTest, ACacheWithoutDailyAttendanceExportsOnlyPeriods) {
    Table("PERIOD_ATT", "('S1', '2013-08-19', '1', 'AttPerRef', NULL, 'A', 'ILL')");
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef", "S1\t08/19/2013\t1\tA\tILL\t\t\t\t\t\r\n"), Export());
    EXPECT_NE(access->records.end(), std::find(access->records.begin(), access->records.end(),
                                               "inc_progress\tDaily Attendance Table does not exist, skipping"));
    EXPECT_TRUE(access->Logged("7|Exporting Period Attendance from DB|"));
    EXPECT_TRUE(access->Logged("8|Attendance Query: Wrote1 records.|"));
}

// Changed rows only: a NULL old code counts as changed, an equal one does not,
// and a row without a new code never goes out.
TEST_F(CachedAttendanceTest, OnlyChangedRowsAreExportedAndMarked) {
    Table("PERIOD_ATT",
          "('S1', '2013-08-19', '1', 'AttPerRef', NULL, 'A', NULL), ('S2', '2013-08-19', '1', 'AttPerRef', 'T', "
          "'T', NULL), ('S3', '2013-08-20', '2', 'AttPerRef', 'A', 'T', 'BUS'), ('S4', '2013-08-20', '2', "
          "'AttPerRef', 'A', NULL, NULL)");
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef",
                    "S1\t08/19/2013\t1\tA\t\t\t\t\t\t\r\nS3\t08/20/2013\t2\tT\tBUS\t\t\t\t\t\r\n"),
              Export());
    EXPECT_EQ((std::vector<std::string>{"S1|2013-08-19|1|AttPerRef|A|A", "S2|2013-08-19|1|AttPerRef|T|T",
                                        "S3|2013-08-20|2|AttPerRef|T|T", "S4|2013-08-20|2|AttPerRef|A|~"}),
              Rows());
    // A second run has nothing to export; a new code goes out again.
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef", ""), Export());
    access->GetAttendanceDatabase()->Execute("UPDATE PERIOD_ATT SET newcode = 'E' WHERE stdkey = 'S2'");
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef", "S2\t08/19/2013\t1\tE\t\t\t\t\t\t\r\n"), Export());
}

// No period header names: AttPerRef is assumed, and rows without a header go
// into its block; each other header name has a block of its own rows.
TEST_F(CachedAttendanceTest, HeaderNamesDecideTheBlocks) {
    Table("PERIOD_ATT",
          "('S1', '2013-08-19', '1', 'AttPerRef', NULL, 'A', NULL), ('S2', '2013-08-19', '1', '', NULL, 'T', "
          "NULL), ('S3', '2013-08-19', 'H', 'AttHomeroom', NULL, 'A', NULL)");
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef",
                    "S1\t08/19/2013\t1\tA\t\t\t\t\t\t\r\nS2\t08/19/2013\t1\tT\t\t\t\t\t\t\r\n"),
              Export());
    EXPECT_TRUE(access->Logged("8|CreateStudentPeriodAttendanceFromDB: Either no data returned or No Period "
                               "Timeframe header set, assuming AttPerRef|"));
    access->periodHeaderNames.Insert(new XString("AttHomeroom"));
    access->GetAttendanceDatabase()->Execute("UPDATE PERIOD_ATT SET oldcode = NULL");
    EXPECT_EQ(Block("Cached Period Attendance", "AttHomeroom", "S3\t08/19/2013\tH\tA\t\t\t\t\t\t\r\n") +
                  Block("Cached Period Attendance", "AttPerRef",
                        "S1\t08/19/2013\t1\tA\t\t\t\t\t\t\r\nS2\t08/19/2013\t1\tT\t\t\t\t\t\t\r\n"),
              Export());
}

TEST_F(CachedAttendanceTest, DailyAttendanceGoesFirstUnderItsTimeSlots) {
    Table("DAILY_ATT", "('S1', '2013-08-19', 'AM', 'AttTimeFrameRef', NULL, 'A', NULL)");
    Table("PERIOD_ATT", "");
    EXPECT_EQ(Block("Cached Daily Attendance", "AttTimeFrameRef", "S1\t08/19/2013\tAM\tA\t\t\t\t\t\t\r\n") +
                  Block("Cached Period Attendance", "AttPerRef", ""),
              Export());
    EXPECT_EQ(std::vector<std::string>{"S1|2013-08-19|AM|AttTimeFrameRef|A|A"}, Rows("DAILY_ATT"));
}

// A run that fails before its update file is complete leaves the rows
// changed: no update file carries them, so the next run exports them.
TEST_F(CachedAttendanceTest, MarksWaitForTheCompleteUpdateFile) {
    // The update file of the failed run keeps its name taken: time goes on.
    XClock::Now = [] {
        static int second = 0;
        return XClock::Reading{2013, 8, 26, 13, 46, second++ % 60, 0};
    };
    Table("PERIOD_ATT", "('S1', '2013-08-19', '1', 'AttPerRef', NULL, 'A', NULL)");
    Export(false);  // the run fails after the export
    EXPECT_EQ(std::vector<std::string>{"S1|2013-08-19|1|AttPerRef|~|A"}, Rows());
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef", "S1\t08/19/2013\t1\tA\t\t\t\t\t\t\r\n"), Export());
    EXPECT_EQ(std::vector<std::string>{"S1|2013-08-19|1|AttPerRef|A|A"}, Rows());

    // The task going away in the middle forgets the marks as well.
    access->GetAttendanceDatabase()->Execute("UPDATE PERIOD_ATT SET newcode = 'T'");
    Export(false);
    access.reset();
    EXPECT_EQ(std::vector<std::string>{"S1|2013-08-19|1|AttPerRef|A|T"}, Rows());
}

// Any failure between the export's first line and the marks' commit fails the
// run: a mark refused, a mark that misses a row, SQLite rolling the marks'
// transaction back, a write of the update file refused once more than the
// file layer collects (64 KB) is written. Nothing is marked, daily rows
// included; the update file never gets its name and the failed run leaves no
// file behind. Once the cause is gone, the next run sends every row and marks it.
TEST_F(CachedAttendanceTest, AnyFailureOfTheExportFailsTheRunAndMarksNothing) {
    struct Case {
        const char* what;
        int rows;                 // rows of each table; S1 of each is dated 2013-08-19
        const char* arm;          // SQL run on the cache before the export; null for none
        bool failTheFile;         // the update file's next write takes nothing
        const char* error;        // the run's error; CACHE stands for the cache's path, FILE for the update file's
        const char* disarm;
    };
    const Case cases[] = {
        {"a mark refused", 3,
         "CREATE TRIGGER refuse BEFORE UPDATE OF oldcode ON PERIOD_ATT WHEN NEW.stdkey = 'S2' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         false,
         "The exported attendance rows could not be marked in the attendance cache CACHE (refused): the update file "
         "was not sent; its rows go out with the next run.",
         "DROP TRIGGER refuse"},
        {"a mark that misses a row", 3,
         "CREATE TRIGGER vanish BEFORE UPDATE OF oldcode ON PERIOD_ATT WHEN NEW.stdkey = 'S1' "
         "BEGIN SELECT RAISE(IGNORE); END",
         false,
         "The attendance cache CACHE marked 2 of the 3 exported rows of AttPerRef as sent: the update file was not "
         "sent; its rows go out with the next run.",
         "DROP TRIGGER vanish"},
        // A full disk or an I/O error under the journal does the same.
        {"SQLite rolls the transaction back", 3,
         "CREATE TRIGGER lose BEFORE UPDATE OF oldcode ON PERIOD_ATT WHEN NEW.stdkey = 'S2' "
         "BEGIN SELECT RAISE(ROLLBACK, 'rolled back'); END",
         false,
         "The exported attendance rows could not be marked in the attendance cache CACHE (rolled back): the update "
         "file was not sent; its rows go out with the next run.",
         "DROP TRIGGER lose"},
        {"a write of the update file after 64 KB", 1500, nullptr, true,
         "Error writing to file: FILE (nothing was written): the update file was not sent; its rows go out with "
         "the next run.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::string daily, period, expected;
        std::vector<std::string> unmarked, marked;
        for (int i = 1; i <= c.rows; ++i) {
            const std::string student = "S" + std::to_string(i);
            const std::string code = i % 3 == 0 ? "A" : i % 3 == 1 ? "T" : "E";
            daily += std::string(daily.empty() ? "" : ", ") + "('" + student + "', '2013-08-19', 'AM', " +
                     "'AttTimeFrameRef', NULL, '" + code + "', NULL)";
            period += std::string(period.empty() ? "" : ", ") + "('" + student + "', '2013-08-19', '1', " +
                      "'AttPerRef', NULL, '" + code + "', NULL)";
        }
        Table("DAILY_ATT", daily.c_str());
        Table("PERIOD_ATT", period.c_str());
        const std::vector<std::string> before = Rows(), beforeDaily = Rows("DAILY_ATT");
        if (c.arm != nullptr) access->GetAttendanceDatabase()->Execute(c.arm);

        XTextFile file('\t', "", "");
        access->StartUpdate(&file);
        const std::string temporary = file.GetSpec().GetPath();
        if (c.failTheFile) XFile::WriteNothingNext();
        try {
            access->CreateAttendanceFromDB();
            ADD_FAILURE() << "no exception";
        } catch (const XException& e) {
            std::string error = c.error;
            const size_t cache = error.find("CACHE");
            if (cache != std::string::npos) error.replace(cache, 5, folder + "/Attendance/Attendance.db");
            const size_t updateFile = error.find("FILE");
            if (updateFile != std::string::npos) error.replace(updateFile, 4, temporary);
            EXPECT_EQ(error, e.what());
        }
        // What the run does with a failure: the temporary file goes.
        file.Close();
        access->AbandonRun();
        EXPECT_EQ(before, Rows());
        EXPECT_EQ(beforeDaily, Rows("DAILY_ATT"));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();

        if (c.disarm != nullptr) access->GetAttendanceDatabase()->Execute(c.disarm);
        const std::string blocks = Export();
        size_t lines = 0;
        for (size_t at = blocks.find("\nS"); at != std::string::npos; at = blocks.find("\nS", at + 1)) ++lines;
        EXPECT_EQ(static_cast<size_t>(2 * c.rows), lines) << "every row goes out again";
        for (const char* table : {"DAILY_ATT", "PERIOD_ATT"})
            for (const std::string& row : Rows(table)) {
                // "...|oldcode|newcode"
                const size_t last = row.rfind('|'), before = row.rfind('|', last - 1);
                EXPECT_EQ(row.substr(before + 1, last - before - 1), row.substr(last + 1)) << row;
            }
    }
}

// A cached row whose date is NULL, empty or no date once went out with an
// empty date: a line the host cannot place, or a deletion with no day. It is
// never written, neither as a line nor as a deletion: it is counted and logged
// at level 4 with its key, as rows read from the SIS without a readable date
// are (those without a date apart). The mark takes it with the rows written,
// so it is reported in the run that would have sent it, not in every run.
TEST_F(CachedAttendanceTest, RowsWithoutAReadableDateAreNeverSent) {
    Table("PERIOD_ATT",
          "('S1', NULL, '1', 'AttPerRef', NULL, 'A', NULL), ('S2', '', '1', 'AttPerRef', 'A', '', NULL), "
          "('S3', 'soon', '2', 'AttPerRef', NULL, 'T', NULL), ('S4', '2013-02-30', '3', 'AttPerRef', 'A', '', NULL), "
          "('S5', '2013-08-19', '1', 'AttPerRef', NULL, 'A', NULL)");
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef", "S5\t08/19/2013\t1\tA\t\t\t\t\t\t\r\n"), Export());
    std::vector<std::string> warnings;
    for (const std::string& line : access->log)
        if (line.rfind("4|", 0) == 0) warnings.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  "4|Cached Period Attendance: 2 rows left out: their date cannot be read (student S3 AttPerRef 2: "
                  "\"soon\"; student S4 AttPerRef 3: \"2013-02-30\").|",
                  "4|Cached Period Attendance: 2 rows left out: they have no date (student S1 AttPerRef 1; student "
                  "S2 AttPerRef 1).|"}),
              warnings);
    EXPECT_TRUE(access->Logged("8|Attendance Query: Wrote1 records.|"));
    EXPECT_EQ((std::vector<std::string>{"S1|~|1|AttPerRef|A|A", "S2||1|AttPerRef||", "S3|soon|2|AttPerRef|T|T",
                                        "S4|2013-02-30|3|AttPerRef||", "S5|2013-08-19|1|AttPerRef|A|A"}),
              Rows());
    // Reported once: the next run has nothing to send or to say.
    access->log.clear();
    EXPECT_EQ(Block("Cached Period Attendance", "AttPerRef", ""), Export());
    for (const std::string& line : access->log) EXPECT_NE(0u, line.rfind("4|", 0)) << line;
}
