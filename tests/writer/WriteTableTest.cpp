// The row loop: what a table file holds, what it is when the query or a value
// fails, and how rows go into an open update file.
#include "FileSizeLimit.h"
#include "MemorySource.h"
#include "SISExpHeaderField.h"
#include "WriterTestSupport.h"
#include "XTextFile.h"

using namespace writertest;

namespace {

// Each test writes through a MemorySource into the scratch folder; the rows come from SetRows, and
// the failures come from FailOpen and FailConverterAt.
class WriteTableTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        // The table files land in the output folder, so a folder that cannot be set stops the test
        // here, before any table is declared.
        ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(Folder())));
    }

    // The columns of the golden table: a hidden key, two visible cells with a
    // command-1 text between them, a command-4 column, a line break (command 2)
    // and a third visible cell.
    void DeclareStudents() {
        source.BeginTable("Student Demographics", "Students.grt", false);
        source.AddHiddenColumn("stdkey");
        source.AddSourceColumn(1, "StdLastName");
        source.AddHiddenColumn("Y", kColumnWriteText);
        source.AddSourceColumn(2, "StdFirstName");
        source.AddHiddenColumn("cmd", kColumnFieldCommand);
        source.AddHiddenColumn("break", kColumnEndLine);
        source.AddSourceColumn(3, "StdExtra");
        // Points the row filter at the fifth cell of each row, where the rows below put "skip" for
        // a row that must not be written.
        source.filterColumn = 4;
    }

    // WriteTable fails with text (code 0) and logs loggedLine on the way.
    void ExpectFailure(const std::string& text, const std::string& loggedLine) {
        // FAIL() returns from this helper, so the checks in the catch run only when WriteTable
        // threw.
        try {
            source.WriteTable(nullptr, "");
            FAIL() << "no exception";
        } catch (XException& e) {
            EXPECT_EQ(text, e.what());
            EXPECT_EQ(0u, e.Code());
        }
        EXPECT_TRUE(source.Logged(loggedLine)) << loggedLine;
    }
    void ExpectValueFailure(const std::string& loggedLine) {
        ExpectFailure("Failed with error [bad value] while writing file [Students.grt] with query: SELECT * FROM memory",
                      loggedLine);
    }

    // Turns MemorySource's own member into the RowFilter type WriteTable takes; tests that pass
    // nullptr write every row.
    RowFilter NotSkipped() const { return static_cast<RowFilter>(&MemorySource::NotSkipped); }

    MemorySource source;
};

TEST_F(WriteTableTest, WritesVisibleColumnsAndCommandsOfPassingRows) {
    DeclareStudents();
    source.SetRows({{"1", "Smith", "Ann", "e1", ""}, {"2", "Jones", "Bo", "e2", "skip"}, {"3", "", "", "", ""}});

    // Only the "skip" row is rejected: the third row, with empty cells, still counts, so 2 rows
    // are written.
    EXPECT_EQ(2, source.WriteTable(NotSkipped(), ""));

    EXPECT_EQ(Golden("Students.grt"), ReadBytes(PathOf("Students.grt")));
    EXPECT_FALSE(FileExists(PathOf("Students.grt.tmp")));
    EXPECT_TRUE(source.Logged("8|Closed Table File. Lines= 2|"));
    EXPECT_TRUE(source.Logged("8|Wrote Default Value Command 1 for Y|"));
    // The header lists only the three source columns, in declaration order, with index 1 the
    // second of them; hidden columns add no field.
    SISExpHeader* header = source.GetCurrentHeader();
    ASSERT_EQ(3u, header->GetFieldCount());
    EXPECT_EQ(XString("StdFirstName"), header->GetField(1)->GetName());
}

TEST_F(WriteTableTest, TablesWithoutWrittenRows) {
    struct Case {
        const char* what;
        std::vector<MemorySource::Row> rows;
        const char* firstLine;
        std::string expected;
    };
    // Each case must still leave a file, either empty or holding only the first line, which ends
    // in CRLF when it is given.
    const Case cases[] = {
        {"no rows", {}, "", ""},
        {"no rows, first line", {}, "Version\t2", "Version\t2\r\n"},
        {"every row rejected", {{"1", "a", "b", "c", "skip"}, {"2", "d", "e", "f", "skip"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Planting old rows before each case shows that the table file is replaced, not left
        // alone, when no row is written.
        WriteBytes(PathOf("Students.grt"), "old rows\r\n");
        DeclareStudents();
        source.SetRows(c.rows);
        EXPECT_EQ(0, source.WriteTable(NotSkipped(), c.firstLine));
        EXPECT_EQ(c.expected, ReadBytes(PathOf("Students.grt")));
    }
}

TEST_F(WriteTableTest, ATableFileInOtherLetterCaseIsTheOneReplaced) {
    // The existing file differs from the declared name only in letter case; the run writes into it
    // and makes no second file beside it.
    WriteBytes(PathOf("STUDENTS.GRT"), "last run\r\n");
    DeclareStudents();
    source.SetRows({{"1", "Smith", "Ann", "e1", ""}});

    EXPECT_EQ(1, source.WriteTable(nullptr, ""));

    // One row gives two lines: the key stays out, Y goes between the names, and the break column
    // ends the line before StdExtra's e1.
    EXPECT_EQ("Smith\tY\tAnn\r\ne1\r\n", ReadBytes(PathOf("STUDENTS.GRT")));
    EXPECT_FALSE(FileExists(PathOf("Students.grt")));
}

TEST_F(WriteTableTest, TabsAndLineBreaksInsideValuesBecomeBlanks) {
    source.BeginTable("Contacts", "StudentCon.grt", false);
    source.AddSourceColumn(0, "ConName");
    source.AddHiddenColumn("a\tb", kColumnWriteText);
    source.AddSourceColumn(1, "ConNote");
    source.AddSourceColumn(2, "ConPhone");
    // Each tab, CR and LF becomes one blank, so the CRLF in the note gives two blanks; the tab in
    // the written text "a\tb" is treated the same.
    source.SetRows({{"O\tBrien", "line one\r\nline two\rthree\nfour", "555"}});

    EXPECT_EQ(1, source.WriteTable(nullptr, ""));

    EXPECT_EQ("O Brien\ta b\tline one  line two three four\t555\r\n", ReadBytes(PathOf("StudentCon.grt")));
}

TEST_F(WriteTableTest, AQueryThatCannotBeOpenedFailsTheRunAndKeepsTheOldTable) {
    WriteBytes(PathOf("Students.grt"), "last run\r\n");
    DeclareStudents();
    source.SetRows({{"1", "Smith", "Ann", "e1", ""}});
    // The query fails before any row is read; the test expects the same text as the thrown message
    // and as the level-2 log line.
    source.FailOpen(true);

    const std::string text =
        "Could not open the query of table [Student Demographics], so its file [Students.grt] was not written.";
    ExpectFailure(text, "2|" + text + "|");
    EXPECT_EQ("last run\r\n", ReadBytes(PathOf("Students.grt")));
    EXPECT_FALSE(FileExists(PathOf("Students.grt.tmp")));
}

TEST_F(WriteTableTest, AFailingValueFailsTheRunAndKeepsTheOldTable) {
    WriteBytes(PathOf("Students.grt"), "last run\r\n");
    DeclareStudents();
    source.SetRows({{"1", "Smith", "Ann", "e1", ""}, {"2", "Jones", "Bo", "e2", ""}});
    source.FailConverterAt(1);

    ExpectValueFailure("8|Error writing line= 2|");
    EXPECT_EQ("last run\r\n", ReadBytes(PathOf("Students.grt")));
    // No Students.grt.tmp may remain beside the kept file after the failure.
    EXPECT_FALSE(FileExists(PathOf("Students.grt.tmp")));
}

TEST_F(WriteTableTest, AFileThatCannotBeClosedAfterAFailureKeepsTheReasonOfTheFailure) {
    // The update file cannot grow (as on a full disk): closing it after the failing
    // value fails as well, but the run must still learn why the row failed.
    FileSizeLimit full(0);
    XTextFile update('\t', "", "");
    update.Open(XFileSpec(PathOf("Update.GRU").c_str()), kXFileWrite, false);
    source.SetUpdateFile(&update);
    // With updateMode set, the table goes into the open update file instead of its own table file.
    source.updateMode = true;
    DeclareStudents();
    source.SetRows({{"1", "Smith", "Ann", "e1", ""}});
    source.FailConverterAt(0);

    ExpectValueFailure("8|Error writing line= 1|");
    // The failure closes the update file even though the close itself fails too.
    EXPECT_FALSE(update.IsOpen());
}

TEST_F(WriteTableTest, UpdateModeWritesHeaderRowsAndTerminatorIntoTheOpenUpdateFile) {
    XTextFile update('\t', "", "");
    XFileSpec path(PathOf("Update.GRU").c_str());
    update.Open(path, kXFileWrite, false);
    source.SetUpdateFile(&update);
    source.updateMode = true;
    DeclareStudents();
    source.SetRows({{"1", "Smith", "Ann", "e1", ""}});

    EXPECT_EQ(1, source.WriteTable(nullptr, ""));
    update.Write("after\r\n");  // the update file stays open
    update.Close();

    // The update file gets a comment line naming the table, the visible column names, the rows,
    // then a "*" line and an empty line.
    EXPECT_EQ("// Student Demographics\r\nStdLastName\tStdFirstName\tStdExtra\r\n"
              "Smith\tY\tAnn\r\ne1\r\n*\r\n\r\nafter\r\n",
              ReadBytes(PathOf("Update.GRU")));
    EXPECT_FALSE(FileExists(PathOf("Students.grt")));
}

}  // namespace
