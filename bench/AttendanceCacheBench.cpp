// The cost of writing period attendance into the cache, against the limit of
// this machine: SQLite's own bulk insert of the same 1,000,000 rows in one
// transaction with one prepared statement.
//
// Every iteration times, wall clock and commit included, the bulk insert into
// a fresh cache and then the case itself, so that the two share the moment's
// load of the machine; "vs_bulk" is the bulk insert's time over the case's
// (1.0: as fast as the limit). The rows, the caches and (for the rows already
// cached) the first filling are made outside the timed regions.
//
//   BM_BulkInsertLimit      the limit alone
//   BM_UpsertNewRows        UpsertAttendanceRow of every row into an empty cache
//   BM_UpsertSameRowsAgain  the same into a cache that holds every row already
//   BM_RunNewRows           the rows read as a run reads them: StartAttTable and
//                           WriteAttendanceTable window by window, each row through
//                           WriteAttendanceRow (the source is in memory)
//   BM_RunSameRowsAgain     the same run again over the cache the first one filled
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "writer/AttendanceSource.h"

namespace {

const int kRows = 1000000;
const int kStudents = 5000;
const int kDays = 25;
const int kPeriods = 8;

struct CacheRow {
    XString stdkey;
    XDate date;
    XString perkey;
    XString code;
    XString dateText;  // yyyy-mm-dd, as the cache holds it
    std::string sisDate;  // mm/dd/yyyy, as the SIS gives it
};

XDate FirstDay() { return XDate("YYYY-MM-DD", "2013-03-01"); }

// Unique keys: 5,000 students, 25 consecutive days, 8 periods.
std::vector<CacheRow> MakeRows() {
    std::vector<CacheRow> made;
    made.reserve(kRows);
    const XDate first = FirstDay();
    for (int i = 0; i < kRows; ++i) {
        CacheRow row;
        row.stdkey = XString(100000 + i / (kDays * kPeriods));
        row.date = first + XDate(static_cast<uint32_t>(i % (kDays * kPeriods) / kPeriods));
        row.perkey = XString(i % kPeriods + 1);
        row.code = i % 7 == 0 ? "T" : "A";
        row.dateText = row.date.ToString();
        row.sisDate = row.date.Format("mm/dd/yyyy").CStr();
        made.push_back(row);
    }
    return made;
}

// Made once, before any timing starts (main calls it).
const std::vector<CacheRow>& Rows() {
    static const std::vector<CacheRow> rows = MakeRows();
    return rows;
}

// The SIS rows {student, period, date, code} per day, for the run cases.
const std::map<int, std::vector<MemorySource::Row>>& SisRowsByDay() {
    static const std::map<int, std::vector<MemorySource::Row>> byDay = [] {
        std::map<int, std::vector<MemorySource::Row>> made;
        const XDate first = FirstDay();
        for (const CacheRow& row : Rows())
            made[int(row.date.DayNumber() - first.DayNumber())].push_back(
                {row.stdkey.CStr(), row.perkey.CStr(), row.sisDate, row.code.CStr()});
        return made;
    }();
    return byDay;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A source whose date windows are served from the rows prepared per day,
// without copying them (the test source filters every row at every window).
class RunSource : public writertest::AttendanceSource {
public:
    size_t served = 0;
    void FilterAttendance(const XDate& from, const XDate& to) override {
        window_.clear();
        const XDate first = FirstDay();
        for (const auto& day : SisRowsByDay()) {
            XDate date = first + XDate(static_cast<uint32_t>(day.first));
            bool fromOk = from.IsNull() || from == XDate(0) || date >= from;
            bool toOk = to.IsNull() || to == XDate(0) || !(date > to);
            if (fromOk && toOk) window_.push_back(&day.second);
        }
        size_t count = 0;
        for (const auto* rows : window_) count += rows->size();
        served += count;
        SetGenerator(count, [this](size_t row, size_t column) {
            for (const auto* rows : window_) {
                if (row < rows->size()) return XString((*rows)[row][column].c_str());
                row -= rows->size();
            }
            return XString();
        });
    }

private:
    std::vector<const std::vector<MemorySource::Row>*> window_;
};

// A writer whose cache lies in a fresh folder.
struct Cache {
    QTemporaryDir dir;
    RunSource writer;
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
    // The period-attendance step of a run over the school days of the rows.
    void Run() {
        writer.schoolStart = FirstDay();
        writer.schoolEnd = FirstDay() + XDate(static_cast<uint32_t>(kDays - 1));
        writer.ExportPeriodAttendance();
    }
    void BulkInsert() {
        sqlite3* db = writer.GetAttendanceDatabase()->Handle();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO PERIOD_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, "
                           "discipline, perkey, header, newcode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
        for (const CacheRow& row : Rows()) {
            const char* values[] = {row.stdkey.CStr(), row.dateText.CStr(), "", "", "", "", "", "",
                                    row.perkey.CStr(), "AttPerRef", row.code.CStr()};
            for (int i = 0; i < 11; ++i) sqlite3_bind_text(insert, i + 1, values[i], -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
    }
};

// Times the bulk insert into a fresh cache (returns its seconds).
double TimeBulkInsert() {
    std::unique_ptr<Cache> cache(new Cache);
    Clock::time_point start = Clock::now();
    cache->BulkInsert();
    double seconds = Seconds(start);
    cache.reset();  // removing the folder is not part of the measure
    return seconds;
}

enum class Case { kBulk, kUpsert, kRun };

void Measure(benchmark::State& state, Case what, bool again) {
    double bulkSeconds = 0, caseSeconds = 0;
    size_t rows = 0;
    for (auto _ : state) {
        double bulk = TimeBulkInsert();
        double seconds = bulk;
        if (what != Case::kBulk) {
            std::unique_ptr<Cache> cache(new Cache);
            if (again) {
                if (what == Case::kRun)
                    cache->Run();
                else
                    cache->UpsertAll();
            }
            cache->writer.served = 0;
            Clock::time_point start = Clock::now();
            if (what == Case::kRun)
                cache->Run();
            else
                cache->UpsertAll();
            seconds = Seconds(start);
            rows += what == Case::kRun ? cache->writer.served : size_t(kRows);
        } else {
            rows += kRows;
        }
        state.SetIterationTime(seconds);
        bulkSeconds += bulk;
        caseSeconds += seconds;
    }
    state.SetItemsProcessed(int64_t(rows));
    state.counters["vs_bulk"] = caseSeconds > 0 ? bulkSeconds / caseSeconds : 0;
}

void BM_BulkInsertLimit(benchmark::State& state) { Measure(state, Case::kBulk, false); }
void BM_UpsertNewRows(benchmark::State& state) { Measure(state, Case::kUpsert, false); }
void BM_UpsertSameRowsAgain(benchmark::State& state) { Measure(state, Case::kUpsert, true); }
void BM_RunNewRows(benchmark::State& state) { Measure(state, Case::kRun, false); }
void BM_RunSameRowsAgain(benchmark::State& state) { Measure(state, Case::kRun, true); }

BENCHMARK(BM_BulkInsertLimit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_UpsertNewRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_UpsertSameRowsAgain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_RunNewRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_RunSameRowsAgain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // The run cases read "today"; a fixed day after the school days lets every window be read.
    writertest::TestClock::Set(2013, 6, 20);
    Rows();
    SisRowsByDay();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
