/*
 * Collects diagnostic records either from a pending injected failure or from SQLGetDiagRec on a
 * handle. It turns their UTF-8 text into UTF-16 Errors and maps the first SQLSTATE to one HRESULT
 * that all the records share. Raise then stores those Errors on the connection and throws a
 * ComError built from the first.
 */
#include "ado/OdbcDiagnostics.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/FaultInjection.h"

namespace ado {

namespace {

std::u16string FromUtf8(const char* text, size_t size) {
  return QString::fromUtf8(text, static_cast<int>(size)).toStdU16String();
}

}  // namespace

HRESULT OdbcDiagnostics::HResultFor(const std::string& sqlState) {
  if (sqlState == "42S02") return DB_E_NOTABLE;
  if (sqlState == "42000" || sqlState == "42S22") return DB_E_ERRORSINCOMMAND;
  // Any SQLSTATE of class 22, for example 22003, maps here; the empty state left when there are no
  // records falls through to E_FAIL.
  if (sqlState.compare(0, 2, "22") == 0) return DB_E_CANTCONVERTVALUE;
  if (sqlState == "HYT00") return DB_E_ABORTLIMITREACHED;
  if (sqlState == "28000") return DB_SEC_E_AUTH_FAILED;
  return E_FAIL;
}

std::vector<Error> OdbcDiagnostics::Read(short handleType, void* handle, std::string* sqlState) {
  struct Record {
    std::string state;
    SQLINTEGER native;
    std::string text;
  };
  std::vector<Record> records;
  std::string injectedState, injectedText;
  // A pending injected record takes the place of the handle's records and is read even when the
  // handle is null.
  if (FaultInjection::TakePending(injectedState, injectedText)) {
    records.push_back({injectedState, 0, injectedText});
  } else if (handle != nullptr) {
    // Records are numbered from 1, and the loop ends at the first call that does not succeed,
    // normally SQL_NO_DATA after the last record.
    for (SQLSMALLINT i = 1;; ++i) {
      SQLCHAR state[6] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      std::string text(512, '\0');
      SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, reinterpret_cast<SQLCHAR*>(&text[0]),
                                   static_cast<SQLSMALLINT>(text.size()), &length);
      // length does not count the terminating NUL, so a 600-byte message cut off in the 512-byte
      // buffer is read again into 601 bytes.
      if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        rc = SQLGetDiagRec(handleType, handle, i, state, &native, reinterpret_cast<SQLCHAR*>(&text[0]),
                           static_cast<SQLSMALLINT>(text.size()), &length);
      }
      if (!SQL_SUCCEEDED(rc)) break;
      // Clamping keeps the buffer's NUL out of the text when the message was still cut off.
      text.resize(std::min(static_cast<size_t>(length), text.size() - 1));
      records.push_back({reinterpret_cast<const char*>(state), native, text});
    }
  }
  const std::string first = records.empty() ? std::string() : records.front().state;
  if (sqlState != nullptr) *sqlState = first;
  const HRESULT number = HResultFor(first);
  std::vector<Error> errors;
  for (const Record& r : records)
    errors.emplace_back(number, FromUtf8(r.text.data(), r.text.size()), u"ODBC",
                        FromUtf8(r.state.data(), r.state.size()), static_cast<int32_t>(r.native));
  return errors;
}

void OdbcDiagnostics::Raise(Connection& connection, short handleType, void* handle) {
  Raise(connection, Read(handleType, handle));
}

void OdbcDiagnostics::Raise(Connection& connection, std::vector<Error> errors) {
  if (errors.empty())
    errors.emplace_back(E_FAIL, u"The ODBC driver reported a failure without a diagnostic record.", u"ODBC",
                        u"HY000", 0);
  // The first record is copied before the vector is moved into the connection, so the exception is
  // built from the copy.
  const Error first = errors.front();
  connection.SetErrors(std::move(errors));
  throw ComError(first.GetNumber(), first.GetSource(), first.GetDescription());
}

}  // namespace ado
