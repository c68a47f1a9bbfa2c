// The SELECT statements the query model turns into, byte for byte, for each shape
// of query the engine builds; the statement trace at level 9; the attendance
// date windows; the clearing of the model. No database is needed: the schema
// checks are off (options 1).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "DataAccessFixture.h"

using datest::TestAccess;

namespace {

// golden/queries.txt: one "name<TAB>statement" per line.
std::map<std::string, std::string> GoldenQueries() {
    // Each line is split at its first tab, lines with no tab are skipped, and a repeated name
    // keeps its last statement. A missing file gives an empty map, which the size check then
    // fails.
    std::map<std::string, std::string> golden;
    std::ifstream in(std::string(KORVATH_SOURCE_DIR) + "/tests/dataaccess/golden/queries.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) golden[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return golden;
}

XDate Ymd(int y, int m, int d) { return XDate().SetYMD(y, m, d); }

// A golden-file name paired with the steps that build its query on a fresh access.
struct Shape {
    const char* name;
    std::function<void(TestAccess&)> build;
};

// studemo S and stustat E, joined on suniq.
void StudentsJoined(TestAccess& a) {
    ODBCTable* s = a.AddODBCTable("studemo", "S", true);
    ODBCTable* e = a.AddODBCTable("stustat", "E", true);
    a.AddField(s, "suniq", true);
    a.AddField(s, "ident", true);
    // The first condition's leading "AND" is dropped when the statement is written, so the WHERE
    // clause starts with the join itself.
    a.AddCondition("AND", a.AddConditionField(s, "suniq"), "=", a.AddConditionField(e, "suniq"), 0);
    // The right-hand side is literal SQL text written as given.
    a.AddCondition("AND", a.AddConditionField(e, "xdate"), "IS", XString("NULL"), 0);
}

const Shape kShapes[] = {
    {"one_table",
     [](TestAccess& a) {
         ODBCTable* s = a.AddODBCTable("studemo", "S", true);
         a.AddField(s, "suniq", true);
         a.AddField(s, "ident", true);
     }},
    {"join_with_order",
     [](TestAccess& a) {
         StudentsJoined(a);
         // The order column comes from AddConditionField, so the statement orders by a column that
         // is not selected.
         a.AddOrder(a.AddConditionField(a.tables.At(0), "lastname"), false);
     }},
    {"order_two_fields_desc",
     [](TestAccess& a) {
         ODBCTable* s = a.AddODBCTable("studemo", "S", true);
         ODBCField* last = a.AddField(s, "lastname", true);
         ODBCField* first = a.AddField(s, "firstname", true);
         a.AddOrder(last, true);
         a.AddOrder(first, false);
     }},
    {"alias_equals_from_name",
     [](TestAccess& a) {
         ODBCTable* s = a.AddODBCTable("studemo", "", true);
         a.AddField(s, "suniq", true);
         ODBCTable* e = a.AddODBCTable("stustat", "stustat", true);
         a.AddField(e, "schoolc", true);
     }},
    {"from_name_differs",
     [](TestAccess& a) {
         // Here the name in the FROM clause differs from the table's name.
         ODBCTable* s = a.AddODBCTable("studemo", "S", true, "dbo.studemo");
         a.AddField(s, "suniq", true);
     }},
    {"distinct",
     [](TestAccess& a) {
         a.selectDistinct = true;
         ODBCTable* s = a.AddODBCTable("stustat", "E", true);
         a.AddField(s, "schoolc", true);
     }},
    {"function_prefix_without_suffix",
     [](TestAccess& a) {
         ODBCTable* s = a.AddODBCTable("studemo", "S", true);
         a.AddFunctionField(s, "count(", a.AddConditionField(s, "suniq"), "", "n");
     }},
    {"teacher_order",
     [](TestAccess& a) {
         ODBCTable* t = a.AddODBCTable("staff", "T", true);
         a.AddField(t, "staffid", true);
         // The case expression sits between the field and the suffix and serves as the first sort
         // key, with lastname second.
         ODBCField* order = a.AddFunctionField(t, "case", a.AddConditionField(t, "lastname"),
                                               "when '' then 1 else 0 end", "order1");
         a.AddOrder(order, false);
         a.AddOrder(a.AddConditionField(t, "lastname"), false);
     }},
    {"nested_conditions",
     [](TestAccess& a) {
         StudentsJoined(a);
         ODBCTable* e = a.tables.At(1);
         // "AND (" opens a group that the closing parenthesis inside the next condition's literal
         // ends.
         a.AddCondition("AND (", a.AddConditionField(e, "xdate"), "IS", XString("NULL"), 0);
         a.AddCondition("OR", a.AddConditionField(e, "xdate"), ">=", XString("'2013-08-26')"), 0);
         // The literal carries SQL's doubled quote as written.
         a.AddCondition("AND", a.AddConditionField(e, "schoolc"), "=", XString("'O''Hare'"), 0);
     }},
    {"no_fields",
     [](TestAccess& a) { a.AddODBCTable("studemo", "S", true); }},
    {"attendance_both_bounds",
     [](TestAccess& a) {
         StudentsJoined(a);
         a.changeDateField = a.AddField(a.tables.At(1), "edate", true);
         // FilterAttendance needs changeDateField set first, or it throws.
         a.FilterAttendance(Ymd(2013, 8, 19), Ymd(2013, 8, 26));
     }},
    {"attendance_replaced_window",
     [](TestAccess& a) {
         StudentsJoined(a);
         a.changeDateField = a.AddField(a.tables.At(1), "edate", true);
         a.FilterAttendance(Ymd(2013, 8, 12), Ymd(2013, 8, 19));
         // The second window replaces the first rather than adding to it.
         a.FilterAttendance(Ymd(2013, 8, 19), Ymd(2013, 8, 26));
     }},
    {"attendance_no_from",
     [](TestAccess& a) {
         StudentsJoined(a);
         a.changeDateField = a.AddField(a.tables.At(1), "edate", true);
         // XDate() stands for no lower bound; the next shape uses XDate(0) for no upper bound.
         a.FilterAttendance(XDate(), Ymd(2013, 8, 26));
     }},
    {"attendance_no_to",
     [](TestAccess& a) {
         StudentsJoined(a);
         a.changeDateField = a.AddField(a.tables.At(1), "edate", true);
         a.FilterAttendance(Ymd(2013, 8, 19), XDate(0));
     }},
    {"attendance_no_bounds",
     [](TestAccess& a) {
         StudentsJoined(a);
         a.changeDateField = a.AddField(a.tables.At(1), "edate", true);
         a.FilterAttendance(Ymd(2013, 8, 12), Ymd(2013, 8, 19));
         // With both bounds missing, the earlier window is removed and none is added.
         a.FilterAttendance(XDate(), XDate(0));
     }},
};

}  // namespace

TEST(QueryBuildingTest, EveryQueryShapeGivesItsStatementByteForByte) {
    const auto golden = GoldenQueries();
    // Requires exactly one golden entry per shape; there are fifteen shapes.
    ASSERT_EQ(golden.size(), std::size(kShapes));
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // A fresh access per shape, so no model carries over from the previous one.
        TestAccess access(1);
        shape.build(access);
        ASSERT_EQ(golden.count(shape.name), 1u);
        EXPECT_EQ(golden.at(shape.name), access.BuildQuery().CStr());
        // Building changes nothing: the second text is the first.
        EXPECT_EQ(access.BuildQuery(), access.BuildQuery());
    }
}

// The example statement of the design, with its three blanks before WHERE.
TEST(QueryBuildingTest, JoinedStatementHasThreeBlanksBeforeWhere) {
    TestAccess access(1);
    StudentsJoined(access);
    access.AddOrder(access.AddConditionField(access.tables.At(0), "lastname"), false);
    EXPECT_STREQ("SELECT S.\"suniq\", S.\"ident\" FROM \"studemo\" S WITH (NOLOCK) , \"stustat\" E WITH (NOLOCK)   "
                 "WHERE S.\"suniq\" = E.\"suniq\" AND E.\"xdate\" IS NULL ORDER BY S.\"lastname\"",
                 access.BuildQuery().CStr());
}

// Each step of the statement is traced at level 9 with the text so far.
TEST(QueryBuildingTest, TracesEveryStepAtLevelNine) {
    TestAccess access(1);
    ODBCTable* s = access.AddODBCTable("studemo", "S", true);
    access.AddField(s, "suniq", true);
    access.AddCondition("AND", access.AddConditionField(s, "suniq"), ">", XString("1"), 0);
    access.AddCondition("AND", access.AddConditionField(s, "suniq"), "<", XString("3"), 0);
    // Cleared so that only BuildQuery's trace is compared.
    access.ClearLog();
    access.BuildQuery();
    const std::string fields = "SELECT S.\"suniq\"";
    const std::string tables = fields + " FROM \"studemo\" S WITH (NOLOCK) ";
    const std::string one = tables + "  WHERE S.\"suniq\" > 1";
    const std::string two = one + " AND S.\"suniq\" < 3";
    // Every step is logged at level 9 with an empty method and the text so far, with one
    // "Conditions:" line per condition. Only the last line has no line break after its label.
    EXPECT_EQ((std::vector<std::string>{
                  "9|BuildQuery: Fields Finished:\n" + fields + "|",
                  "9|BuildQuery: Tables Finished:\n" + tables + "|",
                  "9|BuildQuery: Join Count: 0:\n" + tables + "|",
                  "9|BuildQuery: Joins Finished:\n" + tables + "|",
                  "9|BuildQuery: Conditions:\n" + one + "|",
                  "9|BuildQuery: Conditions:\n" + two + "|",
                  "9|BuildQuery: Conditions Finished:\n" + two + "|",
                  "9|BuildQuery: Orders Finished:\n" + two + "|",
                  "9|BuildQuery Finished:" + two + "|",
              }),
              access.log);
}

// DISTINCT is an option, not part of the model: a clear keeps it.
TEST(QueryBuildingTest, ClearQueryEmptiesTheModelAndKeepsDistinct) {
    TestAccess access(1);
    access.selectDistinct = true;
    StudentsJoined(access);
    access.AddOrder(access.fields.At(0), true);
    access.changeDateField = access.AddField(access.tables.At(1), "edate", true);
    // suniq and ident from StudentsJoined, plus edate.
    ASSERT_EQ(3u, access.fields.Count());

    access.ClearQuery();

    EXPECT_EQ(0u, access.tables.Count());
    EXPECT_EQ(0u, access.fields.Count());
    EXPECT_EQ(0u, access.conditions.Count());
    EXPECT_EQ(0u, access.orders.Count());
    EXPECT_EQ(0u, access.conditionFields.Count());
    // The filter must not keep a deleted field.
    EXPECT_EQ(nullptr, access.changeDateField);
    ODBCTable* s = access.AddODBCTable("studemo", "S", true);
    // Column indexes start again at 0 after the clear.
    EXPECT_EQ(0, access.AddField(s, "suniq", true)->columnIndex);
    EXPECT_EQ(1, access.AddField(s, "ident", true)->columnIndex);
    // With no conditions, the two blanks meant to come before WHERE still end the statement.
    EXPECT_STREQ("SELECT DISTINCT S.\"suniq\", S.\"ident\" FROM \"studemo\" S WITH (NOLOCK)  ",
                 access.BuildQuery().CStr());
}

TEST(QueryBuildingTest, AttendanceFilterCountsItsConditionsAndClearsTheField) {
    TestAccess access(1);
    StudentsJoined(access);
    ODBCField* date = access.AddField(access.tables.At(1), "edate", true);
    // Without a change-date field, the call logs at level 5 and throws.
    EXPECT_THROW(access.FilterAttendance(Ymd(2013, 8, 19), Ymd(2013, 8, 26)), XException);
    EXPECT_TRUE(access.Logged("5|FilterAttendance: There is no change date set! So cannot filter.|"));

    access.changeDateField = date;
    access.FilterAttendance(Ymd(2013, 8, 19), Ymd(2013, 8, 26));
    // The two join conditions plus one per bound give 4; the single-bound window that follows
    // replaces both, which leaves 3.
    EXPECT_EQ(2, access.attendanceFilterCount);
    EXPECT_EQ(4u, access.conditions.Count());
    access.FilterAttendance(XDate(), Ymd(2013, 8, 26));
    EXPECT_EQ(1, access.attendanceFilterCount);
    EXPECT_EQ(3u, access.conditions.Count());

    access.ClearAttendanceFilter();
    EXPECT_EQ(nullptr, access.changeDateField);
    EXPECT_EQ(0, access.attendanceFilterCount);
    EXPECT_EQ(3u, access.conditions.Count());  // stay until the query is cleared
}

TEST(QueryBuildingTest, SqlDateIsTheQuotedIsoDate) {
    TestAccess access(1);
    // The date is in ISO form inside single quotes, the second argument does not change it, and a
    // null date gives just the two quotes.
    EXPECT_STREQ("'2013-08-26'", access.SQLDate(Ymd(2013, 8, 26)).CStr());
    EXPECT_STREQ("'2000-01-01'", access.SQLDate(Ymd(2000, 1, 1), 5).CStr());
    EXPECT_STREQ("''", access.SQLDate(XDate()).CStr());
}
