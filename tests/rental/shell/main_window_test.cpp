// The main window: its status bar, the icon menu's rows and its pointer,
// highlight and click rules, the exit and help buttons.
#include <gtest/gtest.h>

#include <fstream>

#include "fixture.h"
#include "host/core/datetime.h"
#include "host/win32/htmlhelp.h"
#include "host/win32/statusbar.h"
#include "rental/shell/music.h"
#include "rental/shell/w_main.h"

namespace {
using shell_fixture::World;

// The menu lies at (41, 20); its header is 88 high and each row 320, the
// picture 16..208 and the caption 224..300 down the row, the picture 96..306
// and the caption 9..379 across.
constexpr int32_t kMenuX = 41, kMenuY = 20, kHeader = 88, kRow = 320;
int32_t rowY(int row, int32_t inRow) {
    return kMenuY + kHeader + (row - 1) * kRow + inRow;
}
constexpr int32_t kPictureX = kMenuX + 200, kCaptionX = kMenuX + 30, kBesideX = kMenuX + 420;
const char* const kRaised = "0\tIF (CurrentRow() = GetRow(), 6, 0)";
const char* const kPressed = "0\tIF (CurrentRow() = GetRow(), 5, 0)";

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        host::Clock::set(host::DateTime(host::Date(2003, 1, 31), host::Time(9, 30, 0)));
        world.enter(world.makeWorkdir("shop"));
        world.start();
        main = dynamic_cast<w_main*>(world.driver().window("w_main"));
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override { host::Clock::reset(); }
    std::string border() const { return main->dw_menu->describe("bitmapshow.Border").toUtf8(); }
    std::string pictureBorder() const { return rental::app()->is_pictureborder.toUtf8(); }
    World world;
    w_main* main = nullptr;
};

TEST_F(MainWindow, OpensWithItsMenuAndStatusBar) {
    EXPECT_EQ(main->title().toUtf8(), "Vessane音像出租管理系统");
    EXPECT_EQ(main->width(), 3657);
    EXPECT_EQ(main->height(), 2300);
    EXPECT_EQ(main->backColor(), 12639424);

    auto& menu = *main->dw_menu;
    ASSERT_EQ(menu.rowCount(), 6);
    const char* captions[] = {"租碟", "还碟", "办卡", "查询修改", "进货", " 设置"};
    const char* icons[] = {"notes.bmp", "mail.bmp", "calendar.bmp", "computer.bmp", "outbox.bmp", "sent.bmp"};
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(menu.getItemString(r, "p_name").toString().toUtf8(), captions[r - 1]);
        EXPECT_EQ(menu.getItemString(r, "iconname").toString().toUtf8(), icons[r - 1]);
        EXPECT_EQ(menu.getItemNumber(r, "iconid").toLong(), r);
    }

    auto* bar = dynamic_cast<host::win32::StatusBar*>(host::win32::windowProc(main->uo_statusbar->handle()));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->partCount(), 3);
    EXPECT_EQ(bar->partEdge(0), 300);
    EXPECT_EQ(bar->partEdge(2), -1);
    EXPECT_FALSE(bar->text(0).empty());
    EXPECT_EQ(bar->text(1).toUtf8(), "特别感谢：Pellam及所有帮助我的人");
    EXPECT_EQ(bar->text(2).toUtf8(), "登录日期: 2003-01-31");

    EXPECT_EQ(main->shl_1->text().toUtf8(), "Email:cd@example.com");
    EXPECT_EQ(main->shl_1->url().toUtf8(), "mailto:cd@example.com");
}

TEST_F(MainWindow, HoverHighlightsThePictureOfTheRowUnderThePointer) {
    auto& d = world.driver();
    // The caption highlights its row as the picture does.
    d.moveTo(*main, kCaptionX, rowY(3, 250));
    EXPECT_EQ(main->dw_menu->getRow(), 3);
    EXPECT_EQ(border(), kRaised);
    d.moveTo(*main, kPictureX, rowY(5, 100));
    EXPECT_EQ(main->dw_menu->getRow(), 5);
    EXPECT_EQ(border(), kRaised);
    // Beside the picture and caption, or below the last row: no picture has a border.
    d.moveTo(*main, kBesideX, rowY(5, 100));
    EXPECT_EQ(border(), "0");
    d.moveTo(*main, kPictureX, rowY(7, 20));
    EXPECT_EQ(border(), "0");
}

TEST_F(MainWindow, ClickPressesThePictureAndOpensTheRowsWindow) {
    auto& d = world.driver();
    d.moveTo(*main, kPictureX, rowY(3, 100));
    d.pressAt(*main, kPictureX, rowY(3, 100));
    EXPECT_EQ(pictureBorder(), "5");
    EXPECT_EQ(border(), kPressed);
    EXPECT_NE(d.window("w_banka"), nullptr);
    // The release over the entry raises it again.
    d.releaseAt(*main, kPictureX, rowY(3, 100));
    EXPECT_EQ(pictureBorder(), "6");
    EXPECT_EQ(border(), kRaised);
}

TEST_F(MainWindow, ClickBesideTheEntryStillOpensButHighlightsNothing) {
    auto& d = world.driver();
    d.clickAt(*main, kBesideX, rowY(6, 100));
    EXPECT_NE(d.window("w_properties"), nullptr);
    EXPECT_EQ(border(), "0");
}

TEST_F(MainWindow, ClickBelowTheLastRowOpensNothing) {
    auto& d = world.driver();
    d.clickAt(*main, kPictureX, rowY(7, 20));
    for (const char* w : {"w_banka", "w_investigate", "w_stock", "w_properties"}) EXPECT_EQ(d.window(w), nullptr) << w;
}

TEST_F(MainWindow, EachRowOpensItsWindowInsideTheMainWindow) {
    auto& d = world.driver();
    const std::pair<int, const char*> rows[] = {
        {3, "w_banka"}, {4, "w_investigate"}, {5, "w_stock"}, {6, "w_properties"}};
    for (auto [row, name] : rows) {
        d.clickAt(*main, kPictureX, rowY(row, 100));
        auto* w = d.window(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->parentWindow(), main);
        EXPECT_EQ(rental::app()->global(std::string("w") + (name + 2)).toInteger(), 1) << name;
    }
}

TEST_F(MainWindow, HelpShowsTheTopicAndExitEndsTheApplication) {
    std::vector<std::vector<std::string>> started;
    host::win32::setHelpProgramStarter([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    { std::ofstream(std::filesystem::current_path() / "vmoravine.chm") << "help"; }
    world.driver().click(*main->pb_2);
    host::win32::setHelpProgramStarter(nullptr);
    ASSERT_EQ(started.size(), 1u);
    std::string all;
    for (auto& a : started[0]) all += a + " ";
    EXPECT_NE(all.find("vmoravine.chm"), std::string::npos) << all;

    world.driver().click(*main->pb_1);
    EXPECT_EQ(world.driver().window("w_main"), nullptr);
    EXPECT_TRUE(world.driver().ended());
}

}  // namespace
