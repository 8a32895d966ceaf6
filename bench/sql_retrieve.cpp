// Retrieving 100,000 rows of 15 columns: SQLite's own step loop (the
// floor), the prepared-statement layer with host values, and an embedded
// SQL cursor fetching into host variables. Every iteration times the floor
// and the host pass, and checks that both read the same rows and values.
// Each run reports the host's time, the floor's, their ratio, and the
// host pass's allocations per row.
#include <benchmark/benchmark.h>

#include <vector>

#include "allocation_count.h"
#include "host/sql/transaction.h"
#include "retrieve_fixture.h"

namespace {
using namespace retrieve_fixture;
using host::Value;
using host::sql::Statement;
using host::sql::Transaction;

// Host variables as a DataWindow's columns hold them.
std::vector<Value> variables() {
    std::vector<Value> v;
    for (int i = 0; i < 8; ++i) v.emplace_back(host::String());
    for (int i = 0; i < 3; ++i) v.emplace_back(int32_t{0});
    v.emplace_back(host::Decimal());
    v.emplace_back(0.0);
    v.emplace_back(host::Date{});
    v.emplace_back(host::String());
    return v;
}

int64_t gbkChars(const std::string& b) {
    int64_t n = 0;
    for (std::size_t i = 0; i < b.size(); ++i, ++n)
        if (host::isLeadByte(static_cast<unsigned char>(b[i])) && i + 1 < b.size()) ++i;
    return n;
}

// The row just fetched into `vars`, added to the tally as the floor adds its own.
void count(const std::vector<Value>& vars, Tally& t) {
    for (int c = 8; c <= 10; ++c) t.integers += vars[static_cast<std::size_t>(c)].toLongLong();
    t.cents += cents(vars[11].toDouble()) + cents(vars[12].toDouble());
    if (sampled(t.rows)) {
        const host::Date d = vars[kDateColumn].toDate();
        t.days += d.year * 10000 + d.month * 100 + d.day;
        for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 14})
            t.chars += gbkChars(vars[static_cast<std::size_t>(c)].toString().bytes());
    }
    ++t.rows;
}

Tally cursorPass(Transaction& tx) {
    auto vars = variables();
    host::sql::Outputs out;
    for (auto& v : vars) out.push_back(&v);
    auto& c = tx.declare("c_all", kQuery);
    c.open();
    Tally t;
    while (c.fetch(out) == 0) count(vars, t);
    c.close();
    return t;
}

Tally statementPass(Transaction& tx) {
    auto vars = variables();
    auto st = tx.prepare(kQuery);
    Tally t;
    while (st->step() == Statement::Step::Row) {
        for (int c = 0; c < 15; ++c) st->fetchInto(c, vars[static_cast<std::size_t>(c)]);
        count(vars, t);
    }
    return t;
}

// The host pass timed by the benchmark, the floor beside it in every iteration (not timed).
template <class Pass>
void compareToFloor(benchmark::State& state, Pass pass) {
    Transaction tx;
    if (tx.connectFile(database().file()) != 0) {
        state.SkipWithError(tx.SQLErrText.toUtf8().c_str());
        return;
    }
    sqlite3* db = rawConnection();
    double floor = 0, host = 0;
    int64_t allocated = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Tally want;
        floor += seconds([&] { want = rawTally(db); });
        const int64_t before = allocation_count::allocations.load(std::memory_order_relaxed);
        state.ResumeTiming();
        Tally got;
        host += seconds([&] { got = pass(tx); });
        state.PauseTiming();
        allocated += allocation_count::allocations.load(std::memory_order_relaxed) - before;
        rows += got.rows;
        if (want.rows != kRows || !(got == want)) {
            state.SkipWithError(("the floor read " + want.text() + "; the host " + got.text()).c_str());
            break;
        }
        state.ResumeTiming();
    }
    sqlite3_close(db);
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(kRows);
    state.counters["floor_ms"] = floor / n * 1000;
    state.counters["host_ms"] = host / n * 1000;
    state.counters["ratio"] = floor > 0 ? host / floor : 0;
    state.counters["allocs_per_row"] = rows > 0 ? static_cast<double>(allocated) / static_cast<double>(rows) : 0;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StatementValues(benchmark::State& state) {
    compareToFloor(state, statementPass);
}
void BM_CursorFetch(benchmark::State& state) {
    compareToFloor(state, cursorPass);
}

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorFetch)->Unit(benchmark::kMillisecond);

}  // namespace
