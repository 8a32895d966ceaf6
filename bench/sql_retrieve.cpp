// Retrieving 100,000 rows of 15 columns: SQLite's own step loop (the
// floor), the prepared-statement layer with host values, and an embedded
// SQL cursor fetching into host variables. Each run reports its time and
// its ratio to the raw loop measured in the same run.
#include <benchmark/benchmark.h>

#include <vector>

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

int64_t cursorPass(Transaction& tx) {
    auto vars = variables();
    host::sql::Outputs out;
    for (auto& v : vars) out.push_back(&v);
    auto& c = tx.declare("c_all", kQuery);
    c.open();
    int64_t rows = 0;
    while (c.fetch(out) == 0) ++rows;
    c.close();
    benchmark::DoNotOptimize(vars.data());
    return rows;
}

int64_t statementPass(Transaction& tx) {
    auto vars = variables();
    auto st = tx.prepare(kQuery);
    int64_t rows = 0;
    while (st->step() == Statement::Step::Row) {
        for (int c = 0; c < 15; ++c) st->fetchInto(c, vars[static_cast<std::size_t>(c)]);
        ++rows;
    }
    benchmark::DoNotOptimize(vars.data());
    return rows;
}

void BM_StatementValues(benchmark::State& state) {
    compareToRaw(state, statementPass);
}
void BM_CursorFetch(benchmark::State& state) {
    compareToRaw(state, cursorPass);
}

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorFetch)->Unit(benchmark::kMillisecond);

}  // namespace
