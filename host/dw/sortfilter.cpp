// SetSort/Sort and SetFilter/Filter.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "host/core/names.h"
#include "host/dw/datawindow.h"

namespace host::dw {

namespace {

// Every name of the expression is a column, a computed field or a retrieval argument of the object.
bool namesKnown(const DataWindow& dw, const Expression& e) {
    for (auto& n : e.names()) {
        if (dw.columnNumber(n)) continue;
        const Definition* d = dw.definition();
        if (d && d->object(n) && d->object(n)->kind == ObjectKind::Compute) continue;
        if (dw.argumentValue(n)) continue;
        return false;
    }
    return true;
}

struct SortKey {
    int column = 0;            // a column by name or number
    ExpressionPtr expression;  // otherwise an expression
    bool descending = false;
};

// Splits criteria at top-level commas: "a A, upper(b) D, #3 A".
std::vector<std::string> splitCriteria(const std::string& text) {
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    char quote = 0;
    for (char ch : text) {
        if (quote) {
            if (ch == quote) quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (ch == ',' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur += ch;
    }
    parts.push_back(cur);
    return parts;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Parses sort criteria; false when one of them is not understood.
bool parseSort(const DataWindow& dw, const String& criteria, std::vector<SortKey>& keys) {
    keys.clear();
    std::string text = trim(criteria.bytes());
    if (text.empty()) return true;
    for (std::string part : splitCriteria(text)) {
        part = trim(part);
        if (part.empty()) return false;
        bool desc = false;
        std::size_t sp = part.find_last_of(" \t");
        if (sp != std::string::npos) {
            std::string order = lowerName(trim(part.substr(sp + 1)));
            if (order == "a" || order == "asc" || order == "d" || order == "desc") {
                desc = order[0] == 'd';
                part = trim(part.substr(0, sp));
            }
        }
        if (!part.empty() && part[0] == '#') {
            int n = 0;
            const char* digits = part.c_str() + 1;
            auto [end, ec] = std::from_chars(digits, part.c_str() + part.size(), n);
            if (ec != std::errc() || end != part.c_str() + part.size() || n < 1 || n > dw.columnCount()) return false;
            keys.push_back(SortKey{n, nullptr, desc});
            continue;
        }
        if (int n = dw.columnNumber(part)) {
            keys.push_back(SortKey{n, nullptr, desc});
            continue;
        }
        auto parsed = dw.expression(String::fromBytes(part));
        if (!parsed.ok() || !namesKnown(dw, *parsed.expression)) return false;
        keys.push_back(SortKey{0, parsed.expression, desc});
    }
    return true;
}

// Nulls first in either order; strings in the collation, numbers and dates by value.
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    Type ta = a.type(), tb = b.type();
    if ((ta == Type::String || ta == Type::Char) && (tb == Type::String || tb == Type::Char))
        return collate(a.toString(), b.toString());
    if (isNumericType(ta) && isNumericType(tb)) {
        if (ta == Type::Decimal || tb == Type::Decimal) {
            auto c = a.toDecimal() <=> b.toDecimal();
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ta == Type::Date || ta == Type::DateTime || tb == Type::Date || tb == Type::DateTime) {
        auto c = a.toDateTime() <=> b.toDateTime();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ta == Type::Time && tb == Type::Time) {
        auto c = a.toTime() <=> b.toTime();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ta == Type::Boolean && tb == Type::Boolean) return int(a.toBoolean()) - int(b.toBoolean());
    return collate(a.toString(), b.toString());
}

// One sort key's values for every row, in the form its comparisons need:
// collation keys for texts, numbers as numbers; any other mix as values,
// compared as compareValues() does.
struct Column {
    enum class Kind { Text, Double, Decimal, Values } kind = Kind::Values;
    std::vector<uint8_t> null;
    std::vector<std::string> text;
    std::vector<double> number;
    std::vector<Decimal> decimal;
    std::vector<Value> values;

    // The values of rows 0 .. n - 1.
    void fill(std::vector<Value> all) {
        const std::size_t n = all.size();
        bool texts = true, decimals = true, numbers = true;
        null.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            null[i] = all[i].isNull();
            if (null[i]) continue;
            Type t = all[i].type();
            texts = texts && (t == Type::String || t == Type::Char);
            decimals = decimals && t == Type::Decimal;
            numbers = numbers && isNumericType(t) && t != Type::Decimal;
        }
        if (texts) {
            kind = Kind::Text;
            text.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                if (!null[i]) text[i] = collationKey(*all[i].stringData());
        } else if (decimals) {
            kind = Kind::Decimal;
            decimal.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                if (!null[i]) decimal[i] = all[i].toDecimal();
        } else if (numbers) {
            kind = Kind::Double;
            number.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                if (!null[i]) number[i] = all[i].toDouble();
        } else {
            values = std::move(all);
        }
    }

    // Both rows not null.
    int compare(std::size_t x, std::size_t y) const {
        switch (kind) {
            case Kind::Text: {
                int c = text[x].compare(text[y]);
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
            case Kind::Double:
                return number[x] < number[y] ? -1 : number[x] > number[y] ? 1 : 0;
            case Kind::Decimal: {
                auto c = decimal[x] <=> decimal[y];
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
            case Kind::Values:
                break;
        }
        return compareValues(values[x], values[y]);
    }
};

// The order of one key of numbers, rows sorted as pairs of key and place
// (a place breaks ties, which keeps the sort stable): nulls first, in
// their order, then the numbers up or down.
template <class K>
std::vector<std::size_t> orderByNumbers(const std::vector<uint8_t>& null, const std::vector<K>& key, bool descending) {
    const std::size_t n = null.size();
    std::vector<std::pair<K, uint32_t>> pairs;
    pairs.reserve(n);
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (null[i])
            order.push_back(i);
        else
            pairs.emplace_back(key[i], static_cast<uint32_t>(i));
    }
    if (descending)
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        });
    else
        std::sort(pairs.begin(), pairs.end());
    for (const auto& p : pairs) order.push_back(p.second);
    return order;
}

// The order of a single key of numbers without a comparison of values:
// decimals as whole numbers at their largest scale, doubles as they are.
// Empty when the key is of another kind, or its numbers do not fit.
std::optional<std::vector<std::size_t>> orderByNumbers(const Column& c, bool descending) {
    const std::size_t n = c.null.size();
    if (n >= UINT32_MAX) return std::nullopt;
    if (c.kind == Column::Kind::Double) {
        for (std::size_t i = 0; i < n; ++i)
            if (!c.null[i] && std::isnan(c.number[i])) return std::nullopt;  // no order to sort by
        return orderByNumbers(c.null, c.number, descending);
    }
    if (c.kind != Column::Kind::Decimal) return std::nullopt;
    int scale = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!c.null[i]) scale = std::max(scale, c.decimal[i].scale());
    std::vector<int64_t> units(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (c.null[i]) continue;
        __int128 u = c.decimal[i].units();
        for (int s = c.decimal[i].scale();; ++s) {
            if (u > INT64_MAX || u < INT64_MIN) return std::nullopt;
            if (s >= scale) break;
            u *= 10;
        }
        units[i] = static_cast<int64_t>(u);
    }
    return orderByNumbers(c.null, units, descending);
}

// The same for a key that is a column, read straight from its cells:
// decimals or numbers of one kind (every row's); empty for any other
// column, which the general sort takes.
std::optional<std::vector<std::size_t>> orderByColumn(const Cells& cells, const RowList& rows, std::size_t col,
                                                      bool descending) {
    const std::size_t n = rows.size();
    if (n >= UINT32_MAX) return std::nullopt;
    const CellColumn& c = cells.column(col);
    std::vector<uint8_t> null(n);
    for (std::size_t i = 0; i < n; ++i) null[i] = c.kind == CellColumn::Kind::Values ? 0 : c.null[rows[i]];
    switch (c.kind) {
        case CellColumn::Kind::Whole: {
            std::vector<double> numbers(n);
            for (std::size_t i = 0; i < n; ++i) numbers[i] = static_cast<double>(c.whole[rows[i]]);
            return orderByNumbers(null, numbers, descending);
        }
        case CellColumn::Kind::Real: {
            std::vector<double> numbers(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (null[i]) continue;
                numbers[i] = c.real[rows[i]];
                if (std::isnan(numbers[i])) return std::nullopt;  // no order to sort by
            }
            return orderByNumbers(null, numbers, descending);
        }
        case CellColumn::Kind::Decimal: {
            int scale = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (null[i]) continue;
                const int s = c.scale[rows[i]];
                if (s < 0 || s > Decimal::kMaxScale) return std::nullopt;
                scale = std::max(scale, s);
            }
            std::vector<int64_t> units(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (null[i]) continue;
                __int128 u = c.whole[rows[i]];
                for (int s = c.scale[rows[i]]; s < scale; ++s) {
                    u *= 10;
                    if (u > INT64_MAX || u < INT64_MIN) return std::nullopt;
                }
                units[i] = static_cast<int64_t>(u);
            }
            return orderByNumbers(null, units, descending);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

int DataWindow::setSort(const String& criteria) {
    std::vector<SortKey> keys;
    if (!parseSort(*this, criteria, keys)) return -1;
    sortText_ = criteria;
    return 1;
}

int DataWindow::sort() {
    int r = sortRows();
    if (r == 1) {
        settleCurrentRow(false);
        if (!edit_.dirty()) edit_.load();
    }
    return r;
}

int DataWindow::sortRows() {
    std::vector<SortKey> keys;
    if (!parseSort(*this, sortText_, keys)) return -1;
    const RowList& primary = store_.buffers().primary;
    if (keys.empty() || primary.empty()) return 1;
    std::size_t n = primary.size();
    if (keys.size() == 1 && keys[0].column) {
        if (auto order = orderByColumn(store_.cells(), primary, static_cast<std::size_t>(keys[0].column - 1),
                                       keys[0].descending)) {
            store_.reorder(*order);
            return 1;
        }
    }
    std::vector<Column> columns(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const SortKey& key = keys[k];
        std::vector<Value> values;
        values.reserve(n);
        if (key.column) {
            const auto c = static_cast<std::size_t>(key.column - 1);
            for (std::size_t i = 0; i < n; ++i) values.push_back(store_.value(store_.atSlot(primary[i]), c));
        } else {
            for (std::size_t i = 0; i < n; ++i)
                values.push_back(key.expression->evaluate(*this, static_cast<long>(i + 1)).value);
        }
        columns[k].fill(std::move(values));
    }
    if (keys.size() == 1) {
        if (auto order = orderByNumbers(columns[0], keys[0].descending)) {
            store_.reorder(*order);
            return 1;
        }
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const Column& c = columns[k];
            bool nx = c.null[x], ny = c.null[y];
            if (nx || ny) {
                if (nx == ny) continue;
                return nx;  // nulls first in either order
            }
            int r = c.compare(x, y);
            if (r == 0) continue;
            return keys[k].descending ? r > 0 : r < 0;
        }
        return false;
    });
    store_.reorder(order);
    return 1;
}

int DataWindow::setFilter(const String& expression) {
    if (!expression.empty()) {
        auto parsed = Expression::cached(expression);
        if (!parsed.ok() || !namesKnown(*this, *parsed.expression)) return -1;
    }
    filterText_ = expression;
    return 1;
}

int DataWindow::filter() {
    int r = filterRows();
    settleCurrentRow(false);
    if (!edit_.dirty()) edit_.load();
    return r;
}

int DataWindow::filterRows() {
    if (filterText_.empty()) {
        store_.refilter(std::vector<bool>(store_.count() + store_.count(BufferKind::Filter), true));
        return 1;
    }
    ParseResult parsed = expression(filterText_);
    if (!parsed.ok()) return -1;
    // Every row, shown or filtered out, is tested again; while it runs, the
    // expression sees them all as its rows (RowCount(), aggregates), and
    // they stay in the store until every row has been tested.
    const Buffers& b = store_.buffers();
    const std::size_t shown = b.primary.size(), n = shown + b.filter.size();
    // A plain condition tests the cells column by column; a row it cannot
    // tell, and any other expression, goes through the evaluator.
    using Result = RowCondition::Result;
    auto condition = parsed.expression->rowCondition(columnCount());
    // A number column against a number: tested as the rows are split, a
    // null never kept (the comparison is null).
    if (const RowCondition::Term* t = condition ? condition->single() : nullptr) {
        const CellColumn& c = store_.cells().column(t->column);
        const bool wholes = c.kind == CellColumn::Kind::Whole && t->kind == RowCondition::Kind::Whole;
        const bool reals = c.kind == CellColumn::Kind::Real && t->kind == RowCondition::Kind::Float;
        if (wholes || reals) {
            RowCondition::withRel(t->rel, [&](auto holds) {
                if (wholes)
                    store_.refilterBy([&](uint32_t s) { return !c.null[s] && holds(c.whole[s], t->whole); });
                else  // as the evaluator orders doubles: a NaN is equal to everything
                    store_.refilterBy([&](uint32_t s) {
                        const double x = c.real[s], y = t->real;
                        return !c.null[s] && holds(x < y ? -1 : y < x ? 1 : 0, 0);
                    });
            });
            return 1;
        }
    }
    std::vector<Result, UninitializedAllocator<Result>> results(n);
    if (condition) {
        condition->testAll(store_.cells(), b.primary.data(), shown, results.data());
        condition->testAll(store_.cells(), b.filter.data(), n - shown, results.data() + shown);
    } else {
        std::fill(results.begin(), results.end(), Result::Unknown);
    }
    if (n && std::memchr(results.data(), static_cast<int>(Result::Unknown), n)) {
        RowList view;
        view.reserve(n);
        view.insert(view.end(), b.primary.begin(), b.primary.end());
        view.insert(view.end(), b.filter.begin(), b.filter.end());
        struct Viewing {
            DataWindow& dw;
            ~Viewing() { dw.evalRows_ = nullptr; }
        } viewing{*this};
        evalRows_ = &view;
        for (std::size_t i = 0; i < n; ++i)
            if (results[i] == Result::Unknown)
                results[i] = parsed.expression->isTrue(*this, static_cast<long>(i + 1)) ? Result::True : Result::False;
    }
    store_.refilter(reinterpret_cast<const uint8_t*>(results.data()), static_cast<uint8_t>(Result::True));
    return 1;
}

long DataWindow::find(const String& text, long start, long end) const {
    auto parsed = expression(text);
    if (!parsed.ok()) return -1;
    long count = rowCount();
    if (count == 0) return 0;
    // As a filter: a plain condition on the values in place, else the evaluator.
    auto condition = parsed.expression->rowCondition(columnCount());
    auto found = [&](long r) {
        RowCondition::Result c = RowCondition::Result::Unknown;
        if (condition) {
            const uint32_t slot = store_.buffers().primary[static_cast<std::size_t>(r - 1)];
            condition->testAll(store_.cells(), &slot, 1, &c);
        }
        return c == RowCondition::Result::Unknown ? parsed.expression->isTrue(*this, r)
                                                  : c == RowCondition::Result::True;
    };
    if (start <= end) {
        for (long r = std::max<long>(start, 1); r <= std::min(end, count); ++r)
            if (found(r)) return r;
    } else {
        for (long r = std::min(start, count); r >= std::max<long>(end, 1); --r)
            if (found(r)) return r;
    }
    return 0;
}

}  // namespace host::dw
