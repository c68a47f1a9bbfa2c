// Loading a look-up table whose code repeats on every row, against loading one
// with a different code on every row: the engine's code-and-description loader
// (query, read, store) over N rows from an SQLite SIS through the SQLite ODBC
// driver, followed by N look-ups of the table's codes.
//
//   BM_LoadLookup/N   the anchor: N distinct codes, in no order; then the case:
//                     N rows of one code, each with its own description
//
// Every iteration times the anchor and then the case, wall clock, so that both
// share the moment's load of the machine. Counter "vs_distinct" is the case's
// time over the anchor's: it stays near 1 when the load is linear (n log n)
// whatever the codes; a load that walks the rows of an equal code at each
// insert or look-up makes it grow with N.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ExpEngine.h"
#include "StringPair.h"

namespace {

const int kLargest = 300000;

std::string& Folder() {
  static std::string folder;
  return folder;
}

// The engine with the loader and the connection reachable.
class LoadingEngine : public ExpEngine {
 public:
  using ExpEngine::LoadCodeDescriptionLUT;
  void ConnectTo(const char* dsn) {
    SetDataSource(dsn);
    Connect(BuildConnectionString(XString(dsn), "", ""));
  }
};

// The two tables of kLargest rows each (a query reads the first N by rowid),
// made once before any timing.
void MakeDatabase() {
  char folder[] = "/tmp/lookup-load-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  Folder() = folder;
  std::ofstream(Folder() + "/schema.sql")
      << "CREATE TABLE zdistinct (code VARCHAR(10), descript VARCHAR(60));\n"
         "CREATE TABLE zsame (code VARCHAR(10), descript VARCHAR(60));\n";
  const std::string command = std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' '" + Folder() +
                              "/schema.sql' '" + Folder() + "' BenchSIS >/dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
  setenv("ODBCSYSINI", Folder().c_str(), 1);
  setenv("ODBCINI", (Folder() + "/odbc.ini").c_str(), 1);

  std::vector<int> order(kLargest);
  for (int i = 0; i < kLargest; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(20261216));
  sqlite3* db = nullptr;
  if (sqlite3_open((Folder() + "/sis.db").c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const char* table : {"zdistinct", "zsame"}) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + table + " VALUES (?, ?)").c_str(), -1, &insert, nullptr);
    const bool same = std::string(table) == "zsame";
    for (int i = 0; i < kLargest; ++i) {
      char code[16], description[32];
      snprintf(code, sizeof code, "C%06d", order[i]);
      snprintf(description, sizeof description, "Description %06d", order[i]);
      sqlite3_bind_text(insert, 1, same ? "SAME" : code, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, description, -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // The first N rows of each table, for the smaller sizes.
  for (int n : {30000, 100000, kLargest}) {
    const std::string rows = std::to_string(n);
    sqlite3_exec(db,
                 ("CREATE VIEW zdistinct_" + rows + " AS SELECT * FROM zdistinct WHERE rowid <= " + rows +
                  "; CREATE VIEW zsame_" + rows + " AS SELECT * FROM zsame WHERE rowid <= " + rows + ";")
                     .c_str(),
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

using Clock = std::chrono::steady_clock;

// The time of one load of the table's first n rows and n look-ups.
double Load(LoadingEngine& engine, const char* table, int n) {
  const std::string view = std::string(table) + "_" + std::to_string(n);
  const ExpEngine::LookupTable lut = {ExpEngine::kGender, "Bench LUT", view.c_str(), "code", "descript",
                                      nullptr};
  const Clock::time_point start = Clock::now();
  engine.LoadCodeDescriptionLUT(lut);
  int found = 0;
  char code[16];
  for (int i = 0; i < n; ++i) {
    snprintf(code, sizeof code, "C%06d", i);
    found += engine.FindInStore(ExpEngine::kGender, XString(std::string(table) == "zsame" ? "SAME" : code)) != nullptr;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (found == 0) std::abort();
  return seconds;
}

void BM_LoadLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LoadingEngine engine;
  engine.ConnectTo("BenchSIS");
  double anchorSeconds = 0, caseSeconds = 0;
  for (auto _ : state) {
    const double anchor = Load(engine, "zdistinct", n);
    const double seconds = Load(engine, "zsame", n);
    state.SetIterationTime(seconds);
    anchorSeconds += anchor;
    caseSeconds += seconds;
  }
  engine.Disconnect();
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["vs_distinct"] = anchorSeconds > 0 ? caseSeconds / anchorSeconds : 0;
}

BENCHMARK(BM_LoadLookup)->Arg(30000)->Arg(100000)->Arg(kLargest)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  MakeDatabase();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(Folder());
  return 0;
}
