#pragma once
// The rows of a DataWindow: three buffers (primary, filter, delete), each a
// list of rows; every row has its values, the values it was retrieved
// with, which items were changed and whether it is new (see cells.h for
// where they are kept).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/value.h"

namespace host::dw {

class DataWindow;

// The runtime's dwItemStatus, with its numeric values.
enum class ItemStatus : int { NotModified = 0, DataModified = 1, New = 2, NewModified = 3 };
// The runtime's dwBuffer, with its numeric values.
enum class BufferKind : int { Primary = 0, Delete = 1, Filter = 2 };

// What the row model needs to know of one column. Filled from the
// DataWindow object's definition; tests may build it directly.
struct ColumnSpec {
    std::string name;          // the name scripts use, matched without regard to case
    Type type = Type::String;  // String, Long, Double, Decimal, Date, DateTime or Time
    int length = 0;            // char(n): most bytes the column takes (0: no limit)
    int scale = -1;            // decimal(n): places kept (-1: as given)
    int tabOrder = 0;          // 0: the Tab key and the pointer skip the column
    std::string dbName;        // the column in the database ("table.column"); empty: none
    bool updatable = false;    // written by Update
    bool key = false;          // part of the update table's key
    bool identity = false;     // filled by the database on insert
    Value initial;             // default value of a new row (null when none)
    // The validation rule: true passes, false fails, nullopt when the rule
    // itself could not be evaluated (it fails too). Empty when the column has none.
    std::function<std::optional<bool>(const DataWindow&, long row, const Value& data)> validation;
    String validationMessage;  // shown by itemerror's default; empty: the host's text

    static ColumnSpec make(std::string name, Type type, int tabOrder = 0) {
        ColumnSpec c;
        c.name = std::move(name);
        c.type = type;
        c.tabOrder = tabOrder;
        return c;
    }
};

// True when `t` is one of the kinds a column can have.
bool isColumnType(Type t);
// The column type a value of type `t` can be stored in without a change of kind.
bool fitsColumn(const ColumnSpec& c, const Value& v);
// The value converted to the column's type (a number to the column's number kind).
Value toColumnValue(const ColumnSpec& c, const Value& v);

// A row: its statuses and its place in the store's cells (the values are
// there, column by column, at `slot`).
struct Row {
    uint64_t id = 0;           // unique within the DataWindow, survives moves between buffers
    int64_t rowid = 0;         // SQLite's rowid where the update table has no key
    uint32_t slot = 0;         // the row's cells
    bool isNew = false;        // inserted here, not retrieved
    bool rowModified = false;  // New! -> NewModified!, NotModified! -> DataModified!
    bool hasRowid = false;

    ItemStatus status() const {
        if (isNew) return rowModified ? ItemStatus::NewModified : ItemStatus::New;
        return rowModified ? ItemStatus::DataModified : ItemStatus::NotModified;
    }
};

// Leaves numbers it makes room for unwritten (a list of slots that is
// about to be filled need not be cleared first).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// A buffer: the slots of its rows, in order.
using RowList = std::vector<uint32_t, UninitializedAllocator<uint32_t>>;

struct Buffers {
    RowList primary, filter, deleted;
    RowList& of(BufferKind b) {
        return b == BufferKind::Primary ? primary : b == BufferKind::Filter ? filter : deleted;
    }
    const RowList& of(BufferKind b) const {
        return b == BufferKind::Primary ? primary : b == BufferKind::Filter ? filter : deleted;
    }
};

}  // namespace host::dw
