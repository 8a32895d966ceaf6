#include "host/win32/statusbar.h"

#include <gtest/gtest.h>

namespace host::win32 {
namespace {

using SB = StatusBar;

Value longs(std::vector<int32_t> v) {
    std::vector<Value> items;
    for (int32_t x : v) items.emplace_back(x);
    return Value::array(Type::Long, std::move(items));
}
Value rect() {
    return Value::structure("rect", {{"left", Value(int32_t{-9})},
                                     {"top", Value(int32_t{-9})},
                                     {"right", Value(int32_t{-9})},
                                     {"bottom", Value(int32_t{-9})}});
}
Value text(const char* utf8) {
    return Value(String(utf8));
}

// What the caller sees of the argument afterwards: a string up to its NUL, numbers joined by commas.
std::string show(const Value& v) {
    if (v.type() == Type::String) {
        std::string s = v.toString().toUtf8();
        return s.substr(0, s.find('\0'));
    }
    std::string out;
    auto add = [&](const Value& x) { out += (out.empty() ? "" : ",") + std::to_string(x.toLong()); };
    if (const ArrayData* a = v.arrayData())
        for (const auto& x : a->items) add(x);
    if (const StructData* s = v.structData())
        for (const auto& f : s->fields) add(f.second);
    if (!v.arrayData() && !v.structData()) out = std::to_string(v.toLong());
    return out;
}

TEST(StatusBarTest, AnswersItsMessagesAsTheNativeControl) {
    auto proc = createWindowOfClass("MSCTLS_STATUSBAR32");
    ASSERT_NE(nullptr, proc);
    HWND h = registerWindow(proc.get());
    proc->setClientSize(800, 40);
    const std::string blanks(255, ' ');
    const struct {
        uint32_t msg, wParam;
        Value lParam;
        int32_t reply;
        std::string after;
    } steps[] = {
        {SB::SB_GETPARTS, 255, longs({7, 7}), 1, "-1,7"},  // a new bar: one part to the right end
        {SB::SB_SETPARTS, 3, longs({300, 600, -1}), 1, "300,600,-1"},
        {SB::SB_SETPARTS, 0, longs({}), 0, ""},
        {SB::SB_SETPARTS, 257, longs(std::vector<int32_t>(257, -1)), 0, std::string()},
        {SB::SB_SETPARTS, 3, longs({1, 2}), 0, "1,2"},           // fewer edges than the count
        {SB::SB_GETPARTS, 2, longs({0, 0, 5}), 3, "300,600,5"},  // copies at most wParam edges
        {SB::SB_GETPARTS, 255, Value(int32_t{0}), 3, "0"},       // no array: the count alone
        {SB::SB_SETTEXT, 2, text("登录日期: 2003-01-31"), 1, "登录日期: 2003-01-31"},
        {SB::SB_SETTEXT, 3, text("x"), 0, "x"},
        {SB::SB_SETTEXT, 1 | SB::SBT_POPOUT, text("popout"), 1, "popout"},
        {SB::SB_GETTEXTLENGTH, 1, Value(int32_t{0}), (0x200 << 16) | 6, "0"},
        {SB::SB_GETTEXTLENGTH, 2, Value(int32_t{0}), 20, "0"},  // bytes: a Chinese character counts 2
        {SB::SB_GETTEXT, 2, text(blanks.c_str()), 20, "登录日期: 2003-01-31"},
        {SB::SB_GETTEXT, 0, text(blanks.c_str()), 0, ""},  // an empty part, not the blanks
        {SB::SB_GETTEXT, 3, text("keep"), 0, "keep"},
        {SB::SB_GETTEXTLENGTH, 0xFFFFFFFF, Value(int32_t{0}), 0, "0"},
        {SB::SB_SETTEXT, 255, text("simple"), 1, "simple"},
        {SB::SB_GETTEXT, 255, text(blanks.c_str()), 6, "simple"},
        {SB::SB_SIMPLE, 1, Value(int32_t{0}), 1, "0"},
        {SB::SB_GETRECT, 0, rect(), 1, "0,2,300,18"},
        {SB::SB_GETRECT, 1, rect(), 1, "302,2,600,18"},
        {SB::SB_GETRECT, 2, rect(), 1, "602,2,800,18"},
        {SB::SB_GETRECT, 3, rect(), 0, "-9,-9,-9,-9"},
        {SB::SB_GETBORDERS, 0, longs({0, 0, 0}), 1, "0,2,2"},
        {SB::SB_SETMINHEIGHT, 30, Value(int32_t{0}), 1, "0"},
        {SB::SB_GETRECT, 2, rect(), 1, "602,2,800,32"},
        {SB::SB_SETPARTS, 2, longs({100, 50}), 1, "100,50"},  // texts of the parts that stay are kept
        {SB::SB_GETTEXT, 1, text(blanks.c_str()), (0x200 << 16) | 6, "popout"},
        {SB::SB_GETRECT, 1, rect(), 1, "102,2,102,32"},  // an edge left of the part's start: no width
        {SB::SB_GETTEXT, 2, text("gone"), 0, "gone"},
    };
    int n = 0;
    for (auto s : steps) {
        ++n;
        EXPECT_EQ(s.reply, sendMessage(h, s.msg, s.wParam, s.lParam)) << "step " << n;
        if (!s.after.empty() || s.lParam.type() == Type::String) {
            EXPECT_EQ(s.after, show(s.lParam)) << "step " << n;
        }
    }
    auto& bar = static_cast<StatusBar&>(*proc);
    EXPECT_TRUE(bar.simple());
    EXPECT_EQ(34, bar.height());
    EXPECT_EQ(2, bar.partCount());
    unregisterWindow(h);
    Value none(int32_t{0});
    EXPECT_EQ(0, sendMessage(h, SB::SB_GETPARTS, 0, none));  // a handle that is gone
}

TEST(StatusBarTest, TellsTheFrontEndOfChanges) {
    StatusBar bar;
    int changes = 0;
    bar.setChangeListener([&] { ++changes; });
    Value t = text("a");
    bar.message(SB::SB_SETTEXT, 0, t);
    bar.message(SB::SB_SETTEXT, 9, t);  // refused: no change
    bar.message(SB::SB_SIMPLE, 0, t);
    EXPECT_EQ(2, changes);
    EXPECT_EQ("a", bar.text(0).toUtf8());
}

}  // namespace
}  // namespace host::win32
