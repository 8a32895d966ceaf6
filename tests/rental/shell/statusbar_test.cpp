// The status bar control against the stand-in common-controls status bar.
#include "host/win32/statusbar.h"

#include <gtest/gtest.h>

#include "host/testing/driver.h"
#include "host/ui/window.h"
#include "rental/shell/uo_comctl_statusbar.h"

using host::Args;
using host::String;
using host::Type;
using host::Value;

namespace {

class w_sbtest : public host::ui::Window {
public:
    int32_t create() {
        resize(3657, 2300);
        createControl<uo_comctl_statusbar>("uo_comctl_statusbar", "uo_statusbar")->move(763, 2080);
        createControl<uo_comctl_statusbar>("n_cst_comctlstatusbar", "uo_second");
        return 0;
    }
};
HOST_REGISTER_CLASS(w_sbtest, "window", [](host::ClassBuilder<w_sbtest>& c) { c.event("create", &w_sbtest::create); });

Value longs(std::initializer_list<int32_t> v) {
    std::vector<Value> items;
    for (int32_t x : v) items.emplace_back(x);
    return Value::array(Type::Long, std::move(items));
}

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.open("w_sbtest"));
        bar = driver.control<uo_comctl_statusbar>("w_sbtest.uo_statusbar");
        ASSERT_NE(bar, nullptr);
    }
    Value call(const char* fn, Args& a) { return bar->call(fn, a); }
    Value call(const char* fn, std::initializer_list<Value> v) {
        Args a(v);
        return call(fn, a);
    }
    host::testing::Driver driver;
    uo_comctl_statusbar* bar = nullptr;
};

TEST_F(StatusBarTest, PartsThenTextsAsTheMainWindowUsesThem) {
    EXPECT_TRUE(call("of_setparts", {longs({300, 600, -1})}).toBoolean());
    Args parts{longs({7})};
    EXPECT_EQ(call("of_getparts", parts).toLong(), 3);
    ASSERT_EQ(parts[0].upperBound(), 3);
    EXPECT_EQ(parts[0].element(1)->toLong(), 300);
    EXPECT_EQ(parts[0].element(3)->toLong(), -1);

    EXPECT_TRUE(call("of_settext", {Value(int16_t{2}), Value(String("登录日期: 2003-01-31"))}).toBoolean());
    Args got{Value(int16_t{2}), Value(String())};
    call("of_gettext", got);
    EXPECT_EQ(got[1].toString().toUtf8(), "登录日期: 2003-01-31");
    // An empty part reads empty, not as the 255 blanks of the buffer.
    Args empty{Value(int16_t{0}), Value(String("x"))};
    call("of_gettext", empty);
    EXPECT_EQ(empty[1].toString().toUtf8(), "");
    // A text with a drawing style: the length alone (bytes of the ANSI text).
    call("of_settext", {Value(int16_t{1 + 512}), Value(String("特别感谢"))});
    EXPECT_EQ(call("of_gettextlength", {Value(int32_t{1})}).toInteger(), 8);
}

TEST_F(StatusBarTest, AnEmptyArraySendsNothing) {
    call("of_setparts", {longs({100, -1})});
    EXPECT_FALSE(call("of_setparts", {longs({})}).toBoolean());
    Args parts{longs({})};
    EXPECT_EQ(call("of_getparts", parts).toLong(), 2);
}

TEST_F(StatusBarTest, ReferenceArgumentsAreWrittenOnlyOnSuccess) {
    call("of_setparts", {longs({300, 600, -1})});
    Args rect{Value(int32_t{1}), Value(int32_t{-7}), Value(int32_t{-7}), Value(int32_t{-7}), Value(int32_t{-7})};
    ASSERT_TRUE(call("of_getrect", rect).toBoolean());
    // top, left, right, bottom: the second part lies between the edges 300 and 600.
    EXPECT_GE(rect[2].toLong(), 300);
    EXPECT_LT(rect[2].toLong(), 310);
    EXPECT_EQ(rect[3].toLong(), 600);
    EXPECT_LT(rect[1].toLong(), rect[4].toLong());

    Args outside{Value(int32_t{9}), Value(int32_t{-7}), Value(int32_t{-7}), Value(int32_t{-7}), Value(int32_t{-7})};
    EXPECT_FALSE(call("of_getrect", outside).toBoolean());
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(outside[static_cast<size_t>(i)].toLong(), -7);

    Args borders{Value(int32_t{-1}), Value(int32_t{-1}), Value(int32_t{-1})};
    ASSERT_TRUE(call("of_getborders", borders).toBoolean());
    EXPECT_EQ(borders[0].toLong(), host::win32::StatusBar::kHorizontalBorder);
    EXPECT_EQ(borders[1].toLong(), host::win32::StatusBar::kVerticalBorder);
    EXPECT_EQ(borders[2].toLong(), host::win32::StatusBar::kSeparator);
}

TEST_F(StatusBarTest, SimpleModeTakesTrueFalseAndNull) {
    auto* sb = dynamic_cast<host::win32::StatusBar*>(host::win32::windowProc(bar->handle()));
    ASSERT_NE(sb, nullptr);
    EXPECT_TRUE(call("of_setsimple", {Value(true)}).toBoolean() || sb->simple());
    EXPECT_TRUE(sb->simple());
    call("of_setsimple", {Value(false)});
    EXPECT_FALSE(sb->simple());
    call("of_setsimple", {Value(true)});
    call("of_setsimple", {Value::null(Type::Boolean)});
    EXPECT_FALSE(sb->simple());
}

TEST_F(StatusBarTest, TheSecondNameIsTheSameControl) {
    auto* second = driver.control<uo_comctl_statusbar>("w_sbtest.uo_second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->property("sb_settext").toLong(), 1025);
    Args a{longs({50, -1})};
    EXPECT_TRUE(second->call("of_setparts", a).toBoolean());
}

}  // namespace
