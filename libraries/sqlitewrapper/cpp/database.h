// A thin object layer over the SQLite 3 C interface: a connection that opens or
// creates a database file with the settings every caller needs (Database), a
// prepared statement with row stepping and column access by name (Query), and
// one exception family (SqlError and its subclasses, all XExceptions) through
// which every engine failure and every misuse of the layer is reported.
//
// Every text the layer keeps is a SqlString, allocated with the engine's
// allocator. Only this layer calls the engine.
//
// One thread; no locks. A connection is never shared between threads.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>

#include "XException.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

// An owned, NUL-terminated text from the engine's allocator; null stands for
// an absent text.
class SqlString {
public:
    SqlString() = default;
    SqlString(const SqlString& other);
    SqlString& operator=(const SqlString& other);
    ~SqlString();

    // Takes the result of the engine's formatter (null when formatting failed).
    void Format(const char* format, va_list args);
    // Takes over text, which the engine's allocator made.
    void Take(char* text);
    // Copies text (StrDup).
    void Copy(const char* text);
    // The text; the empty text when null.
    const char* Get() const { return text_ ? text_ : ""; }
    // The text; null when absent.
    const char* Ptr() const { return text_; }
    void Release();

private:
    char* text_ = nullptr;
};

// A fresh engine-allocated copy of text; null for a null or empty text.
char* StrDup(const char* text);

// A failure of the engine or a misuse of the layer. The message reads
// "Sql Error: " + engine text + " (" + what + ") (" + where + ")"; the code is
// the engine's (extended) result code, or -1 or 101 for the layer's own checks;
// the detail is the engine's text (null when there is none).
class SqlError : public XException {
public:
    SqlError(const char* message, const char* where, int code, const char* errmsg,
             const char* what, int systemErrno = 0);
    SqlError(const SqlError& other);
    ~SqlError() override;

    // The failing operation ("sqlite::Query::Step", ...); empty when none.
    const char* Where() const { return where_.Get(); }
    // The engine's error text; empty when none.
    const char* ErrMsg() const { return errmsg_.Get(); }
    // The layer's own description of the failure; empty when none.
    const char* What() const { return what_.Get(); }
    // The code as the engine gives it (so -1 reads as -1).
    int Result() const { return static_cast<int>(Code()); }
    // The system's errno under an I/O error or a file that could not be
    // opened, and under damage reported after a call on the database file
    // failed (the engine reports a read refused with EIO as damage); 0 when
    // none.
    int SystemErrno() const { return systemErrno_; }
    // Whether the system under the database failed (an I/O error, a full
    // disk, no memory, a file that cannot be opened, damage reported for a
    // call on the file that failed), as against an answer about what the
    // database holds (no such table, a damaged file, a constraint): a read
    // that failed so tells nothing of the database.
    bool IsSystemFailure() const;
    // The cause as messages quote it after a path: "No space left on device"
    // for a full disk, the system's text alone for damage reported for a call
    // that failed, else the engine's text with the system's own after it when
    // there is an errno ("disk I/O error: Input/output error").
    std::string Cause() const;

private:
    SqlError& operator=(const SqlError&) = delete;

    SqlString where_;
    SqlString errmsg_;
    SqlString what_;
    int systemErrno_;
};

// The subclasses chosen by the primary result code (the low byte of the code).
class PermError : public SqlError {  // SQLITE_PERM
public:
    using SqlError::SqlError;
};
class AbortError : public SqlError {  // SQLITE_ABORT
public:
    using SqlError::SqlError;
};
class BusyError : public SqlError {  // SQLITE_BUSY
public:
    using SqlError::SqlError;
};
class IOError : public SqlError {  // SQLITE_IOERR
public:
    using SqlError::SqlError;
};
class DataTypeMismatchError : public SqlError {  // SQLITE_MISMATCH
public:
    using SqlError::SqlError;
};

// Does nothing when ok; otherwise throws the SqlError subclass of code, with the
// engine's text for db (none when db is null).
void Check(bool ok, int code, sqlite3* db, const char* where, const char* what);

// The encryption add-on's key call, made right after every open with an empty
// key. This engine has no add-on: the stand-in reserves 4 bytes at the end of
// every page of a newly created (still empty) database, as the add-on does, and
// returns 0. A non-zero result fails the open with "Unable to decrypt
// database.".
using KeyFunction = int (*)(sqlite3* db, const void* key, int length);
int Key(sqlite3* db, const void* key, int length);
// Replaces the key call (tests reach its failure through this); returns the
// previous one. Null restores Key.
KeyFunction SetKeyFunction(KeyFunction function);

class Database {
public:
    Database();
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens or creates the database file (flags as for sqlite3_open_v2; the
    // system passes read-write | create). The path is Windows-1252 and found
    // as XFileSpec finds paths. The database must be closed.
    void Open(const char* path, int flags);
    // Closes an open connection; a failure leaves it open.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // Runs every statement of the text; returns the change count of the most
    // recent data-changing statement.
    int Execute(const char* sql);
    // Formats the SQL with the engine's printf (its %q, %Q and %w included),
    // then runs it as above. (A template, so that a call with the text alone
    // is not ambiguous with the plain form.)
    template <typename... Args>
    int Execute(const char* format, Args... args) {
        static_assert((std::is_scalar<Args>::value && ...),
                      "the formatter takes C texts (XString::CStr) and numbers");
        return ExecuteFormat(format, args...);
    }
    int ExecuteFormat(const char* format, ...);

    // The change count of the most recent INSERT, UPDATE or DELETE of this
    // connection, also one run through a Query.
    int Changes() const;

    // The errno of the last system call on the main database file that failed
    // since this connection opened it; 0 when none has. The engine's own
    // integrity check reports a page it could not read as a text row, with no
    // error; this tells such a row from damage.
    int FileErrno() const;

    sqlite3* Handle() const { return db_; }

    // How long a connection opened after this call waits for another
    // process's lock before it gives up (30 seconds unless set); tests that
    // hold a lock shorten it.
    static void SetBusyTimeout(int milliseconds);
    static int BusyTimeout();

private:
    // db_: the connection, null while closed. path_ and flags_: what the last
    // Open was given.
    sqlite3* db_;
    SqlString path_;
    int flags_;
};

class QueryImp;

// A prepared statement on a Database. Only the first statement of a text is
// compiled; several statements are run with Database::Execute instead. The
// Query reads its database's connection at every call, so it follows the
// database being closed or reopened.
class Query {
public:
    // Prepares the first statement of sql when sql is a non-empty text; a text
    // without a statement leaves the Query unprepared.
    explicit Query(Database& db, const char* sql = nullptr);
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Formats the SQL with the engine's printf and prepares its first
    // statement, replacing any earlier one. Throws (code 101) when the text
    // holds no statement.
    void Prepare(const char* format, ...);
    // Binds text to the parameter at index (1 for the first "?"); null binds
    // SQL NULL. The engine keeps its own copy. Bindings stay until Reset.
    void BindText(int index, const char* text);
    // The same without the copy: text must stay unchanged until the statement
    // is reset or finalized (for values bound, stepped and reset at once).
    void BindTextInPlace(int index, const char* text, int length = -1);
    // Rewinds the statement so it can be stepped again, and clears its bindings.
    void Reset();
    // True when a result row is available, false when the statement is done.
    bool Step();
    void Finalize();

    // Index of the named result column, compared without regard to ASCII case;
    // throws when there is none.
    int FindColumn(const char* name);
    // The same search; -1 when there is none.
    int find_column(const char* name);
    // The text of the named column in the current row; null for SQL NULL. It
    // belongs to the statement: valid until the next step, finalize or prepare.
    const char* StringColumn(const char* name);
    // The text of the result column at index (0 for the first) in the current
    // row, null for SQL NULL, with its length in bytes in *length when given;
    // valid as StringColumn's. For loops that know their columns' places.
    const char* ColumnText(int index, int* length = nullptr);
    // The SQL text given; the empty text when there is none.
    const char* Sql() const;

private:
    QueryImp* imp_;  // owned
};

}  // namespace sqlite
