#pragma once
// The runtime's date and time built-ins. Dates lie in 1000-01-01 ..
// 3000-12-31 (see host/core/datetime.h). Where the runtime has a function
// named like a host type (Date, Time, DateTime) the C++ name ends in "Of".
//
// Texts read as dates: year first "yyyy/mm/dd", "yyyy-mm-dd", "yyyy.mm.dd";
// a four-digit year last "mm/dd/yyyy"; two-digit fields only "yy/mm/dd"
// (the Chinese locale's order; 00-49 are 2000-2049, 50-99 are 1950-1999);
// each optionally followed by a blank and a time. Times: "hh:mm",
// "hh:mm:ss", "hh:mm:ss.ffffff", optionally with "am"/"pm".
#include "host/core/value.h"

namespace host {

std::optional<Date> parseDate(const String& text);
std::optional<Time> parseTime(const String& text);
std::optional<DateTime> parseDateTime(const String& text);  // a date, a blank and a time; or a date alone

bool IsDate(const String& text);
bool IsTime(const String& text);

// Date(text), Date(y, m, d), Date(datetime): 1900-01-01 for no valid date.
Date DateOf(const String& text);
Date DateOf(long year, long month, long day);
Date DateOf(const DateTime& dt);
// Time(text), Time(h, m, s), Time(datetime): 00:00:00 for no valid time.
Time TimeOf(const String& text);
Time TimeOf(long hour, long minute, long second, long microsecond = 0);
Time TimeOf(const DateTime& dt);
DateTime DateTimeOf(const Date& d, const Time& t = {});

// From the settable clock (host::Clock).
Date Today();
Time Now();

// The date n days after (before, for negative n) d. A result outside the
// date range gives the range's end in the typed form and null in the
// value form (which also gives null for a null argument).
Date RelativeDate(const Date& d, long n);
Value RelativeDate(const Value& d, const Value& n);
// Days from d1 to d2 (negative when d2 is earlier).
long DaysAfter(const Date& d1, const Date& d2);
// Seconds from t1 to t2 (negative when t2 is earlier); fractions cut off.
long SecondsAfter(const Time& t1, const Time& t2);
// The time n seconds after t, kept within the day: 00:00:00 .. 23:59:59.
Time RelativeTime(const Time& t, long n);

int DayNumber(const Date& d);  // 1 Sunday … 7 Saturday
int Year(const Date& d);
int Month(const Date& d);
int Day(const Date& d);
int Hour(const Time& t);
int Minute(const Time& t);
int Second(const Time& t);

}  // namespace host
