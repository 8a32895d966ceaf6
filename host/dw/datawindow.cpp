// The DataWindow engine bound to a DataWindow object's definition, and
// what its expressions see of it.
#include "host/dw/datawindow.h"

#include <algorithm>

#include "host/core/names.h"
#include "host/dw/describe.h"
#include "host/dw/library.h"

namespace host::dw {

namespace {

// An expression's view of a validation: the column being checked holds
// the new value in its row.
class ValidationContext : public RowContext {
public:
    ValidationContext(const DataWindow& dw, int column, long row, const Value& data)
        : dw_(dw), column_(column), row_(row), data_(data) {}
    long rowCount() const override { return dw_.rowCount(); }
    long currentRow() const override { return dw_.currentRow(); }
    int columnIndex(std::string_view name) const override { return dw_.columnIndex(name); }
    Value columnValue(int column, long row) const override {
        if (column == column_ && row == row_) return data_;
        return dw_.columnValue(column, row);
    }
    std::optional<Value> computeValue(std::string_view name, long row) const override {
        return dw_.computeValue(name, row);
    }
    std::optional<EvalResult> computeResult(std::string_view name, long row) const override {
        return dw_.computeResult(name, row);
    }
    String describe(std::string_view request) const override { return dw_.describe(request); }
    String lookupDisplay(int column, long row) const override { return dw_.lookupDisplay(column, row); }
    std::optional<Value> argumentValue(std::string_view name) const override { return dw_.argumentValue(name); }
    std::optional<RowRange> groupRows(int level, long row) const override { return dw_.groupRows(level, row); }
    const PageProvider* pages() const override { return dw_.pages(); }

private:
    const DataWindow& dw_;
    int column_;
    long row_;
    const Value& data_;
};

Value initialValue(const ColumnSpec& c, const std::optional<String>& text) {
    if (!text || text->empty()) return Value::null(c.type);
    std::string t = text->bytes();
    std::string lower = lowerName(t);
    if (lower == "null") return Value::null(c.type);
    if (lower == "today" && (c.type == Type::Date || c.type == Type::DateTime)) {
        DateTime now = Clock::now();
        return c.type == Type::Date ? Value(now.date) : Value(DateTime{now.date, {}});
    }
    if (c.type == Type::String) return Value(*text);
    Value v = Value(*text).convertedTo(c.type);
    return v;
}

}  // namespace

int DataWindow::setDataObject(std::string_view name) {
    auto def = Library::find(name);
    dataObject_ = std::string(name);
    if (!def) {
        setDefinition(nullptr);
        dataObject_ = std::string(name);
        return -1;
    }
    setDefinition(std::move(def));
    dataObject_ = std::string(name);
    return 1;
}

void DataWindow::setDefinition(std::shared_ptr<const Definition> definition) {
    definition_ = std::move(definition);
    ownDefinition_.reset();
    dropDowns_.reset();  // a new object makes its own children
    dataObject_ = definition_ ? definition_->name : std::string();
    bindColumns(false);
}

String DataWindow::describe(std::string_view request) const {
    if (!definition_) return String("!");
    return ::host::dw::describe(*definition_, String::fromBytes(std::string(request)), this);
}

Definition& DataWindow::ownDefinition() {
    if (!ownDefinition_) {
        ownDefinition_ = std::make_shared<Definition>(*definition_);
        definition_ = ownDefinition_;
    }
    return *ownDefinition_;
}

const CodeTable* DataWindow::codeTable(int col) const {
    if (!definition_ || col < 1 || col > static_cast<int>(definition_->table.columns.size())) return nullptr;
    const CodeTable& t = definition_->table.columns[static_cast<std::size_t>(col - 1)].values;
    return t.empty() ? nullptr : &t;
}

int DataWindow::setValue(const ColumnRef& c, long index, const String& value) {
    int col = columnNumber(c);
    if (!col || !definition_ || index < 1) return -1;
    const std::string& v = value.bytes();
    auto tab = v.find('\t');
    String display = tab == std::string::npos ? value : String::fromBytes(v.substr(0, tab));
    String data = tab == std::string::npos ? value : String::fromBytes(v.substr(tab + 1));
    return ownDefinition().table.columns[static_cast<std::size_t>(col - 1)].values.setValue(index, display, data) ? 1
                                                                                                                  : -1;
}

int DataWindow::clearValues(const ColumnRef& c) {
    int col = columnNumber(c);
    if (!col || !definition_) return -1;
    ownDefinition().table.columns[static_cast<std::size_t>(col - 1)].values.clear();
    return 1;
}

String DataWindow::getValue(const ColumnRef& c, long index) const {
    const CodeTable* t = codeTable(columnNumber(c));
    if (!t) return {};
    return t->getValue(index).value_or(String());
}

String DataWindow::modify(const String& request) {
    if (!definition_) return String("No DataWindow object");
    std::string error = ::host::dw::modify(ownDefinition(), request);
    bindColumns(true);
    return String::fromBytes(error);
}

void DataWindow::bindColumns(bool keepRows) {
    // Query mode sets the criteria aside while the columns are bound.
    struct Resume {
        DataWindow& dw;
        bool keep;
        std::vector<std::vector<String>> criteria;
        ~Resume() { dw.resumeQuery(keep, std::move(criteria)); }
    } resume{*this, keepRows, suspendQuery()};
    std::vector<ColumnSpec> cols;
    String sortText = sortText_, filterText = filterText_;
    writer_.setTable(std::string());
    sortText_ = filterText_ = String();
    if (definition_) {
        const Table& t = definition_->table;
        int id = 0;
        for (const TableColumn& tc : t.columns) {
            ++id;
            ColumnSpec c;
            c.name = tc.name;
            c.type = tc.type.valueType();
            if (!isColumnType(c.type)) c.type = tc.type.isString() ? Type::String : Type::Double;
            c.length = tc.type.isString() ? tc.type.size : 0;
            if (tc.type.kind == ColumnKind::Decimal) c.scale = tc.type.size;
            c.dbName = tc.dbname;
            c.key = tc.key;
            c.identity = tc.identity;
            c.updatable = tc.updatable && !tc.dbname.empty();
            // 32766 is how the source writes "no tab order".
            if (const DwObject* o = definition_->columnObject(id))
                c.tabOrder = o->tabOrder() >= 32766 ? 0 : o->tabOrder();
            c.initial = initialValue(c, tc.initial);
            if (!tc.validation.empty()) {
                String rule = tc.validation;
                int col = id;
                c.validation = [rule, col](const DataWindow& dw, long row, const Value& data) -> std::optional<bool> {
                    auto parsed = Expression::cached(rule);
                    if (!parsed.ok()) return std::nullopt;
                    ValidationContext ctx(dw, col, row, data);
                    EvalResult r = parsed.expression->evaluate(ctx, row);
                    if (!r.ok()) return std::nullopt;
                    return !r.value.isNull() && r.value.type() == Type::Boolean && r.value.toBoolean();
                };
                // The message is an expression too; its usual form is a quoted text.
                if (!tc.validationMsg.empty()) {
                    auto msg = Expression::cached(tc.validationMsg);
                    c.validationMessage = tc.validationMsg;
                    if (msg.ok()) {
                        EvalResult r = msg.expression->evaluate(*this, 0);
                        if (r.ok() && !r.value.isNull()) c.validationMessage = r.value.toString();
                    }
                }
            }
            cols.push_back(std::move(c));
        }
        writer_.setTable(t.updateTable);
        sortText_ = t.attrs.textOr("sort");
        filterText_ = t.attrs.textOr("filter");
    }
    bound_.clear();
    if (keepRows && cols.size() == store_.columns().size()) {
        // Rows stay; what SetSort and SetFilter set stays too.
        store_.replaceColumns(std::move(cols));
        sortText_ = sortText;
        filterText_ = filterText;
        return;
    }
    setColumns(std::move(cols));
    forgetObjects();
}

const Row* DataWindow::evalRow(long row) const {
    if (!evalRows_) return store_.row(row);
    if (row < 1 || row > static_cast<long>(evalRows_->size())) return nullptr;
    return &store_.atSlot((*evalRows_)[static_cast<std::size_t>(row - 1)]);
}

const Value* DataWindow::columnRef(int column, long row) const {
    if (column < 1 || column > columnCount()) return nullptr;
    const Row* r = evalRow(row);
    return r ? store_.valueRef(*r, static_cast<std::size_t>(column - 1)) : nullptr;
}

Value DataWindow::columnValue(int column, long row) const {
    if (column < 1 || column > columnCount()) return Value();
    if (const Row* r = evalRow(row)) return store_.value(*r, static_cast<std::size_t>(column - 1));
    return Value::null(store_.spec(column).type);
}

ParseResult DataWindow::expression(const String& text) const {
    auto it = bound_.find(text.bytes());
    if (it != bound_.end()) return it->second;
    ParseResult r = Expression::cached(text);
    if (r.ok()) r.expression = r.expression->bound(*this);
    if (bound_.size() > 1024) bound_.clear();  // texts built at run time must not grow it without end
    bound_.emplace(text.bytes(), r);
    return r;
}

std::optional<Value> DataWindow::computeValue(std::string_view name, long row) const {
    auto r = computeResult(name, row);
    if (!r) return std::nullopt;
    return r->ok() ? r->value : Value();
}

// Through the guard that turns a computed field naming itself into an error.
std::optional<EvalResult> DataWindow::computeResult(std::string_view name, long row) const {
    if (!definition_) return std::nullopt;
    return evaluateCompute(*definition_, *this, name, row);
}

std::optional<Value> DataWindow::argumentValue(std::string_view name) const {
    if (!definition_) return std::nullopt;
    const auto& declared = definition_->table.arguments;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (!sameName(declared[i].name, name)) continue;
        Type t = declared[i].valueType();
        if (i >= retrieveArguments_.size() || retrieveArguments_[i].isNull()) return Value::null(t);
        return retrieveArguments_[i].convertedTo(t);
    }
    return std::nullopt;
}

std::optional<RowRange> DataWindow::groupRows(int level, long row) const {
    if (!definition_ || std::none_of(definition_->others.begin(), definition_->others.end(),
                                     [](const Element& e) { return sameName(e.keyword, "group"); }))
        return RowContext::groupRows(level, row);
    if (evalRows_) return std::nullopt;
    const GroupBreaks* breaks = groupBreaks();
    return breaks ? breaks->group(level, row) : std::nullopt;
}

int DataWindow::groupCalc() {
    if (!definition_ || evalRows_) return -1;
    return groups_.calc(*this);
}

const GroupBreaks* DataWindow::groupBreaks() const {
    // While a filter tests its rows they are not the primary buffer's.
    return evalRows_ ? nullptr : groups_.current(*this);
}

String DataWindow::lookupDisplay(int column, long row) const {
    Value v = columnValue(column, row);
    String data = v.isNull() ? String() : v.toString();
    if (definition_ && column >= 1 && column <= static_cast<int>(definition_->table.columns.size())) {
        const CodeTable& codes = definition_->table.columns[static_cast<std::size_t>(column - 1)].values;
        if (auto d = codes.displayOf(data)) return *d;
        if (const CodeTable* list = childOf(column) ? dropDownList(column) : nullptr)
            if (auto d = list->displayOf(data)) return *d;
    }
    return data;
}

EvalResult DataWindow::evaluate(const String& text, long row) const {
    auto parsed = expression(text);
    if (!parsed.ok()) return EvalResult{Value(), parsed.error};
    return parsed.expression->evaluate(*this, row);
}

}  // namespace host::dw
