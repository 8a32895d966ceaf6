#pragma once
// The DataWindow expression language: computed fields, property
// expressions, filters, Find, validation rules.
//
// An expression text is parsed once into a tree; the tree is evaluated for
// one row against a RowContext, which the row buffers implement. Names are
// resolved through the context at evaluation time, unless the tree was
// bound to the context's columns (bound()), which a context does once per
// text through expression(). Null follows the
// runtime's rules: an operation on null gives null, a null condition is not
// true, IF with a null condition takes the false branch. Errors come back
// in the result, never as an exception; an expression nested beyond a bound
// (computed fields within computed fields included) is such an error, while
// a chain of operators of any length is evaluated in a loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/value.h"

namespace host::dw {

// The pages the rows are laid out on, for page() and pageCount(). The
// pagination of a DataWindow provides it once its rows have been paged.
class PageProvider {
public:
    virtual ~PageProvider() = default;
    virtual long pageOf(long row) const = 0;  // the page, from 1, that shows row `row`
    virtual long pageCount() const = 0;
};

// The rows of one group, first to last, from 1.
struct RowRange {
    long first = 1;
    long last = 0;
};

// What an expression sees of the DataWindow it runs in. Rows and columns
// count from 1.
class RowContext {
public:
    virtual ~RowContext() = default;
    virtual long rowCount() const = 0;
    virtual long currentRow() const = 0;  // CurrentRow(); 0 when there is none
    // Column number of a column name (case-insensitive), or 0.
    virtual int columnIndex(std::string_view name) const = 0;
    // The value of column `column` in row `row` (primary buffer).
    virtual host::Value columnValue(int column, long row) const = 0;
    // The same value in place, for reading without a copy; nullptr when the
    // context has none to lend (columnValue() then answers).
    virtual const host::Value* columnRef(int column, long row) const;
    // The expression of a text as this context evaluates it (computed
    // fields, properties): by default the shared parse of the text.
    virtual struct ParseResult expression(const host::String& text) const;
    // The value of a computed field by name in row `row`; nullopt when there
    // is no computed field of that name.
    virtual std::optional<host::Value> computeValue(std::string_view name, long row) const;
    // The same with the error of a failing computed field; by default from computeValue().
    virtual std::optional<struct EvalResult> computeResult(std::string_view name, long row) const;
    // Describe('...') inside an expression.
    virtual host::String describe(std::string_view request) const;
    // LookUpDisplay(column): the display value of the code table, or the data as text.
    virtual host::String lookupDisplay(int column, long row) const;
    // Where aggregates over all rows keep their results between rows; nullptr
    // (the default) computes them afresh each time. A context that offers a
    // cache clears it whenever its rows change.
    virtual class AggregateCache* aggregateCache() const { return nullptr; }
    // The value of a retrieval argument by name (as given to the last
    // Retrieve); nullopt when the object declares no argument of that name.
    virtual std::optional<host::Value> argumentValue(std::string_view name) const;
    // The rows of the group at `level` (from 1) that holds row `row`, for
    // aggregates "for group N". Rows that are not grouped are one group: the
    // default answers every row. nullopt when the group cannot be told (the
    // aggregate then fails).
    virtual std::optional<RowRange> groupRows(int level, long row) const;
    // The pages, or nullptr when the rows are not paged: page() and
    // pageCount() then answer 1, as everything fits on one page.
    virtual const PageProvider* pages() const { return nullptr; }
};

// Results of aggregates (sum(x for all), …) for the rows as they are now.
class AggregateCache {
public:
    const host::Value* find(const void* key) const;
    void store(const void* key, host::Value v);
    void clear() { entries_.clear(); }

private:
    std::vector<std::pair<const void*, host::Value>> entries_;
};

struct EvalResult {
    host::Value value;
    std::string error;    // empty when the evaluation succeeded
    bool bitmap = false;  // the value is the file name of a picture: bitmap(...)
    bool ok() const { return error.empty(); }
};

class Expression;
using ExpressionPtr = std::shared_ptr<const Expression>;

struct ParseResult {
    ExpressionPtr expression;
    std::string error;  // "column 7: ) expected"
    int position = 0;   // byte offset of the error
    bool ok() const { return expression != nullptr; }
};

// A condition tested on a row's values in place, without the evaluator and
// without a copy: comparisons of a column with a literal, joined by and, or
// and not, each typed for the literal's kind. Made once from a bound
// expression by Expression::rowCondition(); it gives what the expression
// gives wherever it can tell.
class Cells;
struct CellColumn;

class RowCondition {
public:
    enum class Result : uint8_t { False, True, Null, Unknown };
    // The condition for a row whose values are values[0 .. columns - 1]:
    // Unknown where a value is not of a kind the comparison was made for
    // (the expression itself must then answer).
    Result test(const host::Value* values) const { return at(root_, values); }
    // The same for n rows of a row store, named by their slots in its
    // cells: out[i] for slots[i], each comparison run down its column.
    void testAll(const Cells& cells, const uint32_t* slots, std::size_t n, Result* out) const;

    enum class Rel : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
    enum class Kind : uint8_t { And, Or, Not, Whole, Float, Decimal, Text };
    struct Term {
        Kind kind = Kind::And;
        Rel rel = Rel::Eq;
        int left = 0, right = 0;  // And, Or: the terms joined; Not: left
        std::size_t column = 0;   // a comparison: the column, from 0
        int64_t whole = 0;        // the literal as each kind of value compares with it
        double real = 0;
        host::Decimal decimal;
        std::string text;
        // The decimal literal at scales 0 .. kMaxScale, where it is exact and in range.
        __int128 scaled[host::Decimal::kMaxScale + 1] = {};
        bool hasScaled[host::Decimal::kMaxScale + 1] = {};
    };
    RowCondition(std::vector<Term> terms, int root);
    // Calls f with the relation as a function of two operands, so that a
    // loop over the rows inside f tests it plainly.
    template <class F>
    static void withRel(Rel r, F f) {
        switch (r) {
            case Rel::Eq:
                return f([](auto a, auto b) { return a == b; });
            case Rel::Ne:
                return f([](auto a, auto b) { return a != b; });
            case Rel::Lt:
                return f([](auto a, auto b) { return a < b; });
            case Rel::Gt:
                return f([](auto a, auto b) { return a > b; });
            case Rel::Le:
                return f([](auto a, auto b) { return a <= b; });
            case Rel::Ge:
                return f([](auto a, auto b) { return a >= b; });
        }
    }
    // The comparison itself when the whole condition is one (a filter then
    // splits the rows as it tests them); nullptr otherwise.
    const Term* single() const {
        const Term& t = terms_[static_cast<std::size_t>(root_)];
        return t.kind == Kind::And || t.kind == Kind::Or || t.kind == Kind::Not ? nullptr : &t;
    }

private:
    Result at(int t, const host::Value* values) const;
    Result compare(const Term& t, const host::Value& v) const;
    Result compareCell(const Term& t, const CellColumn& c, uint32_t slot) const;
    void compareColumn(const Term& t, const CellColumn& c, const uint32_t* slots, std::size_t n, Result* out) const;

    std::vector<Term> terms_;
    int root_ = 0;
};

class Expression {
public:
    struct Node;  // the tree; see expression.cpp

    static ParseResult parse(const host::String& text);
    // Parses once per text; later calls with the same text share the tree.
    static ParseResult cached(const host::String& text);

    // The value for row `row` (GetRow() inside the expression).
    EvalResult evaluate(const RowContext& ctx, long row) const;
    // A condition (filter, Find, IF): true only when the value is a true boolean.
    // A null or non-boolean value is not true; an error is reported in `error`.
    bool isTrue(const RowContext& ctx, long row, std::string* error = nullptr) const;

    // The same expression with every name that is a column of `ctx` turned
    // into that column's number, so that no row looks a name up; the tree is
    // shared where nothing changes. Valid while ctx's columns stay the same.
    ExpressionPtr bound(const RowContext& ctx) const;
    // The expression as a RowCondition over rows of `columns` columns;
    // nullptr when it is not of that form (or names a column by name).
    std::unique_ptr<const RowCondition> rowCondition(int columns) const;

    const host::String& text() const { return text_; }
    // Uses sum/count/max/min/avg over rows.
    bool hasAggregate() const { return hasAggregate_; }
    // Names the expression refers to (columns or computed fields), lower case.
    const std::vector<std::string>& names() const { return names_; }

    Expression(host::String text, std::shared_ptr<const Node> root, bool hasAggregate, std::vector<std::string> names);

private:
    host::String text_;
    std::shared_ptr<const Node> root_;
    bool hasAggregate_ = false;
    std::vector<std::string> names_;
};

class Definition;

// The value of the computed field `name` of `d` in row `row`, its expression
// evaluated against `ctx`; nullopt when `d` has no computed field of that
// name. A computed field that refers to itself, directly or through others,
// is an error rather than a endless loop. For RowContext::computeValue.
std::optional<EvalResult> evaluateCompute(const Definition& d, const RowContext& ctx, std::string_view name, long row);

// A property value "default<TAB>expression" for one row: the expression's
// value as text, or the default when there is no expression or it fails.
host::String evaluateProperty(const host::String& raw, const RowContext& ctx, long row);

}  // namespace host::dw
