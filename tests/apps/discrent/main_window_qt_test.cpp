// The main window on a screen (Qt's offscreen platform): what a person sees
// of it, and a click on the menu opening a function window in its place.
#if __has_include(<QApplication>)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "host/core/datetime.h"
#include "host/core/units.h"
#include "host/qt/application.h"
#include "host/qt/convert.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "host/sql/transaction.h"
#include "host/ui/color.h"
#include "host/win32/statusbar.h"
#include "rental/calendar/w_pb_calendar.h"
#include "rental/counter/w_rent.h"
#include "rental/shell/fixture.h"
#include "rental/shell/w_main.h"
#include "rental/stock/w_stock.h"
#include "screen_fixture.h"

namespace {
namespace fs = std::filesystem;

using discrent_screen::app;
using discrent_screen::differing;
using discrent_screen::MainOnScreen;
using discrent_screen::rgb;

class MainWindowOnScreen : public MainOnScreen {
protected:
    void SetUp() override {
        app();
        fs::path shop = world.makeWorkdir("shop");
        for (const auto& f : fs::directory_iterator(fs::path(PROJECT_SOURCE_DIR) / "data" / "rental" / "icons"))
            if (f.path().extension() == ".bmp") fs::copy_file(f.path(), shop / f.path().filename());
        // One title on the shelf, for the rental made on the screen.
        sqlite3* db = nullptr;
        sqlite3_open((shop / "moravine.db").c_str(), &db);
        sqlite3_exec(db,
                     "INSERT INTO cdimformation (id, cdname, cdnumber, rentnumber, totalnumber, cash) "
                     "VALUES ('V1', '英雄', 2, 2, 0, 3.00)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_NO_FATAL_FAILURE(showMain(shop));
    }
};

TEST_F(MainWindowOnScreen, ShowsItsMenuTextsAndStatusBar) {
    // 3657 x 2300 units: 800 x 575 pixels with the frame.
    EXPECT_EQ(top->size(), QSize(host::xUnitsToPixels(3657) - 2 * host::qt::kFrameBorder,
                                 host::yUnitsToPixels(2300) - host::qt::kCaptionHeight - 2 * host::qt::kFrameBorder));
    EXPECT_EQ(top->windowTitle(), QStringLiteral("Vessane音像出租管理系统"));
    QImage img = top->grab().toImage();
    EXPECT_EQ(rgb(img, 700, 300), 0xC0DCC0u);  // 12639424

    // Six pictures, each with its caption under it.
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    ASSERT_NE(menu, nullptr);
    QImage m = menu->grab().toImage();
    const unsigned bg = rgb(m, m.width() - 2, m.height() - 2);
    for (int row = 1; row <= 6; ++row) {
        const int top_u = 88 + (row - 1) * 320;
        QRect picture(host::xUnitsToPixels(96), host::yUnitsToPixels(top_u + 16), host::xUnitsToPixels(210),
                      host::yUnitsToPixels(192));
        QRect caption(host::xUnitsToPixels(9), host::yUnitsToPixels(top_u + 224), host::xUnitsToPixels(370),
                      host::yUnitsToPixels(76));
        EXPECT_GT(differing(m, picture, bg), 200) << "picture of row " << row;
        EXPECT_GT(differing(m, caption, bg), 20) << "caption of row " << row;
    }

    // The status bar's three parts, each with its text.
    auto* bar = dynamic_cast<host::win32::StatusBar*>(main->uo_statusbar->windowProc());
    ASSERT_NE(bar, nullptr);
    QWidget* sb = host::qt::peerWidget(*main->uo_statusbar);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(bar->partCount(), 3);
    QImage bars = sb->grab().toImage();
    const unsigned face = rgb(bars, 299 + host::win32::StatusBar::kSeparator / 2 + 1, 1);
    for (int part = 0; part < 3; ++part) {
        auto r = bar->partRect(part);
        QRect inside(r.left + 3, r.top + 2, std::min(r.right - r.left, 150) - 6, r.bottom - r.top - 4);
        EXPECT_GT(differing(bars, inside, face), 10) << "part " << part;
    }
}

TEST_F(MainWindowOnScreen, EveryMenuRowOpensItsWindowInItsPlace) {
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    ASSERT_NE(menu, nullptr);
    struct Row {
        const char* window;
        int32_t width, height;
        unsigned colour;
    } rows[] = {{"w_rent", 3049, 2080, 0xFFFBF0u},  {"w_return", 3049, 2080, 0xFFFBF0u},
                {"w_banka", 3049, 2080, 0xFFFBF0u}, {"w_investigate", 3058, 2092, 0xFFFFFFu},
                {"w_stock", 3049, 2080, 0xFFFBF0u}, {"w_properties", 3049, 2080, 0xFFFBF0u}};
    for (int row = 1; row <= 6; ++row) {
        const Row& r = rows[row - 1];
        SCOPED_TRACE(r.window);
        // The picture of the row.
        QPoint at(host::xUnitsToPixels(200), host::yUnitsToPixels(88 + (row - 1) * 320 + 100));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        host::qt::pumpHost();
        host::ui::Window* opened = world.driver().window(r.window);
        ASSERT_NE(opened, nullptr);
        QWidget* w = host::qt::peerWidget(*opened);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), top);
        EXPECT_EQ(w->geometry(), host::qt::pixelRect(530, 20, r.width, r.height));
        // A corner of the window shows its colour; the inquiry window's is
        // its tab control's white, which reaches almost to the edge.
        QImage img = top->grab().toImage();
        EXPECT_EQ(rgb(img, w->x() + w->width() - 3, w->y() + w->height() - 3), r.colour);
    }
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;
}

// The rental window on the screen: a disc typed into the grid, a pledge
// chosen and its amount typed, OK clicked, all through the widgets.
TEST_F(MainWindowOnScreen, ARentalMadeOnTheScreen) {
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      QPoint(host::xUnitsToPixels(200), host::yUnitsToPixels(88 + 100)));
    host::qt::pumpHost();
    auto* rent = dynamic_cast<w_rent*>(world.driver().window("w_rent"));
    ASSERT_NE(rent, nullptr);
    QWidget* grid = host::qt::peerWidget(*rent->dw_rent);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(host::qt::peerWidget(*rent)->geometry(), host::qt::pixelRect(530, 20, 3049, 2080));

    // The first cell of the grid, the disc serial.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(host::xUnitsToPixels(100), host::yUnitsToPixels(80 + 40)));
    host::qt::pumpHost();
    QTest::keyClicks(grid, "v1");
    QTest::keyClick(grid, Qt::Key_Return);
    host::qt::pumpHost();
    EXPECT_EQ(rent->dw_rent->getItemString(1, "cdname").toString().toUtf8(), "英雄");

    auto* pledge = qobject_cast<QComboBox*>(host::qt::peerWidget(*rent->ddlb_cashpledge));
    ASSERT_NE(pledge, nullptr);
    ASSERT_GT(pledge->count(), 0);
    pledge->activated(0);
    host::qt::pumpHost();
    auto* amount = qobject_cast<QLineEdit*>(host::qt::peerWidget(*rent->sle_pawn));
    ASSERT_NE(amount, nullptr);
    QTest::mouseClick(amount, Qt::LeftButton);
    host::qt::pumpHost();
    QTest::keyClicks(amount, "50");
    host::qt::pumpHost();
    QTest::mouseClick(host::qt::peerWidget(*rent->cb_1), Qt::LeftButton);
    host::qt::pumpHost();

    host::Value n(int32_t{0});
    host::sql::sqlca().selectInto("SELECT count(*) FROM cdrentinfo WHERE id = 'V1'", {}, {&n});
    EXPECT_EQ(n.toLong(), 1) << world.driver().boxTexts().size();
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;
}

// The rental window as it opens: its disabled sequence field drawn grey
// as the runtime draws a disabled edit, and its thirteen rows, more than
// the grid holds, reached by the grid's scroll bar.
TEST_F(MainWindowOnScreen, TheRentalWindowShowsItsDisabledFieldGreyAndScrollsToItsLastRow) {
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      QPoint(host::xUnitsToPixels(200), host::yUnitsToPixels(88 + 100)));
    host::qt::pumpHost();
    auto* rent = dynamic_cast<w_rent*>(world.driver().window("w_rent"));
    ASSERT_NE(rent, nullptr);

    const unsigned face =
        host::qt::toQColor(host::ui::systemColorValue(host::ui::SystemColor::ButtonFace)).rgb() & 0xFFFFFFu;
    QWidget* number = host::qt::peerWidget(*rent->sle_number);
    ASSERT_NE(number, nullptr);
    ASSERT_FALSE(number->isEnabled());
    QImage field = number->grab().toImage();
    EXPECT_EQ(rgb(field, field.width() - 6, field.height() / 2), face);
    // An enabled edit keeps its own background.
    QImage pawn = host::qt::peerWidget(*rent->sle_pawn)->grab().toImage();
    EXPECT_EQ(rgb(pawn, pawn.width() - 6, pawn.height() / 2), 0xFFFFFFu);

    host::dw::DataWindow& grid = *rent->dw_rent;
    ASSERT_EQ(grid.rowCount(), 13);
    ASSERT_LT(grid.visibleRowCount(), 13);
    auto* bar = host::qt::peerWidget(*rent->dw_rent)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    host::qt::pumpHost();
    // The last row lies whole inside the grid.
    bool whole = false;
    for (const auto& a : grid.bandAreas())
        if (a.band == "detail" && a.row == 13) whole = a.rect.height == 84;
    EXPECT_TRUE(whole) << "first visible row " << grid.firstVisibleRow();

    // Rows that all fit need no bar.
    bar->setValue(bar->minimum());
    host::qt::pumpHost();
    while (grid.rowCount() > 3) grid.deleteRow(grid.rowCount());
    host::qt::pumpHost();
    EXPECT_FALSE(bar->isVisible());
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;
}

// A grab for the documentation, kept in the build folder.
void keep(const QImage& img, const char* name) {
    fs::create_directories(fs::path(PROJECT_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(img.save(QString::fromStdString((fs::path(PROJECT_BINARY_DIR) / "screenshots" / name).string())));
}

// The stock-in window on the screen, and the calendar that a right click on
// its date field opens, a day of it clicked through the widgets.
TEST_F(MainWindowOnScreen, TheStockInWindowAndItsCalendar) {
    host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{9, 30, 0}});
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      QPoint(host::xUnitsToPixels(200), host::yUnitsToPixels(88 + 4 * 320 + 100)));
    host::qt::pumpHost();
    auto* stock = dynamic_cast<w_stock*>(world.driver().window("w_stock"));
    ASSERT_NE(stock, nullptr);
    host::qt::makePeers(*stock);
    host::qt::pumpHost();
    EXPECT_EQ(host::qt::peerWidget(*stock)->geometry(), host::qt::pixelRect(530, 20, 3049, 2080));
    auto* marks = qobject_cast<QComboBox*>(host::qt::peerWidget(*stock->ddlb_cdmark));
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->count(), 2);
    auto* date = qobject_cast<QLineEdit*>(host::qt::peerWidget(*stock->sle_date));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text().toStdString(), "2024/03/15");
    EXPECT_EQ(host::qt::peerWidget(*stock->sle_date)->geometry().topLeft(),
              host::qt::pixelRect(526, 804, 1, 1).topLeft());
    stock->sle_name->setText("英雄");
    stock->sle_cash->setText("3");
    host::qt::pumpHost();
    QImage img = top->grab().toImage();
    keep(img, "discrent-stock.png");
    // The window's own background between its fields.
    const QRect inside = host::qt::pixelRect(530 + 1100, 20 + 1700, 40, 40);
    EXPECT_EQ(rgb(img, inside.x(), inside.y()), 0xFFFBF0u);

    // The calendar: drawn at its size, with the day of the field marked,
    // and a click on the 20th writes it into the field.
    bool drawn = false;
    host::ui::setModalDriver([&](host::ui::Window& w) {
        auto* pop = dynamic_cast<w_pb_calendar*>(&w);
        if (!pop || drawn) return;
        drawn = true;
        QWidget* popup = host::qt::makePeers(*pop);
        host::qt::pumpHost();
        EXPECT_EQ(popup->size(), host::qt::pixelRect(0, 0, 736, 656).size());
        QImage cal = popup->grab().toImage();
        keep(cal, "discrent-calendar.png");
        u_pb_calendar& c = *pop->uo_1;
        // The buttons lie over the grid and take its clicks there.
        QWidget* close = host::qt::peerWidget(*c.cb_close);
        const QPoint overClose = close->mapTo(popup, close->rect().center());
        QWidget* hit = popup->childAt(overClose);
        EXPECT_TRUE(hit == close || close->isAncestorOf(hit));
        EXPECT_EQ(c.is_old_column.toUtf8(), "cell20");  // 15 March 2024, a Friday
        int cell = 0;
        for (int i = 1; i <= 42; ++i)
            if (c.dw_cal->getItemString(1, i).toString().toUtf8() == "20") cell = i;
        ASSERT_GT(cell, 0);
        const int line = (cell - 1) / 7, pos = (cell - 1) % 7;
        QTest::mouseClick(
            host::qt::peerWidget(*c.dw_cal), Qt::LeftButton, Qt::NoModifier,
            QPoint(host::xUnitsToPixels(4 + pos * 104 + 50), host::yUnitsToPixels(168 + 8 + line * 80 + 36)));
        host::qt::pumpHost();
    });
    QTest::mouseClick(date, Qt::RightButton);
    host::qt::pumpHost();
    host::ui::setModalDriver(nullptr);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(stock->sle_date->text().toUtf8(), "2024/03/20");
    host::Clock::reset();
}

}  // namespace
#endif
