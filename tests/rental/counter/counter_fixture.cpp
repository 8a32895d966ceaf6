#include "counter_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "host/core/application.h"
#include "host/core/datetime.h"
#include "host/core/object.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/userobject.h"
#include "host/ui/window.h"
#include "host/win32/paths.h"
#include "host/win32/profile.h"

namespace fs = std::filesystem;

// Stands in for the main window that the function windows belong to.
HOST_REGISTER_CLASS_AS(host::ui::Window, "w_counter_frame", "window", [](host::ClassBuilder<host::ui::Window>& c) {
    host::ui::controlTable(c, {{"WindowType", static_cast<int16_t>(host::ui::WindowType::Main)}}, {});
});

namespace counter_test {

const char* const kFixtureRows = R"SQL(
INSERT INTO cdimformation (id, cdname, cdsort, cdtype, cdorigin, cdactor, cddirector, cdnumber, rentnumber,
                           totalnumber, cash, daima) VALUES
  ('V001', '英雄', '动作片', 'VCD', '国产', '李连杰', '张艺谋', 3, 3, 0, 2.50, 'YX'),
  ('V002', '大话西游', '喜剧片', 'VCD', '港台', '周星驰', '刘镇伟', 2, 2, 5, 3.00, 'DHXY'),
  ('V003', '英雄本色', '动作片', 'DVD', '港台', '周润发', '吴宇森', 1, 1, 0, 4.00, 'YXBS'),
  ('V004', '报废片', '科幻片', 'VCD', '欧美', NULL, NULL, 0, 0, 9, 1.00, 'BFP'),
  ('V005', '借光了', '爱情片', 'VCD', '日韩', NULL, NULL, 2, 0, 4, 1.50, 'JGL'),
  ('D001', '英雄', '动作片', 'DVD', '国产', '李连杰', '张艺谋', 1, 1, 0, 5.00, 'YX');
INSERT INTO carduserinfo (id, username, carddate, cashpledge, money, enddate, cardkind, rentnumber, remainnumber)
VALUES
  ('K001', '张三', '2024-01-01', '身份证', 50.00, '2024-12-31', '普通卡', 20, 10),
  ('K002', '李四', '2023-01-01', '现金', 30.00, '2024-03-14', '普通卡', 20, 10),
  ('K003', '王五', '2024-01-01', '现金', 30.00, '2024-03-15', '普通卡', 20, 2),
  ('K004', '赵六', '2024-01-01', '现金', 30.00, '2024-12-31', '普通卡', 20, 0),
  ('K005', '钱七', '2024-01-01', '现金', 30.00, NULL, '普通卡', 20, NULL);
)SQL";

fs::path builtDatabase() {
    return fs::path(PROJECT_BINARY_DIR) / "data" / "rental" / "moravine.db";
}

fs::path freshFolder(const std::string& tag) {
    static std::atomic<int> n{0};
    fs::path d =
        fs::temp_directory_path() / ("counter_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

namespace {
Rows rowsOf(sqlite3* h, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("bad query: ") + sqlite3_errmsg(h));
    Rows out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}
}  // namespace

Rows committed(const fs::path& dbFile, const std::string& sql) {
    sqlite3* h = nullptr;
    // Read-write, so that a journal left by a killed program is rolled back first.
    sqlite3_open_v2(dbFile.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(h, 5000);
    Rows r = rowsOf(h, sql);
    sqlite3_close(h);
    return r;
}

void run(const fs::path& dbFile, const std::string& sql) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(dbFile.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(h, 5000);
    char* err = nullptr;
    if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string e = err ? err : "?";
        sqlite3_free(err);
        sqlite3_close(h);
        throw std::runtime_error("fixture statement failed: " + e);
    }
    sqlite3_close(h);
}

std::shared_ptr<music> startOn(const fs::path& folder) {
    auto app = std::dynamic_pointer_cast<music>(host::ClassRegistry::instance().create("music"));
    if (!app) throw std::runtime_error("no application class music");
    host::Application::setCurrent(app);
    app->curdir = host::win32::toWindowsPath(folder);
    host::sql::createSqlca();
    if (host::sql::sqlca().connectFile(folder / "moravine.db") != 0)
        throw std::runtime_error("cannot connect: " + host::sql::sqlca().SQLErrText.toUtf8());
    return app;
}

void stop(std::shared_ptr<music>& app) {
    host::ui::closeAllWindows();
    host::sql::destroySqlca();
    if (host::Application::current() == app.get()) host::Application::setCurrent(nullptr);
    app.reset();
}

void Counter::SetUp() {
    host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{}});
    dir = freshFolder("t");
    db = dir / "moravine.db";
    fs::copy_file(builtDatabase(), db);
    run(db, kFixtureRows);
    app = startOn(dir);
}

void Counter::TearDown() {
    stop(app);
    host::Clock::reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

Rows Counter::pending(const std::string& sql) {
    return rowsOf(host::sql::sqlca().connection()->handle(), sql);
}

std::string Counter::sequence() {
    return host::win32::ProfileString(app->curdir + "\\user.ini", "rent_number", "number", "").toUtf8();
}

void Counter::setSequence(const std::string& value) {
    host::win32::SetProfileString(app->curdir + "\\user.ini", "rent_number", "number", host::String(value));
}

host::ui::Window* Counter::openFunctionWindow(const char* name) {
    if (!host::ui::openWindowNamed("w_counter_frame")) drv.open("w_counter_frame");
    auto frame = host::ui::openWindowNamed("w_counter_frame");
    // As the main window's icon menu opens them: children of the main window.
    auto w = host::ui::Open(name, frame.get());
    drv.run();
    return w && w->isOpen() ? w.get() : nullptr;
}
host::ui::Window* Counter::openRent() {
    return openFunctionWindow("w_rent");
}
host::ui::Window* Counter::openReturn() {
    return openFunctionWindow("w_return");
}

host::dw::DataWindowControl& Counter::grid(const char* window) {
    std::string name = std::string(window) + (std::string(window) == "w_rent" ? ".dw_rent" : ".dw_return");
    return *drv.control<host::dw::DataWindowControl>(name);
}

void Counter::typeCell(long row, const char* column, const std::string& text, const char* window) {
    auto& g = grid(window);
    if (!g.hasFocus()) g.setFocus();
    g.setRow(row);
    g.setColumn(column);
    // The edit selects its text on entry: typing replaces it.
    g.setText("");
    drv.type(text);
    drv.tab();
}

std::vector<std::string> Counter::serials(const char* window) {
    std::vector<std::string> out;
    auto& d = grid(window);
    for (long r = 1; r <= d.rowCount(); ++r) {
        host::Value v = d.getItem(r, "cdid");
        out.push_back(v.isNull() ? "" : v.toString().empty() ? "''" : v.toString().toUtf8());
    }
    return out;
}

void Counter::choose(const std::string& path, const std::string& item) {
    drv.choose(*drv.control<host::ui::ListControl>(path), item);
}

void Counter::showPageOf(host::ui::Control& c) {
    for (host::PowerObject* p = c.parentObject(); p; p = p->parentObject()) {
        auto* page = dynamic_cast<host::ui::TabPage*>(p);
        auto* tab = page ? dynamic_cast<host::ui::Tab*>(page->parentObject()) : nullptr;
        if (!tab) continue;
        for (int i = 1; i <= tab->pageCount(); ++i)
            if (tab->page(i) == page && tab->selectedTab() != i) tab->SelectTab(i);
    }
}

}  // namespace counter_test
