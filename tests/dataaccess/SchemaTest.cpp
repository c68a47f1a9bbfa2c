// The SIS catalog through the real driver: existence checks (letter case, views,
// a column of another table, a quote in a name, a closed connection), the
// schema log, and the query model's rules for required and optional tables and
// columns.
#include <gtest/gtest.h>

#include "DataAccessFixture.h"
#include "XException.h"

using datest::TestAccess;

namespace {

// Each test starts connected to the fixture SIS, with no query table begun and no recordset open.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override { access.Connect(datest::kConnectionString); }
    TestAccess access;
};

}  // namespace

// The name is compared through UPPER on both sides (see the logged statement below), so letter
// case never matters, and views count as tables. A name made to look like an OR clause is matched
// as one literal name and finds nothing. sysobjects is not found because only xtype 'U' or 'V' is
// accepted.
TEST_F(SchemaTest, TablesAndViewsExistWhateverTheirLetterCase) {
    EXPECT_TRUE(access.TableExists("studemo"));
    EXPECT_TRUE(access.TableExists("STUDEMO"));
    EXPECT_TRUE(access.TableExists("StuView"));  // a view counts as a table
    EXPECT_TRUE(access.TableExists("O'Hare"));   // the quote is doubled in the literal
    EXPECT_FALSE(access.TableExists("nosuch"));
    EXPECT_FALSE(access.TableExists("x') OR ('1'='1"));
    EXPECT_FALSE(access.TableExists("sysobjects"));  // the catalog itself is no user table
}

// The lookup joins syscolumns to sysobjects on id, so a column counts only under the table that
// owns it: schoolc belongs to stustat and is not found under studemo.
TEST_F(SchemaTest, ColumnsExistOnlyInTheirOwnTable) {
    EXPECT_TRUE(access.FieldExists("studemo", "suniq"));
    EXPECT_TRUE(access.FieldExists("StuDemo", "LASTNAME"));
    EXPECT_TRUE(access.FieldExists("stuview", "lastname"));
    EXPECT_TRUE(access.FieldExists("O'Hare", "gate"));
    EXPECT_FALSE(access.FieldExists("studemo", "schoolc"));  // a column of stustat
    EXPECT_FALSE(access.FieldExists("studemo", "x') OR ('1'='1"));
}

// The trace shows the statement at level 9, then the count at level 8. The count is taken by hand
// because this result gives no record count; one matching row gives 1, which leads to "Field
// Valid.".
TEST_F(SchemaTest, ChecksLogTheirQueriesAndCounts) {
    access.ClearLog();
    EXPECT_TRUE(access.FieldExists("studemo", "suniq"));
    EXPECT_EQ((std::vector<std::string>{
                  "9|Field Exists query:SELECT syscolumns.name FROM syscolumns JOIN sysobjects ON "
                  "syscolumns.id=sysobjects.id WHERE UPPER(sysobjects.name) = UPPER('studemo') AND "
                  "UPPER(syscolumns.name) = UPPER('suniq')|",
                  "8|Query Succeeded.|",
                  "8|Check Result Count.|",
                  "8|GetRecordCount: Finishing Getting Record Count.|",
                  "8|GetRecordCount: Validating RecordCount.|",
                  "8|GetRecordCount: Lets determine record count manually.|",
                  "8|GetRecordCount: Found Record Count of 1|",
                  "8|Field Valid.|",
              }),
              access.log);
    access.ClearLog();
    // A column that is missing ends the trace with a record count of 0, not with "Field Valid.".
    EXPECT_FALSE(access.FieldExists("studemo", "nothing"));
    EXPECT_EQ("8|Query RecordCount = 0|", access.log.back());
    access.ClearLog();
    EXPECT_TRUE(access.TableExists("O'Hare"));
    // TableExists logs the raw name first and then the statement, in which the quote is doubled:
    // O'Hare becomes 'O''Hare'.
    EXPECT_EQ("9|Table Exists query:O'Hare|", access.log[0]);
    EXPECT_EQ("9|Table Exists query:SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND "
              "UPPER(name) = UPPER('O''Hare')|",
              access.log[1]);
    // The current result is left as it was.
    EXPECT_EQ(nullptr, access.recordset);
}

// A check that cannot run must not read as "missing": it raises.
TEST_F(SchemaTest, ACheckThatCannotRunRaises) {
    // Once the connection is closed, each check throws instead of returning false. AddODBCTable
    // throws as well, even with its required flag false, so a lost connection is never taken for a
    // skipped optional table.
    access.Disconnect();
    EXPECT_THROW(access.TableExists("studemo"), XException);
    EXPECT_THROW(access.FieldExists("studemo", "suniq"), XException);
    EXPECT_THROW(access.AddODBCTable("studemo", "S", false), XException);
}

// After the header and the statement, the third and fourth level-7 lines start with the result's
// column names. Each catalog row then becomes a "table::column" line, covering tables and views
// alike.
TEST_F(SchemaTest, SchemaLogListsEveryTableAndColumn) {
    access.ClearLog();
    EXPECT_TRUE(access.LogSchema());
    const std::vector<std::string> head(access.log.begin(), access.log.begin() + 2);
    EXPECT_EQ((std::vector<std::string>{
                  "7|Logging Schema...|",
                  "7|SELECT sysobjects.name as table_name, syscolumns.name as column_name FROM syscolumns JOIN "
                  "sysobjects ON syscolumns.id=sysobjects.id|"}),
              head);
    std::vector<std::string> sevens;
    for (const std::string& line : access.log)
        if (line[0] == '7') sevens.push_back(line);
    ASSERT_GE(sevens.size(), 5u);
    EXPECT_EQ(0u, sevens[2].find("7|table_name - "));
    EXPECT_EQ(0u, sevens[3].find("7|column_name - "));
    for (const char* line : {"7|school::schoolc|", "7|studemo::birthdate|", "7|stustat::xdate|", "7|vals::bl|",
                             "7|stuview::suniq|"})
        EXPECT_TRUE(access.Logged(line)) << line;
    EXPECT_EQ(nullptr, access.recordset);  // the query is closed
}

TEST_F(SchemaTest, FieldTypeNames) {
    // RunQuery returns 0 on success. GetFieldTypeName reports the recordset's field type for each
    // column index: an integer column, a text column and a timestamp column here.
    ASSERT_EQ(0, access.RunQuery("SELECT suniq, lastname, birthdate FROM studemo"));
    EXPECT_EQ(3, access.GetFieldCount());
    EXPECT_STREQ("suniq", access.GetFieldName(0).CStr());
    EXPECT_STREQ("lastname", access.GetFieldName(1).CStr());
    EXPECT_STREQ("Integer", access.GetFieldTypeName(0).CStr());
    EXPECT_STREQ("VarChar", access.GetFieldTypeName(1).CStr());
    EXPECT_STREQ("DBTimeStamp", access.GetFieldTypeName(2).CStr());
}

// Required and optional tables and columns as the engine adds them.
TEST_F(SchemaTest, RequiredAndOptionalTablesAndColumns) {
    access.BeginQueryTable("Students", "Students.grt", false);
    access.ClearLog();
    try {
        // A missing table that is required throws and logs the same text at level 2. The optional
        // case instead returns null and logs the text at level 8. Neither case adds anything to
        // tables.
        access.AddODBCTable("nosuch", "N", true);
        FAIL();
    } catch (const XException& e) {
        EXPECT_STREQ("Table does not exist : nosuch", e.what());
    }
    EXPECT_EQ("2|Table does not exist : nosuch|", access.log.back());
    EXPECT_EQ(nullptr, access.AddODBCTable("nosuch", "N", false));
    EXPECT_EQ("8|Table does not exist : nosuch|", access.log.back());
    EXPECT_EQ(0u, access.tables.Count());

    ODBCTable* s = access.AddODBCTable("studemo", "S", true);
    ASSERT_NE(nullptr, s);
    // An optional column the SIS lacks leaves no gap, no column and no header field.
    EXPECT_EQ(nullptr, access.AddODBCCustomField(s, "birthplace", static_cast<ValueConverter>(&DataAccessBase::GetText),
                                                 "StdBirthplace", false, "Birthplace", "Birthplace",
                                                 "#custombasicfield", "noformat", 0));
    // A missing optional column returns null and logs at level 8 only.
    EXPECT_EQ("8|Field does not exist : birthplace in table studemo|", access.log.back());
    ODBCField* id = access.AddODBCField(s, "ident", static_cast<ValueConverter>(&DataAccessBase::GetText), "StdRef",
                                        true, 0);
    ASSERT_NE(nullptr, id);
    // ident gets column index 0 because the skipped birthplace column took no slot.
    EXPECT_EQ(0, id->columnIndex);
    // No custom field is kept, since birthplace was dropped.
    EXPECT_EQ(0u, access.GetCustomFields().Count());
    // A column without a table: an output column without a query field.
    EXPECT_EQ(nullptr, access.AddODBCField(nullptr, "Yes", static_cast<ValueConverter>(&DataAccessBase::ConstYes),
                                           "StdActive", true, 0));
    // The table-less ConstYes column returns null and adds no query field, so fields holds only
    // ident. The header still gets both output columns, StdRef and StdActive.
    EXPECT_EQ(1u, access.fields.Count());
    ASSERT_EQ(2u, access.GetCurrentHeader()->GetFieldCount());

    // A required column that is missing: logged twice, the second text thrown.
    access.ClearLog();
    try {
        access.AddField(s, "nothing", true);
        FAIL();
    } catch (const XException& e) {
        EXPECT_STREQ("Required Field does not exist : nothing in table studemo", e.what());
    }
    // The last two lines are the plain "does not exist" text and then the "Required" text, both at
    // level 2; the second one is what is thrown.
    const std::vector<std::string> tail(access.log.end() - 2, access.log.end());
    EXPECT_EQ((std::vector<std::string>{"2|Field does not exist : nothing in table studemo|",
                                        "2|Required Field does not exist : nothing in table studemo|"}),
              tail);
    // A null table gives the same message either way: at level 2 with a throw when required, and
    // at level 8 with a null result when optional.
    EXPECT_THROW(access.AddField(nullptr, "suniq", true), XException);
    EXPECT_EQ("2|Table was NULL when searching for: suniq|", access.log.back());
    EXPECT_EQ(nullptr, access.AddField(nullptr, "suniq", false));
    EXPECT_EQ("8|Table was NULL when searching for: suniq|", access.log.back());
}

TEST_F(SchemaTest, ConditionsAndOrdersOnMissingFields) {
    ODBCTable* s = access.AddODBCTable("studemo", "S", true);
    ODBCField* id = access.AddField(s, "suniq", true);
    try {
        // AddCondition throws when either field is null and logs the thrown text at level 2.
        // AddOrder with a null field instead returns null and logs at level 4. Nothing is added to
        // conditions or orders.
        access.AddCondition("AND", id, "=", static_cast<ODBCField*>(nullptr), 0);
        FAIL();
    } catch (const XException& e) {
        EXPECT_STREQ("Second field with suniqis NULL in XODBC::AddCondition.", e.what());
    }
    EXPECT_EQ("2|Second field with suniqis NULL in XODBC::AddCondition.|ODBCDataAccess::AddCondition",
              access.log.back());
    EXPECT_THROW(access.AddCondition("AND", nullptr, "=", XString("1"), 0), XException);
    EXPECT_EQ("2|Primary field NULL in XODBC::AddCondition.|ODBCDataAccess::AddCondition", access.log.back());
    EXPECT_EQ(nullptr, access.AddOrder(nullptr, false));
    EXPECT_EQ("4|Field NULL in ODBC::AddOrder.|", access.log.back());
    EXPECT_EQ(0u, access.conditions.Count());
    EXPECT_EQ(0u, access.orders.Count());
}
