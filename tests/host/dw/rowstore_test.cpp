// The row store alone: the ids an edit names rows by, and how rows move
// between the buffers.
#include "host/dw/rowstore.h"

#include <gtest/gtest.h>

namespace {

using host::Type;
using host::Value;
using host::dw::BufferKind;
using host::dw::ColumnSpec;
using host::dw::ItemStatus;
using host::dw::Row;
using host::dw::RowStore;

RowStore twoColumns() {
    RowStore s;
    s.setColumns({ColumnSpec::make("name", Type::String), ColumnSpec::make("qty", Type::Long)});
    return s;
}

std::vector<uint64_t> ids(const RowStore& s, BufferKind b) {
    std::vector<uint64_t> out;
    for (long n = 1; n <= s.count(b); ++n) out.push_back(s.row(n, b)->id);
    return out;
}

// A row keeps its id through every move, and no id comes back, not even after clear().
TEST(RowStore, IdsSurviveMovesAndAreNeverReused) {
    RowStore s = twoColumns();
    uint64_t a = s.append({Value(host::String("a")), Value(int32_t(1))}).id;
    uint64_t b = s.append({Value(host::String("b")), Value(int32_t(2))}).id;
    uint64_t c = s.insertNew(1).id;
    EXPECT_EQ(ids(s, BufferKind::Primary), (std::vector<uint64_t>{c, a, b}));

    s.reorder({2, 0, 1});
    EXPECT_EQ(ids(s, BufferKind::Primary), (std::vector<uint64_t>{b, c, a}));
    EXPECT_EQ(s.find(a), 3);

    // A filter takes every row and gives each back to one buffer, in order.
    auto all = s.takeShownAndFiltered();
    EXPECT_EQ(s.count(), 0);
    s.placeFiltered(std::move(all), {false, true, false});
    EXPECT_EQ(ids(s, BufferKind::Primary), (std::vector<uint64_t>{c}));
    EXPECT_EQ(ids(s, BufferKind::Filter), (std::vector<uint64_t>{b, a}));
    s.placeFiltered(s.takeShownAndFiltered(), {true, true, true});
    EXPECT_EQ(ids(s, BufferKind::Primary), (std::vector<uint64_t>{c, b, a}));
    EXPECT_EQ(s.find(a), 3);

    EXPECT_EQ(s.remove(2, true), b);
    EXPECT_EQ(s.remove(1, false), c);
    EXPECT_EQ(ids(s, BufferKind::Delete), (std::vector<uint64_t>{b}));
    EXPECT_EQ(s.find(b), 0);  // deleted rows are not shown

    s.clear();
    uint64_t d = s.append({Value(host::String("d")), Value(int32_t(4))}).id;
    EXPECT_GT(d, std::max({a, b, c}));
}

// Replacing the columns keeps the rows; new columns drop them.
TEST(RowStore, ColumnsReplacedOrNew) {
    RowStore s = twoColumns();
    Row& r = s.append({Value(host::String("a")), Value(int32_t(1))});
    s.store(r, 2, Value(int32_t(5)));
    s.replaceColumns({ColumnSpec::make("NAME", Type::String), ColumnSpec::make("amount", Type::Long)});
    EXPECT_EQ(s.columnNumber("amount"), 2);
    EXPECT_EQ(s.columnNumber("qty"), 0);
    ASSERT_EQ(s.count(), 1);
    EXPECT_EQ(s.itemStatus(1, 2, BufferKind::Primary), ItemStatus::DataModified);
    EXPECT_EQ(s.original(*s.row(1), 1).toLong(), 1);

    s.setColumns({ColumnSpec::make("name", Type::String)});
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.count(BufferKind::Delete), 0);
}

}  // namespace
