// The browsing sheet and the display-order editor in the program: 某月工资查询
// opens the browser, whose 检索数据 asks the criteria query window and
// retrieves what it gives back and whose 重设 brings every row back; the
// hierarchy sheet's 排序 opens the order editor as a sheet of the frame.
// Then both tool windows on a screen (Qt's offscreen platform).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/payroll/w_browser.h"
#include "host/core/message.h"
#include "host/testing/driver.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/win32/kernel32_dirs.h"
#include "payroll/dwtools/w_query.h"
#include "payroll/dwtools/w_sort.h"
#include "program_fixture.h"
#if __has_include(<QApplication>)
#include <QApplication>
#include <QImage>

#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
// Set only when the QApplication header was found; without it the screen test below is compiled
// out and the other two tests still run.
#define PAYROLL_TEST_QT 1
#endif

namespace {

using payroll_test::ProgramTest;
namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;

// One constant serves both the preparing script and the sign-in, so the two cannot drift apart.
// Its blank and Chinese characters carry non-ASCII text through the environment and the login
// edit.
constexpr const char* kPassword = "Lanmu-7 季度";

class ToolWindows : public ProgramTest {
protected:
    void SetUp() override {
        // An ASSERT inside a helper returns only from that helper, so this wrapper is what stops
        // SetUp when the script fails.
        ASSERT_NO_FATAL_FAILURE(prepareFolder("payroll-tools", kPassword));
        enterFolder();
        frame_ = signIn("admin", kPassword);
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        // The installed handler captures this fixture and uses driver_, so it is taken out before
        // leaveFolder destroys the driver.
        ui::setModalDriver(nullptr);
        leaveFolder();
    }
    // Runs `body` on the query window when it opens.
    void onQuery(std::function<void(paydesk::w_query&)> body) {
        // The body runs once, on the first w_query that opens. Other modal windows pass by without
        // using it up, and clearing body before the call keeps a window opened from inside it from
        // running it again. A test therefore calls onQuery anew before each opening.
        ui::setModalDriver([this, body = std::move(body)](ui::Window& w) mutable {
            auto* q = dynamic_cast<paydesk::w_query*>(&w);
            if (!q || !body) return;
            auto b = std::move(body);
            body = nullptr;
            b(*q);
            driver_->run();
        });
    }
    // Row and column are set first because setText writes to the edit of the current cell;
    // acceptText then takes the text into the row. A failing ASSERT here leaves only this helper,
    // and the caller goes on.
    static void enter(paydesk::w_query& q, long row, const char* column, const char* text) {
        auto& g = *q.dw_criteria;
        g.setRow(row);
        g.setColumn(column);
        g.setText(String(text));
        ASSERT_EQ(1, g.acceptText()) << column;
    }
    // Criteria that select the persons with a total of 2000 or more.
    static void fillCriteria(paydesk::w_query& q) {
        // Row 1 reads 合计 大于等于 2000, which keeps three of the six persons of the demo data.
        enter(q, 1, "column_number", "合计");
        enter(q, 1, "numeric_operators", "大于等于");
        enter(q, 1, "value", "2000");
    }
    payrollapp::w_browser* openBrowser() {
        // 某月工资查询 by its shortcut Alt+F5.
        EXPECT_TRUE(ui::pressShortcut(*frame_, ui::shortcut::Alt + 116));
        driver_->run();
        // The cast gives nullptr when no sheet is active or another kind is, so callers assert the
        // result before using it.
        return dynamic_cast<payrollapp::w_browser*>(ui::GetActiveSheet(*frame_));
    }
    paydesk::w_sort* openSort() {
        EXPECT_TRUE(ui::pressShortcut(*frame_, ui::shortcut::Alt + 'L'));
        driver_->run();
        auto* sheet = ui::GetActiveSheet(*frame_);
        // The m_sort item is looked up only after the active sheet proves to be the hierarchy
        // sheet, since another sheet's menu need not have it.
        if (!sheet || sheet->className() != "w_tv_dw_link") return nullptr;
        EXPECT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*sheet)->item("m_sort")));
        driver_->run();
        return dynamic_cast<paydesk::w_sort*>(ui::GetActiveSheet(*frame_));
    }
};

TEST_F(ToolWindows, TheBrowserRetrievesWhatTheQueryWindowGivesAndResets) {
    auto* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ("某月工资查询", browser->title().toUtf8());
    ui::Menu* menu = ui::shownMenu(*browser);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ("m_browser", menu->className());
    auto& dw = *browser->dw_1;
    ASSERT_EQ(6, dw.rowCount());
    // Installed before the toolbar click, because the query window is answered while the click and
    // the run after it are being handled.
    onQuery([](paydesk::w_query& q) {
        fillCriteria(q);
        q.cb_find->triggerEvent("clicked");
    });
    ASSERT_TRUE(ui::clickToolbarItem(*menu->item("m_1")));
    driver_->run();
    ASSERT_EQ(3, dw.rowCount());
    std::vector<std::string> names;
    for (long r = 1; r <= dw.rowCount(); ++r) names.push_back(dw.getItemString(r, "ryxm").toString().toUtf8());
    EXPECT_EQ((std::vector<std::string>{"王建国", "李秀英", "刘海燕"}), names);
    // Cancel leaves the list as it is.
    onQuery([](paydesk::w_query& q) { q.cb_1->triggerEvent("clicked"); });
    ASSERT_TRUE(ui::clickToolbarItem(*menu->item("m_1")));
    driver_->run();
    EXPECT_EQ(3, dw.rowCount());
    ASSERT_TRUE(ui::clickToolbarItem(*menu->item("m_reset")));
    driver_->run();
    EXPECT_EQ(6, dw.rowCount());
    // Covers the whole test: neither retrieving, cancelling nor resetting may have raised a
    // message box.
    EXPECT_TRUE(driver_->boxTexts().empty());
}

TEST_F(ToolWindows, TheHierarchySheetOpensTheOrderEditor) {
    auto* sort = openSort();
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ("排序", sort->title().toUtf8());
    EXPECT_EQ(frame_, sort->frame());
    EXPECT_EQ(1, sort->dw_1->rowCount());
}

#ifdef PAYROLL_TEST_QT
using payroll_test::darkPixels;
using payroll_test::qtApp;

// Drops the alpha byte, so an opaque 0xFFC0C0C0 compares equal to 0xC0C0C0.
unsigned rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}
void keep(const QImage& img, const char* name) {
    // Images go to the build folder because TearDown deletes the test's own folder; a screenshots
    // folder that already exists is no error.
    fs::create_directories(fs::path(PROJECT_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(img.save(QString::fromStdString((fs::path(PROJECT_BINARY_DIR) / "screenshots" / name).string())));
}

TEST_F(ToolWindows, TheQueryAndOrderWindowsOnTheScreen) {
    qtApp();
    host::qt::installFrontEnd(false);
    auto* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    QImage query;
    QRect prompt, grid, buttons;
    // Image and rectangles are copied out while the window is open, as the Cancel at the end
    // closes it. The checks follow outside, on the copies.
    onQuery([&](paydesk::w_query& q) {
        fillCriteria(q);
        enter(q, 1, "join_operator", "并且");
        enter(q, 2, "column_number", "姓名");
        QWidget* w = host::qt::makePeers(q);
        host::qt::pumpHost();
        query = w->grab().toImage();
        auto place = [&](const ui::GraphicObject& o) {
            // Rectangles are in the coordinates of the grabbed window, so they index the image
            // directly. A control without a peer gives an empty one, which the asserts below
            // catch.
            QWidget* p = host::qt::peerWidget(o);
            return p ? QRect(p->mapTo(w, QPoint(0, 0)), p->size()) : QRect();
        };
        prompt = place(*q.st_1);
        grid = place(*q.dw_criteria);
        buttons = place(*q.cb_find);
        q.cb_1->triggerEvent("clicked");
    });
    ASSERT_TRUE(ui::clickToolbarItem(*ui::shownMenu(*browser)->item("m_1")));
    driver_->run();
    // Still null if the query window never opened and the body did not run.
    ASSERT_FALSE(query.isNull());
    keep(query, "payroll-query.png");
    // The silver window; the prompt written on it; the criteria grid with
    // its two rows and the buttons drawn.
    const unsigned silver = 0xC0C0C0u;
    EXPECT_EQ(silver, rgb(query, query.width() - 6, query.height() - 6));
    ASSERT_FALSE(prompt.isEmpty());
    ASSERT_FALSE(grid.isEmpty());
    ASSERT_FALSE(buttons.isEmpty());
    // Silver has grey level 192, above darkPixels' default limit of 0x60 (96), so plain background
    // adds nothing to these counts.
    EXPECT_GT(darkPixels(query, prompt), 20) << "请输入查询条件";
    EXPECT_GT(darkPixels(query, grid), 200) << "the criteria's texts";
    EXPECT_GT(darkPixels(query, buttons), 20) << "确定";

    ui::Close(*browser);
    driver_->run();
    auto* sort = openSort();
    ASSERT_NE(sort, nullptr);
    ASSERT_EQ(1, sort->tab_1->SelectTab(2));
    driver_->run();
    sort->ddlb_1->choose(1);
    driver_->run();
    // The arguments follow the DataWindow event: x, y, row and object. Only the row, 2, is given a
    // real value.
    sort->dw_1->triggerEvent("doubleclicked", {Value(int16_t{0}), Value(int16_t{0}), Value(int32_t{2}), Value()});
    driver_->run();
    QWidget* top = host::qt::makePeers(*frame_);
    // Shown before the checks, since isVisible is false for a child whose top window is hidden.
    top->show();
    host::qt::pumpHost();
    QWidget* sheet = host::qt::peerWidget(*sort);
    ASSERT_NE(sheet, nullptr);
    QImage order = sheet->grab().toImage();
    keep(order, "payroll-sort.png");
    // Both grids, each with one section, and the parent list lie over the
    // tab page: what the sheet shows there is theirs.
    auto shown = [&](const ui::GraphicObject& o) {
        QWidget* p = host::qt::peerWidget(o);
        if (!p || !p->isVisible()) return QRect();
        const QRect r(p->mapTo(sheet, QPoint(0, 0)), p->size());
        // childAt gives the topmost child at that point. It must be the control's peer or
        // something inside it; anything else means another widget covers the control's centre.
        QWidget* at = sheet->childAt(r.center());
        EXPECT_TRUE(at == p || p->isAncestorOf(at)) << "under the tab control";
        return r;
    };
    // The casts give the three pointers one common type, which the braced list needs.
    for (const ui::GraphicObject* o :
         {static_cast<ui::GraphicObject*>(sort->dw_1.get()), static_cast<ui::GraphicObject*>(sort->dw_2.get()),
          static_cast<ui::GraphicObject*>(sort->ddlb_1.get())}) {
        const QRect r = shown(*o);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_GT(darkPixels(order, r), 30) << host::qt::peerWidget(*o)->metaObject()->className();
    }
    // Peers go while the frame and its sheets still exist; TearDown then destroys the driver.
    host::qt::dropAllPeers();
}
#endif

}  // namespace
