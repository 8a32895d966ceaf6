// The card issuing and settings windows on a screen (Qt's offscreen
// platform): opened from the main window's menu, filled, and drawn with
// their labels, fields, lists and the list of the day's cards.
#if __has_include(<QApplication>)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "host/core/datetime.h"
#include "host/core/units.h"
#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "rental/cards/w_banka.h"
#include "rental/cards/w_properties.h"
#include "rental/shell/fixture.h"
#include "rental/shell/w_main.h"
#include "screen_fixture.h"

namespace {
namespace fs = std::filesystem;

using discrent_screen::app;
using discrent_screen::MainOnScreen;
using discrent_screen::rgb;

// Pixels of a rectangle (layout units of the window) that differ from a colour.
int differing(const QImage& img, int32_t x, int32_t y, int32_t w, int32_t h, unsigned background) {
    return discrent_screen::differing(
        img, QRect(host::xUnitsToPixels(x), host::yUnitsToPixels(y), host::xUnitsToPixels(w), host::yUnitsToPixels(h)),
        background);
}

class CardWindowsOnScreen : public MainOnScreen {
protected:
    void SetUp() override {
        app();
        host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{10, 0, 0}});
        fs::path shop = world.makeWorkdir("shop");
        sqlite3* db = nullptr;
        sqlite3_open((shop / "moravine.db").c_str(), &db);
        sqlite3_exec(db,
                     "INSERT INTO carduserinfo (id, username, carddate, cashpledge, money, enddate, cardkind, "
                     "rentnumber, remainnumber, shuer, demo) VALUES "
                     "('A1', '陈一鸣', '2024-03-15', '身份证', 30, '2024-04-14', '月卡', 20, 20, '1', '常客'),"
                     "('B1', '林二妹', '2024-03-15', '现金', 80, '2024-06-13', '季卡', 60, 60, '100', '')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_NO_FATAL_FAILURE(showMain(shop));
    }
};

TEST_F(CardWindowsOnScreen, TheCardIssuingWindowWithATypeChosen) {
    auto* banka = dynamic_cast<w_banka*>(openRow(3, "w_banka"));
    ASSERT_NE(banka, nullptr);
    choose(*banka->ddlb_type, "月卡");
    EXPECT_EQ(banka->sle_cardnumber->text(), host::String("A2"));
    QWidget* w = host::qt::peerWidget(*banka);
    ASSERT_NE(w, nullptr);
    QImage img = w->grab().toImage();
    img.save(PROJECT_BINARY_DIR "/discrent-banka.png");
    EXPECT_EQ(rgb(img, img.width() - 3, img.height() - 3), 0xFFFBF0u);
    // Each label is written on the window's colour; each field shows its text on white.
    EXPECT_GT(differing(img, 229, 176, 376, 76, 0xFFFBF0u), 30) << "卡类型";
    EXPECT_GT(differing(img, 1477, 464, 462, 76, 0xFFFBF0u), 30) << "数额(号码)";
    EXPECT_GT(differing(img, 1943 + 20, 164 + 10, 300, 70, 0xFFFFFFu), 20) << "A2";
    EXPECT_GT(differing(img, 613 + 20, 608 + 10, 300, 70, 0xFFFFFFu), 10) << "30";
    // The day's two cards in the list below.
    QWidget* list = host::qt::peerWidget(*banka->dw_user);
    ASSERT_NE(list, nullptr);
    QImage rows = list->grab().toImage();
    EXPECT_GT(differing(rows, 146, 88 + 4, 270, 160, 0xFFFFFFu), 40);
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;
}

TEST_F(CardWindowsOnScreen, TheSettingsWindowWithItsGroupsAndACardType) {
    auto* props = dynamic_cast<w_properties*>(openRow(6, "w_properties"));
    ASSERT_NE(props, nullptr);
    choose(*props->ddlb_cdtype, "DVD");
    choose(*props->ddlb_cardtype, "季卡");
    EXPECT_EQ(props->sle_daylimit->text(), host::String("90"));
    QWidget* w = host::qt::peerWidget(*props);
    ASSERT_NE(w, nullptr);
    QImage img = w->grab().toImage();
    img.save(PROJECT_BINARY_DIR "/discrent-properties.png");
    EXPECT_EQ(rgb(img, img.width() - 3, img.height() - 3), 0xFFFBF0u);
    // The group boxes lie under the rows they frame: the buttons and lists are drawn.
    QWidget* add = host::qt::peerWidget(*props->cb_1);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_GT(
        differing(img, props->cb_1->x(), props->cb_1->y(), props->cb_1->width(), props->cb_1->height(), 0xFFFBF0u),
        200);
    EXPECT_GT(differing(img, 160, 1384, 439, 76, 0xFFFBF0u), 30) << "有效期限(天)";
    EXPECT_GT(differing(img, 680 + 20, 1372 + 10, 300, 70, 0xFFFFFFu), 10) << "90";
    for (const auto& t : world.driver().boxTexts()) ADD_FAILURE() << t;
}

}  // namespace
#endif
