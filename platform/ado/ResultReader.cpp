#include "ado/ResultReader.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ado/AdoTypes.h"
#include "ado/Connection.h"
#include "ado/FaultInjection.h"
#include "ado/OdbcDiagnostics.h"
#include "ado/RowStore.h"
#include "XDate.h"

namespace ado {

namespace {

enum Kind { kText, kBinary, kI2, kI4, kI8, kUI1, kUI2, kUI4, kUI8, kR4, kR8, kBit, kDecimal, kDate, kTime, kTimestamp };

struct TypeInfo {
  int32_t type;
  Kind kind;
  bool fixed;
  bool isLong;
};

// The ADO type of an ODBC SQL type, as the OLE DB provider for ODBC reports it.
// A text or binary column without a size limit (SQL Server's "max") is long.
TypeInfo Map(SQLSMALLINT sqlType, bool isUnsigned, SQLULEN size) {
  const bool unbounded = size == 0 || size > 8000;
  switch (sqlType) {
    case SQL_CHAR: return {adChar, kText, true, false};
    case SQL_VARCHAR: return {unbounded ? adLongVarChar : adVarChar, kText, false, unbounded};
    case SQL_LONGVARCHAR: return {adLongVarChar, kText, false, true};
    case SQL_WCHAR: return {adWChar, kText, true, false};
    case SQL_WVARCHAR: return {unbounded ? adLongVarWChar : adVarWChar, kText, false, unbounded};
    case SQL_WLONGVARCHAR: return {adLongVarWChar, kText, false, true};
    case SQL_GUID: return {adGUID, kText, true, false};
    case SQL_DECIMAL:
    case SQL_NUMERIC: return {adNumeric, kDecimal, true, false};
    case SQL_BIT: return {adBoolean, kBit, true, false};
    // SQL Server's tinyint is unsigned; the SQLite driver calls its tinyint signed
    // but stores 0 to 255 all the same, so both read as unsigned bytes.
    case SQL_TINYINT: return {adUnsignedTinyInt, kUI1, true, false};
    case SQL_SMALLINT:
      return isUnsigned ? TypeInfo{adUnsignedSmallInt, kUI2, true, false} : TypeInfo{adSmallInt, kI2, true, false};
    case SQL_INTEGER: return isUnsigned ? TypeInfo{adUnsignedInt, kUI4, true, false} : TypeInfo{adInteger, kI4, true, false};
    case SQL_BIGINT: return isUnsigned ? TypeInfo{adUnsignedBigInt, kUI8, true, false} : TypeInfo{adBigInt, kI8, true, false};
    case SQL_REAL: return {adSingle, kR4, true, false};
    case SQL_FLOAT:
    case SQL_DOUBLE: return {adDouble, kR8, true, false};
    case SQL_TYPE_DATE:
    case SQL_DATE: return {adDBDate, kDate, true, false};
    case SQL_TYPE_TIME:
    case SQL_TIME: return {adDBTime, kTime, true, false};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return {adDBTimeStamp, kTimestamp, true, false};
    case SQL_BINARY: return {adBinary, kBinary, true, false};
    case SQL_VARBINARY: return {unbounded ? adLongVarBinary : adVarBinary, kBinary, false, unbounded};
    case SQL_LONGVARBINARY: return {adLongVarBinary, kBinary, false, true};
    default: return {adVarChar, kText, false, false};
  }
}

std::u16string FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdU16String();
}

Cell Failed(int32_t status, std::vector<Error> errors) {
  Cell cell;
  cell.status = status;
  cell.errors = std::move(errors);
  return cell;
}

Cell Failed(int32_t status, HRESULT hr, const char16_t* text) {
  return Failed(status, {Error(hr, text, u"ODBC", u"22018", 0)});
}

// A failed SQLGetData: a conversion problem of this value becomes the cell's
// status; anything else (a lost connection, ...) fails the whole read.
Cell FailedRead(SQLHSTMT stmt, Connection& connection) {
  std::string state;
  std::vector<Error> errors = OdbcDiagnostics::Read(SQL_HANDLE_STMT, stmt, &state);
  if (state.compare(0, 2, "22") != 0 && state != "07006") OdbcDiagnostics::Raise(connection, std::move(errors));
  const bool overflow = state == "22003" || state == "22008" || state == "22015";
  return Failed(overflow ? adFieldDataOverflow : adFieldCantConvertValue, std::move(errors));
}

// Whether a value passes `limit` bytes: what was read so far, or the length
// the driver told with the part just read (what was left before it).
bool PassesLimit(size_t read, SQLLEN got, SQLLEN indicator, size_t limit) {
  if (read > limit) return true;
  return indicator != SQL_NO_TOTAL && read - static_cast<size_t>(got) + static_cast<size_t>(indicator) > limit;
}

// Reads a value as C type `cType` (SQL_C_BINARY, SQL_C_CHAR or SQL_C_WCHAR) in
// pieces until complete; false when it is NULL. A value longer than `limit`
// bytes (0: any length) is read no further once its length, told or counted,
// passes it: `passed` is then set and `data` left empty.
bool ReadPieces(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, std::string& data, bool& failed,
                size_t limit = 0, bool* passed = nullptr) {
  static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");
  alignas(SQLWCHAR) char buffer[8192];
  // Text pieces end in a NUL of their own width.
  const SQLLEN terminator = cType == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : cType == SQL_C_CHAR ? 1 : 0;
  // Most values are short, and a driver may clear or copy the whole buffer it
  // is given: the first piece is small, the further ones large.
  SQLLEN size = 256;
  failed = false;
  data.clear();
  for (;;) {
    const SQLLEN piece = size - terminator;
    SQLLEN indicator = 0;
    const SQLRETURN rc = FaultInjection::Fails(FaultInjection::kGetData)
                             ? SQL_ERROR
                             : SQLGetData(stmt, col, cType, buffer, size, &indicator);
    size = SQLLEN(sizeof buffer);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) {
      failed = true;
      return true;
    }
    if (indicator == SQL_NULL_DATA) return false;
    const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > piece) ? piece : indicator;
    data.append(buffer, static_cast<size_t>(got));
    if (limit != 0 && PassesLimit(data.size(), got, indicator, limit)) {
      *passed = true;
      data.clear();
      return true;
    }
    if (rc == SQL_SUCCESS || got < piece) return true;
    // A long value whose length the driver tells (a photo) comes in one more
    // call straight into its place: thousands of small pieces cost more than
    // the value, and a driver may redo work for each.
    if (indicator != SQL_NO_TOTAL && cType == SQL_C_BINARY) {
      const size_t start = data.size();
      const SQLLEN rest = indicator - got;
      data.resize(start + static_cast<size_t>(rest));
      SQLLEN restIndicator = 0;
      const SQLRETURN restRc = FaultInjection::Fails(FaultInjection::kGetData)
                                   ? SQL_ERROR
                                   : SQLGetData(stmt, col, cType, &data[start], rest, &restIndicator);
      if (restRc == SQL_NO_DATA) {
        data.resize(start);
        return true;
      }
      if (!SQL_SUCCEEDED(restRc)) {
        failed = true;
        return true;
      }
      const SQLLEN restGot =
          (restIndicator == SQL_NO_TOTAL || restIndicator > rest) ? rest : std::max<SQLLEN>(restIndicator, 0);
      data.resize(start + static_cast<size_t>(restGot));
      if (restRc == SQL_SUCCESS || restGot < rest) return true;
    }
  }
}

Cell Valued(Variant value, int32_t actualSize) {
  Cell cell;
  cell.value = std::move(value);
  cell.actualSize = actualSize;
  return cell;
}

Cell DateCell(int year, int month, int day, int hour, int minute, int second, uint32_t ns) {
  double ole = 0;
  bool overflow = false;
  if (ResultReader::OleDate(year, month, day, hour, minute, second, ns, ole, overflow))
    return Valued(Variant::Date(ole), sizeof(double));
  if (overflow) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return Failed(adFieldDataOverflow, {Error(DB_E_DATAOVERFLOW, u"The date " + FromUtf8(date) +
                                                                     u" is outside the range of an OLE date.",
                                              u"ODBC", u"22018", 0)});
  }
  return Failed(adFieldCantConvertValue, DB_E_CANTCONVERTVALUE, u"The driver's value is not a valid date and time.");
}

// Reads a fixed-size value as C type `cType` into a T and makes its cell.
template <typename T, typename Make>
Cell ReadValue(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, Connection& connection, Make make) {
  T value{};
  SQLLEN indicator = 0;
  if (FaultInjection::Fails(FaultInjection::kGetData) ||
      !SQL_SUCCEEDED(SQLGetData(stmt, col, cType, &value, sizeof value, &indicator)))
    return FailedRead(stmt, connection);
  if (indicator == SQL_NULL_DATA) return Valued(Variant::Null(), 0);
  return make(value);
}

// Text comes as UTF-16 (SQL_C_WCHAR), as ADO's provider asks for it, except
// from the SQLite driver: it has no wide-character calls and gives UTF-8.
bool WideText(const Connection& connection) { return connection.DbmsName() != "SQLite"; }

// The SQLite driver makes an integer fit a narrower C type by cutting off its
// high bits (4294967297 as an SQL_C_SLONG is 1), reads text such as "12a" as
// the number it starts with (cut the same way), reads a real kept in an
// integer column only up to its point (1.0e+30 is 1), and reads a large
// integer as a double (9223372036854775807 becomes ...808). So a number
// column's values come as text and are made here what SQLite holds.
//
// SQLite keeps any 64-bit integer in any column, whatever its declared type:
// an integer is handed as the column's type where it fits, else whole as a
// 64-bit integer (VT_I8); only a read of it as something narrower can fail,
// and that read says what it was read as. A value SQLite keeps in an integer
// column that is no integer (a real such as 12.7 or 1.0e+30, or text such as
// "12a") is handed as its text, as a date the driver cannot read is: the text
// read shows it as the SIS holds it, and the integer read decides what it is.
//
// In a real column (the driver's NUMERIC, REAL, FLOAT, DOUBLE) an integer is
// handed whole as VT_I8, text that is no number as its text; a real is left to
// the driver. So is empty or blank text in any number column, which the driver
// has always read as no value. Left to the driver: false, and the caller reads
// the value again in its C type.

// Whether `text` is an integer within 64 bits: blanks around it, a sign, digits.
bool Int64Text(const std::string& text, int64_t& value) {
  size_t i = 0, n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) return false;
  unsigned __int128 magnitude = 0;
  for (; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX) + 1) return false;
  }
  if (!negative && magnitude > static_cast<unsigned __int128>(INT64_MAX)) return false;
  value = negative ? static_cast<int64_t>(-static_cast<__int128>(magnitude)) : static_cast<int64_t>(magnitude);
  return true;
}

bool BlankText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// An integer as the variant of a column of `kind`; whole as VT_I8 where that
// type cannot hold it.
Cell IntegerCell(Kind kind, int64_t value) {
  const auto within = [value](int64_t low, int64_t high) { return value >= low && value <= high; };
  switch (kind) {
    case kI2:
      if (within(INT16_MIN, INT16_MAX)) return Valued(Variant::I2(static_cast<int16_t>(value)), 2);
      break;
    case kI4:
      if (within(INT32_MIN, INT32_MAX)) return Valued(Variant::I4(static_cast<int32_t>(value)), 4);
      break;
    case kUI1:
      if (within(0, UINT8_MAX)) return Valued(Variant::UI1(static_cast<uint8_t>(value)), 1);
      break;
    case kUI2:
      if (within(0, UINT16_MAX)) return Valued(Variant::UI2(static_cast<uint16_t>(value)), 2);
      break;
    case kUI4:
      if (within(0, UINT32_MAX)) return Valued(Variant::UI4(static_cast<uint32_t>(value)), 4);
      break;
    case kUI8:
      if (value >= 0) return Valued(Variant::UI8(static_cast<uint64_t>(value)), 8);
      break;
    default: break;
  }
  return Valued(Variant::I8(value), 8);
}

bool NumberFromText(SQLHSTMT stmt, SQLUSMALLINT col, Kind kind, Connection& connection, Cell& cell) {
  std::string text;
  bool failed = false;
  if (!ReadPieces(stmt, col, SQL_C_CHAR, text, failed)) {
    cell = Valued(Variant::Null(), 0);
    return true;
  }
  if (failed) {
    cell = FailedRead(stmt, connection);
    return true;
  }
  const bool real = kind == kR4 || kind == kR8;
  int64_t value = 0;
  if (Int64Text(text, value)) {
    cell = real ? Valued(Variant::I8(value), 8) : IntegerCell(kind, value);
    return true;
  }
  if (BlankText(text)) return false;
  if (real) {
    Decimal number{};
    bool overflow = false;
    if (ResultReader::ParseDecimal(text, number, overflow) || overflow) return false;
  }
  std::u16string shown = FromUtf8(text);
  const int32_t size = static_cast<int32_t>(shown.size());
  cell = Valued(Variant::Bstr(std::move(shown)), size);
  return true;
}

bool NumberKind(int kind) { return kind >= kI2 && kind <= kR8; }

Cell ReadCell(SQLHSTMT stmt, SQLUSMALLINT col, const Column& column, Connection& connection) {
  if (NumberKind(column.kind) && !WideText(connection)) {
    Cell cell;
    if (NumberFromText(stmt, col, static_cast<Kind>(column.kind), connection, cell)) return cell;
  }
  switch (static_cast<Kind>(column.kind)) {
    case kText: {
      std::u16string text;
      bool failed = false;
      if (!ResultReader::ReadText(stmt, col, WideText(connection), text, failed)) return Valued(Variant::Null(), 0);
      if (failed) return FailedRead(stmt, connection);
      const int32_t size = static_cast<int32_t>(text.size());
      return Valued(Variant::Bstr(std::move(text)), size);
    }
    case kBinary:
    case kDecimal: {
      std::string data;
      bool failed = false;
      bool passed = false;
      if (!ReadPieces(stmt, col, column.kind == kBinary ? SQL_C_BINARY : SQL_C_CHAR, data, failed,
                      column.kind == kBinary ? column.byteLimit : 0, &passed))
        return Valued(Variant::Null(), 0);
      if (failed) return FailedRead(stmt, connection);
      if (passed)
        return Failed(adFieldTruncated, DB_E_ABORTLIMITREACHED,
                      u"The value is longer than the recordset's binary limit; it was not read.");
      if (column.kind == kBinary) {
        const int32_t size = static_cast<int32_t>(data.size());
        return Valued(Variant::Bytes(std::vector<uint8_t>(data.begin(), data.end())), size);
      }
      Decimal value{};
      bool overflow = false;
      if (ResultReader::ParseDecimal(data, value, overflow)) return Valued(Variant::Dec(value), sizeof(Decimal));
      if (overflow) {
        // The value as the driver gave it: a failed read of it names it.
        return Failed(adFieldDataOverflow, {Error(DB_E_DATAOVERFLOW, u"The decimal value " + FromUtf8(data) +
                                                                         u" does not fit a DECIMAL.",
                                                  u"ODBC", u"22018", 0)});
      }
      return Failed(adFieldCantConvertValue, DB_E_CANTCONVERTVALUE, u"The driver's decimal value is not a number.");
    }
    case kUI1:
      return ReadValue<SQLCHAR>(stmt, col, SQL_C_UTINYINT, connection, [](SQLCHAR v) { return Valued(Variant::UI1(v), 1); });
    case kI2:
      return ReadValue<SQLSMALLINT>(stmt, col, SQL_C_SSHORT, connection,
                                    [](SQLSMALLINT v) { return Valued(Variant::I2(v), 2); });
    case kUI2:
      return ReadValue<SQLUSMALLINT>(stmt, col, SQL_C_USHORT, connection,
                                     [](SQLUSMALLINT v) { return Valued(Variant::UI2(v), 2); });
    case kI4:
      return ReadValue<SQLINTEGER>(stmt, col, SQL_C_SLONG, connection,
                                   [](SQLINTEGER v) { return Valued(Variant::I4(v), 4); });
    case kUI4:
      return ReadValue<SQLUINTEGER>(stmt, col, SQL_C_ULONG, connection,
                                    [](SQLUINTEGER v) { return Valued(Variant::UI4(v), 4); });
    case kI8:
      return ReadValue<SQLBIGINT>(stmt, col, SQL_C_SBIGINT, connection,
                                  [](SQLBIGINT v) { return Valued(Variant::I8(v), 8); });
    case kUI8:
      return ReadValue<SQLUBIGINT>(stmt, col, SQL_C_UBIGINT, connection,
                                   [](SQLUBIGINT v) { return Valued(Variant::UI8(v), 8); });
    case kR4:
      return ReadValue<SQLREAL>(stmt, col, SQL_C_FLOAT, connection, [](SQLREAL v) { return Valued(Variant::R4(v), 4); });
    case kR8:
      return ReadValue<SQLDOUBLE>(stmt, col, SQL_C_DOUBLE, connection,
                                  [](SQLDOUBLE v) { return Valued(Variant::R8(v), 8); });
    case kBit:
      return ReadValue<SQLCHAR>(stmt, col, SQL_C_BIT, connection, [](SQLCHAR v) { return Valued(Variant::Bool(v != 0), 2); });
    case kDate:
      return ReadValue<SQL_DATE_STRUCT>(stmt, col, SQL_C_TYPE_DATE, connection, [](const SQL_DATE_STRUCT& v) {
        return DateCell(v.year, v.month, v.day, 0, 0, 0, 0);
      });
    case kTime:
      // A time of day is an OLE date on day 0, 1899-12-30.
      return ReadValue<SQL_TIME_STRUCT>(stmt, col, SQL_C_TYPE_TIME, connection, [](const SQL_TIME_STRUCT& v) {
        return DateCell(1899, 12, 30, v.hour, v.minute, v.second, 0);
      });
    case kTimestamp:
      return ReadValue<SQL_TIMESTAMP_STRUCT>(stmt, col, SQL_C_TYPE_TIMESTAMP, connection,
                                             [](const SQL_TIMESTAMP_STRUCT& v) {
                                               return DateCell(v.year, v.month, v.day, v.hour, v.minute, v.second,
                                                               v.fraction);
                                             });
  }
  return Valued(Variant(), 0);
}

// The SQLite driver hands a date or time it cannot read as no value, as it
// hands NULL; it gives the text again when asked. That text is kept, so a
// missing date and one that cannot be read stay apart: no date read takes a
// text for a date, and what cannot be read can be shown as it stands.
Cell WithUnreadDateText(SQLHSTMT stmt, SQLUSMALLINT col, const Column& column, Connection& connection, Cell cell) {
  const Kind kind = static_cast<Kind>(column.kind);
  if ((kind != kDate && kind != kTime && kind != kTimestamp) || cell.status != adFieldOK ||
      cell.value.vt != VT_NULL || connection.DbmsName() != "SQLite")
    return cell;
  std::u16string text;
  bool failed = false;
  if (!ResultReader::ReadText(stmt, col, false, text, failed) || failed || text.empty()) return cell;
  const int32_t size = static_cast<int32_t>(text.size());
  return Valued(Variant::Bstr(std::move(text)), size);
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::vector<Column> ResultReader::Describe(void* stmt, Connection& connection) {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) OdbcDiagnostics::Raise(connection, SQL_HANDLE_STMT, stmt);
  std::vector<Column> columns;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    std::string name(256, '\0');
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeCol(stmt, i, reinterpret_cast<SQLCHAR*>(&name[0]), static_cast<SQLSMALLINT>(name.size()),
                                  &nameLength, &sqlType, &size, &digits, &nullable);
    if (SQL_SUCCEEDED(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
      name.assign(static_cast<size_t>(nameLength) + 1, '\0');
      rc = SQLDescribeCol(stmt, i, reinterpret_cast<SQLCHAR*>(&name[0]), static_cast<SQLSMALLINT>(name.size()),
                          &nameLength, &sqlType, &size, &digits, &nullable);
    }
    if (!SQL_SUCCEEDED(rc)) OdbcDiagnostics::Raise(connection, SQL_HANDLE_STMT, stmt);
    name.resize(static_cast<size_t>(nameLength));
    SQLLEN isUnsigned = SQL_FALSE;
    SQLColAttribute(stmt, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
    const TypeInfo info = Map(sqlType, isUnsigned == SQL_TRUE, size);
    Column column;
    column.name = FromUtf8(name);
    column.type = info.type;
    column.kind = info.kind;
    if (info.fixed) column.attributes |= adFldFixed;
    if (info.isLong) column.attributes |= adFldLong;
    if (nullable == SQL_NULLABLE) column.attributes |= adFldIsNullable | adFldMayBeNull;
    if (nullable == SQL_NULLABLE_UNKNOWN) column.attributes |= adFldMayBeNull;
    columns.push_back(std::move(column));
  }
  return columns;
}

void ResultReader::ReadRow(void* stmt, const std::vector<Column>& columns, Connection& connection, RowStore& rows) {
  // Text goes from the driver's bytes into the row as they come, without a
  // Variant on the way; the read buffer stays for the next value.
  static thread_local std::string data;
  const bool wide = WideText(connection);
  rows.BeginRow();
  try {
    for (size_t i = 0; i < columns.size(); ++i) {
      const SQLUSMALLINT col = static_cast<SQLUSMALLINT>(i + 1);
      if (columns[i].kind != kText) {
        rows.AddCell(
            WithUnreadDateText(stmt, col, columns[i], connection, ReadCell(stmt, col, columns[i], connection)));
        continue;
      }
      bool failed = false;
      if (!ReadPieces(stmt, col, wide ? SQL_C_WCHAR : SQL_C_CHAR, data, failed))
        rows.AddCell(Valued(Variant::Null(), 0));
      else if (failed)
        rows.AddCell(FailedRead(stmt, connection));
      else if (wide)
        rows.AddText(reinterpret_cast<const char16_t*>(data.data()), data.size() / sizeof(char16_t));
      else
        rows.AddUtf8Text(data.data(), data.size());
    }
  } catch (...) {
    rows.AbandonRow();
    throw;
  }
  rows.EndRow();
}

bool ResultReader::ReadText(void* stmt, unsigned short column, bool wide, std::u16string& text, bool& failed) {
  std::string data;
  text.clear();
  if (!ReadPieces(stmt, column, wide ? SQL_C_WCHAR : SQL_C_CHAR, data, failed)) return false;
  if (failed) return true;
  if (wide) {
    text.resize(data.size() / sizeof(char16_t));
    std::memcpy(&text[0], data.data(), text.size() * sizeof(char16_t));
  } else {
    text = FromUtf8(data);
  }
  return true;
}

bool ResultReader::OleDate(int year, int month, int day, int hour, int minute, int second, uint32_t nanoseconds,
                           double& oleDate, bool& overflow) {
  overflow = false;
  if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || nanoseconds >= 1000000000u)
    return false;
  if (day > XDate::DaysInMonth(month, year)) return false;
  if (year < 100 || year > 9999) {
    overflow = true;
    return false;
  }
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                       DaysFromCivil(1899, 12, 30);
  const double fraction = (hour * 3600.0 + minute * 60.0 + second + nanoseconds / 1e9) / 86400.0;
  // Before 1899-12-30 the fraction still counts forward from midnight while the
  // day part is negative: 1899-12-29 06:00 is -1.25.
  oleDate = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  // Far from 1899-12-30 the double has no room for the last fraction of a
  // second beside the day number and rounds it up to a whole day: the instant
  // stays on its own day, at the last value before the next.
  const double next = days >= 0 ? static_cast<double>(days) + 1 : static_cast<double>(days) - 1;
  if (std::fabs(oleDate) >= std::fabs(next)) oleDate = std::nextafter(next, static_cast<double>(days));
  return true;
}

bool ResultReader::ParseDecimal(const std::string& text, Decimal& value, bool& overflow) {
  using u128 = unsigned __int128;
  const u128 limit = u128(1) << 96;
  overflow = false;
  size_t i = 0, n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  u128 magnitude = 0;
  int scale = 0;
  bool digits = false;
  for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    digits = true;
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude >= limit) overflow = true;
    if (overflow) magnitude = 0;
  }
  if (i < n && text[i] == '.') {
    for (++i; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      digits = true;
      const u128 next = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
      if (next < limit && scale < 28) {  // further digits are below what a DECIMAL holds
        magnitude = next;
        ++scale;
      }
    }
  }
  if (!digits) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    int exponent = 0;
    bool exponentDigits = false;
    for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      exponentDigits = true;
      if (exponent < 1000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (!exponentDigits) return false;
    scale += negativeExponent ? exponent : -exponent;
  }
  if (i != n) return false;
  if (overflow) return false;
  for (; scale < 0; ++scale) {
    magnitude *= 10;
    if (magnitude >= limit) {
      overflow = true;
      return false;
    }
  }
  for (; scale > 28; --scale) magnitude /= 10;
  value.scale = static_cast<uint8_t>(scale);
  value.sign = negative && magnitude != 0 ? Decimal::DECIMAL_NEG : 0;
  value.hi32 = static_cast<uint32_t>(magnitude >> 64);
  value.lo64 = static_cast<uint64_t>(magnitude);
  return true;
}

}  // namespace ado
