// The memory a DataWindow's 100,000 retrieved rows of 15 columns take,
// beside the bytes of their data: the heap the rows hold after a retrieve
// (malloc's own count, its overhead included) over the bytes SQLite gives
// for the same rows (a text's bytes, 8 for a number, nothing for a null).
// Reports both, their ratio and the allocations a row costs.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include "allocation_count.h"
#include "dw_rows.h"

namespace {

// The bytes of the data, read straight from SQLite.
int64_t dataBytes() {
    sqlite3* db = retrieve_fixture::rawConnection();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, retrieve_fixture::kQuery, -1, &st, nullptr);
    int64_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 15; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    bytes += 8;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sqlite3_column_text(st, c);
                    bytes += sqlite3_column_bytes(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

void BM_DataWindowRowsMemory(benchmark::State& state) {
    const int64_t data = dataBytes();
    dw_rows::Window w;
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    int64_t held = 0, allocations = 0;
    for (auto _ : state) {
        w.dw.reset();
        const int64_t before = static_cast<int64_t>(mallinfo2().uordblks);
        const int64_t counted = allocation_count::allocations.load();
        w.retrieve();
        if (!w.error.empty()) {
            state.SkipWithError(w.error.c_str());
            return;
        }
        allocations = allocation_count::allocations.load() - counted;
        held = static_cast<int64_t>(mallinfo2().uordblks) - before;
    }
    const double rows = retrieve_fixture::kRows;
    state.counters["rows"] = rows;
    state.counters["data_bytes_per_row"] = static_cast<double>(data) / rows;
    state.counters["held_bytes_per_row"] = static_cast<double>(held) / rows;
    state.counters["ratio"] = data > 0 ? static_cast<double>(held) / static_cast<double>(data) : 0;
    state.counters["allocs_per_row"] = static_cast<double>(allocations) / rows;
}

BENCHMARK(BM_DataWindowRowsMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
