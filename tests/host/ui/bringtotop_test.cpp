// A control brought to the top takes the mouse over the controls created
// before it, a tab control's pages included.
#include <gtest/gtest.h>

#include "host/testing/driver.h"
#include "host/ui/controltable.h"
#include "host/ui/input.h"
#include "host/ui/userobject.h"

namespace {

namespace ui = host::ui;

class w_overtab : public ui::Window {
public:
    std::shared_ptr<ui::Tab> tab_1;
    std::shared_ptr<ui::CommandButton> cb_under, cb_over;
};
HOST_REGISTER_CLASS(w_overtab, "window", [](host::ClassBuilder<w_overtab>& c) {
    // clang-format off
    ui::controlTable(c, {{"Width", 2000}, {"Height", 1200}},
                     {
                         {&w_overtab::tab_1, "tab", "tab_1", 0, 0, 1500, 1000, 10},
                         {&w_overtab::cb_under, "commandbutton", "cb_under", 100, 100, 300, 100, 20, "下"},
                         {&w_overtab::cb_over, "commandbutton", "cb_over", 100, 300, 300, 100, 30, "上", {}, {}, {},
                          {{"BringToTop", true}}},
                     });
    // clang-format on
});

TEST(BringToTop, TheControlLiesOverThoseCreatedBeforeIt) {
    host::testing::Driver drv;
    auto* w = dynamic_cast<w_overtab*>(drv.open("w_overtab"));
    ASSERT_NE(w, nullptr);
    // Without the flag the tab control, created first, lies on top.
    EXPECT_EQ(ui::controlAt(*w, 150, 150), w->tab_1.get());
    EXPECT_EQ(ui::controlAt(*w, 150, 350), w->cb_over.get());
    EXPECT_EQ(ui::controlAt(*w, 1200, 350), w->tab_1.get());
}

}  // namespace
