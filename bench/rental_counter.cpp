// Recording a three-disc rental on a catalogue of 100,000 discs: through
// the rental window's own path (the grid's look-ups, the OK button with its
// checks, statements, sequence number, commit and reset), beside the same
// statements run straight through SQLite in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "host/core/application.h"
#include "host/sql/transaction.h"
#include "host/ui/controls.h"
#include "host/ui/window.h"
#include "host/win32/paths.h"
#include "rental/counter/w_rent.h"
#include "rental/shell/music.h"

namespace {
namespace fs = std::filesystem;

constexpr int kDiscs = 100000;

class Shop {
public:
    Shop() {
        dir_ = fs::temp_directory_path() / ("bench-rental-counter-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "moravine.db";
        sqlite3* db = nullptr;
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE cdimformation (id VARCHAR(20) NOT NULL PRIMARY KEY, cdsort VARCHAR(30),"
                     " cdnumber INTEGER, cdname VARCHAR(100), cdtype VARCHAR(30), cdorigin VARCHAR(30),"
                     " daima VARCHAR(100), totalnumber INTEGER, cdmark VARCHAR(10), rentnumber INTEGER,"
                     " cddirector VARCHAR(50), cash DECIMAL(10,2), cdactor VARCHAR(100), cdintroduce TEXT);"
                     "CREATE TABLE cdrentinfo (rentnumber INTEGER, cdcash DECIMAL(12,2), id VARCHAR(20),"
                     " cdrentmethod VARCHAR(30), rentdate DATE, cashpledge VARCHAR(20), cdrentname VARCHAR(100));"
                     "CREATE INDEX cdrentinfo_id ON cdrentinfo (id);"
                     "CREATE INDEX cdrentinfo_method ON cdrentinfo (cdrentmethod);"
                     "CREATE TABLE carduserinfo (id VARCHAR(30) NOT NULL PRIMARY KEY, username VARCHAR(30),"
                     " carddate DATE, cashpledge VARCHAR(30), money DECIMAL(10,2), enddate DATE,"
                     " remainnumber INTEGER);"
                     "CREATE TABLE cashpledge (cashpledge VARCHAR(20));"
                     "INSERT INTO cashpledge VALUES ('现金'), ('身份证');"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO cdimformation (id, cdsort, cdnumber, cdname, cdtype, cdorigin, daima,"
                           " totalnumber, rentnumber, cddirector, cash, cdactor) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        for (int i = 0; i < kDiscs; ++i) {
            const std::string n = std::to_string(i);
            const std::string id = serial(i), name = "英雄第" + n + "集", code = "YXD" + n;
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, "动作片", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 3, 1000000);
            sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, "VCD", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, "国产", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 8, 0);
            sqlite3_bind_int(st, 9, 1000000);
            sqlite3_bind_text(st, 10, "张艺谋", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 11, 2.5);
            sqlite3_bind_text(st, 12, "李连杰", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Shop() { fs::remove_all(dir_); }
    static std::string serial(int i) { return "V" + std::to_string(100000 + i); }
    const fs::path& dir() const { return dir_; }
    const fs::path& file() const { return file_; }

private:
    fs::path dir_, file_;
};

const Shop& shop() {
    static Shop s;
    return s;
}

double seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same statements straight through SQLite, with the program's durability settings.
class Raw {
public:
    Raw() {
        sqlite3_open_v2(shop().file().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "SELECT cdname, cdsort, cdtype, cdorigin, cdactor, cddirector, cdnumber, rentnumber,"
                           " cash FROM cdimformation WHERE id = ?",
                           -1, &lookup_, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO cdrentinfo (rentnumber, cdcash, id, cdrentmethod, rentdate, cashpledge,"
                           " cdrentname) VALUES (?, ?, ?, '0', ?, ?, ?)",
                           -1, &insert_, nullptr);
        sqlite3_prepare_v2(db_,
                           "UPDATE cdimformation SET rentnumber = rentnumber - 1, totalnumber = totalnumber + 1"
                           " WHERE id = ? AND rentnumber > 0",
                           -1, &update_, nullptr);
    }
    ~Raw() {
        sqlite3_finalize(lookup_);
        sqlite3_finalize(insert_);
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    void rent(int first, int number) {
        std::string ids[3], names[3];
        for (int k = 0; k < 3; ++k) {
            ids[k] = Shop::serial((first + k) % kDiscs);
            sqlite3_bind_text(lookup_, 1, ids[k].c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(lookup_) == SQLITE_ROW)
                names[k] = reinterpret_cast<const char*>(sqlite3_column_text(lookup_, 0));
            sqlite3_reset(lookup_);
        }
        sqlite3_exec(db_, "SAVEPOINT rent", nullptr, nullptr, nullptr);
        for (int k = 0; k < 3; ++k) {
            sqlite3_bind_int(insert_, 1, number);
            sqlite3_bind_text(insert_, 2, "1", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 3, ids[k].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 4, "2024-03-15", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 5, "现金", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 6, names[k].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert_);
            sqlite3_reset(insert_);
            sqlite3_bind_text(update_, 1, ids[k].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(update_);
            sqlite3_reset(update_);
        }
        sqlite3_exec(db_, "RELEASE rent", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt *lookup_ = nullptr, *insert_ = nullptr, *update_ = nullptr;
};

// The rental window on the shop, opened once.
class Counter {
public:
    Counter() {
        app_ = std::dynamic_pointer_cast<music>(host::ClassRegistry::instance().create("music"));
        if (!app_) return;
        host::Application::setCurrent(app_);
        app_->curdir = host::win32::toWindowsPath(shop().dir());
        host::sql::createSqlca();
        host::sql::sqlca().connectFile(shop().file());
        window_ = std::dynamic_pointer_cast<w_rent>(host::ui::Open("w_rent"));
    }
    ~Counter() {
        host::ui::closeAllWindows();
        host::sql::destroySqlca();
        host::Application::setCurrent(nullptr);
    }
    bool ok() const { return window_ && rental::app() == app_.get() && host::sql::sqlca().isConnected(); }
    void rent(int first) {
        auto& dw = *window_->dw_rent;
        for (int k = 0; k < 3; ++k) {
            dw.setRow(k + 1);
            dw.setColumn("cdid");
            dw.setText(host::String(Shop::serial((first + k) % kDiscs)));
            dw.acceptText();
        }
        window_->ddlb_cashpledge->SelectItem(1);
        window_->cb_1->triggerEvent("clicked");
    }

private:
    std::shared_ptr<music> app_;
    std::shared_ptr<w_rent> window_;
};

void BM_RawSqliteRental(benchmark::State& state) {
    Raw raw;
    int i = 0;
    for (auto _ : state) raw.rent(3 * i++, 1);
    state.SetItemsProcessed(state.iterations());
}

void BM_RentalWindow(benchmark::State& state) {
    Raw raw;
    Counter counter;
    if (!counter.ok()) {
        state.SkipWithError("the rental window did not open");
        return;
    }
    double rawTime = 0, windowTime = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawTime += seconds([&] { raw.rent(3 * i + 50000, 1); });
        state.ResumeTiming();
        windowTime += seconds([&] { counter.rent(3 * i); });
        ++i;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawTime / n * 1000;
    state.counters["window_ms"] = windowTime / n * 1000;
    state.counters["ratio_to_raw"] = rawTime > 0 ? windowTime / rawTime : 0;
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RawSqliteRental)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RentalWindow)->Unit(benchmark::kMillisecond);

}  // namespace
