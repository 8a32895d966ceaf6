// The inquiry window on a screen (Qt's offscreen platform): opened from the
// main window's menu with its seven tabs and the disc list, then the trend
// chart page chosen on its tab and a year of figures drawn as columns.
#if __has_include(<QApplication>)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <filesystem>

#include "host/core/datetime.h"
#include "host/core/units.h"
#include "host/dw/graph.h"
#include "host/qt/application.h"
#include "host/qt/graph_pixels.h"
#include "host/qt/graphview.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "rental/inquiry/tabpage_dish.h"
#include "rental/inquiry/tabpage_zoushitu.h"
#include "rental/inquiry/w_investigate.h"
#include "rental/shell/fixture.h"
#include "rental/shell/w_main.h"
#include "screen_fixture.h"

namespace {
namespace fs = std::filesystem;

using discrent_screen::app;
using discrent_screen::differing;
using discrent_screen::MainOnScreen;
using discrent_screen::rgb;

using graph_pixels::Column;
using graph_pixels::columnsIn;
using graph_pixels::inkIn;

// Rentals of 2024, month by month, all returned.
const int kRentals[12] = {3, 5, 8, 4, 10, 12, 9, 7, 6, 5, 4, 14};

class InquiryWindowOnScreen : public MainOnScreen {
protected:
    void SetUp() override {
        app();
        host::Clock::set(host::DateTime{*host::Date::make(2025, 1, 10), host::Time{10, 0, 0}});
        fs::path shop = world.makeWorkdir("shop");
        std::string sql =
            "INSERT INTO cdimformation (id, cdname, cdsort, cdtype, cdorigin, cdactor, cddirector, cddate, cash, "
            "cdnumber, rentnumber, totalnumber, daima) VALUES "
            "('V001', '英雄', '动作片', 'VCD', '国产', '李连杰', '张艺谋', '2024-01-05', 2.5, 3, 3, 40, 'YX'),"
            "('V002', '大话西游', '喜剧片', 'VCD', '港台', '周星驰', '刘镇伟', '2024-01-05', 3, 2, 2, 27, 'DHXY'),"
            "('D001', '英雄本色', '动作片', 'DVD', '港台', '周润发', '吴宇森', '2024-02-10', 4, 1, 1, 20, 'YXBS');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 31), figures(m, c) AS (VALUES ";
        for (int m = 1; m <= 12; ++m)
            sql += "(" + std::to_string(m) + ", " + std::to_string(kRentals[m - 1]) + ")" + (m < 12 ? ", " : ") ");
        sql +=
            "INSERT INTO cdreturn (id, cdrentmethod, rentdate, returndate, returnname, money) "
            "SELECT 'V001', '0', printf('2024-%02d-%02d', m, 1 + i % 28), printf('2024-%02d-%02d', m, 1 + i % 28), "
            "'英雄', 2.5 FROM figures JOIN n ON n.i <= figures.c;";
        sqlite3* db = nullptr;
        sqlite3_open((shop / "moravine.db").c_str(), &db);
        char* error = nullptr;
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        sqlite3_close(db);
        ASSERT_EQ(error, nullptr) << error;
        ASSERT_NO_FATAL_FAILURE(showMain(shop));
        // The row "查询修改" of the icon menu.
        inquiry = dynamic_cast<w_investigate*>(openRow(4, "w_investigate"));
        ASSERT_NE(inquiry, nullptr);
        window = host::qt::peerWidget(*inquiry);
        ASSERT_NE(window, nullptr);
        bar = window->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
    }
    w_investigate* inquiry = nullptr;
    QWidget* window = nullptr;
    QTabBar* bar = nullptr;
};

TEST_F(InquiryWindowOnScreen, OpensWithItsSevenTabsAndTheDiscList) {
    ASSERT_EQ(bar->count(), 7);
    const char* const texts[] = {"查询修改", "卡用户查询", "统计数据", "统计图", "排行榜", "数据库操作", "报废碟片"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bar->tabText(i).toStdString(), texts[i]);
    EXPECT_EQ(bar->currentIndex(), 0);
    QImage img = window->grab().toImage();
    img.save(PROJECT_BINARY_DIR "/discrent-investigate.png");
    // Each tab's text is drawn on it.
    const QPoint barAt = bar->mapTo(window, QPoint(0, 0));
    for (int i = 0; i < 7; ++i) {
        QRect r = bar->tabRect(i).translated(barAt).adjusted(6, 4, -6, -4);
        const unsigned face = rgb(img, r.left() + 1, r.top() + 1);
        EXPECT_GT(differing(img, r, face), 30) << texts[i];
    }
    // The first page on the page colour, its list with the three titles.
    auto& dish = *inquiry->tab_investigate->tabpage_dish;
    QWidget* page = host::qt::peerWidget(dish);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    QImage p = page->grab().toImage();
    EXPECT_EQ(rgb(p, p.width() - 3, p.height() - 3), 0xFFFBF0u);
    ASSERT_EQ(dish.dw_diskinfo->rowCount(), 3);
    QWidget* list = host::qt::peerWidget(*dish.dw_diskinfo);
    ASSERT_NE(list, nullptr);
    QImage rows = list->grab().toImage();
    // Header and three rows drawn, the space below them empty.
    const int rowsBottom = host::yUnitsToPixels(88 + 3 * 84);
    EXPECT_GT(differing(rows, QRect(4, 4, rows.width() / 2, rowsBottom), 0xFFFFFFu), 200);
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;
}

TEST_F(InquiryWindowOnScreen, TheTrendChartDrawsAYearOfFigures) {
    // The tab "统计图" clicked on the screen.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(3).center());
    host::qt::pumpHost();
    EXPECT_EQ(inquiry->tab_investigate->selectedTab(), 4);
    EXPECT_EQ(bar->currentIndex(), 3);
    auto& trend = *inquiry->tab_investigate->tabpage_zoushitu;
    QWidget* page = host::qt::peerWidget(trend);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(host::qt::peerWidget(*inquiry->tab_investigate->tabpage_dish)->isVisible());
    choose(*trend.ddlb_year, "2024");
    choose(*trend.ddlb_qingkuang, "租碟数量");
    QWidget* button = host::qt::peerWidget(*trend.cb_4);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    host::qt::pumpHost();
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;

    // The model the painter draws from: twelve months with their figures.
    host::dw::GraphModel g = host::dw::graphModel(*trend.dw_zoushitu);
    EXPECT_EQ(g.title.toUtf8(), "年度租碟情况走势图");
    EXPECT_EQ(g.categoryLabel.toUtf8(), "月份");
    EXPECT_EQ(g.valueLabel.toUtf8(), "数额");
    ASSERT_EQ(g.categories.size(), 12u);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(g.categories[m - 1].label.toUtf8(), std::to_string(m));
        EXPECT_EQ(g.categories[m - 1].value, kRentals[m - 1]) << m;
    }

    window->repaint();
    QImage img = window->grab().toImage();
    img.save(PROJECT_BINARY_DIR "/discrent-trend.png");
    QWidget* view = host::qt::peerWidget(*trend.dw_zoushitu);
    ASSERT_NE(view, nullptr);
    QImage chart = view->grab().toImage();
    std::vector<Column> cols = columnsIn(chart);
    ASSERT_EQ(cols.size(), 12u);
    const int tallest = cols[11].height();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE("month " + std::to_string(i + 1));
        EXPECT_NEAR(cols[i].bottom, cols[0].bottom, 1);  // one zero line
        EXPECT_NEAR(cols[i].height(), tallest * kRentals[i] / 14.0, 2.0);
        // The month's number under its column.
        EXPECT_GT(inkIn(chart, QRect(cols[i].left - 4, cols[i].bottom + 3, cols[i].right - cols[i].left + 9, 16)), 3);
    }
    // The title centred above the columns, the value axis's text on the left.
    const int mid = chart.width() / 2;
    EXPECT_GT(inkIn(chart, QRect(mid - 60, 0, 120, cols[11].top - 4)), 40);
    EXPECT_GT(inkIn(chart, QRect(0, cols[11].top, 30, cols[0].bottom - cols[11].top)), 20);
    // The year and the kind shown in their lists on the page colour.
    QImage p = page->grab().toImage();
    EXPECT_EQ(rgb(p, p.width() - 3, 4), 0xFFFBF0u);
    auto* year = qobject_cast<QComboBox*>(host::qt::peerWidget(*trend.ddlb_year));
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->currentText().toStdString(), "2024");
}

}  // namespace
#endif
