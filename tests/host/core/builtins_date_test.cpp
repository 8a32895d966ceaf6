#include "host/core/builtins_date.h"

#include <gtest/gtest.h>

#include "host/core/builtins_string.h"

using namespace host;

namespace {
std::string ymd(const Date& d) {
    return StringOf(Value(d), String("yyyy-mm-dd")).toUtf8();
}
}  // namespace

TEST(DateBuiltins, DatesFromText) {
    struct Case {
        const char* text;
        const char* date;  // nullptr: no date
    } cases[] = {
        {"2003/05/01", "2003-05-01"},
        {"2003-5-1", "2003-05-01"},
        {"2003.12.31", "2003-12-31"},
        {"03/05/01", "2003-05-01"},
        {"99/12/31", "1999-12-31"},
        {"01/01/1900", "1900-01-01"},
        {"12/31/2003", "2003-12-31"},
        {" 2004/02/29 ", "2004-02-29"},
        {"2003/05/01 10:30:00", "2003-05-01"},
        {"2003/02/29", nullptr},
        {"2003/13/01", nullptr},
        {"2003/05/32", nullptr},
        {"", nullptr},
        {"abc", nullptr},
        {"2003/05", nullptr},
        {"2003/05-01", nullptr},
        {"0999/12/31", nullptr},
        {"3001/01/01", nullptr},
        {"1000/01/01", "1000-01-01"},
        {"3000/12/31", "3000-12-31"},
        {"2003/05/01 25:00", nullptr},
    };
    for (auto& c : cases) {
        String t(c.text);
        EXPECT_EQ(IsDate(t), c.date != nullptr) << c.text;
        EXPECT_EQ(ymd(DateOf(t)), c.date ? c.date : "1900-01-01") << c.text;
    }
    // The text the rental windows write must read back as the same day.
    Date d{2003, 5, 1};
    EXPECT_EQ(DateOf(StringOf(Value(d), String("yyyy/mm/dd"))), d);
    EXPECT_EQ(ymd(DateOf(2003, 2, 29)), "1900-01-01");
    EXPECT_EQ(ymd(DateOf(2004, 2, 29)), "2004-02-29");
}

TEST(DateBuiltins, TimesFromText) {
    EXPECT_EQ(TimeOf(String("14:05:09")), (Time{14, 5, 9, 0}));
    EXPECT_EQ(TimeOf(String("9:30")), (Time{9, 30, 0, 0}));
    EXPECT_EQ(TimeOf(String("14:05:09.5")), (Time{14, 5, 9, 500000}));
    EXPECT_EQ(TimeOf(String("2:05 pm")), (Time{14, 5, 0, 0}));
    EXPECT_EQ(TimeOf(String("12:00 am")), (Time{0, 0, 0, 0}));
    EXPECT_TRUE(IsTime(String("23:59:59")));
    EXPECT_FALSE(IsTime(String("24:00")));
    EXPECT_FALSE(IsTime(String("10:60")));
    EXPECT_FALSE(IsTime(String("ten")));
    EXPECT_EQ(TimeOf(String("bad")), Time{});
    EXPECT_EQ(TimeOf(DateTime{{2003, 5, 1}, {8, 0, 0}}), (Time{8, 0, 0, 0}));
}

TEST(DateBuiltins, RelativeDateAndDaysAfterAcrossMonthAndYearEnds) {
    struct Case {
        Date from;
        long n;
        const char* to;
    } cases[] = {
        {{2003, 1, 31}, 1, "2003-02-01"},  {{2003, 2, 28}, 1, "2003-03-01"},  {{2004, 2, 28}, 1, "2004-02-29"},
        {{2003, 12, 31}, 1, "2004-01-01"}, {{2004, 1, 1}, -1, "2003-12-31"},  {{2003, 5, 1}, 365, "2004-04-30"},
        {{2000, 2, 28}, 1, "2000-02-29"},  {{1900, 2, 28}, 1, "1900-03-01"},  {{2003, 3, 1}, -1, "2003-02-28"},
        {{2003, 5, 1}, 0, "2003-05-01"},   {{1999, 12, 31}, 1, "2000-01-01"},
    };
    for (auto& c : cases) {
        Date r = RelativeDate(c.from, c.n);
        EXPECT_EQ(ymd(r), c.to) << ymd(c.from) << " + " << c.n;
        EXPECT_EQ(DaysAfter(c.from, r), c.n);
    }
    EXPECT_EQ(DaysAfter(Date{2003, 5, 10}, Date{2003, 5, 1}), -9);
    // The ends of the date range.
    EXPECT_EQ(ymd(RelativeDate(Date{3000, 12, 31}, 1)), "3000-12-31");
    EXPECT_EQ(ymd(RelativeDate(Date{1000, 1, 1}, -1)), "1000-01-01");
    EXPECT_TRUE(RelativeDate(Value(Date{3000, 12, 31}), Value(int32_t{1})).isNull());
    EXPECT_TRUE(RelativeDate(Value(Date{1000, 1, 1}), Value(int32_t{-1})).isNull());
    EXPECT_TRUE(RelativeDate(Value::null(Type::Date), Value(int32_t{1})).isNull());
    EXPECT_EQ(RelativeDate(Value(Date{2003, 12, 31}), Value(int32_t{1})).toDate(), (Date{2004, 1, 1}));
    EXPECT_EQ(DaysAfter(Date{1000, 1, 1}, Date{3000, 12, 31}), 730849);
}

TEST(DateBuiltins, TimesAndParts) {
    EXPECT_EQ(SecondsAfter(Time{10, 0, 0}, Time{10, 1, 30}), 90);
    EXPECT_EQ(SecondsAfter(Time{10, 1, 30}, Time{10, 0, 0}), -90);
    EXPECT_EQ(RelativeTime(Time{19, 1, 31}, 10), (Time{19, 1, 41, 0}));
    EXPECT_EQ(RelativeTime(Time{19, 1, 31}, -10), (Time{19, 1, 21, 0}));
    EXPECT_EQ(RelativeTime(Time{23, 59, 30}, 60), (Time{23, 59, 59, 0}));
    EXPECT_EQ(RelativeTime(Time{0, 0, 10}, -60), (Time{0, 0, 0, 0}));
    Date d{2003, 5, 1};  // a Thursday
    EXPECT_EQ(DayNumber(d), 5);
    EXPECT_EQ(DayNumber(Date{2003, 5, 4}), 1);
    EXPECT_EQ(Year(d), 2003);
    EXPECT_EQ(Month(d), 5);
    EXPECT_EQ(Day(d), 1);
    Time t{14, 5, 9};
    EXPECT_EQ(Hour(t) * 10000 + Minute(t) * 100 + Second(t), 140509);
    EXPECT_EQ(DateTimeOf(d, t), (DateTime{d, t}));
}

TEST(DateBuiltins, TodayAndNowFollowTheClock) {
    Clock::set(DateTime{{2003, 5, 1}, {9, 30, 0}});
    EXPECT_EQ(Today(), (Date{2003, 5, 1}));
    EXPECT_EQ(Now(), (Time{9, 30, 0, 0}));
    EXPECT_EQ(StringOf(Value(Today()), String("yyyy年mm月dd日")).toUtf8(), "2003年05月01日");
    EXPECT_EQ(StringOf(Today(), "yyyy/mm/dd").toUtf8(), "2003/05/01");
    EXPECT_EQ(("登录日期: " + StringOf(Today(), "yyyy-mm-dd")).toUtf8(), "登录日期: 2003-05-01");
    Clock::reset();
    EXPECT_GE(Today().year, 2020);
}
