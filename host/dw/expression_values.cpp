#include "host/dw/expression_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace host::dw::detail {

using host::Type;
using host::Value;

namespace {

enum class NumClass { None, Int, Dec, Dbl };

NumClass numClass(const Value& v) {
    switch (v.type()) {
        case Type::Integer:
        case Type::UInt:
        case Type::Long:
        case Type::ULong:
        case Type::LongLong:
            return NumClass::Int;
        case Type::Decimal:
            return NumClass::Dec;
        case Type::Real:
        case Type::Double:
            return NumClass::Dbl;
        default:
            return NumClass::None;
    }
}

bool isDateKind(Type t) {
    return t == Type::Date || t == Type::DateTime || t == Type::Time;
}

Value intValue(int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) return Value(static_cast<int32_t>(v));
    return Value(v);
}

std::string typeText(const Value& v) {
    return host::typeName(v.type());
}

[[noreturn]] void fail(std::string m) {
    throw ExprError{std::move(m)};
}

}  // namespace

bool isText(const Value& v) {
    return v.type() == Type::String || v.type() == Type::Char;
}
bool isNumber(const Value& v) {
    return numClass(v) != NumClass::None;
}

Value negate(const Value& v) {
    switch (numClass(v)) {
        case NumClass::Int:
            return v.isNull() ? Value::null(Type::Long) : intValue(-v.toLongLong());
        case NumClass::Dec:
            return v.isNull() ? Value::null(Type::Decimal) : Value(-v.toDecimal());
        case NumClass::Dbl:
            return v.isNull() ? Value::null(Type::Double) : Value(-v.toDouble());
        default:
            if (v.isNull() && v.type() == Type::Any) return v;
            fail("- needs a number, not a " + typeText(v));
    }
}

Value arithmetic(Arith op, const Value& a, const Value& b) {
    if (op == Arith::Add && (isText(a) || isText(b))) {
        if (!(isText(a) || a.type() == Type::Any) || !(isText(b) || b.type() == Type::Any))
            fail("+ cannot join a " + typeText(a) + " and a " + typeText(b));
        if (a.isNull() || b.isNull()) return Value::null(Type::String);
        return Value(a.toString() + b.toString());
    }
    NumClass ca = numClass(a), cb = numClass(b);
    if ((ca == NumClass::None && a.type() != Type::Any) || (cb == NumClass::None && b.type() != Type::Any))
        fail("arithmetic needs numbers, not a " + typeText(ca == NumClass::None ? a : b));
    NumClass c = std::max(ca, cb);
    if (op == Arith::Pow) c = NumClass::Dbl;
    if (op == Arith::Div && c == NumClass::Int) c = NumClass::Dec;
    if (a.isNull() || b.isNull()) {
        return Value::null(c == NumClass::Dbl ? Type::Double : c == NumClass::Dec ? Type::Decimal : Type::Long);
    }
    if (c == NumClass::Int) {
        int64_t x = a.toLongLong(), y = b.toLongLong(), r = 0;
        bool over = false;
        switch (op) {
            case Arith::Add:
                over = __builtin_add_overflow(x, y, &r);
                break;
            case Arith::Sub:
                over = __builtin_sub_overflow(x, y, &r);
                break;
            case Arith::Mul:
                over = __builtin_mul_overflow(x, y, &r);
                break;
            default:
                break;
        }
        if (!over) return intValue(r);
        c = NumClass::Dec;
    }
    if (c == NumClass::Dec) {
        host::Decimal x = a.toDecimal(), y = b.toDecimal();
        switch (op) {
            case Arith::Add:
                return Value(x + y);
            case Arith::Sub:
                return Value(x - y);
            case Arith::Mul:
                return Value(x * y);
            case Arith::Div:
                if (y.isZero()) fail("division by zero");
                return Value(x / y);
            default:
                break;
        }
    }
    double x = a.toDouble(), y = b.toDouble();
    switch (op) {
        case Arith::Add:
            return Value(x + y);
        case Arith::Sub:
            return Value(x - y);
        case Arith::Mul:
            return Value(x * y);
        case Arith::Div:
            if (y == 0) fail("division by zero");
            return Value(x / y);
        case Arith::Pow: {
            double r = std::pow(x, y);
            if (std::isnan(r)) fail("no power of a negative number to a fraction");
            return Value(r);
        }
    }
    return Value(0.0);
}

namespace {

bool orderHolds(Cmp op, int c) {
    switch (op) {
        case Cmp::Eq:
            return c == 0;
        case Cmp::Ne:
            return c != 0;
        case Cmp::Lt:
            return c < 0;
        case Cmp::Gt:
            return c > 0;
        case Cmp::Le:
            return c <= 0;
        case Cmp::Ge:
            return c >= 0;
    }
    return false;
}

template <class T>
int order(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

Value compare(Cmp op, const Value& a, const Value& b) {
    auto comparable = [&]() -> bool {
        if (a.type() == Type::Any || b.type() == Type::Any) return true;
        if (isNumber(a) && isNumber(b)) return true;
        if (isText(a) && isText(b)) return true;
        if (a.type() == Type::Boolean && b.type() == Type::Boolean) return true;
        if (isDateKind(a.type()) && isDateKind(b.type())) return (a.type() == Type::Time) == (b.type() == Type::Time);
        return false;
    };
    if (!comparable()) fail("cannot compare a " + typeText(a) + " and a " + typeText(b));
    if (a.isNull() || b.isNull()) return Value::null(Type::Boolean);
    int c = 0;
    if (isNumber(a)) {
        if (numClass(a) == NumClass::Dbl || numClass(b) == NumClass::Dbl)
            c = order(a.toDouble(), b.toDouble());
        else
            c = order(a.toDecimal(), b.toDecimal());
    } else if (isText(a)) {
        host::String x = a.toString(), y = b.toString();
        if (op == Cmp::Eq || op == Cmp::Ne)
            c = x == y ? 0 : 1;
        else
            c = host::collate(x, y);
    } else if (a.type() == Type::Boolean) {
        c = order(a.toBoolean(), b.toBoolean());
    } else if (a.type() == Type::Time) {
        c = order(a.toTime(), b.toTime());
    } else {
        host::DateTime x = a.type() == Type::Date ? host::DateTime{a.toDate(), {}} : a.toDateTime();
        host::DateTime y = b.type() == Type::Date ? host::DateTime{b.toDate(), {}} : b.toDateTime();
        c = order(x, y);
    }
    return Value(orderHolds(op, c));
}

bool valuesEqual(const Value& a, const Value& b) {
    try {
        Value r = compare(Cmp::Eq, a, b);
        return !r.isNull() && r.toBoolean();
    } catch (const ExprError&) {
        return false;
    }
}

bool likeMatch(std::string_view t, std::string_view p) {
    auto step = [](std::string_view s, std::size_t i) {
        return host::isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2u : 1u;
    };
    std::size_t ti = 0, pi = 0, starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '%') {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < p.size()) {
            std::size_t pl = step(p, pi), tl = step(t, ti);
            if (p[pi] == '_' && pl == 1) {
                pi += 1;
                ti += tl;
                continue;
            }
            if (pl == tl && t.compare(ti, tl, p.substr(pi, pl)) == 0) {
                pi += pl;
                ti += tl;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        starT += step(t, starT);
        ti = starT;
        pi = starP;
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    return pi == p.size();
}

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool readInt(std::string_view& s, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (!s.empty() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s.front()))) {
        v = v * 10 + (s.front() - '0');
        s.remove_prefix(1);
        ++n;
    }
    out = v;
    return n > 0;
}

}  // namespace

std::optional<host::Date> parseDateText(std::string_view s) {
    s = trimmed(s);
    int y = 0, m = 0, d = 0;
    if (!readInt(s, 4, y) || s.empty()) return std::nullopt;
    char sep = s.front();
    if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
    s.remove_prefix(1);
    if (!readInt(s, 2, m) || s.empty() || s.front() != sep) return std::nullopt;
    s.remove_prefix(1);
    if (!readInt(s, 2, d)) return std::nullopt;
    if (!trimmed(s).empty()) return std::nullopt;
    return host::Date::make(y, m, d);
}

std::optional<host::Time> parseTimeText(std::string_view s) {
    s = trimmed(s);
    int h = 0, mi = 0, se = 0, us = 0;
    if (!readInt(s, 2, h) || s.empty() || s.front() != ':') return std::nullopt;
    s.remove_prefix(1);
    if (!readInt(s, 2, mi)) return std::nullopt;
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        if (!readInt(s, 2, se)) return std::nullopt;
        if (!s.empty() && s.front() == '.') {
            s.remove_prefix(1);
            std::string_view f = s;
            int digits = 0;
            while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front())) && digits < 6) {
                us = us * 10 + (s.front() - '0');
                s.remove_prefix(1);
                ++digits;
            }
            if (digits == 0 && !f.empty()) return std::nullopt;
            for (; digits < 6; ++digits) us *= 10;
        }
    }
    if (!trimmed(s).empty() || !host::Time::valid(h, mi, se, us)) return std::nullopt;
    return host::Time{h, mi, se, us};
}

namespace {

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

bool startsWithNoCase(std::string_view s, std::size_t i, std::string_view w) {
    if (i + w.size() > s.size()) return false;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
    return true;
}

std::string formatDateTime(const host::Date& d, const host::Time& t, std::string_view f) {
    std::string r;
    bool lastWasHour = false;
    for (std::size_t i = 0; i < f.size();) {
        unsigned char c = static_cast<unsigned char>(f[i]);
        if (host::isLeadByte(c) && i + 1 < f.size()) {
            r += f.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '\\' && i + 1 < f.size()) {
            r += f[i + 1];
            i += 2;
            continue;
        }
        if (c == '"') {
            std::size_t e = f.find('"', i + 1);
            if (e == std::string_view::npos) e = f.size();
            r += f.substr(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        auto run = [&](char ch) {
            std::size_t n = 0;
            while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == ch) ++n;
            return n;
        };
        char lc = static_cast<char>(std::tolower(c));
        if (lc == 'y') {
            std::size_t n = run('y');
            r += n >= 4 ? std::to_string(d.year) : two(d.year % 100);
            i += n;
            lastWasHour = false;
        } else if (lc == 'm') {
            std::size_t n = run('m');
            if (lastWasHour && n <= 2) {
                r += n == 2 ? two(t.minute) : std::to_string(t.minute);
            } else if (n >= 4) {
                r += kMonthNames[d.month - 1];
            } else if (n == 3) {
                r += std::string(kMonthNames[d.month - 1]).substr(0, 3);
            } else {
                r += n == 2 ? two(d.month) : std::to_string(d.month);
            }
            i += n;
            lastWasHour = false;
        } else if (lc == 'd') {
            std::size_t n = run('d');
            if (n >= 4)
                r += kDayNames[d.dayOfWeek() - 1];
            else if (n == 3)
                r += std::string(kDayNames[d.dayOfWeek() - 1]).substr(0, 3);
            else
                r += n == 2 ? two(d.day) : std::to_string(d.day);
            i += n;
            lastWasHour = false;
        } else if (lc == 'h') {
            std::size_t n = run('h');
            bool ampm = f.find("am/pm") != std::string_view::npos || f.find("AM/PM") != std::string_view::npos;
            int h = ampm ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
            r += n >= 2 ? two(h) : std::to_string(h);
            i += n;
            lastWasHour = true;
        } else if (lc == 's') {
            std::size_t n = run('s');
            r += n >= 2 ? two(t.second) : std::to_string(t.second);
            i += n;
        } else if (lc == 'f') {
            std::size_t n = run('f');
            std::string us = std::to_string(1000000 + t.microsecond).substr(1);
            r += us.substr(0, std::min<std::size_t>(n, 6));
            i += n;
        } else if (startsWithNoCase(f, i, "am/pm")) {
            r += t.hour < 12 ? (c == 'A' ? "AM" : "am") : (c == 'A' ? "PM" : "pm");
            i += 5;
        } else {
            r += static_cast<char>(c);
            ++i;
            if (c != ':') lastWasHour = lastWasHour && c == ' ';
        }
    }
    return r;
}

std::string formatNumber(const Value& v, std::string_view section, bool negSection) {
    // prefix, the digit mask, suffix
    std::size_t first = section.find_first_of("0#.,");
    if (first == std::string_view::npos) return std::string(section);
    std::size_t last = section.find_last_of("0#.,");
    std::string prefix(section.substr(0, first)), suffix(section.substr(last + 1));
    std::string_view mask = section.substr(first, last - first + 1);
    std::size_t dot = mask.find('.');
    std::string_view ip = mask.substr(0, dot), fp = dot == std::string_view::npos ? "" : mask.substr(dot + 1);
    int minInt = 0, maxDec = 0, minDec = 0;
    bool group = ip.find(',') != std::string_view::npos;
    for (char ch : ip)
        if (ch == '0') ++minInt;
    for (char ch : fp) {
        if (ch == '0' || ch == '#') ++maxDec;
        if (ch == '0') minDec = maxDec;
    }
    bool percent = suffix.find('%') != std::string::npos || prefix.find('%') != std::string::npos;
    host::Decimal d = numClass(v) == NumClass::Dbl ? host::Decimal::fromDouble(v.toDouble(), 12) : v.toDecimal();
    if (percent) d = d * host::Decimal(100);
    bool negative = d < host::Decimal(0);
    if (negative) d = -d;
    d = d.rounded(maxDec);
    std::string digits = d.toString();  // shortest exact text
    std::string intPart = digits, decPart;
    if (auto p = digits.find('.'); p != std::string::npos) {
        intPart = digits.substr(0, p);
        decPart = digits.substr(p + 1);
    }
    if (intPart == "0" && minInt == 0) intPart.clear();
    while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
    while (static_cast<int>(decPart.size()) < minDec) decPart += '0';
    if (group) {
        std::string g;
        int n = 0;
        for (auto it = intPart.rbegin(); it != intPart.rend(); ++it) {
            if (n > 0 && n % 3 == 0) g.insert(g.begin(), ',');
            g.insert(g.begin(), *it);
            ++n;
        }
        intPart = g;
    }
    std::string r = prefix;
    if (negative && !negSection &&
        !(intPart.find_first_not_of("0,") == std::string::npos && decPart.find_first_not_of('0') == std::string::npos))
        r += '-';
    r += intPart;
    if (!decPart.empty()) r += "." + decPart;
    r += suffix;
    return r;
}

}  // namespace

host::String formatValue(const Value& v, const host::String& format) {
    std::string f = format.bytes();
    std::vector<std::string> sections;
    {
        std::string cur;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (host::isLeadByte(static_cast<unsigned char>(f[i])) && i + 1 < f.size()) {
                cur += f.substr(i, 2);
                ++i;
            } else if (f[i] == ';') {
                sections.push_back(cur);
                cur.clear();
            } else {
                cur += f[i];
            }
        }
        sections.push_back(cur);
    }
    if (v.isNull()) return sections.size() >= 4 ? host::String::fromBytes(sections[3]) : host::String();
    std::string lower;
    for (char c : sections[0]) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "[general]" || lower.empty()) return v.toString();
    switch (v.type()) {
        case Type::Date:
            return host::String::fromBytes(formatDateTime(v.toDate(), {}, sections[0]));
        case Type::Time:
            return host::String::fromBytes(formatDateTime({}, v.toTime(), sections[0]));
        case Type::DateTime: {
            auto dt = v.toDateTime();
            return host::String::fromBytes(formatDateTime(dt.date, dt.time, sections[0]));
        }
        case Type::String:
        case Type::Char: {
            if (sections[0].find('@') == std::string::npos) return v.toString();
            const std::string s = v.toString().bytes();
            std::string r;
            std::size_t k = 0;
            for (char c : sections[0]) {
                if (c == '@') {
                    if (k < s.size())
                        r += s[k++];
                    else
                        r += ' ';
                } else {
                    r += c;
                }
            }
            return host::String::fromBytes(r);
        }
        default:
            break;
    }
    if (!isNumber(v)) return v.toString();
    bool negative = numClass(v) == NumClass::Dbl ? v.toDouble() < 0 : v.toDecimal() < host::Decimal(0);
    bool zero = numClass(v) == NumClass::Dbl ? v.toDouble() == 0 : v.toDecimal().isZero();
    if (zero && sections.size() >= 3 && !sections[2].empty())
        return host::String::fromBytes(formatNumber(v, sections[2], false));
    if (negative && sections.size() >= 2 && !sections[1].empty())
        return host::String::fromBytes(formatNumber(v, sections[1], true));
    return host::String::fromBytes(formatNumber(v, sections[0], false));
}

// ---- built-in functions -------------------------------------------------------

namespace {

struct Args {
    const std::string& name;
    const std::vector<Value>& v;
    void count(std::size_t lo, std::size_t hi) const {
        if (v.size() < lo || v.size() > hi)
            fail(lo == hi ? "takes " + std::to_string(lo) + " argument" + (lo == 1 ? "" : "s")
                          : "takes " + std::to_string(lo) + " to " + std::to_string(hi) + " arguments");
    }
    bool anyNull() const {
        for (const auto& x : v)
            if (x.isNull()) return true;
        return false;
    }
    std::string text(std::size_t i) const {
        if (!isText(v[i])) fail("argument " + std::to_string(i + 1) + " must be a text");
        return v[i].toString().bytes();
    }
    host::String str(std::size_t i) const {
        if (!isText(v[i])) fail("argument " + std::to_string(i + 1) + " must be a text");
        return v[i].toString();
    }
    long long num(std::size_t i) const {
        if (!isNumber(v[i])) fail("argument " + std::to_string(i + 1) + " must be a number");
        return v[i].toLongLong();
    }
};

Value textValue(std::string s) {
    return Value(host::String::fromBytes(std::move(s)));
}

std::string caseMapped(const std::string& s, bool upper) {
    std::string r = s;
    for (std::size_t i = 0; i < r.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        if (host::isLeadByte(c) && i + 1 < r.size()) {
            ++i;  // the trail byte is never a letter to change
            continue;
        }
        r[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    }
    return r;
}

std::string midBytes(const std::string& s, long long start, long long len) {
    if (start < 1) start = 1;
    if (len < 0 || start > static_cast<long long>(s.size())) return {};
    return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len));
}

Value toDateValue(const Value& v) {
    if (v.type() == Type::Date) return v;
    if (v.type() == Type::DateTime) return Value(v.toDateTime().date);
    if (isText(v)) {
        std::string s = v.toString().bytes();
        auto sp = s.find(' ');
        if (auto d = parseDateText(sp == std::string::npos ? s : s.substr(0, sp))) return Value(*d);
        return Value(host::Date{1900, 1, 1});
    }
    fail("needs a text, a date or a datetime");
}

Value toTimeValue(const Value& v) {
    if (v.type() == Type::Time) return v;
    if (v.type() == Type::DateTime) return Value(v.toDateTime().time);
    if (isText(v)) {
        std::string s = v.toString().bytes();
        if (auto t = parseTimeText(s)) return Value(*t);
        auto sp = s.find(' ');
        if (sp != std::string::npos)
            if (auto t = parseTimeText(s.substr(sp + 1))) return Value(*t);
        return Value(host::Time{});
    }
    fail("needs a text, a time or a datetime");
}

Value roundValue(const Value& v, int places, bool truncate) {
    if (numClass(v) == NumClass::Dbl) {
        double f = std::pow(10.0, places);
        double x = v.toDouble() * f;
        x = truncate ? std::trunc(x) : std::round(x);
        return Value(x / f);
    }
    host::Decimal d = v.toDecimal();
    return Value(truncate ? d.truncated(places) : d.rounded(places));
}

}  // namespace

BuiltinResult callBuiltin(const std::string& f, const std::vector<Value>& v) {
    BuiltinResult r;
    Args a{f, v};
    try {
        // Functions that look at nulls themselves come first; all others give null for a null argument.
        if (f == "string") {
            a.count(1, 2);
            if (v[0].isNull()) {
                r.value = Value::null(Type::String);
            } else if (v.size() == 2 && !v[1].isNull()) {
                r.value = Value(formatValue(v[0], a.str(1)));
            } else {
                r.value = Value(v[0].toString());
            }
            return r;
        }
        static const char* const known[] = {
            "rgb",       "date",         "datetime", "time",      "integer", "int",      "long",   "real",
            "double",    "number",       "dec",      "len",       "upper",   "lower",    "trim",   "lefttrim",
            "righttrim", "mid",          "left",     "right",     "pos",     "space",    "fill",   "replace",
            "isnumber",  "isdate",       "istime",   "abs",       "round",   "truncate", "mod",    "ceiling",
            "sign",      "sqrt",         "year",     "month",     "day",     "hour",     "minute", "second",
            "daysafter", "relativedate", "dayname",  "daynumber", "asc",     "char"};
        bool isKnown = false;
        for (const char* k : known)
            if (f == k) isKnown = true;
        if (!isKnown) {
            r.known = false;
            return r;
        }
        if (f == "isnumber" || f == "isdate" || f == "istime") {
            a.count(1, 1);
            if (v[0].isNull()) {
                r.value = Value(false);
                return r;
            }
            std::string s = v[0].toString().bytes();
            if (f == "isnumber")
                r.value = Value(isNumber(v[0]) || host::Decimal::parse(trimmed(s)).has_value());
            else if (f == "isdate")
                r.value = Value(v[0].type() == Type::Date || parseDateText(s).has_value());
            else
                r.value = Value(v[0].type() == Type::Time || parseTimeText(s).has_value());
            return r;
        }
        if (a.anyNull()) {
            r.value = host::Null();
            return r;
        }
        if (f == "rgb") {
            a.count(3, 3);
            r.value = Value(static_cast<int32_t>(a.num(0) + 256 * a.num(1) + 65536 * a.num(2)));
        } else if (f == "date") {
            a.count(1, 3);
            if (v.size() == 3) {
                auto d = host::Date::make(static_cast<int>(a.num(0)), static_cast<int>(a.num(1)),
                                          static_cast<int>(a.num(2)));
                r.value = Value(d ? *d : host::Date{1900, 1, 1});
            } else if (v.size() == 1) {
                r.value = toDateValue(v[0]);
            } else {
                fail("takes 1 or 3 arguments");
            }
        } else if (f == "time") {
            a.count(1, 3);
            if (v.size() == 1) {
                r.value = toTimeValue(v[0]);
            } else {
                int h = static_cast<int>(a.num(0)), m = static_cast<int>(a.num(1));
                int s = v.size() == 3 ? static_cast<int>(a.num(2)) : 0;
                r.value = host::Time::valid(h, m, s) ? Value(host::Time{h, m, s, 0}) : Value(host::Time{});
            }
        } else if (f == "datetime") {
            a.count(1, 2);
            host::Date d = toDateValue(v[0]).toDate();
            host::Time t = v.size() == 2 ? toTimeValue(v[1]).toTime()
                                         : (v[0].type() == Type::DateTime ? v[0].toDateTime().time
                                            : isText(v[0])                ? toTimeValue(v[0]).toTime()
                                                                          : host::Time{});
            r.value = Value(host::DateTime{d, t});
        } else if (f == "integer" || f == "int" || f == "long" || f == "real" || f == "double" || f == "number" ||
                   f == "dec") {
            a.count(1, 1);
            if (!isNumber(v[0]) && !isText(v[0])) fail("needs a number or a text");
            if (f == "int") {
                if (!isNumber(v[0])) fail("needs a number");
                double x = v[0].toDouble();
                r.value = intValue(static_cast<int64_t>(std::floor(x)));
            } else if (f == "integer") {
                r.value = Value(v[0].toInteger());
            } else if (f == "long") {
                r.value = Value(v[0].toLong());
            } else if (f == "real") {
                r.value = Value(v[0].toReal());
            } else if (f == "dec") {
                r.value = Value(v[0].toDecimal());
            } else {
                r.value = Value(v[0].toDouble());
            }
        } else if (f == "len") {
            a.count(1, 1);
            r.value = Value(static_cast<int32_t>(v[0].toString().size()));
        } else if (f == "upper" || f == "lower") {
            a.count(1, 1);
            r.value = textValue(caseMapped(a.text(0), f == "upper"));
        } else if (f == "trim" || f == "lefttrim" || f == "righttrim") {
            a.count(1, 1);
            std::string s = a.text(0);
            std::size_t b = 0, e = s.size();
            if (f != "righttrim")
                while (b < e && s[b] == ' ') ++b;
            if (f != "lefttrim")
                while (e > b && s[e - 1] == ' ') --e;
            r.value = textValue(s.substr(b, e - b));
        } else if (f == "mid") {
            a.count(2, 3);
            const std::string s = a.text(0);
            r.value = textValue(midBytes(s, a.num(1), v.size() == 3 ? a.num(2) : static_cast<long long>(s.size())));
        } else if (f == "left" || f == "right") {
            a.count(2, 2);
            const std::string s = a.text(0);
            long long n = std::max(0LL, std::min<long long>(a.num(1), static_cast<long long>(s.size())));
            r.value = textValue(f == "left" ? s.substr(0, n) : s.substr(s.size() - n));
        } else if (f == "pos") {
            a.count(2, 3);
            const std::string s = a.text(0);
            const std::string t = a.text(1);
            long long start = v.size() == 3 ? a.num(2) : 1;
            if (start < 1 || start > static_cast<long long>(s.size()) + 1 || t.empty()) {
                r.value = Value(static_cast<int32_t>(0));
            } else {
                auto p = s.find(t, static_cast<std::size_t>(start - 1));
                r.value = Value(static_cast<int32_t>(p == std::string::npos ? 0 : p + 1));
            }
        } else if (f == "space") {
            a.count(1, 1);
            r.value = textValue(std::string(static_cast<std::size_t>(std::max(0LL, a.num(0))), ' '));
        } else if (f == "fill") {
            a.count(2, 2);
            const std::string s = a.text(0);
            long long n = std::max(0LL, a.num(1));
            std::string out;
            while (!s.empty() && static_cast<long long>(out.size()) < n) out += s;
            r.value = textValue(out.substr(0, static_cast<std::size_t>(n)));
        } else if (f == "replace") {
            a.count(4, 4);
            std::string s = a.text(0);
            long long start = a.num(1), n = a.num(2);
            if (start < 1 || n < 0) fail("start and length must be positive");
            std::size_t st = std::min<std::size_t>(static_cast<std::size_t>(start - 1), s.size());
            s.replace(st, static_cast<std::size_t>(n), a.text(3));
            r.value = textValue(s);
        } else if (f == "abs") {
            a.count(1, 1);
            if (!isNumber(v[0])) fail("needs a number");
            r.value = compare(Cmp::Lt, v[0], Value(static_cast<int32_t>(0))).toBoolean() ? negate(v[0]) : v[0];
        } else if (f == "round" || f == "truncate") {
            a.count(2, 2);
            if (!isNumber(v[0])) fail("needs a number");
            r.value = roundValue(v[0], static_cast<int>(a.num(1)), f == "truncate");
        } else if (f == "mod") {
            a.count(2, 2);
            if (!isNumber(v[0]) || !isNumber(v[1])) fail("needs numbers");
            if (numClass(v[0]) == NumClass::Int && numClass(v[1]) == NumClass::Int) {
                if (v[1].toLongLong() == 0) fail("division by zero");
                r.value = intValue(v[0].toLongLong() % v[1].toLongLong());
            } else {
                if (v[1].toDouble() == 0) fail("division by zero");
                r.value = Value(std::fmod(v[0].toDouble(), v[1].toDouble()));
            }
        } else if (f == "ceiling") {
            a.count(1, 1);
            if (!isNumber(v[0])) fail("needs a number");
            r.value = intValue(static_cast<int64_t>(std::ceil(v[0].toDouble())));
        } else if (f == "sign") {
            a.count(1, 1);
            if (!isNumber(v[0])) fail("needs a number");
            double x = v[0].toDouble();
            r.value = Value(static_cast<int32_t>(x > 0 ? 1 : x < 0 ? -1 : 0));
        } else if (f == "sqrt") {
            a.count(1, 1);
            if (!isNumber(v[0]) || v[0].toDouble() < 0) fail("needs a number that is not negative");
            r.value = Value(std::sqrt(v[0].toDouble()));
        } else if (f == "year" || f == "month" || f == "day" || f == "dayname" || f == "daynumber") {
            a.count(1, 1);
            host::Date d = toDateValue(v[0]).toDate();
            if (f == "year")
                r.value = Value(static_cast<int32_t>(d.year));
            else if (f == "month")
                r.value = Value(static_cast<int32_t>(d.month));
            else if (f == "day")
                r.value = Value(static_cast<int32_t>(d.day));
            else if (f == "daynumber")
                r.value = Value(static_cast<int32_t>(d.dayOfWeek()));
            else
                r.value = Value(kDayNames[d.dayOfWeek() - 1]);
        } else if (f == "hour" || f == "minute" || f == "second") {
            a.count(1, 1);
            host::Time t = toTimeValue(v[0]).toTime();
            r.value = Value(static_cast<int32_t>(f == "hour" ? t.hour : f == "minute" ? t.minute : t.second));
        } else if (f == "daysafter") {
            a.count(2, 2);
            r.value =
                Value(static_cast<int32_t>(toDateValue(v[1]).toDate().serial() - toDateValue(v[0]).toDate().serial()));
        } else if (f == "relativedate") {
            a.count(2, 2);
            r.value = Value(toDateValue(v[0]).toDate().addDays(a.num(1)));
        } else if (f == "asc") {
            a.count(1, 1);
            const std::string s = a.text(0);
            r.value = Value(static_cast<int32_t>(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
        } else if (f == "char") {
            a.count(1, 1);
            r.value = textValue(std::string(1, static_cast<char>(a.num(0) & 0xFF)));
        }
    } catch (const ExprError& e) {
        r.error = e.message;
    }
    return r;
}

}  // namespace host::dw::detail
