#pragma once
// Where a day lies in the calendar window, for the tests that pick one
// with the mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "rental/calendar/u_pb_calendar.h"

namespace calendar_cells {

// The grid cell of a day in the calendar window, in its units.
inline std::pair<int32_t, int32_t> cellAt(u_pb_calendar& c, const std::string& day) {
    for (int i = 1; i <= 42; ++i)
        if (c.dw_cal->getItemString(1, i).toString().toUtf8() == day) {
            const int line = (i - 1) / 7, pos = (i - 1) % 7;
            return {1 + 4 + pos * 104 + 50, 1 + 168 + 8 + line * 80 + 36};
        }
    ADD_FAILURE() << "no cell shows day " << day;
    return {0, 0};
}

}  // namespace calendar_cells
