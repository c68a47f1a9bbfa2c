// The row loop of a full import: 200,000 rows of 30 visible columns, produced on
// the fly by the in-memory source (so the source itself holds no rows), written
// into one .grt file. Reports rows per second and the process's peak resident
// memory; run it with 50,000 rows as well to see that the peak does not grow
// with the number of rows.
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "writer/MemorySource.h"

namespace {

const size_t kColumns = 30;

void BM_WriteTable(benchmark::State& state) {
    const size_t rows = static_cast<size_t>(state.range(0));
    QTemporaryDir dir;
    MemorySource source;
    source.SetGRXFolder(dir.path());

    // Typical SIS texts: a key, names, dates, codes.
    std::vector<XString> cells;
    for (size_t c = 0; c < kColumns; ++c) cells.push_back(XString("value of column ") + XString(int(c)));
    source.SetGenerator(rows, [&](size_t row, size_t column) {
        return column == 0 ? XString(static_cast<int>(row)) : cells[column];
    });

    for (auto _ : state) {
        source.BeginTable("Student Demographics", "Students.grt", false);
        source.ClearColumns();
        for (size_t c = 0; c < kColumns; ++c) source.AddSourceColumn(c, "Column");
        benchmark::DoNotOptimize(source.WriteTable(nullptr, ""));
        source.ClearColumns();
        source.ClearHeaders();
    }

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_WriteTable)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
