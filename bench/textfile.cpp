// The text file class: writing rows field by field through the file's own write
// collection (the writer's row loop has its own block buffer, measured by
// bench_WriteTableBench) and reading a file token by token through the 1024-byte
// window (SchoolConfig.xml).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "XTextFile.h"

namespace {

std::string TempFolder() {
    char pattern[] = "/tmp/kbbenchXXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
}

void BM_WriteTableRows(benchmark::State& state) {
    std::string folder = TempFolder();
    XFileSpec file((folder + "Students.grt").c_str());
    XString field("Field value 12345");
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        XTextFile table('\t', XString(), XString());
        table.Open(file, kXFileWrite, false);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 30; ++column) {
                table.WriteField(field);
            }
            table.EndLine();
        }
        table.Close();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteTableRows)->Arg(1000);

void BM_ReadTokens(benchmark::State& state) {
    std::string folder = TempFolder();
    XFileSpec file((folder + "SchoolConfig.xml").c_str());
    {
        XTextFile out(' ', XString(), XString());
        out.Open(file, kXFileWrite, false);
        for (int line = 0; line < 1000; ++line) {
            out.Write("<LastDistrict LastDistrictValue=\"042 and more text\"/>\r\n");
        }
    }
    for (auto _ : state) {
        XTextFile in(' ', XString("\""), XString("\""));
        in.Open(file);
        XString token;
        int count = 0;
        for (;;) {
            while (in.ReadToken(" =/>", token, nullptr)) {
                ++count;
            }
            char b;
            uint32_t n = 1;
            in.Read(&b, &n);
            if (n == 0) {
                break;
            }
            in.Unread();
            in.ReadLineEnd();
        }
        benchmark::DoNotOptimize(count);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadTokens);

}  // namespace
BENCHMARK_MAIN();
