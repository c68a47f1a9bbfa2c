// The tests' fault injection: the N-th ODBC call of a kind fails with the chosen
// SQLSTATE and takes the program's own error path for that call; off, it counts
// and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SisDatabase.h"
#include "ado/Errors.h"
#include "ado/FaultInjection.h"
#include "ado/Fields.h"
#include "ado/OdbcDiagnostics.h"
#include "ado/Recordset.h"

using namespace ado;

namespace {

using Injection = FaultInjection;

class AdoFaultInjection : public SisDatabase {
 protected:
  void TearDown() override { Injection::Disarm(); }

  // What a data-access read does: connect, one statement read whole (static
  // cursor), one walked row by row (forward only), disconnect. The names of the
  // schools of each, joined.
  static std::string Session() {
    auto connection = Connection::Create();
    connection->Open(u"Data Source=TestSIS;");
    std::string names;
    for (int32_t cursor : {adOpenStatic, adOpenForwardOnly}) {
      auto recordset = Recordset::Create();
      recordset->Open(Variant::Bstr(u"SELECT name FROM school ORDER BY schoolc"), connection, cursor, adLockReadOnly,
                      adCmdText);
      Field name = recordset->GetFields().GetItem(Variant::I2(0));
      for (recordset->MoveFirst(); !recordset->GetEOF(); recordset->MoveNext()) names += Utf8(name.GetValue().bstrVal) + ",";
      recordset->Close();
    }
    connection->Close();
    return names;
  }

  static std::vector<int64_t> Counts() {
    std::vector<int64_t> counts;
    for (int k = 0; k < Injection::kKindCount; ++k) counts.push_back(Injection::Calls(static_cast<Injection::Kind>(k)));
    return counts;
  }
};

}  // namespace

TEST_F(AdoFaultInjection, CountsTheCallsOfEachKindOnlyWhileArmed) {
  Injection::Count();
  EXPECT_EQ(Session(), "North,Lake,Hill,North,Lake,Hill,");
  // connect; two statements; four fetches each (three rows and the end); one
  // piece of text per row read; disconnect.
  EXPECT_EQ(Counts(), (std::vector<int64_t>{1, 2, 8, 6, 1}));
  EXPECT_FALSE(Injection::Fired());

  Injection::Disarm();
  EXPECT_EQ(Session(), "North,Lake,Hill,North,Lake,Hill,");
  EXPECT_EQ(Counts(), (std::vector<int64_t>{0, 0, 0, 0, 0}));
}

TEST_F(AdoFaultInjection, TheChosenCallFailsWithTheChosenStateAndOnlyThatOne) {
  struct Case {
    Injection::Kind kind;
    int64_t n;
    const char* state;
    HRESULT expected;
  };
  const Case cases[] = {
      {Injection::kConnect, 1, "08S01", E_FAIL},
      {Injection::kExecute, 1, "42000", DB_E_ERRORSINCOMMAND},
      {Injection::kExecute, 2, "HYT00", DB_E_ABORTLIMITREACHED},
      {Injection::kFetch, 2, "08S01", E_FAIL},   // inside the static read
      {Injection::kFetch, 6, "HYT00", DB_E_ABORTLIMITREACHED},  // a forward-only MoveNext
      {Injection::kGetData, 2, "08S01", E_FAIL},
      {Injection::kGetData, 5, "HYT00", DB_E_ABORTLIMITREACHED},
      {Injection::kDisconnect, 1, "08S01", E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Injection::Name(c.kind)) + " " + std::to_string(c.n) + " " + c.state);
    Injection::Arm(c.kind, c.n, c.state);
    HRESULT raised = S_OK;
    std::string state, text;
    try {
      Session();
    } catch (const ComError& e) {
      raised = e.Error();
      text = Utf8(e.Description());
    }
    EXPECT_EQ(raised, c.expected);
    EXPECT_TRUE(Injection::Fired());
    EXPECT_EQ(Injection::Calls(c.kind), c.n);  // nothing of that kind after it
    EXPECT_EQ(text, std::string("[korvath-bridge][fault injection] ") + Injection::Name(c.kind) + " call " +
                        std::to_string(c.n) + " failed with SQLSTATE " + c.state + ".");
    // The failure was one call: the next session runs whole.
    EXPECT_EQ(Session(), "North,Lake,Hill,North,Lake,Hill,");
  }
}

// A conversion state takes the path of a value the driver cannot convert: the
// row is read, only that value fails, and the connection's records say why.
TEST_F(AdoFaultInjection, AConversionStateFailsOnlyTheValue) {
  auto connection = Connect();
  Injection::Arm(Injection::kGetData, 2, "22018");
  auto recordset = Recordset::Create();
  recordset->Open(Variant::Bstr(u"SELECT name FROM school ORDER BY schoolc"), connection, adOpenStatic, adLockReadOnly,
                  adCmdText);
  Field name = recordset->GetFields().GetItem(Variant::I2(0));
  recordset->MoveFirst();
  EXPECT_EQ(Utf8(name.GetValue().bstrVal), "North");
  recordset->MoveNext();
  EXPECT_EQ(name.GetStatus(), adFieldCantConvertValue);
  EXPECT_EQ(Raised([&] { name.GetValue(); }), DB_E_CANTCONVERTVALUE);
  ASSERT_EQ(connection->GetErrors().GetCount(), 1);
  EXPECT_EQ(Utf8(connection->GetErrors().GetItem(Variant::I4(0)).GetSQLState()), "22018");
  recordset->MoveNext();
  EXPECT_EQ(Utf8(name.GetValue().bstrVal), "Hill");
}
