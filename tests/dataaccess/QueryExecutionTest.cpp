// Opening tables and moving through their records on the fixture SIS: the log of
// a table opened end to end, a statement the database rejects, a failure after
// which a reconnect may help, empty results and moving past the end.
#include <gtest/gtest.h>

#include <filesystem>

#include "AllocationLimit.h"
#include "DataAccessFixture.h"
#include "XException.h"
#include "ado/Fields.h"

using datest::TestAccess;

namespace {

class QueryExecutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        access.Connect(datest::kConnectionString);
        access.BeginQueryTable("Students", "Students.grt", false);
    }

    // studemo S with suniq and lastname, by suniq; schema checks as the options say.
    void StudentsQuery(const char* table = "studemo") {
        ODBCTable* s = access.AddODBCTable(table, "S", true);
        access.AddField(s, "suniq", true);
        access.AddField(s, "lastname", true);
        access.AddOrder(access.fields.At(0), false);
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (bool more = access.GetFirstRecord(); more; more = access.GetNextRecord())
            names.push_back(access.GetFieldString(access.fields.At(1)).CStr());
        return names;
    }

    TestAccess access{1};
};

}  // namespace

TEST_F(QueryExecutionTest, ATableOpenedEndToEndLogsItsStepsInOrder) {
    StudentsQuery();
    const std::string sql = access.BuildQuery().CStr();
    access.ClearLog();
    ASSERT_TRUE(access.OpenTable(true));
    std::vector<std::string> expected = {"8|Opening Students table/query.|DataAccessBase::OpenTable"};
    // The statement trace of the query, then the run.
    TestAccess twin(1);
    ODBCTable* s = twin.AddODBCTable("studemo", "S", true);
    twin.AddField(s, "suniq", true);
    twin.AddField(s, "lastname", true);
    twin.AddOrder(twin.fields.At(0), false);
    twin.ClearLog();
    twin.BuildQuery();
    expected.insert(expected.end(), twin.log.begin(), twin.log.end());
    const std::vector<std::string> rest = {
        "8|Running Query|ODBCDataAccess::RunQuery",
        "9|" + sql + "|",
        "8|Ran query|",
        "8|GetRecordCount: Finishing Getting Record Count.|",
        "8|GetRecordCount: Validating RecordCount.|",
        "8|GetRecordCount: Driver supports RecordCount|",
        "8|GetRecordCount: Found Record Count of 3|",
        "8|Opened Students table/query.|",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, access.log);
    EXPECT_EQ((std::vector<std::string>{"Able", "Baker", "Cole"}), Names());

    access.EndQueryTable();
    EXPECT_EQ(nullptr, access.recordset);
    EXPECT_EQ(0u, access.fields.Count());
    EXPECT_EQ("8|Finished Students table/query.|", access.log.back());
}

// A statement the database rejects: the failure names the driver's error and
// the statement, and the run fails.
TEST_F(QueryExecutionTest, ARejectedStatementFailsWithItsErrorAndTheStatement) {
    StudentsQuery("nosuch");
    const std::string sql = access.BuildQuery().CStr();
    try {
        access.OpenTable(true);
        FAIL() << "a rejected statement opened";
    } catch (const XException& e) {
        const std::string message = e.what();
        EXPECT_EQ(0u, e.Code());
        const std::string head = "Failed with error [While executing query: ";
        EXPECT_EQ(head, message.substr(0, head.size()));
        const std::string tail = "] while parsing query: " + sql;
        ASSERT_GT(message.size(), tail.size());
        EXPECT_EQ(tail, message.substr(message.size() - tail.size()));
        EXPECT_NE(std::string::npos, message.find("no such table: nosuch"));
        const size_t code = message.find("COM Error Code = ");
        ASSERT_NE(std::string::npos, code);
        EXPECT_EQ(8u, message.find(", Code Meaning = ") - code - 17);
        EXPECT_EQ("2|" + message + "|", access.log.back());
    }
    // The failing statement and its error are in the trace.
    bool traced = false;
    for (const std::string& line : access.log)
        if (line.rfind("9|RunQuery: While executing: " + sql + ", Error number: ", 0) == 0) traced = true;
    EXPECT_TRUE(traced);
}

// An error that reads as a lost connection: one reconnect, the table is
// reported as skipped, and the result is false (which every caller treats as
// a failure of the run).
TEST_F(QueryExecutionTest, AReconnectableFailureReconnectsAndReportsFalse) {
    StudentsQuery("ORA-03113");
    access.ClearLog();
    EXPECT_EQ(1629, access.OpenQueryStatus());
    EXPECT_FALSE(access.OpenQuery());
    access.ClearLog();
    EXPECT_FALSE(access.OpenTable(true));
    const std::vector<std::string> tail(access.log.end() - 3, access.log.end());
    EXPECT_EQ((std::vector<std::string>{"8|Open in Read Only Access Mode.|", "8|Connected to data source.|",
                                        "7|Open table Students failed, skipping.|"}),
              tail);
    EXPECT_TRUE(access.IsConnected());
    // The recordset that never opened is released without being closed.
    ASSERT_NE(nullptr, access.recordset);
    EXPECT_NO_THROW(access.CloseQuery());
    EXPECT_EQ(nullptr, access.recordset);
}

TEST_F(QueryExecutionTest, ClassifiesLostConnectionTexts) {
    EXPECT_EQ(1629, access.ClassifyOracleError("x ORA-03135 y"));
    EXPECT_EQ(1629, access.ClassifyOracleError("ORA-03113"));
    EXPECT_EQ(12170, access.ClassifyOracleError("ORA-12170: TNS"));
    EXPECT_EQ(1, access.ClassifyOracleError("ORA-00942"));
    EXPECT_EQ(1, access.ClassifyOracleError(""));
}

TEST_F(QueryExecutionTest, EmptyResultsAndMovingPastTheEnd) {
    EXPECT_EQ(0, access.RunQuery("SELECT suniq FROM studemo WHERE 1 = 0"));
    EXPECT_EQ(0, access.GetRecordCount());
    EXPECT_FALSE(access.GetFirstRecord());
    EXPECT_FALSE(access.GetNextRecord());

    StudentsQuery();
    ASSERT_TRUE(access.OpenQuery());
    EXPECT_EQ(3, access.GetRecordCount());
    EXPECT_EQ((std::vector<std::string>{"Able", "Baker", "Cole"}), Names());
    // At the end: no exception, false again and again; the first record rewinds.
    EXPECT_FALSE(access.GetNextRecord());
    EXPECT_FALSE(access.GetNextRecord());
    ASSERT_TRUE(access.GetFirstRecord());
    EXPECT_STREQ("Able", access.GetFieldString(access.fields.At(1)).CStr());
}

TEST_F(QueryExecutionTest, WithoutAQueryNothingIsCurrent) {
    EXPECT_EQ(0, access.GetRecordCount());
    EXPECT_FALSE(access.GetFirstRecord());
    EXPECT_FALSE(access.GetNextRecord());
    StudentsQuery();
    access.CloseQuery();  // only clears the model
    EXPECT_EQ(0u, access.tables.Count());
    EXPECT_EQ(0, access.GetFieldCount());
    EXPECT_STREQ("", access.GetFieldName(0).CStr());
}

// A forward-only result has no record count: the rows are counted by hand.
TEST_F(QueryExecutionTest, AForwardOnlyResultIsCountedByHand) {
    auto own = access.CreateRecordset();
    own->Open(ado::Variant::Bstr(u"SELECT suniq FROM studemo"), access.connection, ado::adOpenForwardOnly,
              ado::adLockReadOnly, ado::adCmdText);
    access.recordset = own;
    access.ClearLog();
    EXPECT_EQ(3, access.GetRecordCount());
    EXPECT_EQ((std::vector<std::string>{"8|GetRecordCount: Finishing Getting Record Count.|",
                                        "8|GetRecordCount: Validating RecordCount.|",
                                        "8|GetRecordCount: Lets determine record count manually.|",
                                        "8|GetRecordCount: Found Record Count of 3|"}),
              access.log);
}

// Away from its first row a forward-only recordset runs its statement again
// and reads the first row: any failure there (here memory running out for the
// row's long value) fails the read as a driver's error does, and never passes
// for a result without rows.
TEST_F(QueryExecutionTest, AnyFailureWhileAForwardOnlyResultRewindsFailsTheRead) {
    auto own = access.CreateRecordset();
    // Row 9 holds a BLOB of 9000 bytes, row 1 one of 3.
    own->Open(ado::Variant::Bstr(u"SELECT id, bl FROM vals WHERE id IN (1, 9) ORDER BY id DESC"), access.connection,
              ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdText);
    access.recordset = own;
    ASSERT_TRUE(access.GetNextRecord());
    {
        AllocationLimit full(8000);
        EXPECT_THROW(access.GetFirstRecord(), std::bad_alloc);
    }
    // The same read with room for the row.
    ASSERT_TRUE(access.GetFirstRecord());
    EXPECT_EQ(9, own->GetFields().GetItem(ado::Variant::I2(0)).GetValue().lVal);
}

// A binary value longer than the query's byte limit is read no further once
// its length is known (the SQLite driver tells it with the first part): no
// room is ever taken for it, the field says so and gives no bytes, and the
// values within the limit read whole.
TEST_F(QueryExecutionTest, ABinaryValueOverTheByteLimitIsNotRead) {
    access.readForward = true;
    access.readByteLimit = 1000;
    ODBCField bl(nullptr, "bl", 1);
    {
        // Row 9 holds a BLOB of 9000 bytes, row 1 one of 3.
        AllocationLimit room(4096);
        ASSERT_EQ(0, access.RunQuery("SELECT id, bl FROM vals WHERE id IN (1, 9) ORDER BY id DESC"));
    }
    EXPECT_TRUE(access.FieldPassesByteLimit(&bl));
    EXPECT_EQ(0u, access.GetFieldBytes(&bl).Size());
    ASSERT_TRUE(access.GetNextRecord());
    EXPECT_FALSE(access.FieldPassesByteLimit(&bl));
    EXPECT_EQ(3u, access.GetFieldBytes(&bl).Size());

    // Without a limit the long value reads whole.
    access.readByteLimit = 0;
    ASSERT_EQ(0, access.RunQuery("SELECT id, bl FROM vals WHERE id = 9"));
    EXPECT_FALSE(access.FieldPassesByteLimit(&bl));
    EXPECT_EQ(9000u, access.GetFieldBytes(&bl).Size());
}

// The writer's row loop over a real query: converters on every row.
TEST_F(QueryExecutionTest, WriteTableWritesTheConvertedRows) {
    char pattern[] = "/tmp/da-grx-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    ASSERT_TRUE(access.SetGRXFolder(QString::fromStdString(folder)));
    ODBCTable* s = access.AddODBCTable("studemo", "S", true);
    access.AddODBCField(s, "ident", static_cast<ValueConverter>(&DataAccessBase::GetText), "StdRef", true, 0);
    access.AddODBCField(s, "birthdate", static_cast<ValueConverter>(&DataAccessBase::GetDate), "Birth", true, 0);
    access.AddODBCField(s, "suniq", static_cast<ValueConverter>(&DataAccessBase::GetInt), "Num", true, 0);
    access.AddODBCField(nullptr, "yes", static_cast<ValueConverter>(&DataAccessBase::ConstYes), "Active", true, 0);
    EXPECT_EQ(3, access.WriteTable(nullptr, ""));
    EXPECT_EQ("A100\t02/03/2001\t1\tYes\r\nB200\t\t2\tYes\r\nC300\t12/31/2002\t3\tYes\r\n",
              datest::ReadFile(folder + "/Students.grt"));
    access.EndQueryTable();
    std::filesystem::remove_all(folder);
}
