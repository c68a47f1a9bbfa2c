#include "database.h"

#include <sqlite3.h>

#include <cerrno>
#include <string>

#include "XFileSpec.h"
#include "XString.h"
#include "XSystemError.h"

namespace sqlite {

// ---- SqlString

SqlString::SqlString(const SqlString& other) : text_(StrDup(other.text_)) {}

SqlString& SqlString::operator=(const SqlString& other) {
    if (this != &other) {
        Copy(other.text_);
    }
    return *this;
}

SqlString::~SqlString() {
    Release();
}

void SqlString::Format(const char* format, va_list args) {
    Take(sqlite3_vmprintf(format, args));
}

void SqlString::Take(char* text) {
    if (text != text_) {
        sqlite3_free(text_);
    }
    text_ = text;
}

void SqlString::Copy(const char* text) {
    Take(StrDup(text));
}

void SqlString::Release() {
    sqlite3_free(text_);
    text_ = nullptr;
}

char* StrDup(const char* text) {
    if (text == nullptr || text[0] == 0) {
        return nullptr;
    }
    return sqlite3_mprintf("%s", text);
}

namespace {

// The errno of the last system call on the connection's main file that
// failed; 0 when none has, or when there is no file to ask.
int MainFileErrno(sqlite3* db) {
    int error = 0;
    if (db == nullptr || sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK) {
        return 0;
    }
    return error;
}

}  // namespace

// ---- SqlError

SqlError::SqlError(const char* message, const char* where, int code, const char* errmsg,
                   const char* what, int systemErrno)
    : XException(message, static_cast<uint32_t>(code)), systemErrno_(systemErrno) {
    where_.Copy(where);
    errmsg_.Copy(errmsg);
    what_.Copy(what);
    SetDetail(errmsg_.Ptr());
}

SqlError::SqlError(const SqlError& other)
    : XException(other),
      where_(other.where_),
      errmsg_(other.errmsg_),
      what_(other.what_),
      systemErrno_(other.systemErrno_) {
    // The detail must point at this copy's text: the original's goes with it.
    SetDetail(errmsg_.Ptr());
}

SqlError::~SqlError() = default;

bool SqlError::IsSystemFailure() const {
    switch (Result() & 255) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_CANTOPEN:
            return true;
        case SQLITE_CORRUPT:
            // Damage reported after a call on the file failed: the read the
            // system refused, not the file, is at fault.
            return systemErrno_ != 0;
        default:
            return false;
    }
}

std::string SqlError::Cause() const {
    // The engine says "database or disk is full" for what the system calls ENOSPC.
    if ((Result() & 255) == SQLITE_FULL) {
        return XSystemError::Text(ENOSPC);
    }
    // Its "database disk image is malformed" would send the reader after damage
    // that is not there.
    if ((Result() & 255) == SQLITE_CORRUPT && systemErrno_ != 0) {
        return XSystemError::Text(systemErrno_);
    }
    std::string cause = ErrMsg();
    if (cause.empty()) {
        cause = What();
    }
    if (systemErrno_ != 0) {
        cause += ": " + XSystemError::Text(systemErrno_);
    }
    return cause;
}

void Check(bool ok, int code, sqlite3* db, const char* where, const char* what) {
    if (ok) {
        return;
    }
    // The engine's text, when there is a connection to ask.
    const char* errmsg = db ? sqlite3_errmsg(db) : nullptr;
    // The message; the engine's formatter prints a missing text as nothing.
    SqlString message;
    message.Take(sqlite3_mprintf("Sql Error: %s (%s) (%s)", errmsg, what, where));
    const char* text = message.Get();
    // The engine keeps the errno only of an I/O error or a failed open; for
    // other failures it may be left over from an earlier one. A read the
    // system refused with EIO it reports as damage (a file system that finds a
    // block damaged says EIO), so under damage the errno is the file's own.
    const int primary = code & 255;
    int systemErrno = 0;
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
        systemErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
    } else if (primary == SQLITE_CORRUPT) {
        systemErrno = MainFileErrno(db);
    }
    // The class of the primary result code picks the exception.
    switch (primary) {
        case SQLITE_PERM:
            throw PermError(text, where, code, errmsg, what, systemErrno);
        case SQLITE_ABORT:
            throw AbortError(text, where, code, errmsg, what, systemErrno);
        case SQLITE_BUSY:
            throw BusyError(text, where, code, errmsg, what, systemErrno);
        case SQLITE_IOERR:
            throw IOError(text, where, code, errmsg, what, systemErrno);
        case SQLITE_MISMATCH:
            throw DataTypeMismatchError(text, where, code, errmsg, what, systemErrno);
        default:
            throw SqlError(text, where, code, errmsg, what, systemErrno);
    }
}

// ---- The key call

namespace {

KeyFunction keyFunction = &Key;

// Whether the main database file holds no byte yet (a new database). An
// in-memory database has no file and counts as new.
bool IsEmptyFile(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return true;
    }
    sqlite3_int64 size = 0;
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0;
}

}  // namespace

int Key(sqlite3* db, const void* /*key*/, int length) {
    // Only the empty key is ever passed; it leaves pages unencrypted but, on a
    // new file, reserves the add-on's 4 bytes per page, so files made here have
    // the layout of files made with the add-on.
    if (length == 0 && IsEmptyFile(db)) {
        int reserve = 4;
        return sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    }
    return SQLITE_OK;
}

KeyFunction SetKeyFunction(KeyFunction function) {
    KeyFunction previous = keyFunction;
    keyFunction = function ? function : &Key;
    return previous;
}

// ---- Database

namespace {
int busyTimeout = 30000;  // milliseconds
}  // namespace

void Database::SetBusyTimeout(int milliseconds) { busyTimeout = milliseconds; }
int Database::BusyTimeout() { return busyTimeout; }

Database::Database() : db_(nullptr), flags_(0) {}

Database::~Database() {
    try {
        Close();
    } catch (XException&) {
        // A destructor must not throw; the connection is given up.
    }
}

void Database::Open(const char* path, int flags) {
    // Keep what was given.
    path_.Copy(path);
    flags_ = flags;
    // A precondition; an open connection is never silently replaced.
    Check(db_ == nullptr, -1, nullptr, "sqlite::Database::Open", "already open");
    // Open; a handle that comes back with a failure is closed at once.
    //    The path is Windows-1252, the engine's is UTF-8; names are found as
    //    the file layer finds them. Names the engine gives a meaning (":memory:")
    //    pass unchanged.
    std::string file = (path && path[0] != 0 && path[0] != ':') ? XFileSpec::SystemPath(path)
                                                               : std::string(path ? path : "");
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A handle that comes back with the failure holds its text and errno:
        // asked before it is closed.
        sqlite3* failed = db_;
        db_ = nullptr;
        try {
            Check(false, rc, failed, "sqlite::Database::Open", path);
        } catch (...) {
            sqlite3_close(failed);
            throw;
        }
    }
    // Extended result codes.
    sqlite3_extended_result_codes(db_, 1);
    // Another process holding a lock is waited for (30 seconds unless set).
    sqlite3_busy_timeout(db_, busyTimeout);
    // The key call, with the empty key.
    rc = keyFunction(db_, "", 0);
    Check(rc == SQLITE_OK, rc, db_, "sqlite::Database::Open", "Unable to decrypt database.");
}

void Database::Close() {
    if (db_ == nullptr) {
        return;
    }
    int rc = sqlite3_close(db_);
    Check(rc == SQLITE_OK, rc, db_, "sqlite::Database::Close", "failed");
    db_ = nullptr;
}

int Database::Execute(const char* sql) {
    Check(db_ != nullptr, -1, nullptr, "sqlite::Database::Execute", "db not open");
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql ? sql : "", nullptr, nullptr, &error);
    SqlString errorText;
    errorText.Take(error);
    Check(rc == SQLITE_OK, rc, db_, "sqlite::Database::Execute",
          errorText.Ptr() ? errorText.Ptr() : "failed");
    return sqlite3_changes(db_);
}

int Database::ExecuteFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SqlString sql;
    sql.Format(format, args);
    va_end(args);
    return Execute(sql.Get());
}

int Database::FileErrno() const { return MainFileErrno(db_); }

int Database::Changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

// ---- Query

// The statement behind a Query. database: not owned; its connection is read at
// every call. statement: null when nothing is prepared. message: the text of the
// last "non-existent column" failure. sql: the layer's copy of the SQL text;
// tail: the position in sql right after the prepared statement.
class QueryImp {
public:
    explicit QueryImp(Database* database)
        : database_(database), statement_(nullptr), tail_(nullptr) {}

    virtual ~QueryImp() {
        if (statement_ != nullptr) {
            try {
                finalize();
            } catch (XException&) {
                // A destructor must not throw.
            }
        }
    }

    sqlite3* db() const { return database_ ? database_->Handle() : nullptr; }

    void finalize() {
        int rc = sqlite3_finalize(statement_);
        // The engine destroys the statement whatever it reports.
        statement_ = nullptr;
        Check(rc == SQLITE_OK, rc, db(), "sqlite::QueryImp::finalize", "failed");
    }

    bool prepare() {
        if (statement_ != nullptr) {
            finalize();
        }
        Check(db() != nullptr, -1, nullptr, "sqlite::QueryImp::prepare", "No database");
        if (tail_ == nullptr) {
            return false;
        }
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db(), tail_, -1, &statement_, &tail);
        Check(rc == SQLITE_OK, rc, db(), "sqlite::QueryImp::prepare", "failed");
        tail_ = tail;
        return statement_ != nullptr;
    }

    void require(const char* where) {
        Check(statement_ != nullptr, -1, nullptr, where, "No prepared statement");
    }

    Database* database_;
    sqlite3_stmt* statement_;
    SqlString message_;
    SqlString sql_;
    const char* tail_;
};

Query::Query(Database& db, const char* sql) : imp_(nullptr) {
    imp_ = new QueryImp(&db);
    imp_->sql_.Copy(sql);
    imp_->tail_ = imp_->sql_.Ptr();
    if (imp_->sql_.Ptr() != nullptr) {
        // The result is ignored: a text without a statement leaves the Query
        // unprepared. A compile failure leaves the constructor, so the
        // implementation object must go with it.
        try {
            imp_->prepare();
        } catch (...) {
            delete imp_;
            throw;
        }
    }
}

Query::~Query() {
    delete imp_;
}

void Query::Prepare(const char* format, ...) {
    va_list args;
    va_start(args, format);
    imp_->sql_.Format(format, args);
    va_end(args);
    imp_->tail_ = imp_->sql_.Get();
    Check(imp_->prepare(), 101, nullptr, "sqlite::Query::Prepare", "no statement to prepare");
}

void Query::BindText(int index, const char* text) {
    imp_->require("sqlite::Query::BindText");
    int rc = text ? sqlite3_bind_text(imp_->statement_, index, text, -1, SQLITE_TRANSIENT)
                  : sqlite3_bind_null(imp_->statement_, index);
    Check(rc == SQLITE_OK, rc, imp_->db(), "sqlite::Query::BindText", "failed");
}

void Query::BindTextInPlace(int index, const char* text, int length) {
    imp_->require("sqlite::Query::BindTextInPlace");
    int rc = text ? sqlite3_bind_text(imp_->statement_, index, text, length, SQLITE_STATIC)
                  : sqlite3_bind_null(imp_->statement_, index);
    Check(rc == SQLITE_OK, rc, imp_->db(), "sqlite::Query::BindTextInPlace", "failed");
}

void Query::Reset() {
    imp_->require("sqlite::Query::Reset");
    // The result of reset repeats the last step's failure, which Step reported.
    sqlite3_reset(imp_->statement_);
    sqlite3_clear_bindings(imp_->statement_);
}

bool Query::Step() {
    imp_->require("sqlite::Query::Step");
    int rc = sqlite3_step(imp_->statement_);
    Check(rc == SQLITE_ROW || rc == SQLITE_DONE, rc, imp_->db(), "sqlite::Query::Step", "failed");
    return rc == SQLITE_ROW;
}

void Query::Finalize() {
    imp_->require("sqlite::Query::Finalize");
    imp_->finalize();
}

int Query::find_column(const char* name) {
    imp_->require("sqlite::Query::find_column");
    int count = sqlite3_column_count(imp_->statement_);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(imp_->statement_, i);
        if (XStrICmp(column ? column : "", name ? name : "") == 0) {
            return i;
        }
    }
    return -1;
}

int Query::FindColumn(const char* name) {
    imp_->require("sqlite::Query::FindColumn");
    int index = find_column(name);
    if (index == -1) {
        imp_->message_.Take(
            sqlite3_mprintf("Request for non-existent column \"%s\"", name ? name : ""));
        Check(false, -1, nullptr, "sqlite::Query::FindColumn", imp_->message_.Get());
    }
    return index;
}

const char* Query::StringColumn(const char* name) {
    imp_->require("sqlite::Query::StringColumn");
    int index = FindColumn(name);
    return reinterpret_cast<const char*>(sqlite3_column_text(imp_->statement_, index));
}

const char* Query::ColumnText(int index, int* length) {
    imp_->require("sqlite::Query::ColumnText");
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(imp_->statement_, index));
    if (length != nullptr) *length = text != nullptr ? sqlite3_column_bytes(imp_->statement_, index) : 0;
    return text;
}

const char* Query::Sql() const {
    return imp_->sql_.Get();
}

}  // namespace sqlite
