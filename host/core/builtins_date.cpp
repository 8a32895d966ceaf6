#include "host/core/builtins_date.h"

#include <cctype>
#include <string>
#include <vector>

namespace host {
namespace {

// Digit fields separated by one of `seps`; false when anything else appears.
bool fields(std::string_view t, std::string_view seps, std::vector<std::string>& out, char& sep) {
    out.assign(1, {});
    sep = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            out.back() += c;
        } else if (seps.find(c) != std::string_view::npos && (sep == 0 || sep == c)) {
            if (out.back().empty()) return false;
            sep = c;
            out.emplace_back();
        } else {
            return false;
        }
    }
    for (auto& f : out)
        if (f.empty() || f.size() > 6) return false;
    return true;
}

int fullYear(const std::string& y) {
    int v = std::stoi(y);
    if (y.size() <= 2) return v < 50 ? 2000 + v : 1900 + v;
    return v;
}

std::optional<Date> dateOnly(std::string_view t) {
    std::vector<std::string> f;
    char sep;
    if (!fields(t, "/-.", f, sep) || f.size() != 3) return std::nullopt;
    int y, m, d;
    if (f[0].size() >= 3) {
        y = fullYear(f[0]), m = std::stoi(f[1]), d = std::stoi(f[2]);
    } else if (f[2].size() >= 3) {
        m = std::stoi(f[0]), d = std::stoi(f[1]), y = fullYear(f[2]);
    } else {
        y = fullYear(f[0]), m = std::stoi(f[1]), d = std::stoi(f[2]);
    }
    if (f[1].size() > 2) return std::nullopt;
    return Date::make(y, m, d);
}

std::optional<Time> timeOnly(std::string_view t) {
    t = trimBlanks(t);
    int addHours = -1;  // -1: 24-hour text
    auto endsWithNoCase = [&](std::string_view s) {
        if (t.size() < s.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(t[t.size() - s.size() + i])) != s[i]) return false;
        return true;
    };
    if (endsWithNoCase("am") || endsWithNoCase("pm")) {
        addHours = endsWithNoCase("pm") ? 12 : 0;
        t = trimBlanks(t.substr(0, t.size() - 2));
    }
    std::string_view frac;
    if (auto dot = t.find('.'); dot != std::string_view::npos) {
        frac = t.substr(dot + 1);
        t = t.substr(0, dot);
        if (frac.empty() || frac.size() > 6) return std::nullopt;
        for (char c : frac)
            if (c < '0' || c > '9') return std::nullopt;
    }
    std::vector<std::string> f;
    char sep;
    if (!fields(t, ":", f, sep) || f.size() < 2 || f.size() > 3) return std::nullopt;
    for (auto& x : f)
        if (x.size() > 2) return std::nullopt;
    int h = std::stoi(f[0]), m = std::stoi(f[1]), s = f.size() == 3 ? std::stoi(f[2]) : 0;
    if (!frac.empty() && f.size() != 3) return std::nullopt;
    int us = 0;
    if (!frac.empty()) {
        std::string six(frac);
        six.resize(6, '0');
        us = std::stoi(six);
    }
    if (addHours >= 0) {
        if (h < 1 || h > 12) return std::nullopt;
        h = h % 12 + addHours;
    }
    if (!Time::valid(h, m, s, us)) return std::nullopt;
    return Time{h, m, s, us};
}

}  // namespace

std::optional<DateTime> parseDateTime(const String& text) {
    std::string_view t = trimBlanks(text.bytes());
    auto blank = t.find(' ');
    auto d = dateOnly(t.substr(0, blank));
    if (!d) return std::nullopt;
    if (blank == std::string_view::npos) return DateTime{*d, {}};
    auto tm = timeOnly(t.substr(blank + 1));
    if (!tm) return std::nullopt;
    return DateTime{*d, *tm};
}

std::optional<Date> parseDate(const String& text) {
    auto dt = parseDateTime(text);
    if (!dt) return std::nullopt;
    return dt->date;
}

std::optional<Time> parseTime(const String& text) {
    if (auto t = timeOnly(text.bytes())) return t;
    if (auto dt = parseDateTime(text)) return dt->time;
    return std::nullopt;
}

bool IsDate(const String& text) {
    return parseDate(text).has_value();
}
bool IsTime(const String& text) {
    return timeOnly(text.bytes()).has_value();
}

Date DateOf(const String& text) {
    return parseDate(text).value_or(Date{1900, 1, 1});
}
Date DateOf(long year, long month, long day) {
    if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99) return Date{1900, 1, 1};
    return Date::make(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))
        .value_or(Date{1900, 1, 1});
}
Date DateOf(const DateTime& dt) {
    return dt.date;
}

Time TimeOf(const String& text) {
    return parseTime(text).value_or(Time{});
}
Time TimeOf(long hour, long minute, long second, long microsecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || microsecond < 0 ||
        microsecond > 999999)
        return Time{};
    return Time{static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                static_cast<int>(microsecond)};
}
Time TimeOf(const DateTime& dt) {
    return dt.time;
}
DateTime DateTimeOf(const Date& d, const Time& t) {
    return DateTime{d, t};
}

Date Today() {
    return Clock::now().date;
}
Time Now() {
    return Clock::now().time;
}

namespace {
const int64_t kFirst = kFirstDate.serial();
const int64_t kLast = kLastDate.serial();
}  // namespace

Date RelativeDate(const Date& d, long n) {
    int64_t s = d.serial() + n;
    if (s < kFirst) s = kFirst;
    if (s > kLast) s = kLast;
    return Date::fromSerial(s);
}

Value RelativeDate(const Value& d, const Value& n) {
    if (d.isNull() || n.isNull()) return Value::null(Type::Date);
    int64_t s = d.toDate().serial() + n.toLongLong();
    if (s < kFirst || s > kLast) return Value::null(Type::Date);
    return Value(Date::fromSerial(s));
}

long DaysAfter(const Date& d1, const Date& d2) {
    return static_cast<long>(d2.serial() - d1.serial());
}

long SecondsAfter(const Time& t1, const Time& t2) {
    int64_t a = (t1.hour * 60LL + t1.minute) * 60 + t1.second;
    int64_t b = (t2.hour * 60LL + t2.minute) * 60 + t2.second;
    return static_cast<long>(b - a);
}

Time RelativeTime(const Time& t, long n) {
    int64_t s = (t.hour * 60LL + t.minute) * 60 + t.second + n;
    if (s < 0) s = 0;
    if (s > 86399) s = 86399;
    return Time{static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60), t.microsecond};
}

int DayNumber(const Date& d) {
    return d.dayOfWeek();
}
int Year(const Date& d) {
    return d.year;
}
int Month(const Date& d) {
    return d.month;
}
int Day(const Date& d) {
    return d.day;
}
int Hour(const Time& t) {
    return t.hour;
}
int Minute(const Time& t) {
    return t.minute;
}
int Second(const Time& t) {
    return t.second;
}

}  // namespace host
