// The stock-in on a fresh shop: the application starts, the stock-in
// window opens from the main window, a single title and a series of three
// episodes under a mark go in with a date picked in the calendar, and one
// of the new discs is rented by its search code. Then the same entry killed
// half-way: after a restart it is there whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/core/datetime.h"
#include "host/sql/transaction.h"
#include "host/ui/window.h"
#include "host/win32/user32.h"
#include "rental/calendar/calendar_cells.h"
#include "rental/calendar/w_pb_calendar.h"
#include "rental/counter/counter_fixture.h"
#include "rental/counter/w_rent.h"
#include "rental/shell/fixture.h"
#include "rental/shell/w_main.h"
#include "rental/stock/w_stock.h"

namespace fs = std::filesystem;
using calendar_cells::cellAt;
using counter_test::Rows;

namespace {

// The icon menu's rows (see the main window's tests): row r's picture.
int32_t menuY(int row) {
    return 20 + 88 + (row - 1) * 320 + 100;
}
constexpr int32_t kMenuPictureX = 41 + 200;

// Picks a day in the calendar that a right click on the date field opens, with the mouse.
void pickDate(host::testing::Driver& drv, w_stock& w, const std::string& day, bool nextMonth) {
    host::ui::setModalDriver([&](host::ui::Window& win) {
        auto* pop = dynamic_cast<w_pb_calendar*>(&win);
        if (!pop) return;
        if (nextMonth) drv.click(*pop->uo_1->cb_forwardmonth);
        auto [x, y] = cellAt(*pop->uo_1, day);
        drv.clickAt(*pop, x, y);
    });
    drv.rightClick(*w.sle_date);
    host::ui::setModalDriver(nullptr);
}

void enterTitle(host::testing::Driver& drv, w_stock& w, const char* name) {
    drv.type(*w.sle_name, name);
    drv.choose(*w.ddlb_cdtype, "DVD");
    drv.choose(*w.ddlb_cdsort, "动作片");
    drv.choose(*w.ddlb_cdorigin, "港台");
    drv.type(*w.sle_actor, "金庸");
    drv.choose(*w.ddlb_number, "2");
    w.sle_cash->setText("");
    drv.type(*w.sle_cash, "3");
}

TEST(StockEndToEnd, StoresTitlesAndRentsOneByItsSearchCode) {
    host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{9, 30, 0}});
    shell_fixture::World world;
    const fs::path shop = world.makeWorkdir("shop");
    world.enter(shop);
    world.start();
    auto& drv = world.driver();
    auto* main = dynamic_cast<w_main*>(drv.window("w_main"));
    ASSERT_NE(main, nullptr);
    drv.clickAt(*main, kMenuPictureX, menuY(5));
    auto* w = dynamic_cast<w_stock*>(drv.window("w_stock"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(host::testing::Driver::text(*w->sle_id), "1");

    // A single title, bought on the 20th of this month.
    host::win32::setCursorPosition(400, 300);
    enterTitle(drv, *w, "英雄本色");
    pickDate(drv, *w, "20", false);
    EXPECT_EQ(host::testing::Driver::text(*w->sle_date), "2024/03/20");
    drv.click(*w->cb_1);
    EXPECT_TRUE(drv.boxTexts().empty());

    // A series of three under the mark V, bought on the 2nd of next month.
    drv.choose(*w->ddlb_cdmark, "V");
    EXPECT_EQ(host::testing::Driver::text(*w->sle_id), "2");
    drv.click(*w->cbx_1);
    drv.type(*w->sle_jishu, "3");
    enterTitle(drv, *w, "神雕侠侣");
    pickDate(drv, *w, "2", true);
    EXPECT_EQ(host::testing::Driver::text(*w->sle_date), "2024/04/02");
    drv.click(*w->cb_1);
    EXPECT_TRUE(drv.boxTexts().empty());
    EXPECT_EQ(host::testing::Driver::text(*w->sle_id), "5");

    const fs::path db = shop / "moravine.db";
    EXPECT_EQ(counter_test::committed(db,
                                      "SELECT id, cdname, cdmark, cdnumber, rentnumber, daima, cddate, cash "
                                      "FROM cdimformation ORDER BY id"),
              (Rows{{"1", "英雄本色", "", "2", "2", "YXBS", "2024-03-20", "3"},
                    {"V2", "神雕侠侣(1)", "V", "2", "2", "SDXL", "2024-04-02", "3"},
                    {"V3", "神雕侠侣(2)", "V", "2", "2", "SDXL", "2024-04-02", "3"},
                    {"V4", "神雕侠侣(3)", "V", "2", "2", "SDXL", "2024-04-02", "3"}}));
    EXPECT_EQ(counter_test::committed(db, "SELECT number FROM cdmark WHERE cdmark = 'V'"), (Rows{{"4"}}));

    // The rental window finds the first episode by its code and rents it.
    drv.clickAt(*main, kMenuPictureX, menuY(1));
    auto* rent = dynamic_cast<w_rent*>(drv.window("w_rent"));
    ASSERT_NE(rent, nullptr);
    EXPECT_EQ(drv.window("w_stock"), nullptr);
    drv.type(*rent->sle_search, "SDXL");
    rent->dw_rent->setFocus();
    rent->dw_rent->setRow(1);
    drv.click(*rent->cb_search);
    EXPECT_EQ(rent->dw_rent->getItemString(1, "cdid").toString().toUtf8(), "V2");
    drv.choose(*rent->ddlb_cashpledge, "现金");
    drv.click(*rent->cb_1);
    EXPECT_TRUE(drv.boxTexts().empty());
    EXPECT_EQ(counter_test::committed(db, "SELECT id, cdrentname FROM cdrentinfo"), (Rows{{"V2", "神雕侠侣(1)"}}));
    EXPECT_EQ(counter_test::committed(db, "SELECT rentnumber, totalnumber FROM cdimformation WHERE id = 'V2'"),
              (Rows{{"1", "1"}}));
    host::win32::setCursorPosition(0, 0);
    host::Clock::reset();
}

int killAt = 0;
int seen = 0;
bool armed = false;
int onStatement(unsigned, void*, void*, void*) {
    if (armed && ++seen == killAt) ::kill(::getpid(), SIGKILL);
    return 0;
}

TEST(KilledStockIn, LeavesTheWholeSeriesOrNothing) {
    const std::string series = "SELECT id, cdname FROM cdimformation WHERE cdmark = 'M' ORDER BY id";
    bool completed = false;
    int none = 0, whole = 0;
    for (int point = 1; !completed && point < 200; ++point) {
        fs::path folder = counter_test::freshFolder("stockkill");
        fs::path db = folder / "moravine.db";
        fs::copy_file(counter_test::builtDatabase(), db);
        counter_test::run(db, std::string(counter_test::kFixtureRows) + "INSERT INTO cdmark VALUES ('M', 6);");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{}});
            auto app = counter_test::startOn(folder);
            {
                host::testing::Driver drv;
                drv.open("w_counter_frame");
                host::ui::Open("w_stock", host::ui::openWindowNamed("w_counter_frame").get());
                drv.run();
                auto* w = dynamic_cast<w_stock*>(drv.window("w_stock"));
                if (!w) ::_exit(3);
                drv.choose(*w->ddlb_cdmark, "M");
                drv.click(*w->cbx_1);
                w->sle_jishu->setText("3");
                w->sle_name->setText("英雄");
                drv.choose(*w->ddlb_cdtype, "DVD");
                drv.choose(*w->ddlb_cdsort, "动作片");
                drv.choose(*w->ddlb_cdorigin, "港台");
                w->ddlb_number->setText("1");
                sqlite3_trace_v2(host::sql::sqlca().connection()->handle(), SQLITE_TRACE_STMT, onStatement, nullptr);
                killAt = point;
                armed = true;
                drv.click(*w->cb_1);
                armed = false;
                if (!drv.boxTexts().empty()) ::_exit(4);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "point " << point;
        completed = !killed;
        // The restart sees the series whole, with its counter, or none of it.
        const Rows rows = counter_test::committed(db, series);
        const Rows counter = counter_test::committed(db, "SELECT number FROM cdmark WHERE cdmark = 'M'");
        if (rows.empty()) {
            ++none;
            EXPECT_EQ(counter, (Rows{{"6"}})) << "point " << point;
        } else {
            ++whole;
            EXPECT_EQ(rows, (Rows{{"M7", "英雄(1)"}, {"M8", "英雄(2)"}, {"M9", "英雄(3)"}})) << "point " << point;
            EXPECT_EQ(counter, (Rows{{"9"}})) << "point " << point;
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    EXPECT_TRUE(completed) << "the entry never ran to its end";
    EXPECT_GT(none, 5);
    EXPECT_GE(whole, 1);
}

}  // namespace
