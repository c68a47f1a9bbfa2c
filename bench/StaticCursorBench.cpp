// The static cursor of the ADO layer against a plain ODBC loop over the same
// rows: 1,000,000 rows of 10 columns (five integers, two dates, three short
// texts) from an SQLite database through the SQLite ODBC driver.
//
//   BM_PlainFetch/S        SQLExecDirect, then SQLFetch and SQLGetData of every
//                          column (the C types the ADO layer asks for) until the end
//   BM_StaticCursorOpen/S  Recordset::Open with a client-side static cursor: every
//                          row read and held, the statement freed
//
// S is the driver's StepAPI (0: the driver reads the whole result into its own
// table of strings at the first fetch; 1: it steps row by row). Every iteration
// times the plain loop and then the case, wall clock, so that both share the
// moment's load of the machine. Counters: "vs_plain" is the case's time over
// the plain loop's (1.0: as fast); "held_per_row" the heap bytes the open
// recordset holds per row (mallinfo2 before and after Open).
#include <malloc.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QString>
#include <benchmark/benchmark.h>

#include "ado/Connection.h"
#include "ado/Recordset.h"

namespace {

const int kRows = 1000000;
const char* const kQuery =
    "SELECT id, stdkey, perkey, attdate, code, reason, minutes, flag, updated, note FROM att ORDER BY id";

std::string& DatabasePath() {
  static std::string path;
  return path;
}

// The rows, made once before any timing.
void MakeDatabase() {
  char folder[] = "/tmp/static-cursor-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  DatabasePath() = std::string(folder) + "/rows.db";
  sqlite3* db = nullptr;
  sqlite3_open(DatabasePath().c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE att (id INTEGER PRIMARY KEY, stdkey INTEGER, perkey INTEGER, attdate DATE, "
               "code VARCHAR(10), reason VARCHAR(50), minutes INTEGER, flag INTEGER, updated DATETIME, "
               "note VARCHAR(100))",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO att VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  static const char* const reasons[] = {"", "Illness", "Appointment", "Family"};
  for (int i = 0; i < kRows; ++i) {
    char date[16], stamp[32];
    snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
    snprintf(stamp, sizeof stamp, "%s %02d:%02d:00", date, 7 + i % 9, i % 60);
    sqlite3_bind_int(insert, 1, i + 1);
    sqlite3_bind_int(insert, 2, 100000 + i / 1440);
    sqlite3_bind_int(insert, 3, 1 + i % 8);
    sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, i % 7 == 0 ? "T" : "A", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, reasons[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 7, i % 50);
    sqlite3_bind_int(insert, 8, i % 2);
    sqlite3_bind_text(insert, 9, stamp, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 10, i % 3 == 0 ? "Called home" : "", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

std::string ConnectionString(int stepApi) {
  return "Driver=SQLite3;Database=" + DatabasePath() + ";NoCreat=1;StepAPI=" + std::to_string(stepApi) + ";";
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The plain loop: the time of one pass over every row.
double PlainFetch(int stepApi) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string in = ConnectionString(stepApi);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(&in[0]), SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT)))
    std::abort();
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  Clock::time_point start = Clock::now();
  SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS);
  long rows = 0;
  char text[256];
  SQLINTEGER number = 0;
  SQL_DATE_STRUCT date;
  SQL_TIMESTAMP_STRUCT stamp;
  SQLLEN indicator = 0;
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    for (SQLUSMALLINT c : {1, 2, 3, 7, 8}) SQLGetData(stmt, c, SQL_C_SLONG, &number, sizeof number, &indicator);
    SQLGetData(stmt, 4, SQL_C_TYPE_DATE, &date, sizeof date, &indicator);
    SQLGetData(stmt, 9, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator);
    for (SQLUSMALLINT c : {5, 6, 10}) SQLGetData(stmt, c, SQL_C_CHAR, text, sizeof text, &indicator);
    ++rows;
  }
  double seconds = Seconds(start);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  if (rows != kRows) std::abort();
  return seconds;
}

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void Measure(benchmark::State& state, bool cursor) {
  const int stepApi = static_cast<int>(state.range(0));
  double plainSeconds = 0, caseSeconds = 0;
  size_t held = 0;
  for (auto _ : state) {
    double plain = PlainFetch(stepApi);
    double seconds = plain;
    if (cursor) {
      auto connection = ado::Connection::Create();
      connection->PutMode(ado::adModeRead);
      connection->Open(QString::fromStdString(ConnectionString(stepApi)).toStdU16String());
      auto recordset = ado::Recordset::Create();
      recordset->PutCursorLocation(ado::adUseClient);
      const size_t before = HeapInUse();
      Clock::time_point start = Clock::now();
      recordset->Open(ado::Variant::Bstr(QString(kQuery).toStdU16String()), connection, ado::adOpenStatic,
                      ado::adLockReadOnly, ado::adCmdText);
      seconds = Seconds(start);
      held = HeapInUse() - before;
      if (recordset->GetRecordCount() != kRows) std::abort();
      recordset->Close();
      connection->Close();
    }
    state.SetIterationTime(seconds);
    plainSeconds += plain;
    caseSeconds += seconds;
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["vs_plain"] = plainSeconds > 0 ? caseSeconds / plainSeconds : 0;
  if (cursor) state.counters["held_per_row"] = double(held) / kRows;
}

void BM_PlainFetch(benchmark::State& state) { Measure(state, false); }
void BM_StaticCursorOpen(benchmark::State& state) { Measure(state, true); }

BENCHMARK(BM_PlainFetch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_StaticCursorOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  MakeDatabase();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  const std::string folder = DatabasePath().substr(0, DatabasePath().rfind('/'));
  std::remove(DatabasePath().c_str());
  rmdir(folder.c_str());
  return 0;
}
