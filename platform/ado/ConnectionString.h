// Reads an ADO connection string the way the OLE DB provider for ODBC reads it
// and writes the ODBC connection string for SQLDriverConnect.
//
// Input: "key=value" pairs separated by ";"; keys without regard to case, "=="
// inside a key for a "="; a value in double or single quotes may hold ";" (the
// quote itself doubled inside); blanks around keys and unquoted values are
// dropped; a repeated key keeps its last value.
// Output: Data Source -> DSN, Database and Initial Catalog -> DATABASE, User ID ->
// UID, Password -> PWD; Provider and Persist Security Info belong to the OLE DB
// layer and are dropped; every other key passes through. A value holding ";",
// "{", "}" or "=" (or blanks at either end) goes in braces with "}" doubled, so
// that no value can add a keyword. Text is UTF-8.
//
// Both strings may carry a password: nothing here logs or keeps them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ado {

class ConnectionString {
 public:
  // ODBC keyword and value pairs in order of first appearance; false when the
  // text is not a well-formed connection string.
  static bool Parse(const std::u16string& text, std::vector<std::pair<std::string, std::string>>& pairs);

  // The ODBC connection string for an ADO one; false when it is not well formed
  // or names a keyword that ODBC cannot carry.
  static bool ToOdbc(const std::u16string& text, std::string& odbc);

  // A value as it must stand in an ADO connection string to be read back
  // unchanged: in double quotes (inner ones doubled) when it holds ";", a quote,
  // blanks at either end or a leading "="; otherwise unchanged.
  static std::u16string Quote(const std::u16string& value);

  // The value as ODBC needs it (see above).
  static std::string OdbcValue(const std::string& value);
};

}  // namespace ado
