// Recordset: running statements, cursors and navigation, the catalog queries
// the schema checks send, and the errors of misuse.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <functional>

#include "SisDatabase.h"
#include "ado/ComError.h"
#include "ado/Fields.h"
#include "ado/OdbcDiagnostics.h"
#include "ado/Recordset.h"

using namespace ado;

namespace {

// Fixture for the recordset tests: each test gets its own connection from the inherited Connect,
// and the helpers below open every recordset on that connection.
class AdoRecordset : public SisDatabase {
 protected:
  void SetUp() override { connection_ = Connect(); }

  // The recordset as the data-access layer opens its queries.
  std::shared_ptr<Recordset> OpenStatic(const std::string& sql) {
    // Cursor location and type are set before Open because an open recordset refuses a location
    // change with adErrObjectOpen, as MisuseRaisesAdoErrors checks; Open then repeats the static
    // cursor type.
    auto recordset = Recordset::Create();
    recordset->PutCursorLocation(adUseClient);
    recordset->PutCursorType(adOpenStatic);
    recordset->Open(Text(sql), connection_, adOpenStatic, adLockReadOnly, adCmdText);
    return recordset;
  }

  // The recordset as the schema checks open theirs.
  std::shared_ptr<Recordset> OpenForwardOnly(const std::string& sql) {
    auto recordset = Recordset::Create();
    // Keeps the default cursor location, so unlike OpenStatic the cursor stays forward-only and
    // the record count reads -1.
    recordset->Open(Text(sql), connection_, adOpenForwardOnly, adLockReadOnly, adCmdText);
    return recordset;
  }

  // The SQL goes in as UTF-8, passes through QString and becomes a UTF-16 BSTR variant, the only
  // form of command text these tests pass to Open.
  static Variant Text(const std::string& sql) { return Variant::Bstr(QString::fromStdString(sql).toStdU16String()); }

  // Column 0 of every row, walked as the row loop walks it.
  static std::vector<std::string> Walk(Recordset& recordset) {
    std::vector<std::string> values;
    // An empty result is BOF and EOF together, and MoveFirst on it raises adErrNoCurrentRecord
    // (see EmptyResultIsBothBofAndEof), so the walk returns before moving.
    if (recordset.GetEOF() && recordset.GetBOF()) return values;
    // The Field is taken once and read on every row, which relies on GetValue reading the
    // recordset's current row rather than the row it was taken on.
    Field field = recordset.GetFields().GetItem(Variant::I2(0));
    // Starting with MoveFirst lets a second Walk on the same recordset begin again from the first
    // row, which both cursor kinds are tested for.
    for (recordset.MoveFirst(); !recordset.GetEOF(); recordset.MoveNext()) values.push_back(Utf8(field.GetValue().bstrVal));
    return values;
  }

  // Set anew in SetUp before each test; the helpers, the tests and the error checks all use this
  // one connection.
  std::shared_ptr<Connection> connection_;
};

}  // namespace

// The same ordered query must give the same three names in the same order through either cursor,
// and it must give them again on a second walk.
TEST_F(AdoRecordset, StaticAndForwardOnlyCursorsWalkTheSameRows) {
  const std::string sql = "SELECT name FROM school ORDER BY schoolc";
  const std::vector<std::string> expected = {"North", "Lake", "Hill"};

  auto fixed = OpenStatic(sql);
  EXPECT_EQ(fixed->GetState(), adStateOpen);
  EXPECT_EQ(fixed->GetRecordCount(), 3);
  EXPECT_FALSE(fixed->GetBOF());
  EXPECT_EQ(Walk(*fixed), expected);
  EXPECT_EQ(Walk(*fixed), expected) << "MoveFirst rewinds";

  auto forward = OpenForwardOnly(sql);
  EXPECT_EQ(forward->GetCursorType(), adOpenForwardOnly);
  // A forward-only cursor does not know its size, so it reports -1 instead of 3.
  EXPECT_EQ(forward->GetRecordCount(), -1);
  EXPECT_EQ(Walk(*forward), expected);
  EXPECT_EQ(Walk(*forward), expected) << "MoveFirst runs the statement again";

  // A client cursor is always static, whatever type was asked for.
  auto client = Recordset::Create();
  client->PutCursorLocation(adUseClient);
  // The type asked for here is forward-only, yet the client location wins.
  client->Open(Text(sql), connection_, adOpenForwardOnly, adLockReadOnly, adCmdText);
  EXPECT_EQ(client->GetCursorType(), adOpenStatic);
  EXPECT_EQ(client->GetRecordCount(), 3);
}

TEST_F(AdoRecordset, EmptyResultIsBothBofAndEof) {
  // No school has schoolc 0, so each recordset opens on an empty result; both cursor kinds must
  // behave alike.
  for (auto recordset : {OpenStatic("SELECT name FROM school WHERE schoolc = 0"),
                         OpenForwardOnly("SELECT name FROM school WHERE schoolc = 0")}) {
    EXPECT_TRUE(recordset->GetBOF());
    EXPECT_TRUE(recordset->GetEOF());
    // The columns are known even with no row, so the Fields collection still holds the one
    // selected column.
    EXPECT_EQ(recordset->GetFields().GetCount(), 1);
    EXPECT_EQ(Raised([&] { recordset->MoveFirst(); }), HResultOf(adErrNoCurrentRecord));
    EXPECT_EQ(Raised([&] { recordset->GetFields().GetItem(Variant::I2(0)).GetValue(); }),
              HResultOf(adErrNoCurrentRecord));
  }
  // Only the static cursor is checked here: its count is 0 on an empty result, while a
  // forward-only one reports -1.
  EXPECT_EQ(OpenStatic("SELECT name FROM school WHERE schoolc = 0")->GetRecordCount(), 0);
}

TEST_F(AdoRecordset, MovingPastTheEndRaisesNoCurrentRecord) {
  // schoolc 101 selects exactly one row, "North", so a single MoveNext reaches the end.
  for (auto recordset : {OpenStatic("SELECT name FROM school WHERE schoolc = 101"),
                         OpenForwardOnly("SELECT name FROM school WHERE schoolc = 101")}) {
    // The Field is fetched while the row is current and kept past the end, to show what reading it
    // then does.
    Field name = recordset->GetFields().GetItem(Variant::I2(0));
    EXPECT_EQ(name.GetValue().bstrVal, u"North");
    // Stepping onto EOF is allowed and raises nothing; only a second step past it raises.
    recordset->MoveNext();
    EXPECT_TRUE(recordset->GetEOF());
    EXPECT_FALSE(recordset->GetBOF());
    try {
      recordset->MoveNext();
      FAIL() << "moved past the end";
    } catch (const ComError& e) {
      // The raw HRESULT and the full message are compared as literal values, so any change to the
      // text that is raised fails here.
      EXPECT_EQ(static_cast<uint32_t>(e.Error()), 0x800A0BCDu);
      EXPECT_EQ(Utf8(e.Description()),
                "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
                "current record.");
    }
    // Reading the kept Field after the end raises, yet its status still reads adFieldOK, and the
    // failed move leaves the recordset at EOF.
    EXPECT_EQ(Raised([&] { name.GetValue(); }), HResultOf(adErrNoCurrentRecord));
    EXPECT_EQ(name.GetStatus(), adFieldOK);
    EXPECT_TRUE(recordset->GetEOF());
  }
}

TEST_F(AdoRecordset, MisuseRaisesAdoErrors) {
  auto recordset = OpenStatic("SELECT schoolc, name FROM school");
  // The two selected columns have indexes 0 and 1; both 2 and a negative index are reported as
  // adErrItemNotFound.
  EXPECT_EQ(Raised([&] { recordset->GetFields().GetItem(Variant::I2(2)); }), HResultOf(adErrItemNotFound));
  EXPECT_EQ(Raised([&] { recordset->GetFields().GetItem(Variant::I2(-1)); }), HResultOf(adErrItemNotFound));
  // While the recordset is open, a second Open and a change of cursor location both raise
  // adErrObjectOpen.
  EXPECT_EQ(Raised([&] { recordset->Open(Text("SELECT 1"), connection_); }), HResultOf(adErrObjectOpen));
  EXPECT_EQ(Raised([&] { recordset->PutCursorLocation(adUseServer); }), HResultOf(adErrObjectOpen));
  recordset->Close();
  EXPECT_EQ(recordset->GetState(), adStateClosed);
  // A closed recordset reports zero fields rather than raising, unlike the calls checked below.
  EXPECT_EQ(recordset->GetFields().GetCount(), 0);
  // The list ends with Close itself, so closing twice raises adErrObjectClosed like every other
  // call on a closed recordset.
  for (auto call : std::vector<std::function<void()>>{
           [&] { recordset->GetRecordCount(); }, [&] { recordset->GetEOF(); }, [&] { recordset->GetBOF(); },
           [&] { recordset->MoveFirst(); }, [&] { recordset->MoveNext(); }, [&] { recordset->Close(); }})
    EXPECT_EQ(Raised(call), HResultOf(adErrObjectClosed));
  // Opening on a null connection raises adErrInvalidConnection.
  EXPECT_EQ(Raised([&] { Recordset::Create()->Open(Text("SELECT 1"), nullptr); }), HResultOf(adErrInvalidConnection));
}

TEST_F(AdoRecordset, SqlErrorsFillTheConnectionsErrors) {
  struct Case {
    const char* sql;
    const char* text;  // in the driver's description
  };
  // Each statement fails at a different stage, and the fragment given must appear in the first
  // error's description.
  for (const Case& c : {Case{"SELEC name FROM school", "syntax error"}, Case{"SELECT name FROM nosuch", "no such table"},
                        Case{"SELECT nosuch FROM school", "no such column"}}) {
    auto recordset = Recordset::Create();
    try {
      recordset->Open(Text(c.sql), connection_, adOpenStatic, adLockReadOnly, adCmdText);
      ADD_FAILURE() << c.sql;
    } catch (const ComError& e) {
      // A fatal assertion here ends the whole test, since the checks below would index an empty
      // Errors collection.
      ASSERT_GE(connection_->GetErrors().GetCount(), 1) << c.sql;
      const Error& error = connection_->GetErrors().GetItem(Variant::I4(0));
      EXPECT_NE(Utf8(error.GetDescription()).find(c.text), std::string::npos) << Utf8(error.GetDescription());
      // The Error in the collection carries the same number that was thrown, and that number is
      // negative, that is, a failure HRESULT.
      EXPECT_EQ(error.GetNumber(), e.Error());
      EXPECT_LT(e.Error(), 0);
    }
    // A failed Open leaves the recordset closed.
    EXPECT_EQ(recordset->GetState(), adStateClosed);
  }
  // The connection is still usable, and a good statement clears the old errors.
  EXPECT_EQ(OpenStatic("SELECT name FROM school")->GetRecordCount(), 3);
  // The successful open above has emptied the Errors collection left by the last failed statement.
  EXPECT_EQ(connection_->GetErrors().GetCount(), 0);
}

TEST(AdoSqlState, ChoosesTheHResultAdoReports) {
  // Several states share an HRESULT: 42000 and 42S22 both give DB_E_ERRORSINCOMMAND, and the
  // states outside the table, including the empty one, all fall back to E_FAIL.
  const std::pair<const char*, HRESULT> cases[] = {
      {"42S02", DB_E_NOTABLE}, {"42000", DB_E_ERRORSINCOMMAND}, {"42S22", DB_E_ERRORSINCOMMAND},
      {"22007", DB_E_CANTCONVERTVALUE}, {"HYT00", DB_E_ABORTLIMITREACHED}, {"28000", DB_SEC_E_AUTH_FAILED},
      {"IM002", E_FAIL}, {"08001", E_FAIL}, {"", E_FAIL}};
  for (const auto& [state, hr] : cases) EXPECT_EQ(OdbcDiagnostics::HResultFor(state), hr) << state;
}

TEST_F(AdoRecordset, NolockHintsAreDroppedForSqlite) {
  // Both tables carry WITH (NOLOCK) followed by a double space; the statement must still run and
  // give district 7's schools in name order.
  auto recordset = OpenStatic(
      "SELECT S.name FROM school S WITH (NOLOCK)  JOIN schoolview V WITH (NOLOCK)  ON V.schoolc = S.schoolc "
      "WHERE S.district = '7' ORDER BY S.name");
  EXPECT_EQ(Walk(*recordset), (std::vector<std::string>{"Lake", "North"}));
}

TEST_F(AdoRecordset, CatalogQueriesFindTablesViewsAndColumns) {
  // The table name is placed between quotes inside the SQL, and UPPER on both sides makes the
  // match ignore case, as the SCHOOL and SchoolView checks show.
  auto tableExists = [&](const char* table) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND UPPER(name) = UPPER('%s')", table);
    auto recordset = OpenForwardOnly(sql);
    // Existence is read from EOF right after the open, with no move; one matching row is enough.
    return !recordset->GetEOF();
  };
  auto fieldExists = [&](const char* table, const char* column) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "SELECT syscolumns.name FROM syscolumns JOIN sysobjects ON syscolumns.id=sysobjects.id WHERE "
                  "UPPER(sysobjects.name) = UPPER('%s') AND UPPER(syscolumns.name) = UPPER('%s')",
                  table, column);
    auto recordset = OpenForwardOnly(sql);
    return !recordset->GetEOF();
  };
  EXPECT_TRUE(tableExists("school"));
  EXPECT_TRUE(tableExists("SCHOOL"));
  // Views count as well as tables through xtype 'V'.
  EXPECT_TRUE(tableExists("SchoolView"));
  EXPECT_FALSE(tableExists("schools"));
  // The catalog does not list its own sysobjects view as a user table or view.
  EXPECT_FALSE(tableExists("sysobjects"));
  EXPECT_TRUE(fieldExists("student", "suniq"));
  EXPECT_TRUE(fieldExists("STUDENT", "LastName"));
  EXPECT_TRUE(fieldExists("schoolview", "name"));
  // The join ties the column to the named table, so a column that belongs only to another table is
  // not found.
  EXPECT_FALSE(fieldExists("student", "district")) << "a column of another table";

  auto schema = OpenStatic(
      "SELECT sysobjects.name as table_name, syscolumns.name as column_name FROM syscolumns JOIN sysobjects ON "
      "syscolumns.id=sysobjects.id");
  Fields fields = schema->GetFields();
  ASSERT_EQ(fields.GetCount(), 2);
  EXPECT_EQ(fields.GetItem(Variant::I2(0)).GetName(), u"table_name");
  EXPECT_EQ(fields.GetItem(Variant::I2(1)).GetName(), u"column_name");
  // The query returns one row per column of every catalogued object, so the expected 32 is that
  // total, written as a sum of six parts.
  EXPECT_EQ(schema->GetRecordCount(), 3 + 3 + 2 + 16 + 6 + 2);
}
