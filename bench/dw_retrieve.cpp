// A DataWindow retrieving 100,000 rows of 15 columns (char, number,
// decimal, date) beside SQLite's own step loop over the same query, both
// measured in the same run. Reports each time and the DataWindow's ratio
// to the raw loop.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/dw/datawindow.h"
#include "host/dw/definition.h"
#include "host/sql/transaction.h"

namespace {
namespace fs = std::filesystem;
using host::dw::DataWindow;
using host::sql::Transaction;

constexpr int kRows = 100000;
constexpr const char* kQuery =
    "SELECT id, cdname, cdsort, cdtype, cdorigin, cdmark, cdactor, cddirector, cdnumber, rentnumber, totalnumber, "
    "cash, price, cddate, daima FROM cdimformation";

// The object as the painter writes one: the same query, the table's key
// named so that rows need no rowid behind them.
constexpr const char* kObject = R"srd(release 8;
datawindow(units=0 timer_interval=0 color=16777215 processing=0 )
header(height=80 color="536870912" )
detail(height=84 color="536870912" )
table(column=(type=char(20) updatewhereclause=yes key=yes name=id dbname="cdimformation.id" )
 column=(type=char(100) updatewhereclause=yes name=cdname dbname="cdimformation.cdname" )
 column=(type=char(30) updatewhereclause=yes name=cdsort dbname="cdimformation.cdsort" )
 column=(type=char(30) updatewhereclause=yes name=cdtype dbname="cdimformation.cdtype" )
 column=(type=char(30) updatewhereclause=yes name=cdorigin dbname="cdimformation.cdorigin" )
 column=(type=char(10) updatewhereclause=yes name=cdmark dbname="cdimformation.cdmark" )
 column=(type=char(100) updatewhereclause=yes name=cdactor dbname="cdimformation.cdactor" )
 column=(type=char(50) updatewhereclause=yes name=cddirector dbname="cdimformation.cddirector" )
 column=(type=long updatewhereclause=yes name=cdnumber dbname="cdimformation.cdnumber" )
 column=(type=long updatewhereclause=yes name=rentnumber dbname="cdimformation.rentnumber" )
 column=(type=long updatewhereclause=yes name=totalnumber dbname="cdimformation.totalnumber" )
 column=(type=decimal(2) updatewhereclause=yes name=cash dbname="cdimformation.cash" )
 column=(type=number updatewhereclause=yes name=price dbname="cdimformation.price" )
 column=(type=date updatewhereclause=yes name=cddate dbname="cdimformation.cddate" )
 column=(type=char(100) updatewhereclause=yes name=daima dbname="cdimformation.daima" )
 retrieve="SELECT id, cdname, cdsort, cdtype, cdorigin, cdmark, cdactor, cddirector, cdnumber, rentnumber, totalnumber, cash, price, cddate, daima FROM cdimformation"
 update="cdimformation" updatewhere=0 updatekeyinplace=no )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="76" width="200" name=id )
column(band=detail id=2 tabsequence=20 x="220" y="4" height="76" width="400" name=cdname )
column(band=detail id=3 tabsequence=30 x="630" y="4" height="76" width="200" name=cdsort )
column(band=detail id=4 tabsequence=40 x="840" y="4" height="76" width="200" name=cdtype )
column(band=detail id=5 tabsequence=50 x="1050" y="4" height="76" width="200" name=cdorigin )
column(band=detail id=6 tabsequence=60 x="1260" y="4" height="76" width="100" name=cdmark )
column(band=detail id=7 tabsequence=70 x="1370" y="4" height="76" width="300" name=cdactor )
column(band=detail id=8 tabsequence=80 x="1680" y="4" height="76" width="300" name=cddirector )
column(band=detail id=9 tabsequence=90 x="1990" y="4" height="76" width="150" name=cdnumber )
column(band=detail id=10 tabsequence=100 x="2150" y="4" height="76" width="150" name=rentnumber )
column(band=detail id=11 tabsequence=110 x="2310" y="4" height="76" width="150" name=totalnumber )
column(band=detail id=12 tabsequence=120 x="2470" y="4" height="76" width="150" name=cash )
column(band=detail id=13 tabsequence=130 x="2630" y="4" height="76" width="150" name=price )
column(band=detail id=14 tabsequence=140 x="2790" y="4" height="76" width="250" name=cddate )
column(band=detail id=15 tabsequence=150 x="3050" y="4" height="76" width="300" name=daima )
)srd";

class Database {
public:
    Database() {
        dir_ = fs::temp_directory_path() / ("bench-dw-retrieve-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "moravine.db";
        sqlite3* db = nullptr;
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE cdimformation (id VARCHAR(20) PRIMARY KEY, cdname VARCHAR(100), cdsort VARCHAR(30),"
                     " cdtype VARCHAR(30), cdorigin VARCHAR(30), cdmark VARCHAR(10), cdactor VARCHAR(100),"
                     " cddirector VARCHAR(50), cdnumber INTEGER, rentnumber INTEGER, totalnumber INTEGER,"
                     " cash DECIMAL(10,2), price REAL, cddate DATE, daima VARCHAR(100));"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cdimformation VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            const std::string texts[] = {
                "VCD" + n, "英雄第" + n + "集", "动作片", "VCD", "正版", "A", "李连杰", "张艺谋", "yx" + n};
            int col = 1;
            for (int t = 0; t < 8; ++t) sqlite3_bind_text(st, col++, texts[t].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, col++, i % 7);
            sqlite3_bind_int(st, col++, i % 5);
            sqlite3_bind_int(st, col++, i % 1000);
            sqlite3_bind_double(st, col++, (i % 2000) / 100.0);
            sqlite3_bind_double(st, col++, 1.5 + i % 10);
            char date[16];
            std::snprintf(date, sizeof date, "20%02d-%02d-%02d", i % 30, 1 + i % 12, 1 + i % 28);
            sqlite3_bind_text(st, col++, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, col++, texts[8].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Database() { fs::remove_all(dir_); }
    const fs::path& file() const { return file_; }

private:
    fs::path dir_, file_;
};

const Database& database() {
    static Database db;
    return db;
}

// The floor: every column read in its stored form.
int64_t rawPass(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    int64_t rows = 0, touched = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 15; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    touched += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    touched += static_cast<int64_t>(sqlite3_column_double(st, c));
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    touched += sqlite3_column_bytes(st, c);
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(touched);
    return rows;
}

double seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

sqlite3* rawConnection() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database().file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

void BM_RawSqliteStep(benchmark::State& state) {
    sqlite3* db = rawConnection();
    int64_t rows = 0;
    for (auto _ : state) rows = rawPass(db);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The DataWindow's Retrieve timed by the benchmark, with a raw pass beside
// it in every iteration (not timed) for the ratio.
void BM_DataWindowRetrieve(benchmark::State& state) {
    auto parsed = host::dw::parseDefinition(host::String(kObject));
    if (!parsed.ok()) {
        state.SkipWithError(parsed.error ? parsed.error->message.c_str() : "the object does not parse");
        return;
    }
    Transaction tx;
    if (tx.connectFile(database().file()) != 0) {
        state.SkipWithError(tx.SQLErrText.toUtf8().c_str());
        return;
    }
    sqlite3* db = rawConnection();
    DataWindow dw;
    dw.setDefinition(parsed.definition);
    dw.setTransObject(&tx);
    double raw = 0, host = 0;
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw += seconds([&] { rawPass(db); });
        state.ResumeTiming();
        host += seconds([&] { rows = dw.retrieve(); });
        if (rows != kRows) {
            state.SkipWithError(("retrieve gave " + std::to_string(rows) + " rows").c_str());
            break;
        }
    }
    sqlite3_close(db);
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["raw_ms"] = raw / n * 1000;
    state.counters["host_ms"] = host / n * 1000;
    state.counters["ratio_to_raw"] = raw > 0 ? host / raw : 0;
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataWindowRetrieve)->Unit(benchmark::kMillisecond);

}  // namespace
