// The row store: columns, the three buffers, row ids and statuses.
#include "host/dw/rowstore.h"

#include <algorithm>

#include "host/core/names.h"

namespace host::dw {

// Keeps a row's identity and flags in a table, its values in the cells at the same slot, and each
// buffer as a list of slots, so moving a row between buffers moves one number. New rows start in
// newRow() or appendRead(); the public members then set their flags and list the slot. store()
// saves a retrieved row's originals before overwriting, and resetUpdate() drops them again.
// Members that insert, remove, take or place rely on the caller for a valid position, while the
// status members check theirs. Changes to the primary list move the version counters.
bool isColumnType(Type t) {
    switch (t) {
        case Type::String:
        case Type::Long:
        case Type::ULong:
        case Type::Double:
        case Type::Real:
        case Type::Decimal:
        case Type::Date:
        case Type::DateTime:
        case Type::Time:
            return true;
        default:
            return false;
    }
}

// Null fits every column. Date and DateTime accept each other, but the Time rule is one-sided: a
// DateTime fits a Time column, while a Time does not fit a DateTime column.
bool fitsColumn(const ColumnSpec& c, const Value& v) {
    if (v.isNull()) return true;
    Type t = v.type();
    switch (c.type) {
        case Type::String:
            return t == Type::String || t == Type::Char;
        case Type::Date:
            return t == Type::Date || t == Type::DateTime;
        case Type::DateTime:
            return t == Type::DateTime || t == Type::Date;
        case Type::Time:
            return t == Type::Time || t == Type::DateTime;
        default:
            return isNumericType(c.type) && isNumericType(t);
    }
}

Value toColumnValue(const ColumnSpec& c, const Value& v) {
    if (v.isNull()) return Value::null(c.type);
    if (c.type == Type::String && v.type() == Type::Char) return Value(v.toString());
    return v.convertedTo(c.type);
}

// --- columns

void RowStore::setColumns(std::vector<ColumnSpec> columns) {
    // The columns go in first because clear() lays the cells out from columns_.
    columns_ = std::move(columns);
    clear();
}

void RowStore::replaceColumns(std::vector<ColumnSpec> columns) {
    // The cells are not rebuilt, so item i simply passes to the new i-th description. If a type
    // changed, clearKeepingRoom() notices it later.
    columns_ = std::move(columns);
}

int RowStore::columnNumber(const ColumnRef& c) const {
    // A non-empty name wins over the number. With 3 columns, number 3 gives 3 and number 4 gives
    // 0.
    if (c.name.empty()) return c.number >= 1 && c.number <= columnCount() ? c.number : 0;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (sameName(columns_[i].name, c.name)) return static_cast<int>(i + 1);
    return 0;
}

// --- rows

Row& RowStore::newRow() {
    // Cells and row table must grow in step: everywhere else rows_[slot] is taken to be the row
    // whose values lie at that slot.
    const uint32_t slot = cells_.addSlot();
    Row& r = rows_.emplace_back();
    r.id = nextId_++;
    r.slot = slot;
    return r;
}

Row& RowStore::newRow(std::vector<Value> values) {
    Row& r = newRow();
    // Surplus values are ignored; with too few, the remaining cells stay as addSlot() made them.
    for (std::size_t i = 0; i < values.size() && i < columns_.size(); ++i) cells_.set(r.slot, i, std::move(values[i]));
    return r;
}

Value RowStore::original(const Row& r, std::size_t i) const {
    if (cells_.hasOriginals(r.slot)) return cells_.original(r.slot, i);
    // Without saved originals, the current value of a row not flagged new stands as its original.
    return r.isNew ? Value() : cells_.get(r.slot, i);
}

long RowStore::find(uint64_t id) const {
    for (std::size_t i = 0; i < buffers_.primary.size(); ++i)
        if (rows_[buffers_.primary[i]].id == id) return static_cast<long>(i + 1);
    return 0;
}

Row& RowStore::insertNew(long at) {
    std::vector<Value> values;
    values.reserve(columns_.size());
    bool defaults = false;
    for (auto& c : columns_) {
        // A column without an initial value still gets a null of its own type.
        values.push_back(c.initial.isNull() ? Value::null(c.type) : toColumnValue(c, c.initial));
        if (!c.initial.isNull()) defaults = true;
    }
    Row& r = newRow(std::move(values));
    r.isNew = true;
    r.rowModified = defaults;  // a default value counts as data entered
    ++rowsVersion_;
    // Position 1 inserts before the first row, count() + 1 behind the last.
    buffers_.primary.insert(buffers_.primary.begin() + (at - 1), r.slot);
    return r;
}

Row& RowStore::append(std::vector<Value> values) {
    Row& r = newRow(std::move(values));
    buffers_.primary.push_back(r.slot);
    ++rowsVersion_;
    return r;
}

uint64_t RowStore::remove(long n, bool keep) {
    auto it = buffers_.primary.begin() + (n - 1);
    // The slot is read before erase() invalidates the iterator. The table entry outlives the
    // removal, so the id can still be read below even when no buffer lists the row.
    const uint32_t slot = *it;
    buffers_.primary.erase(it);
    ++rowsVersion_;
    if (keep) buffers_.deleted.push_back(slot);
    return rows_[slot].id;
}

void RowStore::clear() {
    buffers_ = Buffers{};
    spare_[0] = RowList();
    spare_[1] = RowList();
    // Swapping with an empty deque releases the old rows, so Row pointers and references from
    // before are dead. The cells are emptied along with them, which keeps slots and table entries
    // matched.
    std::deque<Row>().swap(rows_);
    cells_.setColumns(columns_);
    ++rowsVersion_, ++orderVersion_;
}

Row& RowStore::insertCopy(BufferKind b, long at, std::vector<Value> values) {
    // Noted before newRow() moves the values away. Values 5, null, 7 give true, false, true, so
    // the first and third items are flagged.
    std::vector<bool> held(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) held[i] = !values[i].isNull();
    Row& r = newRow(std::move(values));
    r.isNew = true;
    r.rowModified = true;
    for (std::size_t i = 0; i < held.size() && i < columns_.size(); ++i) cells_.setModified(r.slot, i, held[i]);
    if (b == BufferKind::Primary) ++rowsVersion_;
    auto& list = buffers_.of(b);
    list.insert(list.begin() + (at - 1), r.slot);
    return r;
}

// The row is in no buffer until place() lists it again; the pointer holds meanwhile because the
// deque does not move its rows.
Row* RowStore::take(BufferKind b, long n) {
    auto& list = buffers_.of(b);
    auto it = list.begin() + (n - 1);
    const uint32_t slot = *it;
    list.erase(it);
    // Taking and placing can move a row past others, so both count as a change of order, unlike
    // remove().
    if (b == BufferKind::Primary) ++rowsVersion_, ++orderVersion_;
    return &rows_[slot];
}

// The position counts the list without the taken row: after take() of row 2 of 5, placing at 5
// makes it the last.
void RowStore::place(BufferKind b, long at, Row* r) {
    auto& list = buffers_.of(b);
    list.insert(list.begin() + (at - 1), r->slot);
    if (b == BufferKind::Primary) ++rowsVersion_, ++orderVersion_;
}

void RowStore::clearKeepingRoom() {
    buffers_ = Buffers{};
    rows_.clear();
    // replaceColumns() may have changed types without touching the cells, so their room is reused
    // only when number and types still agree.
    bool sameTypes = cells_.columnCount() == columns_.size();
    for (std::size_t c = 0; sameTypes && c < columns_.size(); ++c)
        sameTypes = cells_.column(c).type == columns_[c].type;
    if (sameTypes)
        cells_.clear(true);
    else
        cells_.setColumns(columns_);
    ++rowsVersion_, ++orderVersion_;
}

Row& RowStore::appendRead() {
    Row& r = rows_.emplace_back();
    r.id = nextId_++;
    r.slot = cells_.openSlot();
    // The row is listed before it has values, so they must not be read until the caller has pushed
    // them all.
    buffers_.primary.push_back(r.slot);
    ++rowsVersion_;
    return r;
}

// --- sort and filter

void RowStore::reorder(const std::vector<std::size_t>& order) {
    RowList sorted;
    sorted.reserve(order.size());
    // The indexes are positions, not slots: slots 7, 3, 9 with order 2, 0, 1 become 9, 7, 3. An
    // index left out would lose its row, a repeated one list it twice.
    for (std::size_t i : order) sorted.push_back(buffers_.primary[i]);
    buffers_.primary = std::move(sorted);
    ++rowsVersion_, ++orderVersion_;
}

RowList RowStore::takeShownAndFiltered() {
    RowList all;
    all.reserve(buffers_.primary.size() + buffers_.filter.size());
    all.insert(all.end(), buffers_.primary.begin(), buffers_.primary.end());
    all.insert(all.end(), buffers_.filter.begin(), buffers_.filter.end());
    buffers_.primary.clear();
    buffers_.filter.clear();
    return all;
}

void RowStore::placeFiltered(RowList rows, const std::vector<bool>& keep) {
    // Slots 4, 1, 6 with keep true, false, true leave 4, 6 shown and 1 filtered out.
    for (std::size_t i = 0; i < rows.size(); ++i) (keep[i] ? buffers_.primary : buffers_.filter).push_back(rows[i]);
    ++rowsVersion_, ++orderVersion_;
}

void RowStore::refilter(const std::vector<bool>& keep) {
    // Rows coming back from the filter buffer land behind those already shown, not at their former
    // places.
    placeFiltered(takeShownAndFiltered(), keep);
}

void RowStore::refilter(const uint8_t* marks, uint8_t keep) {
    // Marks in the order of the rows: the primary buffer's, then the filter buffer's.
    const uint8_t* m = marks;
    // Relies on refilterBy() testing each row exactly once, in list order, since the pointer
    // advances with every call.
    refilterBy([&](uint32_t) { return *m++ == keep; });
}

// --- items and statuses

void RowStore::store(Row& r, int col, Value v) {
    auto i = static_cast<std::size_t>(col - 1);
    // The first change of a retrieved row keeps what it was.
    if (!r.isNew && !cells_.hasOriginals(r.slot)) cells_.keepOriginals(r.slot);
    // Must follow the saving of the originals. A retrieved 5 stored as 6 and then 7 keeps 5 as its
    // original. Storing an equal value still counts as a change.
    cells_.set(r.slot, i, std::move(v));
    cells_.setModified(r.slot, i, true);
    r.rowModified = true;
}

ItemStatus RowStore::itemStatus(long n, int col, BufferKind b) const {
    const Row* r = row(n, b);
    if (!r) return ItemStatus::NotModified;
    if (col == 0) return r->status();
    if (col < 1 || col > columnCount()) return ItemStatus::NotModified;
    return cells_.modified(r->slot, static_cast<std::size_t>(col - 1)) ? ItemStatus::DataModified
                                                                       : ItemStatus::NotModified;
}

int RowStore::setItemStatus(long n, int col, BufferKind b, ItemStatus status) {
    Row* r = row(n, b);
    if (!r) return -1;
    if (col != 0) {
        // An item is either changed or not.
        if (col < 1 || col > columnCount()) return -1;
        auto i = static_cast<std::size_t>(col - 1);
        if (status == ItemStatus::DataModified) {
            cells_.setModified(r->slot, i, true);
            r->rowModified = true;
        } else if (status == ItemStatus::NotModified) {
            cells_.setModified(r->slot, i, false);
            // With two flagged items, clearing the first leaves the row modified; clearing the
            // second resets it. isNew is untouched.
            if (!cells_.anyModified(r->slot)) r->rowModified = false;
        } else {
            return -1;
        }
        return 1;
    }
    // The row: the runtime's table of allowed changes.
    ItemStatus from = r->status();
    // Nothing is touched here, not even item flags.
    if (from == status) return 1;
    auto clearItems = [&] { cells_.clearModified(r->slot); };
    switch (from) {
        case ItemStatus::New:
            if (status == ItemStatus::NotModified) return -1;
            r->rowModified = true;  // NewModified! either way
            return 1;
        case ItemStatus::NewModified:
            if (status == ItemStatus::New) return -1;
            if (status == ItemStatus::NotModified) {  // becomes New!
                r->rowModified = false;
                clearItems();
            } else {  // DataModified!: an existing row again
                // Row and item flags stay set, so the row now counts as changed rather than new.
                r->isNew = false;
            }
            return 1;
        case ItemStatus::DataModified:
            if (status == ItemStatus::New || status == ItemStatus::NewModified) {
                r->isNew = true;
                // Asking for New! also ends as NewModified!, and the item flags stay.
                r->rowModified = true;
            } else {
                r->rowModified = false;
                clearItems();
            }
            return 1;
        case ItemStatus::NotModified:
            if (status == ItemStatus::New) {
                r->isNew = true;
            } else if (status == ItemStatus::NewModified) {
                r->isNew = true;
                r->rowModified = true;
            } else {
                // The row becomes modified without any item being flagged.
                r->rowModified = true;
            }
            return 1;
    }
    return -1;
}

void RowStore::resetUpdate() {
    for (RowList* list : {&buffers_.primary, &buffers_.filter})
        for (uint32_t slot : *list) {
            Row& r = rows_[slot];
            cells_.clearModified(slot);
            // Once this is cleared and the originals are dropped, original() answers with the
            // current value, and the next store() saves it afresh.
            r.isNew = false;
            r.rowModified = false;
        }
    // The values are the originals now (those of deleted rows go with them).
    cells_.dropOriginals();
    // Only the list is emptied; the rows' table entries and cells remain until a clear.
    buffers_.deleted.clear();
}

// An inserted row still without data is not counted, nor are deleted rows.
long RowStore::modifiedCount() const {
    long n = 0;
    for (auto* list : {&buffers_.primary, &buffers_.filter})
        for (uint32_t slot : *list)
            if (rows_[slot].rowModified) ++n;
    return n;
}

}  // namespace host::dw
