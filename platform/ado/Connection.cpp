#include "ado/Connection.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <strings.h>

#include "ado/AdoError.h"
#include "ado/ComError.h"
#include "ado/ConnectionString.h"
#include "ado/FaultInjection.h"
#include "ado/OdbcDiagnostics.h"
#include "ado/Recordset.h"

namespace ado {

namespace {

constexpr const char16_t* kSource = u"ADODB.Connection";
// What SQL Server's drivers report as SQL_DBMS_NAME: the only DBMS that knows the
// table hint the engine writes.
constexpr const char* kSqlServer = "Microsoft SQL Server";

bool NamesSqlite(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("sqlite") != std::string::npos;
}

// True when the driver of a data source (or of a DRIVER keyword) is the SQLite
// ODBC driver: its section name or its library says so.
bool UsesSqliteDriver(SQLHENV env, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string driver;
  for (const auto& [key, value] : pairs)
    if (strcasecmp(key.c_str(), "DRIVER") == 0) driver = value;
  for (const auto& [key, value] : pairs) {
    if (!driver.empty() || strcasecmp(key.c_str(), "DSN") != 0) continue;
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength));
         direction = SQL_FETCH_NEXT) {
      if (strcasecmp(reinterpret_cast<char*>(name), value.c_str()) == 0) driver = reinterpret_cast<char*>(description);
    }
  }
  if (NamesSqlite(driver)) return true;
  if (driver.empty()) return false;
  SQLCHAR description[512];
  SQLCHAR attributes[4096];
  SQLSMALLINT descriptionLength = 0, attributesLength = 0;
  bool sqlite = false;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description, &descriptionLength, attributes,
                                sizeof attributes, &attributesLength));
       direction = SQL_FETCH_NEXT) {
    if (strcasecmp(reinterpret_cast<char*>(description), driver.c_str()) != 0) continue;
    // "key=value" entries, each ended by a NUL, the list by a second one.
    for (const char* entry = reinterpret_cast<char*>(attributes); *entry != '\0'; entry += strlen(entry) + 1)
      if (strncasecmp(entry, "Driver=", 7) == 0 && NamesSqlite(entry + 7)) sqlite = true;
  }
  return sqlite;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The Debian SQLite ODBC driver leaves what it allocates while reading its
// data-source settings (through libodbcinst) unfreed after the disconnect, and
// psqlODBC a few bytes of its own. Not ours to free: kept out of the leak
// report, so that the sanitizer build still reports our own. libodbcinst is
// pinned in memory, because once the driver manager unloads it the report could
// no longer name it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libodbcinst.so\nleak:libsqlite3odbc.so\nleak:psqlodbcw.so\n";
}
static void* const kPinnedOdbcinst = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
#endif

std::shared_ptr<Connection> Connection::Create() { return std::make_shared<Connection>(Key{}); }

Connection::Connection(Key) {}

Connection::~Connection() {
  // Open recordsets hold a reference to their connection, so none is left here.
  if (GetState() == adStateOpen) {
    SQLDisconnect(dbc_);
    FreeHandles();
  }
}

void Connection::PutMode(int32_t mode) {
  if (GetState() == adStateOpen) AdoError::Raise(adErrObjectOpen, kSource);
  mode_ = mode;
}

void Connection::PutConnectionTimeout(int32_t seconds) {
  if (GetState() == adStateOpen) AdoError::Raise(adErrObjectOpen, kSource);
  if (seconds < 0) AdoError::Raise(adErrInvalidArgument, kSource);
  connectionTimeout_ = seconds;
}

void Connection::PutCommandTimeout(int32_t seconds) {
  if (seconds < 0) AdoError::Raise(adErrInvalidArgument, kSource);
  commandTimeout_ = seconds;
}

void Connection::Open(const std::u16string& connectionString, const std::u16string& userId,
                      const std::u16string& password, int32_t /*options*/) {
  if (GetState() == adStateOpen) AdoError::Raise(adErrObjectOpen, kSource);
  errors_ = Errors();

  std::u16string text = connectionString;
  if (!userId.empty()) text += u";User ID=" + ConnectionString::Quote(userId);
  if (!password.empty()) text += u";Password=" + ConnectionString::Quote(password);
  std::string odbc;
  if (!ConnectionString::ToOdbc(text, odbc))
    throw ComError(DB_E_BADINITSTRING, kSource, u"The connection string is not well formed.");

  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) ||
      !SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw ComError(E_OUTOFMEMORY, kSource, u"The ODBC driver manager could not allocate a connection.");
  }
  env_ = env;
  // The SQLite ODBC driver splits its connection string at every ";", braces or
  // not, so there a value holding one could add a keyword: it is refused instead.
  std::vector<std::pair<std::string, std::string>> pairs;
  ConnectionString::Parse(text, pairs);
  const bool hasSemicolon =
      std::any_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.second.find(';') != std::string::npos; });
  if (hasSemicolon && UsesSqliteDriver(env, pairs)) {
    std::fill(odbc.begin(), odbc.end(), '\0');
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    FreeHandles();
    throw ComError(DB_E_BADINITSTRING, kSource,
                   u"The SQLite ODBC driver cannot take a connection-string value that holds \";\".");
  }
  // Both are requests: a driver that cannot honour them connects all the same,
  // as ADO's provider does.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connectionTimeout_)), 0);
  if ((mode_ & adModeWrite) == 0 && (mode_ & adModeRead) != 0)
    SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

  // No buffer for the completed string: it may hold the password.
  const SQLRETURN rc = FaultInjection::Fails(FaultInjection::kConnect)
                           ? SQL_ERROR
                           : SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(&odbc[0]), SQL_NTS, nullptr,
                                              0, nullptr, SQL_DRIVER_NOPROMPT);
  std::fill(odbc.begin(), odbc.end(), '\0');
  if (!SQL_SUCCEEDED(rc)) {
    std::vector<Error> errors = OdbcDiagnostics::Read(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    FreeHandles();
    OdbcDiagnostics::Raise(*this, std::move(errors));
  }
  dbc_ = dbc;
  if (rc == SQL_SUCCESS_WITH_INFO) SetErrors(OdbcDiagnostics::Read(SQL_HANDLE_DBC, dbc));

  char name[256] = {};
  SQLSMALLINT length = 0;
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length))) dbmsName_ = name;
}

void Connection::Close() {
  if (GetState() != adStateOpen) AdoError::Raise(adErrObjectClosed, kSource);
  for (Recordset* r : std::vector<Recordset*>(recordsets_)) r->Release();
  recordsets_.clear();
  const SQLRETURN rc = FaultInjection::Fails(FaultInjection::kDisconnect) ? SQL_ERROR : SQLDisconnect(dbc_);
  if (!SQL_SUCCEEDED(rc)) OdbcDiagnostics::Raise(*this, SQL_HANDLE_DBC, dbc_);
  FreeHandles();
}

std::string Connection::StatementText(const std::u16string& sql) const {
  std::string text = QString::fromUtf16(sql.data(), static_cast<int>(sql.size())).toUtf8().toStdString();
  return TextForDbms(dbmsName_, text);
}

std::string Connection::TextForDbms(const std::string& dbmsName, const std::string& text) {
  if (dbmsName == kSqlServer) return text;
  static const std::string hint = " WITH (NOLOCK) ";
  std::string out;
  out.reserve(text.size());
  // The quote that opened the literal or quoted name we are in, else 0. Within
  // one, a doubled closing quote stands for itself, so it never ends it early.
  char closing = 0;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (closing != 0) {
      out += c;
      ++at;
      if (c == closing) {
        if (at < text.size() && text[at] == closing) {
          out += text[at++];
        } else {
          closing = 0;
        }
      }
      continue;
    }
    if (c == '\'' || c == '"') {
      closing = c;
    } else if (c == '[') {
      closing = ']';
    } else if (c == ' ' && text.compare(at, hint.size(), hint) == 0) {
      // Its closing blank stays, and may open the next hint.
      at += hint.size() - 1;
      continue;
    }
    out += c;
    ++at;
  }
  return out;
}

void Connection::Attach(Recordset* recordset) { recordsets_.push_back(recordset); }

void Connection::Detach(Recordset* recordset) {
  recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), recordset), recordsets_.end());
}

void Connection::FreeHandles() {
  if (dbc_ != nullptr) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  if (env_ != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  dbc_ = nullptr;
  env_ = nullptr;
  dbmsName_.clear();
}

}  // namespace ado
