// Rows, items, statuses and the current row of the DataWindow engine.
#include <algorithm>

#include "host/core/names.h"
#include "host/dw/datawindow.h"

namespace host::dw {

HOST_REGISTER_CLASS_AS(DWObject, "dwobject", "", nullptr);

std::string dwoName(const Value& dwo) {
    auto o = dwo.toObject();
    if (auto d = std::dynamic_pointer_cast<DWObject>(o)) return d->name;
    return {};
}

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

DataWindow::DataWindow() = default;
DataWindow::~DataWindow() = default;

void DataWindow::setColumns(std::vector<ColumnSpec> columns) {
    columns_ = std::move(columns);
    reset();
}

int DataWindow::columnNumber(const ColumnRef& c) const {
    if (c.name.empty()) return c.number >= 1 && c.number <= columnCount() ? c.number : 0;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (sameName(columns_[i].name, c.name)) return static_cast<int>(i + 1);
    return 0;
}

const ColumnSpec* DataWindow::column(const ColumnRef& c) const {
    int n = columnNumber(c);
    return n ? &columns_[static_cast<std::size_t>(n - 1)] : nullptr;
}

bool DataWindow::updatable() const {
    if (updateTable_.empty()) return false;
    return std::any_of(columns_.begin(), columns_.end(), [](const ColumnSpec& c) { return c.updatable; });
}

std::unique_ptr<Row> DataWindow::newRow(std::vector<Value> values) {
    auto r = std::make_unique<Row>();
    r->id = nextId_++;
    r->values = std::move(values);
    r->modified.assign(columns_.size(), 0);
    return r;
}

Row* DataWindow::rowFor(long row, BufferKind b) {
    auto& list = buffers_.of(b);
    if (row < 1 || row > static_cast<long>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(row - 1)].get();
}
const Row* DataWindow::rowFor(long row, BufferKind b) const {
    auto& list = buffers_.of(b);
    if (row < 1 || row > static_cast<long>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(row - 1)].get();
}
const Row* DataWindow::rowAt(long row, BufferKind b) const {
    return rowFor(row, b);
}

int DataWindow::checkColumn(const ColumnRef& c) const {
    int n = columnNumber(c);
    if (!n) throw RuntimeError(0, "Invalid DataWindow row/column specified");
    return n;
}

const Row& DataWindow::checkRow(long row, BufferKind b) const {
    const Row* r = rowFor(row, b);
    if (!r) throw RuntimeError(0, "Invalid DataWindow row/column specified");
    return *r;
}

// --- rows

long DataWindow::insertRow(long row) {
    long count = rowCount();
    if (row < 0 || row > count) return -1;
    long at = row == 0 ? count + 1 : row;
    std::vector<Value> values;
    values.reserve(columns_.size());
    bool defaults = false;
    for (auto& c : columns_) {
        values.push_back(c.initial.isNull() ? Value::null(c.type) : toColumnValue(c, c.initial));
        if (!c.initial.isNull()) defaults = true;
    }
    auto r = newRow(std::move(values));
    r->isNew = true;
    r->rowModified = defaults;  // a default value counts as data entered
    buffers_.primary.insert(buffers_.primary.begin() + (at - 1), std::move(r));
    settleCurrentRow(false);
    return at;
}

int DataWindow::deleteRow(long row) {
    if (row == 0) row = currentRow_;
    if (row == 0) return 1;  // no current row: nothing to delete
    if (row < 0 || row > rowCount()) return -1;
    auto it = buffers_.primary.begin() + (row - 1);
    std::unique_ptr<Row> r = std::move(*it);
    buffers_.primary.erase(it);
    if (r->id == edit_.rowId) dropEdit();
    // Only an updatable DataWindow keeps deleted rows for the DELETE statements.
    if (updatable()) buffers_.deleted.push_back(std::move(r));
    settleCurrentRow(false);
    return 1;
}

int DataWindow::reset() {
    buffers_ = Buffers{};
    currentRow_ = 0;
    currentColumn_ = 0;
    firstVisible_ = 1;
    edit_ = Edit{};
    return 1;
}

int DataWindow::resetUpdate() {
    auto clear = [](RowList& list) {
        for (auto& r : list) {
            r->originals.clear();  // the values are the originals now
            std::fill(r->modified.begin(), r->modified.end(), 0);
            r->isNew = false;
            r->rowModified = false;
        }
    };
    clear(buffers_.primary);
    clear(buffers_.filter);
    buffers_.deleted.clear();
    return 1;
}

long DataWindow::modifiedCount() const {
    long n = 0;
    for (auto* list : {&buffers_.primary, &buffers_.filter})
        for (auto& r : *list)
            if (r->rowModified) ++n;
    return n;
}

void DataWindow::settleCurrentRow(bool rowsReplaced) {
    long count = rowCount();
    long target = currentRow_;
    if (rowsReplaced)
        target = count > 0 ? 1 : 0;
    else if (target > count)
        target = count;
    else if (target == 0 && count > 0)
        target = 1;
    if (target != currentRow_) {
        changeRow(target, false);
    } else if (rowsReplaced && target > 0) {
        // New rows under the same number: the row focus moved all the same.
        raise("rowfocuschanging", {Value(int32_t(target)), Value(int32_t(target))});
        loadEdit();
        raise("rowfocuschanged", {Value(int32_t(target))});
    } else if (target > 0) {
        // Same number, maybe another row under it.
        const Row* r = rowFor(target, BufferKind::Primary);
        if (!edit_.dirty && r && r->id != edit_.rowId) loadEdit();
    }
    if (currentRow_ == 0) {
        currentColumn_ = 0;
        edit_ = Edit{};
    } else if (currentColumn_ == 0) {
        currentColumn_ = firstTabColumn();
        if (!edit_.dirty) loadEdit();
    }
    if (firstVisible_ > std::max<long>(count, 1)) firstVisible_ = std::max<long>(count, 1);
}

bool DataWindow::changeRow(long row, bool mayRefuse) {
    long old = currentRow_;
    if (row == old) return true;
    long refuse = raise("rowfocuschanging", {Value(int32_t(old)), Value(int32_t(row))});
    if (mayRefuse && refuse == 1) return false;
    currentRow_ = row;
    if (currentRow_ == 0)
        currentColumn_ = 0;
    else if (currentColumn_ == 0)
        currentColumn_ = firstTabColumn();
    loadEdit();
    raise("rowfocuschanged", {Value(int32_t(currentRow_))});
    return true;
}

int DataWindow::setRow(long row) {
    if (row < 1 || row > rowCount()) return -1;
    if (row == currentRow_) return 1;
    if (runEdit() == EditOutcome::RejectStay) return -1;
    if (row > rowCount()) return -1;  // a handler may have removed rows
    return changeRow(row, true) ? 1 : -1;
}

int DataWindow::scrollToRow(long row) {
    long count = rowCount();
    if (count == 0) return -1;
    row = std::clamp<long>(row, 1, count);
    if (row < firstVisible_)
        firstVisible_ = row;
    else if (row >= firstVisible_ + visibleRowCount())
        firstVisible_ = row - visibleRowCount() + 1;
    if (row == currentRow_) return 1;
    return setRow(row);
}

void DataWindow::setFirstVisibleRow(long row) {
    firstVisible_ = std::clamp<long>(row, 1, std::max<long>(rowCount(), 1));
}

String DataWindow::getColumnName() const {
    if (currentColumn_ < 1) return {};
    return String::fromBytes(columns_[static_cast<std::size_t>(currentColumn_ - 1)].name);
}

int DataWindow::setColumn(const ColumnRef& c) {
    int n = columnNumber(c);
    if (!n) return -1;
    if (n == currentColumn_) return 1;
    if (runEdit() == EditOutcome::RejectStay) return -1;
    setCurrentColumn(n, true);
    return 1;
}

void DataWindow::setCurrentColumn(int col, bool raiseEvent) {
    if (col == currentColumn_) return;
    currentColumn_ = col;
    loadEdit();
    if (raiseEvent && currentRow_ > 0 && col > 0)
        raise("itemfocuschanged", {Value(int32_t(currentRow_)), dwo(columns_[static_cast<std::size_t>(col - 1)].name)});
}

std::vector<int> DataWindow::tabColumns() const {
    std::vector<int> cols;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].tabOrder > 0) cols.push_back(static_cast<int>(i + 1));
    std::stable_sort(cols.begin(), cols.end(), [this](int a, int b) {
        return columns_[static_cast<std::size_t>(a - 1)].tabOrder < columns_[static_cast<std::size_t>(b - 1)].tabOrder;
    });
    return cols;
}

int DataWindow::firstTabColumn() const {
    auto cols = tabColumns();
    return cols.empty() ? 0 : cols.front();
}

// --- items

void DataWindow::storeItem(Row& r, int col, Value v) {
    auto i = static_cast<std::size_t>(col - 1);
    // The first change of a retrieved row keeps what it was.
    if (!r.isNew && r.originals.empty()) r.originals = r.values;
    r.values[i] = std::move(v);
    r.modified[i] = 1;
    r.rowModified = true;
}

int DataWindow::setItem(long row, const ColumnRef& c, const Value& v) {
    int col = columnNumber(c);
    Row* r = rowFor(row, BufferKind::Primary);
    if (!col || !r) return -1;
    const ColumnSpec& spec = columns_[static_cast<std::size_t>(col - 1)];
    if (!fitsColumn(spec, v)) return -1;
    storeItem(*r, col, toColumnValue(spec, v));
    if (pending_ && pending_->rowId == r->id && pending_->column == col) pending_->setByHandler = true;
    if (r->id == edit_.rowId && col == edit_.column && !edit_.dirty) loadEdit();
    return 1;
}

Value DataWindow::getItem(long row, const ColumnRef& c, BufferKind b, bool original) const {
    if (!columnNumber(c) && !c.name.empty() && b == BufferKind::Primary) {
        // A computed field reads like a column.
        checkRow(row, b);
        if (auto v = computeValue(c.name, row)) return *v;
    }
    int col = checkColumn(c);
    const Row& r = checkRow(row, b);
    auto i = static_cast<std::size_t>(col - 1);
    if (original) {
        const Value& o = r.original(i);
        return o.type() == Type::Any && o.isNull() ? Value::null(columns_[i].type) : o;
    }
    return r.values[i];
}

namespace {
[[noreturn]] void typeMismatch() {
    throw RuntimeError(0, "DataWindow column type does not match GetItem type");
}
// The column's type, or the value's own for a computed field.
Type kindOf(const DataWindow& dw, const ColumnRef& c, const Value& v) {
    const ColumnSpec* spec = dw.column(c);
    return spec ? spec->type : v.type();
}
}  // namespace

Value DataWindow::getItemString(long row, const ColumnRef& c, BufferKind b, bool original) const {
    Value v = getItem(row, c, b, original);
    if (kindOf(*this, c, v) != Type::String && (column(c) || !v.isNull())) typeMismatch();
    return v.isNull() ? Value::null(Type::String) : Value(v.toString());
}

Value DataWindow::getItemNumber(long row, const ColumnRef& c, BufferKind b, bool original) const {
    Value v = getItem(row, c, b, original);
    if (!isNumericType(kindOf(*this, c, v)) && !(v.isNull() && !column(c))) typeMismatch();
    return v.convertedTo(Type::Double);
}

Value DataWindow::getItemDecimal(long row, const ColumnRef& c, BufferKind b, bool original) const {
    Value v = getItem(row, c, b, original);
    if (!isNumericType(kindOf(*this, c, v)) && !(v.isNull() && !column(c))) typeMismatch();
    return v.convertedTo(Type::Decimal);
}

Value DataWindow::getItemDate(long row, const ColumnRef& c, BufferKind b, bool original) const {
    Value v = getItem(row, c, b, original);
    Type t = kindOf(*this, c, v);
    if (v.isNull() && !column(c)) return v;
    if (t != Type::Date && t != Type::DateTime) typeMismatch();
    return v.convertedTo(Type::Date);
}

Value DataWindow::getItemDateTime(long row, const ColumnRef& c, BufferKind b, bool original) const {
    Value v = getItem(row, c, b, original);
    Type t = kindOf(*this, c, v);
    if (v.isNull() && !column(c)) return v;
    if (t != Type::Date && t != Type::DateTime) typeMismatch();
    return v.convertedTo(Type::DateTime);
}

Value DataWindow::getItemTime(long row, const ColumnRef& c, BufferKind b, bool original) const {
    Value v = getItem(row, c, b, original);
    Type t = kindOf(*this, c, v);
    if (v.isNull() && !column(c)) return v;
    if (t != Type::Time && t != Type::DateTime) typeMismatch();
    return v.convertedTo(Type::Time);
}

ItemStatus DataWindow::getItemStatus(long row, const ColumnRef& c, BufferKind b) const {
    const Row* r = rowFor(row, b);
    if (!r) return ItemStatus::NotModified;
    if (c.name.empty() && c.number == 0) return r->status();
    int col = columnNumber(c);
    if (!col) return ItemStatus::NotModified;
    return r->modified[static_cast<std::size_t>(col - 1)] ? ItemStatus::DataModified : ItemStatus::NotModified;
}

int DataWindow::setItemStatus(long row, const ColumnRef& c, BufferKind b, ItemStatus status) {
    Row* r = rowFor(row, b);
    if (!r) return -1;
    if (!(c.name.empty() && c.number == 0)) {
        // An item is either changed or not.
        int col = columnNumber(c);
        if (!col) return -1;
        auto i = static_cast<std::size_t>(col - 1);
        if (status == ItemStatus::DataModified) {
            r->modified[i] = 1;
            r->rowModified = true;
        } else if (status == ItemStatus::NotModified) {
            r->modified[i] = 0;
            if (std::none_of(r->modified.begin(), r->modified.end(), [](uint8_t m) { return m != 0; }))
                r->rowModified = false;
        } else {
            return -1;
        }
        return 1;
    }
    // The row: the runtime's table of allowed changes.
    ItemStatus from = r->status();
    if (from == status) return 1;
    auto clearItems = [&] { std::fill(r->modified.begin(), r->modified.end(), 0); };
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
                r->isNew = false;
            }
            return 1;
        case ItemStatus::DataModified:
            if (status == ItemStatus::New || status == ItemStatus::NewModified) {
                r->isNew = true;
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
                r->rowModified = true;
            }
            return 1;
    }
    return -1;
}

// --- events

long DataWindow::raise(std::string_view event, Args args) {
    if (!target_ || !target_->hasEvent(event)) return 0;
    Value r = target_->triggerEventRef(event, args);
    return r.isNull() ? 0 : r.toLong();
}

long DataWindow::raiseDbError(int32_t dbCode, const String& text, const String& syntax, BufferKind buffer, long row) {
    return raise("dberror", {Value(dbCode), Value(text), Value(syntax), Value(int32_t(buffer)), Value(int32_t(row))});
}

std::string DataWindow::boundEvent(std::string_view notification) const {
    if (!target_ || !target_->classInfo()) return {};
    for (const ClassInfo* c = target_->classInfo(); c; c = c->ancestor())
        for (auto& e : c->events)
            if (sameName(e.platformEvent, notification)) return e.name;
    return {};
}

Value DataWindow::dwo(std::string_view name, std::string_view type) {
    for (auto& d : dwos_)
        if (sameName(d->name, name)) return Value::object(d);
    auto d = std::make_shared<DWObject>();
    d->setClassInfo(ClassRegistry::instance().find("dwobject"));
    d->setObjectName(std::string(name));
    d->name = std::string(name);
    d->type = std::string(type);
    dwos_.push_back(d);
    return Value::object(d);
}

}  // namespace host::dw
