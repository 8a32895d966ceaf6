// At most one function window is open: each open closes the others and
// keeps exactly its own flag set; each close clears its flag.
#include <gtest/gtest.h>

#include "fixture.h"
#include "host/core/application.h"
#include "host/ui/window.h"
#include "rental/shell/music.h"

namespace {

struct FunctionWindow {
    const char* window;
    const char* flag;
};
// In the order in which every open event walks the flags.
const FunctionWindow kWindows[] = {{"w_banka", "wbanka"},           {"w_investigate", "winvestigate"},
                                   {"w_properties", "wproperties"}, {"w_rent", "wrent"},
                                   {"w_return", "wreturn"},         {"w_stock", "wstock"}};

class OneWindow : public ::testing::Test {
protected:
    void SetUp() override {
        world.enter(world.makeWorkdir("shop"));
        world.start();
        app = rental::app();
        ASSERT_NE(world.driver().window("w_main"), nullptr);
    }
    std::string flags() const {
        std::string s;
        for (const auto& w : kWindows) s += std::to_string(app->global(w.flag).toInteger());
        return s;
    }
    shell_fixture::World world;
    host::testing::Driver& driver = world.driver();
    music* app = nullptr;
};

TEST_F(OneWindow, EachOpenLeavesOnlyItsOwnWindowAndFlag) {
    for (const auto& before : kWindows) {
        for (const auto& opened : kWindows) {
            SCOPED_TRACE(std::string(before.window) + " then " + opened.window);
            ASSERT_TRUE(driver.open(before.window));
            ASSERT_TRUE(driver.open(opened.window));
            std::string expected;
            for (const auto& w : kWindows) expected += &w == &opened ? "1" : "0";
            EXPECT_EQ(flags(), expected);
            EXPECT_NE(driver.window("w_main"), nullptr);
            for (const auto& w : kWindows)
                EXPECT_EQ(host::ui::openWindowNamed(w.window) != nullptr, &w == &opened) << w.window;
            host::ui::Close(*host::ui::openWindowNamed(opened.window));
            EXPECT_EQ(flags(), "000000");
        }
    }
}

TEST_F(OneWindow, PlaceSizeAndColours) {
    struct Case {
        const char* window;
        int32_t width, height, color;
    } cases[] = {{"w_banka", 3049, 2080, 15793151},
                 {"w_properties", 3049, 2080, 15793151},
                 {"w_stock", 3049, 2080, 15793151},
                 {"w_investigate", 3058, 2092, 79741120}};
    for (const auto& c : cases) {
        auto* w = driver.open(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        EXPECT_EQ(w->x(), 530);
        EXPECT_EQ(w->y(), 20);
        EXPECT_EQ(w->width(), c.width) << c.window;
        EXPECT_EQ(w->height(), c.height) << c.window;
        EXPECT_EQ(w->backColor(), c.color) << c.window;
        EXPECT_EQ(w->windowType(), host::ui::WindowType::Child);
        EXPECT_FALSE(w->property("TitleBar").toBoolean());
    }
}

}  // namespace
