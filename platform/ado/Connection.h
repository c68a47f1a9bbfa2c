// An ADO Connection over an ODBC connection (unixODBC).
//
// Open translates the ADO connection string (see ConnectionString) and connects
// with SQLDriverConnect without a prompt; ConnectionTimeout becomes the login
// time-out and CommandTimeout the query time-out of every statement. The string,
// and the completed one the driver could give back, are never logged, kept or
// shown. An ODBC failure fills the Errors collection and throws ComError.
//
// The engine writes SQL Server's " WITH (NOLOCK) " table hint after each table.
// Unless the driver reports the DBMS as Microsoft SQL Server (SQL_DBMS_NAME, read
// once at Open), each such hint is replaced by " " just before the statement runs
// (other servers refuse it); one inside a string literal or a quoted name stays.
// The text the engine built and logged is not touched.
//
// Created through Create (recordsets keep a counted reference to it, as ADO's
// do). Closing it closes the recordsets still open on it. One thread; no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/AdoTypes.h"
#include "ado/Errors.h"

namespace ado {

class Recordset;

class Connection : public std::enable_shared_from_this<Connection> {
  struct Key {};

 public:
  static std::shared_ptr<Connection> Create();
  explicit Connection(Key);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // ConnectMode; adModeRead asks the driver for a read-only connection. Settable
  // only while closed (else adErrObjectOpen).
  int32_t GetMode() const { return mode_; }
  void PutMode(int32_t mode);
  // Seconds; 0 waits without limit. The login time-out: settable only while closed.
  int32_t GetConnectionTimeout() const { return connectionTimeout_; }
  void PutConnectionTimeout(int32_t seconds);
  // Seconds; 0 waits without limit. Applies to statements run from then on.
  int32_t GetCommandTimeout() const { return commandTimeout_; }
  void PutCommandTimeout(int32_t seconds);

  // Connects. A user ID or password given here overrides the string's own.
  // Options are accepted and ignored (every open is synchronous).
  void Open(const std::u16string& connectionString, const std::u16string& userId = u"",
            const std::u16string& password = u"", int32_t options = -1);

  // adStateOpen or adStateClosed.
  int32_t GetState() const { return dbc_ != nullptr ? adStateOpen : adStateClosed; }

  // Closes the recordsets open on it and disconnects; adErrObjectClosed when closed.
  void Close();

  // The driver's records of the last operation that reported any.
  const Errors& GetErrors() const { return errors_; }

  // The DBMS name the driver reported at Open (SQL_DBMS_NAME), empty when closed.
  const std::string& DbmsName() const { return dbmsName_; }

  // The statement text (UTF-8) as it goes to a DBMS of that name: unchanged for
  // "Microsoft SQL Server"; for any other, every " WITH (NOLOCK) " that stands
  // outside a string literal ('...') and a quoted name ("..." or [...]) replaced
  // by " ".
  static std::string TextForDbms(const std::string& dbmsName, const std::string& text);

 private:
  friend class OdbcDiagnostics;
  friend class Recordset;

  void SetErrors(std::vector<Error> errors) { errors_ = Errors(std::move(errors)); }
  // The statement text as it goes to the driver (UTF-8, table hints adjusted).
  std::string StatementText(const std::u16string& sql) const;
  void* DbcHandle() const { return dbc_; }
  void Attach(Recordset* recordset);
  void Detach(Recordset* recordset);
  void FreeHandles();

  int32_t mode_ = adModeUnknown;
  int32_t connectionTimeout_ = 15;
  int32_t commandTimeout_ = 30;
  Errors errors_;
  std::string dbmsName_;
  void* env_ = nullptr;  // SQLHENV while open
  void* dbc_ = nullptr;  // SQLHDBC while open; null means closed
  std::vector<Recordset*> recordsets_;  // the open recordsets on this connection
};

}  // namespace ado
