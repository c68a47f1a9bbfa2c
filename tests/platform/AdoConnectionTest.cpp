// Connection: opening by data source, failures and their Errors collection,
// closing, reopening, and the connection string's translation.
#include <gtest/gtest.h>

#include "SisDatabase.h"
#include "ado/ComError.h"
#include "ado/ConnectionString.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"

using namespace ado;

namespace {

// An empty subclass, so these tests run under their own suite name with SisDatabase's setup and
// helpers.
class AdoConnection : public SisDatabase {};

// A client cursor opened static is used so the record count is known once Open returns.
int32_t CountRows(const std::shared_ptr<Connection>& connection, const std::u16string& sql) {
  auto recordset = Recordset::Create();
  recordset->PutCursorLocation(adUseClient);
  recordset->Open(Variant::Bstr(sql), connection, adOpenStatic, adLockReadOnly, adCmdText);
  return recordset->GetRecordCount();
}

}  // namespace

TEST_F(AdoConnection, OpensByDataSourceWithOrWithoutUserAndPassword) {
  // The three strings cover a trusted login, a user with a password, and a user alone; all must
  // reach the same three-row school table.
  for (const std::u16string text : {
           u"Provider=MSDASQL;Persist Security Info=False;Data Source=TestSIS;Trusted_Connection=yes;",
           u"Provider=MSDASQL;Persist Security Info=False;Data Source=TestSIS;User ID=clerk;Password=s3cret;",
           u"Provider=MSDASQL;Persist Security Info=False;Data Source=TestSIS;User ID=clerk;",
       }) {
    auto connection = Connection::Create();
    connection->PutMode(adModeRead);
    connection->PutConnectionTimeout(100);
    connection->PutCommandTimeout(100);
    // Empty user and password arguments leave the credentials to the connection string.
    connection->Open(text, u"", u"", 0);
    EXPECT_EQ(connection->GetState(), adStateOpen) << Utf8(text);
    EXPECT_EQ(connection->DbmsName(), "SQLite");
    EXPECT_EQ(CountRows(connection, u"SELECT name FROM school"), 3);
    connection->Close();
    EXPECT_EQ(connection->GetState(), adStateClosed);
  }
}

TEST_F(AdoConnection, UnknownDataSourceFillsErrorsAndRaisesTheProviderHResult) {
  auto connection = Connection::Create();
  try {
    connection->Open(u"Provider=MSDASQL;Persist Security Info=False;Data Source=NoSuchSIS;Trusted_Connection=yes;");
    FAIL() << "opened an unknown data source";
  } catch (const ComError& e) {
    // The thrown HRESULT is E_FAIL, while the driver's reason stays in the Errors record with
    // SQLSTATE IM002 and the same description.
    EXPECT_EQ(e.Error(), E_FAIL);
    EXPECT_EQ(e.ErrorMessage(), "Unspecified error");
    ASSERT_EQ(connection->GetErrors().GetCount(), 1);
    const Error& error = connection->GetErrors().GetItem(Variant::I4(0));
    EXPECT_EQ(error.GetNumber(), E_FAIL);
    EXPECT_EQ(error.GetSQLState(), u"IM002");
    EXPECT_NE(Utf8(error.GetDescription()).find("Data source name not found"), std::string::npos);
    EXPECT_EQ(e.Description(), error.GetDescription());
  }
  EXPECT_EQ(connection->GetState(), adStateClosed);
  // The Errors collection holds one record, so index 1 raises adErrItemNotFound.
  EXPECT_EQ(Raised([&] { connection->GetErrors().GetItem(Variant::I4(1)); }), HResultOf(adErrItemNotFound));
}

TEST_F(AdoConnection, ClosingClosesItsRecordsetsAndItCanOpenAgain) {
  auto connection = Connect();
  auto staticSet = Recordset::Create();
  staticSet->Open(Variant::Bstr(u"SELECT name FROM school"), connection, adOpenStatic, adLockReadOnly, adCmdText);
  auto forwardSet = Recordset::Create();
  forwardSet->Open(Variant::Bstr(u"SELECT name FROM school"), connection, adOpenForwardOnly, adLockReadOnly, adCmdText);
  // The Field is taken before the close, so reading it afterwards shows that it does not outlive
  // its closed recordset.
  Field name = forwardSet->GetFields().GetItem(Variant::I2(0));

  connection->Close();
  EXPECT_EQ(staticSet->GetState(), adStateClosed);
  EXPECT_EQ(forwardSet->GetState(), adStateClosed);
  EXPECT_EQ(Raised([&] { name.GetValue(); }), HResultOf(adErrObjectClosed));
  // A second Close is an error, not a no-op.
  EXPECT_EQ(Raised([&] { connection->Close(); }), HResultOf(adErrObjectClosed));

  // A closed connection cannot run anything; a reopened one can.
  auto recordset = Recordset::Create();
  // A recordset cannot run on a closed connection; this raises adErrInvalidConnection.
  EXPECT_EQ(Raised([&] { recordset->Open(Variant::Bstr(u"SELECT 1"), connection, adOpenStatic, adLockReadOnly, adCmdText); }),
            HResultOf(adErrInvalidConnection));
  // A string naming only the data source is enough to reopen the same connection object.
  connection->Open(u"Data Source=TestSIS;");
  EXPECT_EQ(CountRows(connection, u"SELECT name FROM school"), 3);
  EXPECT_EQ(Raised([&] { connection->Open(u"Data Source=TestSIS;"); }), HResultOf(adErrObjectOpen));
  // Both a second Open and a change of Mode require the connection to be closed.
  EXPECT_EQ(Raised([&] { connection->PutMode(adModeRead); }), HResultOf(adErrObjectOpen));
}

TEST_F(AdoConnection, SemicolonInAValueCannotAddAKeywordForTheSqliteDriver) {
  // The SQLite driver ignores braces; the value would otherwise name another database.
  auto connection = Connection::Create();
  const HRESULT hr = Raised([&] {
    // The quoted password contains a semicolon followed by a Database keyword; passed through
    // split, it would point the driver at another file.
    connection->Open(u"Data Source=TestSIS;User ID=clerk;Password=\"x;Database=/nonexistent/sis.db\";");
  });
  // Open refuses the whole string with DB_E_BADINITSTRING rather than connecting with a shortened
  // password.
  EXPECT_EQ(hr, DB_E_BADINITSTRING);
  EXPECT_EQ(connection->GetState(), adStateClosed);
}

// The cases show Data Source, Database, User ID and Password becoming DSN, DATABASE, UID and PWD,
// Provider and Persist Security Info dropped, and keys matched without regard to case or blanks. A
// quoted value becomes a braced one with each closing brace doubled, so '{a}=b' gives {{a}}=b},
// and a repeated key keeps its last value.
TEST(AdoConnectionString, TranslatesToOdbcWithoutLettingAValueAddAKeyword) {
  struct Case {
    std::u16string ado;
    // Malformed means an unterminated quote, a key without '=', or a brace inside a key.
    std::string odbc;  // "" when malformed
  };
  const Case cases[] = {
      {u"Provider=MSDASQL;Persist Security Info=False;Data Source=SIS;Database=Korvath;User ID=clerk;Password=pw;",
       "DSN=SIS;DATABASE=Korvath;UID=clerk;PWD=pw;"},
      {u"Provider=MSDASQL;Persist Security Info=False;Data Source=SIS;Trusted_Connection=yes;",
       "DSN=SIS;Trusted_Connection=yes;"},
      {u"data source = My SIS ; user id=a b;", "DSN=My SIS;UID=a b;"},
      {u"Data Source=SIS;Password=\"p;w\"\"d\";", "DSN=SIS;PWD={p;w\"d};"},
      {u"Data Source=SIS;Password='{a}=b';", "DSN=SIS;PWD={{a}}=b};"},
      {u"Data Source=SIS;Password=\" padded \";", "DSN=SIS;PWD={ padded };"},
      {u"Data Source=A;Data Source=B;", "DSN=B;"},
      {u"Data Source=SIS;Password=\"open", ""},
      {u"Data Source=SIS;Password", ""},
      {u"Data Source=SIS;Bad{Key=x;", ""},
  };
  for (const Case& c : cases) {
    std::string odbc;
    const bool ok = ConnectionString::ToOdbc(c.ado, odbc);
    // ToOdbc must succeed exactly when a translation is expected.
    EXPECT_EQ(ok, !c.odbc.empty()) << Utf8(c.ado);
    if (ok) {
      EXPECT_EQ(odbc, c.odbc) << Utf8(c.ado);
    }
  }
  // Quote makes any value read back unchanged; a leading "=" would otherwise join
  // the key ("Password==x" is the key "Password=x" without a value).
  for (const std::u16string value :
       {u"plain", u"a;b", u"say \"hi\"", u"it's", u" x ", u"", u"=x", u"==", u"=data so1", u"a=b"}) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Parse must see exactly two pairs with the quoted value unchanged, proving no quoting lets a
    // value spill into a second key.
    ASSERT_TRUE(ConnectionString::Parse(u"Password=" + ConnectionString::Quote(value) + u";DSN=x;", pairs));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].second, Utf8(value));
  }
}

TEST(AdoConnectionHint, OnlySqlServerGetsTheTableHintAndOnlyWhereItIsAHint) {
  // The literal ' WITH (NOLOCK) ' in the select list is text and must survive on every DBMS.
  const std::string built =
      "SELECT S.\"suniq\", ' WITH (NOLOCK) ' FROM \"studemo\" S WITH (NOLOCK) , \"stustat\" E WITH (NOLOCK)   "
      "WHERE S.\"suniq\" = E.\"suniq\"";
  struct Case {
    const char* dbms;
    std::string text;
    std::string sent;
  };
  const Case cases[] = {
      // SQL Server gets every hint; a DBMS that does not report itself so, none.
      {"Microsoft SQL Server", built, built},
      {"PostgreSQL", built,
       "SELECT S.\"suniq\", ' WITH (NOLOCK) ' FROM \"studemo\" S , \"stustat\" E   WHERE S.\"suniq\" = E.\"suniq\""},
      {"SQLite", built,
       "SELECT S.\"suniq\", ' WITH (NOLOCK) ' FROM \"studemo\" S , \"stustat\" E   WHERE S.\"suniq\" = E.\"suniq\""},
      {"", "A WITH (NOLOCK) ", "A "},
      {"SQL Server", "A WITH (NOLOCK) ", "A "},
      {"microsoft sql server", "A WITH (NOLOCK) ", "A "},
      // Hints side by side, and at the very start and end.
      {"PostgreSQL", " WITH (NOLOCK)  WITH (NOLOCK) WITH (NOLOCK) x", "  x"},
      // Inside a literal (a doubled quote does not end it) or a quoted name it is
      // text, and stays; after the literal ends, a hint is a hint again.
      {"PostgreSQL", "WHERE a = 'it''s WITH (NOLOCK) ' AND b WITH (NOLOCK) ",
       "WHERE a = 'it''s WITH (NOLOCK) ' AND b "},
      {"PostgreSQL", "\"x WITH (NOLOCK) \"\" WITH (NOLOCK) \" y WITH (NOLOCK) ",
       "\"x WITH (NOLOCK) \"\" WITH (NOLOCK) \" y "},
      {"PostgreSQL", "[x WITH (NOLOCK) ] y WITH (NOLOCK) ", "[x WITH (NOLOCK) ] y "},
      // An unterminated literal runs to the end.
      {"PostgreSQL", "'open WITH (NOLOCK) ", "'open WITH (NOLOCK) "},
      // Only the exact hint, blanks on both sides.
      {"PostgreSQL", "A WITH (NOLOCK)B WITH(NOLOCK) C with (nolock) ", "A WITH (NOLOCK)B WITH(NOLOCK) C with (nolock) "},
      {"PostgreSQL", "SELECT 'é€' WITH (NOLOCK) ", "SELECT 'é€' "},
  };
  // TextForDbms keeps hints only for the exact name "Microsoft SQL Server". Elsewhere it removes
  // each blank-led " WITH (NOLOCK)" that has a blank after it and leaves that blank, so "A WITH
  // (NOLOCK) " becomes "A ". The blank after one hint can be the one before the next.
  for (const Case& c : cases) EXPECT_EQ(Connection::TextForDbms(c.dbms, c.text), c.sent) << c.dbms << ": " << c.text;
}

TEST(AdoComError, ErrorMessageLikeTheSystemGivesIt) {
  // A known HRESULT gives its system text, this OLE DB code gives the "IDispatch error #" form,
  // and an unrecognized one is printed in hex.
  EXPECT_EQ(ComError(E_FAIL, u"", u"").ErrorMessage(), "Unspecified error");
  EXPECT_EQ(ComError(DB_E_ERRORSINCOMMAND, u"", u"").ErrorMessage(), "IDispatch error #3092");
  EXPECT_EQ(ComError(HResultOf(adErrNoCurrentRecord), u"", u"").ErrorMessage(), "Unknown error 0x800A0BCD");
}
