// The cost of writing period attendance into the cache: 1,000,000 rows
// upserted by the writer (new rows, then the same rows again), against the
// limit of this machine: SQLite's own bulk insert of the same rows in one
// transaction with one prepared statement.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "writer/AttendanceSource.h"

namespace {

const int kRows = 1000000;

struct CacheRow {
    XString stdkey;
    XDate date;
    XString perkey;
    XString code;
    XString dateText;
};

// Unique keys: 5,000 students, 25 school days, 8 periods.
const std::vector<CacheRow>& Rows() {
    static std::vector<CacheRow> rows = [] {
        std::vector<CacheRow> made;
        made.reserve(kRows);
        XDate first("YYYY-MM-DD", "2013-03-01");
        for (int i = 0; i < kRows; ++i) {
            CacheRow row;
            row.stdkey = XString(100000 + i / 200);
            row.date = first + XDate(static_cast<uint32_t>(i % 200 / 8));
            row.perkey = XString(i % 8 + 1);
            row.code = i % 7 == 0 ? "T" : "A";
            row.dateText = row.date.ToString();
            made.push_back(row);
        }
        return made;
    }();
    return rows;
}

// A writer whose cache lies in a fresh folder.
struct Cache {
    QTemporaryDir dir;
    writertest::AttendanceSource writer;
    Cache() {
        writer.SetGRXFolder(dir.path());
        writer.SetAttendanceDatabase(writer.GetGRXFolder().GetPath());
        writer.CreateAttendanceTable("PERIOD_ATT");
    }
    void UpsertAll() {
        sqlite::Database* db = writer.GetAttendanceDatabase();
        db->Execute("begin transaction");
        const XString empty;
        const XString header("AttPerRef");
        for (const CacheRow& row : Rows())
            writer.UpsertAttendanceRow("PERIOD_ATT", row.stdkey, row.date, row.perkey, header, row.code, empty,
                                       empty, empty, empty, empty, empty);
        db->Execute("commit transaction");
    }
};

void BM_BulkInsertLimit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Cache> cache(new Cache);
        sqlite3* db = cache->writer.GetAttendanceDatabase()->Handle();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO PERIOD_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, "
                           "discipline, perkey, header, newcode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
        for (const CacheRow& row : Rows()) {
            const char* values[] = {row.stdkey.CStr(), row.dateText.CStr(), "", "", "", "", "", "",
                                    row.perkey.CStr(), "AttPerRef", row.code.CStr()};
            for (int i = 0; i < 11; ++i) sqlite3_bind_text(insert, i + 1, values[i], -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(insert);
        cache.reset();  // removing the folder is not part of the measure
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The writer's upserts of every row into a fresh cache; with again, into a
// cache that holds them all already.
void Upserts(benchmark::State& state, bool again) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Cache> cache(new Cache);
        if (again) cache->UpsertAll();
        state.ResumeTiming();
        cache->UpsertAll();
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_UpsertNewRows(benchmark::State& state) { Upserts(state, false); }
void BM_UpsertSameRowsAgain(benchmark::State& state) { Upserts(state, true); }

BENCHMARK(BM_BulkInsertLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpsertNewRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpsertSameRowsAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
