#include "payroll/dwtools/query_sql.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace paydesk::query {

using host::String;

namespace {

enum class Kind { Text, DateTime, Number };

std::string lower(std::string s) {
    for (auto& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Kind kindOf(const String& type) {
    const std::string t = lower(type.bytes());
    if (t.rfind("char(", 0) == 0 || t.rfind("varchar", 0) == 0 || t == "string") return Kind::Text;
    if (t.rfind("date", 0) == 0 || t.rfind("time", 0) == 0) return Kind::DateTime;
    return Kind::Number;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A number as SQL reads it: optional sign, digits, at most one point, at
// least one digit; nothing else.
bool isNumber(const std::string& s) {
    std::size_t i = 0, digits = 0;
    bool point = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

std::string literal(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

bool isWordByte(unsigned char c) {
    return std::isalnum(c) || c == '_' || c >= 0x80;
}

// Top-level positions of the keywords in a statement: outside literals,
// quoted names and parentheses, as whole words.
struct Clauses {
    std::size_t where = std::string::npos;  // at "where"
    std::size_t tail = std::string::npos;   // at the first of group by, having, order by after it
};

Clauses findClauses(const std::string& sql) {
    Clauses c;
    const std::string low = lower(sql);
    int depth = 0;
    for (std::size_t i = 0; i < low.size(); ++i) {
        const char ch = low[i];
        if (static_cast<unsigned char>(ch) >= 0x81) {
            ++i;  // a double-byte character
            continue;
        }
        if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
            const char close = ch == '[' ? ']' : ch;
            for (++i; i < low.size(); ++i) {
                if (static_cast<unsigned char>(low[i]) >= 0x81) {
                    ++i;
                    continue;
                }
                if (low[i] == close) {
                    if (close != ']' && i + 1 < low.size() && low[i + 1] == close) {
                        ++i;  // a doubled quote stays inside
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (ch == '(') ++depth;
        if (ch == ')') depth = std::max(0, depth - 1);
        if (depth != 0 || !std::isalpha(static_cast<unsigned char>(ch))) continue;
        if (i > 0 && isWordByte(static_cast<unsigned char>(low[i - 1]))) continue;
        auto word = [&](const char* w) {
            const std::size_t n = std::char_traits<char>::length(w);
            return low.compare(i, n, w) == 0 &&
                   (i + n >= low.size() || !isWordByte(static_cast<unsigned char>(low[i + n])));
        };
        auto phrase = [&](const char* first, const char* second) {
            if (!word(first)) return false;
            std::size_t j = i + std::char_traits<char>::length(first);
            while (j < low.size() && std::isspace(static_cast<unsigned char>(low[j]))) ++j;
            const std::size_t n = std::char_traits<char>::length(second);
            return j > i + std::char_traits<char>::length(first) && low.compare(j, n, second) == 0 &&
                   (j + n >= low.size() || !isWordByte(static_cast<unsigned char>(low[j + n])));
        };
        if (c.tail == std::string::npos && (phrase("group", "by") || word("having") || phrase("order", "by"))) {
            c.tail = i;
            break;
        }
        if (c.where == std::string::npos && word("where")) c.where = i;
    }
    return c;
}

}  // namespace

const std::vector<const char*>& operatorsFor(const String& type) {
    static const std::vector<const char*> text{"=", "<>", "LIKE", "NOT LIKE"};
    static const std::vector<const char*> dates{">", "<", "<>", ">=", "<="};
    static const std::vector<const char*> numbers{"=", "<", ">", "<>", ">=", "<="};
    switch (kindOf(type)) {
        case Kind::Text:
            return text;
        case Kind::DateTime:
            return dates;
        default:
            return numbers;
    }
}

bool valueFits(const String& type, const String& text) {
    const std::string v = trimmed(text.bytes());
    if (v.empty()) return true;
    return kindOf(type) != Kind::Number || isNumber(v);
}

OperatorColumn operatorColumnFor(const String& type) {
    switch (kindOf(type)) {
        case Kind::Text:
            return OperatorColumn::Text;
        case Kind::DateTime:
            return OperatorColumn::DateTime;
        default:
            return OperatorColumn::Number;
    }
}

Built buildSelect(const String& base, const std::vector<Column>& columns, const std::vector<Criterion>& rows) {
    Built out{base, 0};
    std::string cond;
    std::optional<std::string> pendingJoin;  // the join of the condition before
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Criterion& row = rows[r];
        const bool noValue = !row.value || trimmed(row.value->bytes()).empty();
        if (!row.column && noValue && !row.date) continue;  // an empty row
        if (!row.column || *row.column < 1 || *row.column > static_cast<long>(columns.size()) ||
            columns[*row.column - 1].type.empty())
            continue;  // no column of the list
        const Column& col = columns[*row.column - 1];
        const long number = static_cast<long>(r) + 1;
        auto refuse = [&] {
            out.sql = base;
            out.incompleteRow = number;
            return out;
        };
        const auto& ops = operatorsFor(col.type);
        const std::string op = row.op ? trimmed(row.op->bytes()) : std::string();
        if (std::find_if(ops.begin(), ops.end(), [&](const char* o) { return op == o; }) == ops.end()) return refuse();
        std::string expr;
        switch (kindOf(col.type)) {
            case Kind::Text: {
                if (noValue) return refuse();
                std::string v = trimmed(row.value->bytes());
                if (op.size() >= 4 && op.compare(op.size() - 4, 4, "LIKE") == 0 && v.find('%') == std::string::npos)
                    v = "%" + v + "%";
                expr = col.dbName.bytes() + " " + op + " " + literal(v);
                break;
            }
            case Kind::DateTime: {
                if (!row.date) return refuse();
                char d[16];
                std::snprintf(d, sizeof d, "%04d-%02d-%02d", row.date->date.year, row.date->date.month,
                              row.date->date.day);
                expr = col.dbName.bytes() + " " + op + " " + literal(d);
                break;
            }
            case Kind::Number: {
                const std::string v = noValue ? std::string() : trimmed(row.value->bytes());
                if (!isNumber(v)) return refuse();
                expr = col.dbName.bytes() + " " + op + " " + v;
                break;
            }
        }
        if (!cond.empty()) {
            if (!pendingJoin) return refuse();
            cond += " " + *pendingJoin + " ";
        }
        cond += "(" + expr + ")";
        const std::string j = row.join ? lower(trimmed(row.join->bytes())) : std::string();
        pendingJoin = j == "and"  ? std::optional<std::string>("AND")
                      : j == "or" ? std::optional<std::string>("OR")
                                  : std::nullopt;
    }
    if (cond.empty()) return out;
    const std::string sql = base.bytes();
    const Clauses c = findClauses(sql);
    const std::size_t tail = c.tail == std::string::npos ? sql.size() : c.tail;
    std::string head = sql.substr(0, tail), rest = sql.substr(tail);
    // The clause ends before the tail; blanks at the join go.
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
    std::string result;
    if (c.where != std::string::npos && c.where < tail) {
        const std::string original = head.substr(c.where + 5);
        result = head.substr(0, c.where) + "WHERE (" + trimmed(original) + ") AND (" + cond + ")";
    } else {
        result = head + " WHERE " + cond;
    }
    if (!rest.empty()) result += " " + rest;
    out.sql = String::fromBytes(result);
    return out;
}

}  // namespace paydesk::query
