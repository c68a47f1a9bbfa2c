// The engine's converters and its row filter, through the real row loop: a data
// set over a table of cases writes one line per case, and each field of the
// line is one converter's result.
#include "EngineSis.h"

#include <fstream>
#include <sstream>

using namespace enginetest;

using ConvertersTest = EngineTest;

// Each row of cases is one input, and each converter column reads val or num from it. For example,
// row 2 (val ' 0 ', num 5, trk T1, ext 12) must give the second expected line: DayKey is empty,
// PeriodKey is "T1-0", TimeOrder is "0", ZeroOneFlag is 1 and Phone is "0 x12".
TEST_F(ConvertersTest, TableOfCases)
{
    // id, val, num, trk, ext
    Sql("DELETE FROM cases;"
        "INSERT INTO cases VALUES (1, '0', 0, 'T1', ''), (2, ' 0 ', 5, 'T1', '12'), (3, '00', -3, '', NULL),"
        " (4, '08:15 AM', 0, 'T2', 'x'), (5, '*', 1, 'T1', ''), (6, '**', 1, 'T1', ''), (7, 'A', 1, 'T1', ''),"
        " (8, 'a', 1, 'T1', ''), (9, 'B', 1, 'T1', ''), (10, '', 1, 'T1', '7'), (11, '12:30:00', 1, 'T1', ''),"
        " (12, 'Z-1', 1, 'T1', '');");
    // The folder, connection, school and look-up tables are set before the export. Without
    // LoadLUTs the Gender and HealthCode columns would have no code descriptions to return.
    engine->SetGRXFolder(QString::fromStdString(Folder()));
    engine->ConnectTo("EngineSIS");
    engine->SetSchool("100");
    engine->LoadLUTs();

    DataSetDefinition cases;
    cases.displayName = "Cases";
    cases.fileName = "Cases.grt";
    cases.tables = {{"K", "cases"}};
    cases.columns = {
        HiddenColumn("K", "trk").As(FieldRole::Track),
        HiddenColumn("K", "ext").As(FieldRole::PhoneExtension),
        Column("DayKey", "K", "val", &ExpEngine::DayKey, true),
        Column("PeriodKey", "K", "val", &ExpEngine::PeriodKey, true),
        Column("TimeOrder", "K", "val", &ExpEngine::TimeOrder, true),
        Column("ZeroOneFlag", "K", "num", &ExpEngine::ZeroOneFlag, true),
        Column("AttendanceCodeKey", "K", "val", &ExpEngine::AttendanceCodeKey, true),
        Column("Phone", "K", "val", &ExpEngine::PhoneWithExtension, true),
        Column("GradeComment", "K", "val", &ExpEngine::GradeCommentKey, true),
        Column("Gender", "K", "val", &ExpEngine::LookupGender, true),
        Column("HealthCode", "K", "val", &ExpEngine::LookupHealthCode, true),
        Column("Const", nullptr, "", &ExpEngine::ConstImmun, false),
    };
    // Ordering by id makes the file's lines come out in the same order as the expected array.
    cases.orders = {{"K", "id"}};
    engine->ExportDataSet(cases);

    // Codes come from the fixture's code tables. 'A' and 'a' get different descriptions, and 'B'
    // gets "first B" of its two rows. Row 10 has an empty val and ext '7', so its Phone field is
    // just "7".
    const char* const expected[] = {
        // DayKey, PeriodKey, TimeOrder, ZeroOneFlag, AttendanceCodeKey, Phone, GradeComment, Gender, HealthCode, Const
        "\tT1-0\t0\t0\t0\t0\tZGRD-0\t0\t0\tIMMUN",
        "\tT1-0\t0\t1\t0\t0 x12\tZGRD-0\t0\t0\tIMMUN",
        "-00\t-00\t00\t1\t00\t00\tZGRD-00\t00\t00\tIMMUN",
        "T2-08:15 AM\tT2-08:15 AM\t0815AM\t0\t08:15 AM\t08:15 AM xx\tZGRD-08:15 AM\t08:15 AM\t08:15 AM\tIMMUN",
        "T1-*\tT1-*\t*\t1\t_*___\t*\tZGRD-*\t*\t*\tIMMUN",
        "T1-**\tT1-**\t**\t1\t**\t**\tZGRD-**\t**\t**\tIMMUN",
        "T1-A\tT1-A\tA\t1\tA\tA\tZGRD-A\tzgender upper A\tzhlticd upper A\tIMMUN",
        "T1-a\tT1-a\ta\t1\ta\ta\tZGRD-a\tzgender lower a\tzhlticd lower a\tIMMUN",
        "T1-B\tT1-B\tB\t1\tB\tB\tZGRD-B\tzgender first B\tzhlticd first B\tIMMUN",
        "T1-\tT1-\t\t1\t\t7\tZGRD-\t\t\tIMMUN",
        "T1-12:30:00\tT1-12:30:00\t123000\t1\t12:30:00\t12:30:00\tZGRD-12:30:00\t12:30:00\t12:30:00\tIMMUN",
        "T1-Z-1\tT1-Z-1\tZ1\t1\tZ-1\tZ-1\tZGRD-Z-1\tZ-1\tZ-1\tIMMUN",
    };
    std::string lines;
    // Every line, the last included, ends in CR LF.
    for (const char* line : expected) lines += std::string(line) + "\r\n";
    // ReadBytes reads in binary mode, so the CR LF endings are compared exactly.
    EXPECT_EQ(ReadBytes(Folder() + "Cases.grt"), lines);
    engine->Disconnect();
}

TEST_F(ConvertersTest, IncludedStudentFilterAndTermDates)
{
    engine->SetGRXFolder(QString::fromStdString(Folder()));
    engine->ConnectTo("EngineSIS");
    engine->SetSchool("100");
    engine->LoadLUTs();

    DataSetDefinition students;
    students.displayName = "Students";
    students.fileName = "Students.grt";
    students.tables = {{"S", "studemo"}};
    students.columns = {Column("StdKey", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key)};
    students.orders = {{"S", "suniq"}};
    // With the fixture rows, only student 1 (no exit date) and student 3 (exits today on track 2)
    // pass. Student 2 left yesterday, 4 has no entry date, 5's stuuniq differs, 6 is in school
    // 200, 7 is on last year's track, and 8 and 9 left earlier in 2013.
    students.rowFilter = &ExpEngine::IsIncludedStudent;
    engine->ExportDataSet(students);
    EXPECT_EQ(ReadBytes(Folder() + "Students.grt"), "1\r\n3\r\n");

    // Term numbers: the latest day of each run of a number; the end date is the
    // day before; a number without a date stays itself.
    Sql("DELETE FROM cases; INSERT INTO cases (id, val) VALUES (1, '1'), (2, '2'), (3, '3'), (4, '7');");
    // The term numbers are taken from track 1's calendar. Term 1's only day is 09/02; term 2 runs
    // 09/03 to 09/05, so its latest day is 09/05; term 3 ends 09/09. Track 5's term-3 day
    // 2013-12-20 belongs to school 200 and does not appear.
    DataSetDefinition terms;
    terms.displayName = "Term dates";
    terms.fileName = "TermDates.grt";
    terms.tables = {{"K", "cases"}};
    terms.columns = {Column("Start", "K", "val", &ExpEngine::TermStartDate, true),
                     Column("End", "K", "val", &ExpEngine::TermEndDate, true)};
    terms.orders = {{"K", "id"}};
    engine->ExportDataSet(terms);
    // Each end date is the day before its start: 09/02 gives 09/01. Number 7 has no calendar day,
    // so both fields are "7".
    EXPECT_EQ(ReadBytes(Folder() + "TermDates.grt"),
              "09/02/2013\t09/01/2013\r\n09/05/2013\t09/04/2013\r\n09/09/2013\t09/08/2013\r\n7\t7\r\n");
    engine->Disconnect();
}
