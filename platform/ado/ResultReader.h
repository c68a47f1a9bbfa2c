// Describes the columns of an executed ODBC statement in ADO's terms and reads
// its rows into VARIANTs. Internal to the ADO stand-in.
//
// Every column of a row is read with SQLGetData, in order; long text and binary
// values are read in pieces until complete. Text arrives as UTF-16 (SQL_C_WCHAR),
// as ADO delivers it; only the SQLite driver, which has no wide-character calls,
// gives it as UTF-8 (SQL_C_CHAR), made UTF-16 here. A value the driver cannot
// convert, or that has no VARIANT form (a date outside the OLE range, a
// decimal beyond 96 bits), is not an error of the row: its cell gets a field
// status and the driver's records, and only a read of that value fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ado/Error.h"
#include "ado/Variant.h"

namespace ado {

class Connection;
class RowStore;

struct Column {
  std::u16string name;
  int32_t type = 0;        // DataTypeEnum
  int32_t attributes = 0;  // FieldAttributeEnum bits
  int kind = 0;            // how the value is fetched (ResultReader's own)
  size_t byteLimit = 0;    // binary: a longer value is not read (0: any length)
};

struct Cell {
  Variant value;
  int32_t status = 0;      // FieldStatusEnum
  int32_t actualSize = 0;  // bytes of binary, UTF-16 units of text, size of a fixed value
  std::vector<Error> errors;  // why the value could not be converted
};

using Row = std::vector<Cell>;

class ResultReader {
 public:
  // The columns of the statement's result; none for a statement without one.
  static std::vector<Column> Describe(void* stmt, Connection& connection);

  // Adds the current row (after SQLFetch) to `rows`. A failure that is not
  // about one value fills the connection's Errors and throws ComError (the
  // row is not added).
  static void ReadRow(void* stmt, const std::vector<Column>& columns, Connection& connection, RowStore& rows);

  // Reads a text column of the current row in pieces until complete: UTF-16
  // (SQL_C_WCHAR) when `wide`, else UTF-8 (SQL_C_CHAR) made UTF-16. False when
  // it is NULL; `failed` is set when SQLGetData failed (its records are on the
  // statement).
  static bool ReadText(void* stmt, unsigned short column, bool wide, std::u16string& text, bool& failed);

  // The OLE date of a calendar date and time; false when the parts are not a
  // valid date and time. `overflow` is set when the year is outside 100 to 9999.
  static bool OleDate(int year, int month, int day, int hour, int minute, int second, uint32_t nanoseconds,
                      double& oleDate, bool& overflow);

  // A DECIMAL from a decimal text ("-12.50", "1e3"); false when the text is not
  // a number, `overflow` set when it does not fit 96 bits at scale 0 to 28.
  static bool ParseDecimal(const std::string& text, Decimal& value, bool& overflow);
};

}  // namespace ado
