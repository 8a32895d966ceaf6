#include "payroll/common/uo_comctl_progressbar.h"

#include <gtest/gtest.h>

#include "host/win32/progressbar.h"

namespace paydesk {
namespace {
using host::Value;

int32_t call(host::PowerObject& o, const char* fn, host::Args a = {}) {
    return o.call(fn, a).toLong();
}

TEST(ProgressBar, FunctionsReturnTheBarsReplies) {
    auto o = host::ClassRegistry::instance().create("uo_comctl_progressbar");
    ASSERT_TRUE(o);
    auto& bar = static_cast<uo_comctl_progressbar&>(*o);
    EXPECT_EQ(host::String("msctls_progress32"), bar.windowClassName());
    EXPECT_EQ(256, bar.width());
    EXPECT_EQ(152, bar.height());
    EXPECT_EQ(0, bar.backColor());
    EXPECT_EQ(0x46000000, bar.property("Style").toLong());

    struct Step {
        const char* fn;
        host::Args args;
        int32_t reply;
    } steps[] = {
        {"of_setrange", {Value(int16_t{0}), Value(int16_t{200})}, 100 << 16},  // the default range 0..100
        {"of_setpos", {Value(int32_t{50})}, 0},
        {"of_deltapos", {Value(int32_t{10})}, 50},
        {"of_setstep", {Value(int32_t{25})}, 10},  // the default step
        {"of_stepit", {}, 60},
        {"of_setpos", {Value(int32_t{-5})}, 85},  // passed on unchanged, then held to the range
        {"of_deltapos", {Value(int32_t{-3})}, 0},
        {"of_setstep", {Value(int32_t{-7})}, 25},
        // A 16-bit end: -1 enters as 0xFFFF.
        {"of_setrange", {Value(int16_t{-1}), Value(int16_t{100})}, 200 << 16},
        {"of_setrange", {Value(int16_t{0}), Value(int16_t{100})}, static_cast<int32_t>(0x0064FFFF)},
        {"of_setpos", {Value(int32_t{90})}, 100},  // held to 100..65535 meanwhile
        {"of_setstep", {Value(int32_t{30})}, -7},
        {"of_stepit", {}, 90},  // past the end it starts over: 120 becomes 20
        {"of_stepit", {}, 20},
    };
    for (auto& s : steps) EXPECT_EQ(s.reply, call(*o, s.fn, s.args)) << s.fn;
    auto* w = dynamic_cast<host::win32::ProgressBarWindow*>(bar.windowProc());
    ASSERT_TRUE(w);
    EXPECT_EQ(50, w->position());
}

TEST(ProgressBar, WindowClassAnswersTheOtherMessages) {
    auto proc = host::win32::createWindowOfClass("MSCTLS_PROGRESS32");
    ASSERT_TRUE(proc);
    using namespace host::win32;
    Value none(int32_t{0}), hi(int32_t{5000});
    EXPECT_EQ(100 << 16, proc->message(PBM_SETRANGE32, static_cast<uint32_t>(-100), hi));
    EXPECT_EQ(-100, proc->message(PBM_GETRANGE, 1, none));
    EXPECT_EQ(5000, proc->message(PBM_GETRANGE, 0, none));
    Value range = Value::array(host::Type::Long);
    proc->message(PBM_GETRANGE, 0, range);
    EXPECT_EQ(-100, range.element(1)->toLong());
    EXPECT_EQ(0, proc->message(PBM_GETPOS, 0, none));
    Value red(int32_t{255});
    EXPECT_EQ(static_cast<int32_t>(CLR_DEFAULT), proc->message(PBM_SETBARCOLOR, 0, red));
    EXPECT_EQ(255, proc->message(PBM_SETBARCOLOR, 0, none));
    EXPECT_EQ(static_cast<int32_t>(CLR_DEFAULT), proc->message(PBM_SETBKCOLOR, 0, red));
    EXPECT_EQ(255, proc->message(PBM_GETBKCOLOR, 0, none));
    EXPECT_EQ(10, proc->message(PBM_GETSTEP, 0, none));
}

}  // namespace
}  // namespace paydesk
