// Field values: each SQL type's ADO type and VARIANT, NULLs, text in and out of
// Windows-1252, long text and binary, and values that cannot be converted.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <cmath>
#include <cstdio>

#include "SisDatabase.h"
#include "XCodePage.h"
#include "ado/ComError.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/ResultReader.h"

using namespace ado;

namespace {

class AdoField : public SisDatabase {
 protected:
  void SetUp() override { connection_ = Connect(); }

  std::shared_ptr<Recordset> Open(const char16_t* sql) {
    auto recordset = Recordset::Create();
    recordset->PutCursorLocation(adUseClient);
    recordset->Open(Variant::Bstr(sql), connection_, adOpenStatic, adLockReadOnly, adCmdText);
    return recordset;
  }

  std::shared_ptr<Connection> connection_;
};

// The text of table big: 00001é00002é ... 03000é.
std::u16string LongText() {
  std::u16string text;
  for (int i = 1; i <= 3000; ++i) {
    char piece[8];
    std::snprintf(piece, sizeof piece, "%05d", i);
    text += QString::fromLatin1(piece).toStdU16String() + u"é";
  }
  return text;
}

constexpr double kAt140509 = (14 * 3600 + 5 * 60 + 9) / 86400.0;

}  // namespace

TEST_F(AdoField, EachSqlTypeGivesItsAdoTypeAndVariant) {
  auto recordset = Open(u"SELECT * FROM vals WHERE id = 1");
  Fields fields = recordset->GetFields();
  auto field = [&](const char16_t* name) {
    for (int16_t i = 0; i < fields.GetCount(); ++i)
      if (fields.GetItem(Variant::I2(i)).GetName() == name) return fields.GetItem(Variant::I2(i));
    throw std::runtime_error("no column " + Utf8(name));
  };
  struct Case {
    const char16_t* column;
    int32_t type;
    uint16_t vt;
  };
  // DECIMAL and NUMERIC are the SQLite driver's own: text and double.
  const Case cases[] = {
      {u"i", adInteger, VT_I4},        {u"si", adSmallInt, VT_I2},      {u"ti", adUnsignedTinyInt, VT_UI1},
      {u"bi", adBigInt, VT_I8},        {u"d", adVarChar, VT_BSTR},      {u"n", adDouble, VT_R8},
      {u"f", adDouble, VT_R8},         {u"b", adBoolean, VT_BOOL},      {u"dt", adDBDate, VT_DATE},
      {u"tm", adDBTime, VT_DATE},      {u"ts", adDBTimeStamp, VT_DATE}, {u"vc", adVarChar, VT_BSTR},
      {u"tx", adLongVarChar, VT_BSTR}, {u"bl", adBinary, VT_ARRAY | VT_UI1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field(c.column).GetType(), c.type) << Utf8(c.column);
    EXPECT_EQ(field(c.column).GetValue().vt, c.vt) << Utf8(c.column);
    EXPECT_EQ(field(c.column).GetStatus(), adFieldOK) << Utf8(c.column);
  }
  EXPECT_EQ(field(u"i").GetValue().lVal, INT32_MIN);
  EXPECT_EQ(field(u"si").GetValue().iVal, -32768);
  EXPECT_EQ(field(u"ti").GetValue().bVal, 200);
  EXPECT_EQ(field(u"bi").GetValue().llVal, 5000000000LL);
  EXPECT_EQ(field(u"d").GetValue().bstrVal, u"12.5");
  EXPECT_EQ(field(u"n").GetValue().dblVal, -7.25);
  EXPECT_EQ(field(u"b").GetValue().boolVal, VARIANT_TRUE);
  EXPECT_EQ(field(u"dt").GetValue().date, 41548.0);
  EXPECT_DOUBLE_EQ(field(u"tm").GetValue().date, kAt140509);
  EXPECT_DOUBLE_EQ(field(u"ts").GetValue().date, 41548.0 + kAt140509);
  EXPECT_EQ(field(u"ts0").GetValue().date, 41548.0) << "a date stored without a time is midnight";
  EXPECT_EQ(field(u"tx").GetValue().bstrVal, u"tab\tend");
  EXPECT_NE(field(u"tx").GetAttributes() & adFldLong, 0);
  EXPECT_EQ(field(u"vc").GetAttributes() & adFldLong, 0);
  EXPECT_EQ(field(u"bl").GetValue().parray, (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
  EXPECT_EQ(field(u"bl").GetActualSize(), 3);
}

TEST_F(AdoField, TextArrivesAsUtf16AndConvertsToWindows1252) {
  auto recordset = Open(u"SELECT vc FROM vals WHERE id = 1");
  Field field = recordset->GetFields().GetItem(Variant::I2(0));
  const Variant value = field.GetValue();
  EXPECT_EQ(value.bstrVal, u"Zoë Ångström € Ω 😀");
  EXPECT_EQ(field.GetActualSize(), static_cast<int32_t>(value.bstrVal.size()));
  EXPECT_EQ(XCodePage::Utf16ToWin(value.bstrVal), "Zo\xEB \xC5ngstr\xF6m \x80 ? ?");
}

TEST_F(AdoField, NullsOfEveryTypeAreVtNull) {
  auto recordset = Open(u"SELECT * FROM vals WHERE id = 2");
  Fields fields = recordset->GetFields();
  ASSERT_EQ(fields.GetCount(), 16);
  for (int16_t i = 1; i < fields.GetCount(); ++i) {
    Field field = fields.GetItem(Variant::I2(i));
    EXPECT_EQ(field.GetValue().vt, VT_NULL) << Utf8(field.GetName());
    EXPECT_EQ(field.GetStatus(), adFieldOK) << Utf8(field.GetName());
    EXPECT_EQ(field.GetActualSize(), 0) << Utf8(field.GetName());
  }
  EXPECT_EQ(fields.GetItem(Variant::I2(14)).GetChunk(100).vt, VT_NULL);
}

// The SQLite driver hands a date or time it cannot read as no value: its text
// is kept instead, so that a missing date (NULL, row 2) and one that cannot be
// read stay apart. A date read takes no text for a date.
TEST_F(AdoField, ADateTheSqliteDriverCannotReadKeepsItsText) {
  auto recordset = Open(u"SELECT dt, tm, ts FROM vals WHERE id = 4");
  Fields fields = recordset->GetFields();
  const std::u16string texts[] = {u"first day", u"noon", u"2013-09-31 10:00:00"};
  for (int16_t i = 0; i < 3; ++i) {
    Field field = fields.GetItem(Variant::I2(i));
    SCOPED_TRACE(Utf8(field.GetName()));
    const Variant value = field.GetValue();
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_TRUE(value.bstrVal == texts[i]) << Utf8(value.bstrVal);
    EXPECT_EQ(field.GetStatus(), adFieldOK);
  }
}

// SQLite keeps any 64-bit integer, and any value at all, in a number column
// whatever its declared type, and its driver cuts an integer to a narrower C
// type, reads "4294967297a" as 1 and a large integer through a double. The
// value comes as SQLite holds it: an integer as the column's type where that
// holds it, else whole as VT_I8; what is no integer in an integer column (a
// real, text) and text that is no number in a real column as their text.
// Empty text reads as no value, as the driver has always read it. No cell fails.
TEST_F(AdoField, ANumberColumnOnSqliteGivesTheValueSqliteHolds) {
  struct Case {
    const char16_t* sql;
    uint16_t vt;
    int64_t number;              // for the integer types
    const char16_t* text;        // for VT_BSTR
    double real;                 // for VT_R8
  };
  const Case cases[] = {
      {u"SELECT i FROM nums WHERE id = 1", VT_I8, 5000000001LL, nullptr, 0},
      {u"SELECT i FROM nums WHERE id = 2", VT_I4, -7, nullptr, 0},
      {u"SELECT i FROM nums WHERE id = 3", VT_BSTR, 0, u"12.7", 0},
      {u"SELECT i FROM nums WHERE id = 4", VT_BSTR, 0, u"1.0e+30", 0},
      {u"SELECT i FROM nums WHERE id = 5", VT_I4, 12, nullptr, 0},
      {u"SELECT i FROM nums WHERE id = 6", VT_BSTR, 0, u"4294967297a", 0},
      {u"SELECT i FROM nums WHERE id = 7", VT_I8, INT64_MIN, nullptr, 0},
      {u"SELECT i FROM vals WHERE id = 5", VT_NULL, 0, nullptr, 0},
      {u"SELECT si FROM vals WHERE id = 5", VT_BSTR, 0, u"12a", 0},
      {u"SELECT bi FROM vals WHERE id = 5", VT_BSTR, 0, u"none", 0},
      {u"SELECT si FROM nums WHERE id = 10", VT_I8, 70000, nullptr, 0},
      {u"SELECT si FROM nums WHERE id = 11", VT_I2, -32768, nullptr, 0},
      {u"SELECT ti FROM nums WHERE id = 20", VT_I8, 300, nullptr, 0},
      {u"SELECT ti FROM nums WHERE id = 21", VT_I8, -5, nullptr, 0},
      {u"SELECT ti FROM nums WHERE id = 22", VT_UI1, 200, nullptr, 0},
      {u"SELECT n FROM nums WHERE id = 30", VT_I8, INT64_MAX, nullptr, 0},
      {u"SELECT n FROM nums WHERE id = 31", VT_R8, 0, nullptr, -7.25},
      {u"SELECT n FROM nums WHERE id = 32", VT_BSTR, 0, u"12a", 0},
      {u"SELECT n FROM nums WHERE id = 33", VT_R8, 0, nullptr, 2147483647.5},
      {u"SELECT r FROM nums WHERE id = 40", VT_R8, 0, nullptr, 2147483647.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.sql));
    auto recordset = Open(c.sql);
    Field field = recordset->GetFields().GetItem(Variant::I2(0));
    EXPECT_EQ(field.GetStatus(), adFieldOK);
    const Variant value = field.GetValue();
    ASSERT_EQ(value.vt, c.vt);
    switch (value.vt) {
      case VT_I2: EXPECT_EQ(value.iVal, c.number); break;
      case VT_I4: EXPECT_EQ(value.lVal, c.number); break;
      case VT_I8: EXPECT_EQ(value.llVal, c.number); break;
      case VT_UI1: EXPECT_EQ(value.bVal, c.number); break;
      case VT_R8: EXPECT_EQ(value.dblVal, c.real); break;
      case VT_NULL: break;
      case VT_BSTR:
        EXPECT_EQ(Utf8(value.bstrVal), Utf8(c.text));
        EXPECT_EQ(field.GetActualSize(), static_cast<int32_t>(value.bstrVal.size()));
        break;
      default: ADD_FAILURE() << "vt " << value.vt;
    }
  }
}

TEST_F(AdoField, AValueThatCannotBeConvertedFailsOnlyItsOwnRead) {
  auto recordset = Open(u"SELECT id, dt FROM vals WHERE id = 3");
  Field date = recordset->GetFields().GetItem(Variant::I2(1));
  EXPECT_EQ(recordset->GetFields().GetItem(Variant::I2(0)).GetValue().lVal, 3);
  EXPECT_EQ(date.GetStatus(), adFieldDataOverflow);
  try {
    date.GetValue();
    FAIL() << "a date before the year 100 has no OLE date";
  } catch (const ComError& e) {
    EXPECT_EQ(e.Error(), DB_E_DATAOVERFLOW);
    ASSERT_EQ(connection_->GetErrors().GetCount(), 1);
    EXPECT_EQ(connection_->GetErrors().GetItem(Variant::I4(0)).GetDescription(), e.Description());
  }
}

TEST_F(AdoField, LongTextAndBinaryAreReadWhole) {
  const std::u16string text = LongText();
  auto recordset = Open(u"SELECT tx, bl, hex(bl) FROM big");
  Fields fields = recordset->GetFields();
  Field tx = fields.GetItem(Variant::I2(0));
  EXPECT_EQ(tx.GetValue().bstrVal, text);
  EXPECT_EQ(tx.GetActualSize(), 18000);
  EXPECT_EQ(tx.GetChunk(tx.GetActualSize()).bstrVal, text);
  EXPECT_EQ(tx.GetChunk(10).vt, VT_NULL) << "nothing left";

  const std::vector<uint8_t> bytes = fields.GetItem(Variant::I2(1)).GetValue().parray;
  ASSERT_EQ(bytes.size(), 20000u);
  EXPECT_EQ(fields.GetItem(Variant::I2(1)).GetActualSize(), 20000);
  std::string hex;
  for (uint8_t b : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  EXPECT_EQ(hex, Utf8(fields.GetItem(Variant::I2(2)).GetValue().bstrVal));
}

TEST(AdoValues, DecimalTextBecomesTheDecimalLayout) {
  struct Case {
    const char* text;
    bool ok;
    bool overflow;
    uint8_t scale, sign;
    uint32_t hi32;
    uint64_t lo64;
  };
  const Case cases[] = {
      {"12.50", true, false, 2, 0, 0, 1250},
      {"-7.25", true, false, 2, 0x80, 0, 725},
      {"100.00", true, false, 2, 0, 0, 10000},
      {"-0.00", true, false, 2, 0, 0, 0},
      {"1e3", true, false, 0, 0, 0, 1000},
      {"1.5E-2", true, false, 3, 0, 0, 15},
      {"79228162514264337593543950335", true, false, 0, 0, 0xFFFFFFFFu, UINT64_MAX},
      {"79228162514264337593543950336", false, true, 0, 0, 0, 0},
      {"", false, false, 0, 0, 0, 0},
      {"-", false, false, 0, 0, 0, 0},
      {"1.2.3", false, false, 0, 0, 0, 0},
      {"12abc", false, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Decimal d{};
    bool overflow = false;
    EXPECT_EQ(ResultReader::ParseDecimal(c.text, d, overflow), c.ok) << c.text;
    EXPECT_EQ(overflow, c.overflow) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(d.scale, c.scale) << c.text;
    EXPECT_EQ(d.sign, c.sign) << c.text;
    EXPECT_EQ(d.hi32, c.hi32) << c.text;
    EXPECT_EQ(d.lo64, c.lo64) << c.text;
  }
}

TEST(AdoValues, CalendarDatesBecomeOleDates) {
  struct Case {
    int y, m, d, h, mi;
    bool ok, overflow;
    double ole;
  };
  const Case cases[] = {
      {1899, 12, 30, 0, 0, true, false, 0.0},     {1899, 12, 29, 6, 0, true, false, -1.25},
      {1900, 1, 1, 0, 0, true, false, 2.0},       {2013, 10, 1, 0, 0, true, false, 41548.0},
      {2012, 2, 29, 18, 0, true, false, 40968.75}, {2013, 2, 29, 0, 0, false, false, 0},
      {2013, 13, 1, 0, 0, false, false, 0},       {2013, 1, 1, 24, 0, false, false, 0},
      {99, 12, 31, 0, 0, false, true, 0},          {10000, 1, 1, 0, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    double ole = -99;
    bool overflow = false;
    EXPECT_EQ(ResultReader::OleDate(c.y, c.m, c.d, c.h, c.mi, 0, 0, ole, overflow), c.ok) << c.y << "-" << c.m;
    EXPECT_EQ(overflow, c.overflow) << c.y << "-" << c.m;
    if (c.ok) {
      EXPECT_EQ(ole, c.ole) << c.y << "-" << c.m;
    }
  }
}

// The last instant of a day is still that day: a fraction of a second that
// the OLE date's double cannot hold beside the day number never rounds it into
// the next day (9999-12-31 into a year 10000), nor before 1899-12-30, where the
// day part is negative, into the day before.
TEST(AdoValues, AFractionOfASecondNeverCarriesTheDatePastItsDay) {
  const struct {
    int y, m, d;
    uint32_t ns;
  } cases[] = {{9999, 12, 31, 999999000}, {9999, 12, 31, 999999999}, {2013, 10, 1, 999999999},
               {1899, 12, 29, 999999999}, {100, 1, 1, 999999999},    {1600, 1, 1, 999000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    double ole = 0;
    bool overflow = false;
    ASSERT_TRUE(ResultReader::OleDate(c.y, c.m, c.d, 23, 59, 59, c.ns, ole, overflow));
    double midnight = 0;
    ASSERT_TRUE(ResultReader::OleDate(c.y, c.m, c.d, 0, 0, 0, 0, midnight, overflow));
    // The day part counts from 1899-12-30; the fraction adds to its size.
    EXPECT_EQ(std::trunc(ole), midnight);
    EXPECT_GT(std::fabs(ole), std::fabs(midnight) + 0.9999);
  }
}

// Drivers other than SQLite give text as UTF-16; the SQLite driver also answers
// wide reads, so both ways are checked against it, short and long values alike.
TEST(AdoText, ReadsWholeTextAsUtf16OrAsUtf8) {
  const std::u16string longText = LongText();
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
  char dsn[] = "DSN=TestSIS;";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(dsn), SQL_NTS, nullptr, 0,
                                             nullptr, SQL_DRIVER_NOPROMPT)));
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)));
  for (const bool wide : {true, false}) {
    char sql[] = "SELECT v.vc, b.tx, v.tx, '' FROM vals v, big b WHERE v.id IN (1, 2) ORDER BY v.id";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql), SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    const std::u16string expected[] = {u"Zoë Ångström € Ω 😀", longText, u"tab\tend", u""};
    for (unsigned short column = 1; column <= 4; ++column) {
      std::u16string text = u"old";
      bool failed = true;
      EXPECT_TRUE(ResultReader::ReadText(stmt, column, wide, text, failed)) << column;
      EXPECT_FALSE(failed);
      EXPECT_EQ(text, expected[column - 1]) << "column " << column << (wide ? " wide" : " narrow");
    }
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    std::u16string text;
    bool failed = true;
    EXPECT_FALSE(ResultReader::ReadText(stmt, 1, wide, text, failed)) << "NULL";
    SQLFreeStmt(stmt, SQL_CLOSE);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}
