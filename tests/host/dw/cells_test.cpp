// The row store's cells: every value comes back exactly as it was put,
// whichever array of its column holds it, and the originals and statuses
// of changed rows stay right as rows move.
#include <gtest/gtest.h>

#include <string>

#include "host/dw/expression.h"
#include "host/dw/rowstore.h"

namespace {

using host::Decimal;
using host::Type;
using host::Value;
using host::dw::BufferKind;
using host::dw::ColumnSpec;
using host::dw::ItemStatus;
using host::dw::RowStore;

std::string shown(const Value& v) {
    return std::string(host::typeName(v.type())) + (v.isNull() ? ":null" : ":" + v.toString().toUtf8());
}

struct Case {
    const char* what;
    Type column;
    Value value;
    bool typed;  // kept in the column's typed array (else the column takes plain values)
};

// Values of every column type at their limits, nulls of each, and values of
// another type than the column's (which the column then keeps as they are).
std::vector<Case> cases() {
    const __int128 big = static_cast<__int128>(INT64_MAX) * 1000;
    return {
        {"long", Type::Long, Value(int32_t(INT32_MIN)), true},
        {"long max", Type::Long, Value(int32_t(INT32_MAX)), true},
        {"ulong", Type::ULong, Value(uint32_t(UINT32_MAX)), true},
        {"integer", Type::Integer, Value(int16_t(-7)), true},
        {"longlong", Type::LongLong, Value(int64_t(INT64_MIN)), true},
        {"a longlong in a long column", Type::Long, Value(int64_t(1) << 40), false},
        {"double", Type::Double, Value(-0.1), true},
        {"real", Type::Real, Value(1.5f), true},
        {"a double in a real column", Type::Real, Value(0.1), false},
        {"decimal", Type::Decimal, Value(Decimal::fromUnits(-123456789012345678, 18)), true},
        {"decimal beyond 64 bits", Type::Decimal, Value(Decimal::fromUnits(big, 2)), false},
        {"decimal whole", Type::Decimal, Value(Decimal(int64_t(42))), true},
        {"text", Type::String, Value(host::String("中文 text")), true},
        {"long text", Type::String, Value(host::String(std::string(70000, 'x') + "尾")), true},
        {"empty text", Type::String, Value(host::String("")), true},
        {"char in a text column", Type::String, Value::character(host::String("c")), false},
        {"date", Type::Date, Value(host::Date{2026, 12, 28}), true},
        {"datetime", Type::DateTime, Value(host::DateTime{{1999, 1, 2}, {3, 4, 5, 678}}), true},
        {"time", Type::Time, Value(host::Time{23, 59, 59, 999999}), true},
        {"a date in a datetime column", Type::DateTime, Value(host::Date{2000, 2, 29}), false},
        {"boolean", Type::Boolean, Value(true), false},
        {"null long", Type::Long, Value::null(Type::Long), true},
        {"null text", Type::String, Value::null(Type::String), true},
        {"null decimal", Type::Decimal, Value::null(Type::Decimal), true},
        {"null date", Type::Date, Value::null(Type::Date), true},
        {"untyped null", Type::Long, Value(), false},
    };
}

TEST(Cells, EveryValueComesBackAsItWasPut) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        RowStore s;
        s.setColumns({ColumnSpec::make("a", c.column), ColumnSpec::make("b", Type::String)});
        // Rows around the one under test, so that the slot is not the first.
        s.append({Value::null(c.column), Value(host::String("before"))});
        auto& r = s.append({c.value, Value(host::String("x"))});
        s.append({Value::null(c.column), Value(host::String("after"))});
        EXPECT_TRUE(s.value(r, 0).identical(c.value)) << shown(s.value(r, 0)) << " for " << shown(c.value);
        EXPECT_EQ(s.value(*s.row(3), 1).toString(), host::String("after"));
        EXPECT_TRUE(s.value(*s.row(1), 0).isNull());
        EXPECT_EQ(s.cells().column(0).kind != host::dw::CellColumn::Kind::Values, c.typed);
        // Changed: the new value, the old one as the original.
        s.store(r, 2, Value(host::String("changed")));
        s.store(r, 1, Value::null(c.column));
        EXPECT_TRUE(s.value(r, 0).isNull());
        EXPECT_TRUE(s.original(r, 0).identical(c.value)) << shown(s.original(r, 0));
        EXPECT_EQ(s.original(r, 1).toString(), host::String("x"));
        EXPECT_EQ(s.value(r, 1).toString(), host::String("changed"));
        s.store(r, 1, c.value);
        EXPECT_TRUE(s.value(r, 0).identical(c.value));
    }
}

// A text written over a longer one and then a longer one again reads back
// whole, and the rows beside it keep theirs.
TEST(Cells, TextsRewrittenInPlaceOrBehind) {
    RowStore s;
    s.setColumns({ColumnSpec::make("t", Type::String)});
    auto& a = s.append({Value(host::String("abcdef"))});
    auto& b = s.append({Value(host::String("ghi"))});
    for (const char* t : {"xy", "", "a much longer text than before", "z"}) {
        s.store(a, 1, Value(host::String(t)));
        EXPECT_EQ(s.value(a, 0).toString(), host::String(t));
        EXPECT_EQ(s.value(b, 0).toString(), host::String("ghi"));
    }
    EXPECT_EQ(s.original(a, 0).toString(), host::String("abcdef"));
}

// Rows moved between the buffers keep their ids, statuses, flags and originals.
TEST(Cells, MovedRowsKeepStatusesAndOriginals) {
    RowStore s;
    s.setColumns({ColumnSpec::make("n", Type::Long), ColumnSpec::make("t", Type::String)});
    for (int32_t i = 1; i <= 4; ++i) s.append({Value(i), Value(host::String(std::to_string(i)))});
    s.store(*s.row(2), 2, Value(host::String("two")));
    const uint64_t id2 = s.row(2)->id;
    s.insertNew(1);
    auto* moved = s.take(BufferKind::Primary, 3);  // the changed row
    EXPECT_EQ(moved->id, id2);
    s.place(BufferKind::Filter, 1, moved);
    EXPECT_EQ(s.row(1, BufferKind::Filter)->id, id2);
    EXPECT_EQ(s.itemStatus(1, 0, BufferKind::Filter), ItemStatus::DataModified);
    EXPECT_EQ(s.itemStatus(1, 2, BufferKind::Filter), ItemStatus::DataModified);
    EXPECT_EQ(s.itemStatus(1, 1, BufferKind::Filter), ItemStatus::NotModified);
    EXPECT_EQ(s.original(*s.row(1, BufferKind::Filter), 1).toString(), host::String("2"));
    EXPECT_EQ(s.itemStatus(1, 0, BufferKind::Primary), ItemStatus::New);
    // A filter that keeps every row gives the filtered one back behind the shown ones.
    const std::vector<uint8_t> all(static_cast<std::size_t>(s.count() + s.count(BufferKind::Filter)), 1);
    s.refilter(all.data(), 1);
    EXPECT_EQ(s.count(BufferKind::Filter), 0);
    EXPECT_EQ(s.row(s.count())->id, id2);
    EXPECT_EQ(s.value(*s.row(s.count()), 1).toString(), host::String("two"));
    s.resetUpdate();
    EXPECT_EQ(s.itemStatus(s.count(), 0, BufferKind::Primary), ItemStatus::NotModified);
    EXPECT_EQ(s.original(*s.row(s.count()), 1).toString(), host::String("two"));
}

// A condition run down the columns gives what it gives on the values themselves.
TEST(Cells, ConditionOverColumnsAsOverValues) {
    RowStore s;
    s.setColumns({ColumnSpec::make("n", Type::Long), ColumnSpec::make("d", Type::Decimal),
                  ColumnSpec::make("t", Type::String), ColumnSpec::make("f", Type::Double)});
    const std::vector<std::vector<Value>> rows = {
        {Value(int32_t(1)), Value(Decimal::fromUnits(1050, 2)), Value(host::String("VCD")), Value(2.5)},
        {Value::null(Type::Long), Value::null(Type::Decimal), Value::null(Type::String), Value::null(Type::Double)},
        {Value(int32_t(600)), Value(Decimal(int64_t(9))), Value(host::String("DVD")), Value(-1.0)},
        {Value(int32_t(-5)), Value(Decimal::fromUnits(1000, 2)), Value(host::String("VCDX")), Value(10.0)},
    };
    for (const auto& r : rows) s.append(r);
    for (const char* text : {"n < 500", "d >= 10", "d > 10.4", "t = 'VCD' and d >= 10", "not (t <> 'DVD')",
                             "f >= 2.5 or n = 1", "n > 0.5", "t < 'E'", "d = 9"}) {
        SCOPED_TRACE(text);
        auto parsed = host::dw::Expression::parse(host::String(text));
        ASSERT_TRUE(parsed.ok());
        // Names bound by hand: the columns in order.
        struct Ctx : host::dw::RowContext {
            long rowCount() const override { return 0; }
            long currentRow() const override { return 0; }
            int columnIndex(std::string_view n) const override {
                return n == "n" ? 1 : n == "d" ? 2 : n == "t" ? 3 : n == "f" ? 4 : 0;
            }
            Value columnValue(int, long) const override { return Value(); }
        } ctx;
        auto cond = parsed.expression->bound(ctx)->rowCondition(4);
        ASSERT_TRUE(cond);
        const auto& primary = s.buffers().primary;
        std::vector<host::dw::RowCondition::Result> got(primary.size());
        cond->testAll(s.cells(), primary.data(), primary.size(), got.data());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(static_cast<int>(got[i]), static_cast<int>(cond->test(rows[i].data()))) << "row " << i + 1;
    }
}

}  // namespace
