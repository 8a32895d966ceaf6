#pragma once
// A fresh copy of the built rental database in a folder of its own, the
// application object with its globals pointing there, `sqlca` connected,
// the clock frozen, and the headless driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/dw/control.h"
#include "host/dw/datawindow.h"
#include "host/testing/driver.h"
#include "rental/shell/music.h"

namespace counter_test {

using Rows = std::vector<std::vector<std::string>>;

// The built database's path.
std::filesystem::path builtDatabase();
// A new empty folder under the temporary folder.
std::filesystem::path freshFolder(const std::string& tag);

// Rows of a query through a connection of its own: what is committed.
// Every value as text, "NULL" for null.
Rows committed(const std::filesystem::path& db, const std::string& sql);
// Runs statements on a connection of its own (fixture rows).
void run(const std::filesystem::path& db, const std::string& sql);

// The fixture rows most tests start from: discs V001..V005 and D001, cards.
extern const char* const kFixtureRows;

class Counter : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows through sqlca itself: pending changes included.
    Rows pending(const std::string& sql);
    Rows committed(const std::string& sql) { return counter_test::committed(db, sql); }
    // The INI entry of the casual sequence ("" when missing).
    std::string sequence();
    void setSequence(const std::string& value);

    host::ui::Window* openFunctionWindow(const char* name);
    host::ui::Window* openRent();
    host::ui::Window* openReturn();
    host::dw::DataWindowControl& grid(const char* window = "w_rent");
    // Types a cell of the entry grid as a person does and leaves it with Tab.
    void typeCell(long row, const char* column, const std::string& text, const char* window = "w_rent");
    // The serial column of the grid, "" for null, "''" for the empty text.
    std::vector<std::string> serials(const char* window = "w_rent");
    host::ui::Control& ctl(const std::string& path) { return *drv.control(path); }
    std::string text(const std::string& path) { return host::testing::Driver::text(ctl(path)); }
    void click(const std::string& path) { drv.click(ctl(path)); }
    std::vector<std::string> boxes() { return drv.boxTexts(); }
    void clearBoxes() { drv.dialogs().boxes.clear(); }
    // Picks an item of a drop-down list by its text.
    void choose(const std::string& path, const std::string& item);
    // Selects the tab pages that hold a control, as a person does before using it.
    void showPageOf(host::ui::Control& c);

    std::filesystem::path dir;
    std::filesystem::path db;
    std::shared_ptr<music> app;
    host::testing::Driver drv;
};

// Starts the application object on a folder (its curdir, sqlca connected
// to the folder's moravine.db) without its start-up.
std::shared_ptr<music> startOn(const std::filesystem::path& folder);
void stop(std::shared_ptr<music>& app);

}  // namespace counter_test
