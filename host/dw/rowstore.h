#pragma once
// The row store of a DataWindow: its columns and the rows of its three
// buffers (primary, filter, delete) with their ids and their item and row
// statuses. It raises no event and knows no current row, edit or
// database; the DataWindow front decides when rows come and go and tells
// the store.
//
// The values live in the cells (cells.h), a row's at its slot; the rows
// themselves (ids and statuses) in a table by slot that never moves them,
// and a buffer is a list of slots.
//
// Invariants, kept by every member:
//   - every row of every buffer has one value and one DataModified! flag
//     per column, and its originals are either none or one per column;
//   - a row lies in exactly one buffer (but while a filter holds the rows
//     of the primary and filter buffers), and its id is unique within the
//     store: ids are handed out in increasing order and never reused, not
//     even after clear(), and a row keeps its id as it moves between
//     buffers (an edit or a handler names a row by id, not by number);
//   - a slot is never given to another row until clear(): a row taken out
//     of every buffer keeps its cells, unused, until then;
//   - a retrieved row's originals are kept from its first change on (the
//     values it was read with); a new row has none;
//   - rowModified is set whenever an item is stored, and clear only when
//     no item is flagged or a status was set explicitly;
//   - the columns change only with setColumns(), which drops every row, or
//     replaceColumns(), which keeps the same number of columns.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/string.h"
#include "host/dw/buffer.h"
#include "host/dw/cells.h"

namespace host::dw {

// A column named by number (from 1) or by name.
struct ColumnRef {
    int number = 0;
    std::string name;
    ColumnRef(int n) : number(n) {}                  // NOLINT(google-explicit-constructor)
    ColumnRef(const char* s) : name(s) {}            // NOLINT(google-explicit-constructor)
    ColumnRef(std::string_view s) : name(s) {}       // NOLINT(google-explicit-constructor)
    ColumnRef(const std::string& s) : name(s) {}     // NOLINT(google-explicit-constructor)
    ColumnRef(const String& s) : name(s.bytes()) {}  // NOLINT(google-explicit-constructor)
};

class RowStore {
public:
    // --- columns
    // New columns: every row of every buffer is dropped.
    void setColumns(std::vector<ColumnSpec> columns);
    // Columns described anew, as many as before: the rows stay as they are.
    void replaceColumns(std::vector<ColumnSpec> columns);
    const std::vector<ColumnSpec>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    // 1-based number of a column (a name without regard to case), 0 when there is none.
    int columnNumber(const ColumnRef& c) const;
    // The column numbered `col`, 1 <= col <= columnCount().
    const ColumnSpec& spec(int col) const { return columns_[static_cast<std::size_t>(col - 1)]; }

    // --- rows
    const Buffers& buffers() const { return buffers_; }
    long count(BufferKind b = BufferKind::Primary) const { return static_cast<long>(buffers_.of(b).size()); }
    // The row at a 1-based number of a buffer; nullptr when out of range.
    Row* row(long n, BufferKind b = BufferKind::Primary) {
        auto& list = buffers_.of(b);
        return n < 1 || n > static_cast<long>(list.size()) ? nullptr : &rows_[list[static_cast<std::size_t>(n - 1)]];
    }
    const Row* row(long n, BufferKind b = BufferKind::Primary) const {
        auto& list = buffers_.of(b);
        return n < 1 || n > static_cast<long>(list.size()) ? nullptr : &rows_[list[static_cast<std::size_t>(n - 1)]];
    }
    // The row of a slot that a buffer lists.
    const Row& atSlot(uint32_t slot) const { return rows_[slot]; }
    const Cells& cells() const { return cells_; }
    // The number in the primary buffer of the row with this id; 0 when it is not shown.
    long find(uint64_t id) const;

    // A new row at `at` (1 <= at <= count() + 1) of the primary buffer, with
    // the columns' initial values: New!, or NewModified! when a column has one.
    Row& insertNew(long at);
    // A row as read from the database (one value per column), behind the primary buffer's last.
    Row& append(std::vector<Value> values);
    // Takes row `n` (1 <= n <= count()) out of the primary buffer; it goes to
    // the delete buffer when `keep`, otherwise it is gone. Its id.
    uint64_t remove(long n, bool keep);
    // Drops every row of every buffer.
    void clear();
    // Every row of every buffer dropped, as clear() does, but for the room
    // its cells had: a retrieve reads its new rows into it (appendRead()).
    void clearKeepingRoom();
    // A row as read from the database behind the primary buffer's last,
    // without cells: the caller then pushes its every cell, column after
    // column, into readCells() (Cells::push...).
    Row& appendRead();
    Cells& readCells() { return cells_; }
    // The cells' spare room given back, once a retrieve has read its rows.
    void compact() { cells_.compact(); }
    // For what is kept by row position (the group breaks): orderVersion()
    // moves on whenever the primary buffer's rows were put in another order
    // or replaced (reorder, a filter, clear, new columns), rowsVersion()
    // also whenever a row came into it or left it.
    uint64_t orderVersion() const { return orderVersion_; }
    uint64_t rowsVersion() const { return rowsVersion_; }
    // A copy of another row's values (one per column) at `at` (1 <= at <=
    // count(b) + 1) of buffer `b`: a new row with every item that holds a
    // value changed (NewModified!).
    Row& insertCopy(BufferKind b, long at, std::vector<Value> values);
    // Takes row `n` (1 <= n <= count(b)) out of buffer `b`, for place().
    Row* take(BufferKind b, long n);
    // A row taken from this store back at `at` (1 <= at <= count(b) + 1) of
    // buffer `b`, with its id and statuses.
    void place(BufferKind b, long at, Row* r);

    // --- sort and filter
    // Puts the primary buffer in this order: order[i] is the index (from 0)
    // of the row that comes i-th, a permutation of 0 .. count() - 1.
    void reorder(const std::vector<std::size_t>& order);
    // Takes every row of the primary buffer followed by those of the filter
    // buffer out of the store, for a filter to test them: both buffers are
    // empty until placeFiltered() gives the rows back, and nothing else may
    // change the store in between.
    RowList takeShownAndFiltered();
    // The rows taken, back: rows[i] goes to the primary buffer when keep[i]
    // and to the filter buffer otherwise, each in that order.
    void placeFiltered(RowList rows, const std::vector<bool>& keep);
    // The same in one step, the rows never leaving the store: keep[i] tells
    // of the i-th row of the primary buffer followed by the filter buffer.
    void refilter(const std::vector<bool>& keep);
    // The same where the rows that stay shown are those whose mark is `keep`.
    void refilter(const uint8_t* marks, uint8_t keep);
    // The same where the rows that stay shown are those whose slot passes `test`.
    template <class Test>
    void refilterBy(Test test) {
        const std::size_t n = buffers_.primary.size() + buffers_.filter.size();
        RowList primary = std::move(spare_[0]), filter = std::move(spare_[1]);
        // Room for every row in each, as each slot is written to both lists'
        // next place and the one it belongs to moves on.
        primary.resize(n + 1);
        filter.resize(n + 1);
        uint32_t* p = primary.data();
        uint32_t* f = filter.data();
        for (const RowList* from : {&buffers_.primary, &buffers_.filter})
            for (const uint32_t slot : *from) {
                const bool in = test(slot);
                *p = slot;
                *f = slot;
                p += in;
                f += !in;
            }
        primary.resize(static_cast<std::size_t>(p - primary.data()));
        filter.resize(static_cast<std::size_t>(f - filter.data()));
        std::swap(buffers_.primary, primary);
        std::swap(buffers_.filter, filter);
        spare_[0] = std::move(primary);
        spare_[1] = std::move(filter);
        ++rowsVersion_, ++orderVersion_;
    }

    // --- items and statuses
    // The value of column `i` (from 0) of a row.
    Value value(const Row& r, std::size_t i) const { return cells_.get(r.slot, i); }
    // The same in place where the column keeps whole values; nullptr otherwise.
    const Value* valueRef(const Row& r, std::size_t i) const { return cells_.ref(r.slot, i); }
    // Its value as retrieved (or after the last update); a null without a
    // type for a new row's.
    Value original(const Row& r, std::size_t i) const;
    // Whether column `i` (from 0) of a row is DataModified!.
    bool itemModified(const Row& r, std::size_t i) const { return cells_.modified(r.slot, i); }
    // Puts a value without a change of status (a retrieve's values, what the
    // database filled in on insert).
    void put(Row& r, std::size_t i, const Value& v) { cells_.set(r.slot, i, v); }
    // Stores an item as changed: DataModified! for the item, the row modified.
    void store(Row& r, int col, Value v);
    // The status of column `col` (1-based) of a row, or of the row itself for
    // col 0; NotModified! for a row or column that does not exist.
    ItemStatus itemStatus(long n, int col, BufferKind b) const;
    // The runtime's SetItemStatus: an item is only DataModified! or
    // NotModified!, a row changes by the runtime's table. 1, or -1 for a
    // change the table refuses or a row or column that does not exist.
    int setItemStatus(long n, int col, BufferKind b, ItemStatus status);
    // After a successful update: the values become the originals, no row is
    // new or modified, the delete buffer is empty.
    void resetUpdate();
    // Rows of the primary and filter buffers with a change not yet written.
    long modifiedCount() const;

private:
    Row& newRow();
    Row& newRow(std::vector<Value> values);

    std::vector<ColumnSpec> columns_;
    Cells cells_;
    std::deque<Row> rows_;  // by slot; a deque never moves its rows
    Buffers buffers_;
    RowList spare_[2];  // the lists a filter's split replaced, for the next one
    uint64_t nextId_ = 1;
    uint64_t orderVersion_ = 0, rowsVersion_ = 0;
};

}  // namespace host::dw
