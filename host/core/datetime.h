#pragma once
// Dates and times of the runtime. The date range is 1000-01-01 to
// 3000-12-31; a date outside it is no date.
#include <compare>
#include <cstdint>
#include <optional>

namespace host {

struct Date {
    int year = 1900, month = 1, day = 1;

    static bool valid(int y, int m, int d);
    static std::optional<Date> make(int y, int m, int d);
    // Days since 1970-01-01 (negative before), and back.
    int64_t serial() const;
    static Date fromSerial(int64_t days);
    Date addDays(int64_t n) const { return fromSerial(serial() + n); }
    int dayOfWeek() const;  // 1 Sunday … 7 Saturday, as DayNumber
    friend auto operator<=>(const Date&, const Date&) = default;
};

// The ends of the date range.
inline constexpr Date kFirstDate{1000, 1, 1};
inline constexpr Date kLastDate{3000, 12, 31};

struct Time {
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    static bool valid(int h, int m, int s, int us = 0);
    int64_t micros() const;
    friend auto operator<=>(const Time&, const Time&) = default;
};

struct DateTime {
    Date date;
    Time time;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The clock behind Today and Now; tests set it.
class Clock {
public:
    static DateTime now();
    static void set(const DateTime& fixed);  // freeze the clock at this moment
    static void reset();                      // back to the system clock
};

}  // namespace host
