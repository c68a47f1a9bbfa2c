// An ADO Recordset over one ODBC statement.
//
// Open runs the statement on the active connection. A static cursor (asked for
// directly, or implied by the client cursor location, as in ADO) fetches every
// row at Open and frees the statement, so the connection is free again and
// RecordCount is the number of rows. A forward-only cursor keeps the statement
// and fetches one row per MoveNext; its RecordCount is -1, and MoveFirst away
// from the first row runs the statement again, as ADO's provider does. Other
// cursor types are served as static, and every lock type as read-only (the
// properties report what was used).
//
// Misuse raises ADO's own errors: adErrObjectClosed on a closed recordset,
// adErrObjectOpen when opening an open one, adErrInvalidConnection without an
// open connection, adErrNoCurrentRecord when moving past the end.
//
// Created through Create; Fields and Field keep a counted reference to it. It
// keeps one to its connection while open. One thread; no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/AdoTypes.h"
#include "ado/ResultReader.h"
#include "ado/RowStore.h"
#include "ado/Variant.h"

namespace ado {

class Connection;
class Fields;

class Recordset : public std::enable_shared_from_this<Recordset> {
  struct Key {};

 public:
  static std::shared_ptr<Recordset> Create();
  explicit Recordset(Key);
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // The three settings may change only while closed (else adErrObjectOpen).
  int32_t GetCursorLocation() const { return cursorLocation_; }
  void PutCursorLocation(int32_t location);
  int32_t GetCursorType() const { return cursorType_; }
  void PutCursorType(int32_t type);
  int32_t GetLockType() const { return lockType_; }
  void PutLockType(int32_t type);

  // Runs the SQL text in `source` (a VT_BSTR) on `activeConnection`. A cursor or
  // lock type of -1 keeps the property's value; options adCmdText,
  // adCmdUnspecified or adCmdUnknown. A statement that gives no result leaves
  // the recordset closed. Driver failures fill the connection's Errors.
  void Open(const Variant& source, const std::shared_ptr<Connection>& activeConnection,
            int32_t cursorType = adOpenUnspecified, int32_t lockType = adLockUnspecified,
            int32_t options = adCmdUnspecified);

  int32_t GetState() const { return open_ ? adStateOpen : adStateClosed; }
  int32_t GetRecordCount() const;
  // True before the first record: only in an empty result here.
  bool GetBOF() const;
  // True after the last record (and in an empty result).
  bool GetEOF() const;
  void MoveFirst();
  void MoveNext();
  void Close();

  Fields GetFields();

  // Bytes held for the rows (not ADO's): every row of a static cursor, the
  // current one of a forward-only cursor.
  size_t BytesHeld() const { return rows_.BytesHeld(); }

  // The longest binary value read, in bytes (not ADO's; 0, the default, for
  // any length); may change only while closed. A longer value is read no
  // further once its length (told by the driver with the first part, or
  // counted) passes the limit: its field has no value and the status
  // adFieldTruncated, so memory stays bounded by the limit, not by the value.
  size_t GetBinaryLimit() const { return binaryLimit_; }
  void PutBinaryLimit(size_t bytes);

 private:
  friend class Connection;
  friend class Field;
  friend class Fields;

  // Closes without raising: the connection is closing, or the recordset goes.
  void Release();
  // The column and the cell of the current record (adErrObjectClosed,
  // adErrNoCurrentRecord, adErrItemNotFound as ADO raises them).
  const Column& ColumnAt(int32_t ordinal, const char16_t* source) const;
  Cell CellAt(int32_t ordinal, const char16_t* source) const;
  bool HasCurrent() const;
  // Forward-only: executes the statement and fetches its first row.
  void Execute();
  // Forward-only: fetches the next row; false at the end.
  bool FetchNext();
  void FreeStatement();

  int32_t cursorLocation_ = adUseServer;
  int32_t cursorType_ = adOpenForwardOnly;
  int32_t lockType_ = adLockReadOnly;
  size_t binaryLimit_ = 0;

  bool open_ = false;
  std::shared_ptr<Connection> connection_;  // while open
  void* stmt_ = nullptr;                    // forward-only: the open statement
  std::string sql_;                         // forward-only: run again by MoveFirst
  std::vector<Column> columns_;
  // Static: every row. Forward-only: the current row only, none at the end.
  RowStore rows_;
  // Static: index of the current row (rows_.size() at EOF). Forward-only: how
  // many rows were fetched before the current one.
  size_t position_ = 0;
  bool empty_ = false;  // the result has no rows: BOF and EOF both true
  // Where the next GetChunk of each field starts; reset when the record changes.
  std::vector<size_t> chunkOffsets_;
};

}  // namespace ado
