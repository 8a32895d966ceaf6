#include "host/win32/progressbar.h"

#include <gtest/gtest.h>

namespace host::win32 {
namespace {

TEST(ProgressBar, RepliesAreTheValuesBeforeTheCall) {
    ProgressBarWindow bar;
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    const struct {
        uint32_t msg, wParam;
        int32_t lParam, reply, position;
    } steps[] = {
        {PBM_SETRANGE, 0, (200 << 16) | 10, 100 << 16,
         10},  // the old range 0..100; the position moves into the new one
        {PBM_SETPOS, 50, 0, 10, 50},
        {PBM_DELTAPOS, uint32_t(-5), 0, 50, 45},  // negative increments pass unchanged
        {PBM_SETSTEP, 30, 0, 10, 45},             // the old step
        {PBM_STEPIT, 0, 0, 45, 75},
        {PBM_SETPOS, 900, 0, 75, 200},  // clamped to the range
        {PBM_STEPIT, 0, 0, 200, 40},    // stepping past the end wraps to the start
        {PBM_GETPOS, 0, 0, 40, 40},
    };
    for (const auto& s : steps) {
        Value l(s.lParam);
        EXPECT_EQ(s.reply, bar.message(s.msg, s.wParam, l)) << std::hex << s.msg;
        EXPECT_EQ(s.position, bar.position()) << std::hex << s.msg;
    }
    EXPECT_EQ(10, bar.low());
    EXPECT_EQ(200, bar.high());
    EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace host::win32
