// Turns what an ODBC call reported into ADO's terms: the diagnostic records
// become the connection's Errors, their first SQLSTATE picks the HRESULT.
// Internal to the ADO stand-in: the one place that reads ODBC diagnostics.
#pragma once

#include <string>
#include <vector>

#include "ado/AdoTypes.h"
#include "ado/Error.h"

namespace ado {

class Connection;

class OdbcDiagnostics {
 public:
  // The HRESULT that ADO reports for an SQLSTATE.
  static HRESULT HResultFor(const std::string& sqlState);

  // The diagnostic records of an ODBC handle (SQLGetDiagRec), each numbered with
  // the HRESULT of the first one's SQLSTATE; `sqlState` gets that SQLSTATE.
  static std::vector<Error> Read(short handleType, void* handle, std::string* sqlState = nullptr);

  // Makes the records of the handle the connection's Errors and throws the
  // ComError of the first (E_FAIL with a text of its own when there is none).
  [[noreturn]] static void Raise(Connection& connection, short handleType, void* handle);

  // Makes the records the connection's Errors and throws the ComError of the first.
  [[noreturn]] static void Raise(Connection& connection, std::vector<Error> errors);
};

}  // namespace ado
