// Rows, items and statuses as scripts see them, and the events the DataWindow raises.
#include <algorithm>

#include "host/core/names.h"
#include "host/dw/datawindow.h"
#include "host/ui/messagebox.h"

namespace host::dw {

HOST_REGISTER_CLASS_AS(DWObject, "dwobject", "", nullptr);

std::string dwoName(const Value& dwo) {
    auto o = dwo.toObject();
    if (auto d = std::dynamic_pointer_cast<DWObject>(o)) return d->name;
    return {};
}

DataWindow::DataWindow() {
    view_.setGroupSource([this] { return groupBreaks(); });
}
DataWindow::~DataWindow() {
    forgetObjects();
}

void DataWindow::forgetObjects() {
    for (auto& d : dwos_) d->owner = nullptr;
    dwos_.clear();
}

void DataWindow::setColumns(std::vector<ColumnSpec> columns) {
    bound_.clear();
    store_.setColumns(std::move(columns));
    reset();
}

const ColumnSpec* DataWindow::column(const ColumnRef& c) const {
    int n = columnNumber(c);
    return n ? &store_.spec(n) : nullptr;
}

int DataWindow::checkColumn(const ColumnRef& c) const {
    int n = columnNumber(c);
    if (!n) throw RuntimeError(0, "Invalid DataWindow row/column specified");
    return n;
}

const Row& DataWindow::checkRow(long row, BufferKind b) const {
    const Row* r = store_.row(row, b);
    if (!r) throw RuntimeError(0, "Invalid DataWindow row/column specified");
    return *r;
}

// --- rows

long DataWindow::insertRow(long row) {
    long count = rowCount();
    if (row < 0) return -1;
    // 0, or any row past the last, appends.
    long at = row == 0 || row > count ? count + 1 : row;
    store_.insertNew(at);
    settleCurrentRow(false);
    return at;
}

int DataWindow::deleteRow(long row) {
    if (row == 0) row = focus_.row;
    if (row == 0) return 1;  // no current row: nothing to delete
    if (row < 0 || row > rowCount()) return -1;
    // Only an updatable DataWindow keeps deleted rows for the DELETE statements.
    bool keep = updatable();
    if (store_.remove(row, keep) == edit_.rowId()) edit_.drop();
    settleCurrentRow(false);
    return 1;
}

int DataWindow::reset() {
    store_.clear();
    focus_ = Focus{};
    view_.scrollToTop();
    edit_.clear();
    return 1;
}

int DataWindow::resetUpdate() {
    store_.resetUpdate();
    return 1;
}

// --- items

int DataWindow::setItem(long row, const ColumnRef& c, const Value& v) {
    int col = columnNumber(c);
    Row* r = store_.row(row);
    if (!col || !r) return -1;
    const ColumnSpec& spec = store_.spec(col);
    if (!fitsColumn(spec, v)) return -1;
    store_.store(*r, col, toColumnValue(spec, v));
    edit_.itemStored(r->id, col);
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
        const Value o = store_.original(r, i);
        return o.type() == Type::Any && o.isNull() ? Value::null(store_.spec(col).type) : o;
    }
    return store_.value(r, i);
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
    // Column 0 is the row; a name or number that is no column, no item.
    bool ofRow = c.name.empty() && c.number == 0;
    int col = ofRow ? 0 : columnNumber(c);
    if (!ofRow && !col) return ItemStatus::NotModified;
    return store_.itemStatus(row, col, b);
}

int DataWindow::setItemStatus(long row, const ColumnRef& c, BufferKind b, ItemStatus status) {
    bool ofRow = c.name.empty() && c.number == 0;
    int col = ofRow ? 0 : columnNumber(c);
    if (!ofRow && !col) return -1;
    return store_.setItemStatus(row, col, b, status);
}

// --- events

long DataWindow::raise(std::string_view event, Args args) {
    if (!target_ || !target_->hasEvent(event)) return 0;
    Value r = target_->triggerEventRef(event, args);
    return r.isNull() ? 0 : r.toLong();
}

long DataWindow::raiseDbError(int32_t dbCode, const String& text, const String& syntax, BufferKind buffer, long row) {
    long r = raise("dberror", {Value(dbCode), Value(text), Value(syntax), Value(int32_t(buffer)), Value(int32_t(row))});
    // 1 from the handler means it has dealt with the error itself.
    if (r != 1) ui::MessageBox("DataWindow Error", text, ui::Icon::StopSign);
    return r;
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
    d->owner = this;
    dwos_.push_back(d);
    return Value::object(d);
}

}  // namespace host::dw
