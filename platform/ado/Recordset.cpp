/*
 * Runs a statement on a connection's ODBC handle and shows its rows either as a static cursor,
 * which fetches every row into rows_ during Open, or as a forward-only one, which keeps the
 * statement in stmt_ and holds only the current row. position_ counts records in both modes but
 * indexes rows_ only for the static one. Release frees the statement and the rows and detaches
 * from the connection; it runs on Close, on a failure inside Open and in the destructor. Field and
 * Fields reach ColumnAt, CellAt, HasCurrent and chunkOffsets_ directly.
 */
#include "ado/Recordset.h"

#include <sql.h>
#include <sqlext.h>

#include "ado/AdoError.h"
#include "ado/Connection.h"
#include "ado/FaultInjection.h"
#include "ado/Fields.h"
#include "ado/OdbcDiagnostics.h"

namespace ado {

namespace {

constexpr const char16_t* kSource = u"ADODB.Recordset";

// Frees a statement handle unless it was handed on.
struct StatementGuard {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  ~StatementGuard() {
    if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }
};

// SQL_NO_DATA counts as a successful run because SQLExecDirect may return it for a statement that
// affects no rows.
bool Ran(SQLRETURN rc) { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }

}  // namespace

// Create hands out a shared_ptr, which GetFields needs for shared_from_this.
std::shared_ptr<Recordset> Recordset::Create() { return std::make_shared<Recordset>(Key{}); }

Recordset::Recordset(Key) {}

Recordset::~Recordset() { Release(); }

void Recordset::PutCursorLocation(int32_t location) {
  if (open_) AdoError::Raise(adErrObjectOpen, kSource);
  if (location != adUseServer && location != adUseClient) AdoError::Raise(adErrInvalidArgument, kSource);
  cursorLocation_ = location;
}

void Recordset::PutCursorType(int32_t type) {
  if (open_) AdoError::Raise(adErrObjectOpen, kSource);
  if (type < adOpenForwardOnly || type > adOpenStatic) AdoError::Raise(adErrInvalidArgument, kSource);
  cursorType_ = type;
}

void Recordset::PutLockType(int32_t type) {
  if (open_) AdoError::Raise(adErrObjectOpen, kSource);
  // Any value is accepted here; Open replaces it with adLockReadOnly.
  lockType_ = type;
}

void Recordset::PutBinaryLimit(size_t bytes) {
  if (open_) AdoError::Raise(adErrObjectOpen, kSource);
  binaryLimit_ = bytes;
}

void Recordset::Open(const Variant& source, const std::shared_ptr<Connection>& activeConnection, int32_t cursorType,
                     int32_t lockType, int32_t options) {
  if (open_) AdoError::Raise(adErrObjectOpen, kSource);
  // The arguments are stored through the setters before the connection is checked, so they stay
  // set even when Open then raises.
  if (cursorType != adOpenUnspecified) PutCursorType(cursorType);
  if (lockType != adLockUnspecified) PutLockType(lockType);
  if (options != adCmdText && options != adCmdUnspecified && options != adCmdUnknown)
    AdoError::Raise(adErrInvalidArgument, kSource);
  if (!activeConnection || activeConnection->GetState() != adStateOpen)
    AdoError::Raise(adErrInvalidConnection, kSource);
  if (source.vt != VT_BSTR) AdoError::Raise(adErrInvalidArgument, kSource);
  // For example, adUseClient with adOpenForwardOnly, or any cursor type other than forward-only on
  // the server, opens as adOpenStatic; only server-side forward-only keeps the statement live.
  if (cursorLocation_ == adUseClient || cursorType_ != adOpenForwardOnly) cursorType_ = adOpenStatic;
  lockType_ = adLockReadOnly;

  Connection& connection = *activeConnection;
  // Errors are cleared first so that they show only this operation's records, including the
  // warnings kept after SQL_SUCCESS_WITH_INFO.
  connection.SetErrors({});
  std::string sql = connection.StatementText(source.bstrVal);
  StatementGuard stmt;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.DbcHandle(), &stmt.handle)))
    OdbcDiagnostics::Raise(connection, SQL_HANDLE_DBC, connection.DbcHandle());
  // The CommandTimeout in seconds is passed as the pointer value, which is how ODBC takes integer
  // attributes.
  SQLSetStmtAttr(stmt.handle, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connection.GetCommandTimeout())), 0);
  const SQLRETURN rc = FaultInjection::Fails(FaultInjection::kExecute)
                           ? SQL_ERROR
                           : SQLExecDirect(stmt.handle, reinterpret_cast<SQLCHAR*>(&sql[0]),
                                           static_cast<SQLINTEGER>(sql.size()));
  if (!Ran(rc)) OdbcDiagnostics::Raise(connection, SQL_HANDLE_STMT, stmt.handle);
  if (rc == SQL_SUCCESS_WITH_INFO) connection.SetErrors(OdbcDiagnostics::Read(SQL_HANDLE_STMT, stmt.handle));

  columns_ = ResultReader::Describe(stmt.handle, connection);
  // On this early return the guard frees the statement handle.
  if (columns_.empty()) return;  // no result: the recordset stays closed, as in ADO
  for (Column& column : columns_) column.byteLimit = binaryLimit_;
  rows_.Clear();
  position_ = 0;
  // The connection is set before fetching so that FetchNext can raise through it; Release in the
  // catch then clears it, and because open_ is still false it does not detach.
  connection_ = activeConnection;
  try {
    if (cursorType_ == adOpenStatic) {
      for (;;) {
        const SQLRETURN fetched =
            FaultInjection::Fails(FaultInjection::kFetch) ? SQL_ERROR : SQLFetch(stmt.handle);
        if (fetched == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(fetched)) OdbcDiagnostics::Raise(connection, SQL_HANDLE_STMT, stmt.handle);
        ResultReader::ReadRow(stmt.handle, columns_, connection, rows_);
      }
      empty_ = rows_.RowCount() == 0;
    } else {
      // Ownership moves to stmt_, and the guard is emptied so its destructor leaves the handle
      // alone.
      stmt_ = stmt.handle;
      stmt.handle = SQL_NULL_HSTMT;
      sql_ = std::move(sql);
      // The first row is fetched at once so that BOF and EOF are known right after Open.
      empty_ = !FetchNext();
    }
  } catch (...) {
    Release();
    throw;
  }
  chunkOffsets_.assign(columns_.size(), 0);
  open_ = true;
  connection.Attach(this);
}

int32_t Recordset::GetRecordCount() const {
  if (!open_) AdoError::Raise(adErrObjectClosed, kSource);
  // A forward-only cursor does not know its count, so it reports -1.
  return cursorType_ == adOpenStatic ? static_cast<int32_t>(rows_.RowCount()) : -1;
}

bool Recordset::GetBOF() const {
  if (!open_) AdoError::Raise(adErrObjectClosed, kSource);
  // BOF is true only for a recordset with no rows.
  return empty_;
}

bool Recordset::GetEOF() const {
  if (!open_) AdoError::Raise(adErrObjectClosed, kSource);
  return !HasCurrent();
}

void Recordset::MoveFirst() {
  if (!open_) AdoError::Raise(adErrObjectClosed, kSource);
  if (empty_) AdoError::Raise(adErrNoCurrentRecord, kSource);
  chunkOffsets_.assign(columns_.size(), 0);
  // A forward-only cursor already on its first row stays where it is; from any later position the
  // statement must run again, because the cursor cannot move back.
  if (cursorType_ == adOpenStatic || (position_ == 0 && HasCurrent())) {
    position_ = 0;
    return;
  }
  Execute();
}

void Recordset::MoveNext() {
  if (!open_) AdoError::Raise(adErrObjectClosed, kSource);
  if (!HasCurrent()) AdoError::Raise(adErrNoCurrentRecord, kSource);
  chunkOffsets_.assign(columns_.size(), 0);
  // On a static cursor, the position past the last row is EOF. On a forward-only one, a fetch that
  // finds no data leaves rows_ empty, which HasCurrent reports as EOF.
  ++position_;
  if (cursorType_ != adOpenStatic) FetchNext();
}

void Recordset::Close() {
  if (!open_) AdoError::Raise(adErrObjectClosed, kSource);
  Release();
}

Fields Recordset::GetFields() { return Fields(shared_from_this()); }

void Recordset::Release() {
  FreeStatement();
  rows_ = RowStore();  // the memory goes with the rows
  // Detach is called only when the recordset is open, because a failed Open never attached it.
  if (open_) connection_->Detach(this);
  open_ = false;
  connection_.reset();
}

const Column& Recordset::ColumnAt(int32_t ordinal, const char16_t* source) const {
  if (!open_) AdoError::Raise(adErrObjectClosed, source);
  if (ordinal < 0 || static_cast<size_t>(ordinal) >= columns_.size()) AdoError::Raise(adErrItemNotFound, source);
  return columns_[static_cast<size_t>(ordinal)];
}

Cell Recordset::CellAt(int32_t ordinal, const char16_t* source) const {
  // This call is made only for its checks, which raise for a closed recordset or a bad ordinal
  // before any row is read.
  ColumnAt(ordinal, source);
  if (!HasCurrent()) AdoError::Raise(adErrNoCurrentRecord, source);
  // For a forward-only cursor, rows_ holds just the current row, so it is always row 0.
  return rows_.CellAt(cursorType_ == adOpenStatic ? position_ : 0, static_cast<size_t>(ordinal));
}

bool Recordset::HasCurrent() const {
  return cursorType_ == adOpenStatic ? position_ < rows_.RowCount() : rows_.RowCount() != 0;
}

void Recordset::Execute() {
  Connection& connection = *connection_;
  connection.SetErrors({});
  // Closing the cursor from the earlier run lets the same handle execute again.
  SQLFreeStmt(stmt_, SQL_CLOSE);
  const SQLRETURN rc = FaultInjection::Fails(FaultInjection::kExecute)
                           ? SQL_ERROR
                           : SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(&sql_[0]),
                                           static_cast<SQLINTEGER>(sql_.size()));
  if (!Ran(rc)) OdbcDiagnostics::Raise(connection, SQL_HANDLE_STMT, stmt_);
  position_ = 0;
  empty_ = !FetchNext();
}

bool Recordset::FetchNext() {
  // rows_ is cleared before the fetch so that a failed or empty fetch leaves no current row.
  rows_.Clear();
  const SQLRETURN rc = FaultInjection::Fails(FaultInjection::kFetch) ? SQL_ERROR : SQLFetch(stmt_);
  if (rc == SQL_NO_DATA) return false;
  if (!SQL_SUCCEEDED(rc)) OdbcDiagnostics::Raise(*connection_, SQL_HANDLE_STMT, stmt_);
  ResultReader::ReadRow(stmt_, columns_, *connection_, rows_);
  return true;
}

void Recordset::FreeStatement() {
  if (stmt_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
  stmt_ = nullptr;
  sql_.clear();
}

}  // namespace ado
