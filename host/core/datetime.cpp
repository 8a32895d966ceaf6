#include "host/core/datetime.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace host {

bool Date::valid(int y, int m, int d) {
    if (y < 1000 || y > 3000 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int max = days[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= max;
}

std::optional<Date> Date::make(int y, int m, int d) {
    if (!valid(y, m, d)) return std::nullopt;
    return Date{y, m, d};
}

// Howard Hinnant's days-from-civil.
int64_t Date::serial() const {
    int64_t y = year - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date Date::fromSerial(int64_t z) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return Date{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

int Date::dayOfWeek() const {
    int64_t s = serial();  // 1970-01-01 was a Thursday (5)
    int64_t w = ((s % 7) + 7 + 4) % 7;  // 0 Sunday
    return static_cast<int>(w) + 1;
}

bool Time::valid(int h, int m, int s, int us) {
    return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60 && us >= 0 && us < 1000000;
}

int64_t Time::micros() const {
    return ((hour * 60LL + minute) * 60 + second) * 1000000LL + microsecond;
}

namespace {
std::mutex clockMutex;
std::optional<DateTime> fixedNow;
}  // namespace

DateTime Clock::now() {
    {
        std::lock_guard lock(clockMutex);
        if (fixedNow) return *fixedNow;
    }
    auto tp = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count() % 1000000;
    return DateTime{Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                    Time{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(us)}};
}

void Clock::set(const DateTime& fixed) {
    std::lock_guard lock(clockMutex);
    fixedNow = fixed;
}

void Clock::reset() {
    std::lock_guard lock(clockMutex);
    fixedNow.reset();
}

}  // namespace host
