// The edit over the current cell, the edit pipeline and the keyboard.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/dw/datawindow.h"
#include "host/ui/messagebox.h"

namespace host::dw {

namespace {

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Reads digits at p; false when there are none.
bool readInt(const std::string& s, std::size_t& p, int& out, std::size_t maxDigits) {
    std::size_t start = p;
    out = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && p - start < maxDigits)
        out = out * 10 + (s[p++] - '0');
    return p > start;
}

// "yyyy/mm/dd", "yyyy-mm-dd" or "yyyy.mm.dd".
std::optional<Date> parseDatePart(const std::string& s, std::size_t& p) {
    int y, m, d;
    if (!readInt(s, p, y, 4) || p >= s.size()) return std::nullopt;
    char sep = s[p];
    if (sep != '/' && sep != '-' && sep != '.') return std::nullopt;
    ++p;
    if (!readInt(s, p, m, 2) || p >= s.size() || s[p] != sep) return std::nullopt;
    ++p;
    if (!readInt(s, p, d, 2)) return std::nullopt;
    return Date::make(y, m, d);
}

// "hh:mm" or "hh:mm:ss".
std::optional<Time> parseTimePart(const std::string& s, std::size_t& p) {
    int h, m, sec = 0;
    if (!readInt(s, p, h, 2) || p >= s.size() || s[p] != ':') return std::nullopt;
    ++p;
    if (!readInt(s, p, m, 2)) return std::nullopt;
    if (p < s.size() && s[p] == ':') {
        ++p;
        if (!readInt(s, p, sec, 2)) return std::nullopt;
    }
    if (!Time::valid(h, m, sec)) return std::nullopt;
    return Time{h, m, sec, 0};
}

}  // namespace

std::optional<Value> DataWindow::parseText(const ColumnSpec& c, const String& text) const {
    std::string t = trimmed(text.bytes());
    if (c.type == Type::String) return Value(text);
    // An empty edit of any other kind is a null item.
    if (t.empty()) return Value::null(c.type);
    switch (c.type) {
        case Type::Long:
        case Type::ULong: {
            auto d = Decimal::parse(t);
            if (!d || d->truncated(0) != *d) return std::nullopt;
            int64_t n = d->toInt64();
            if (c.type == Type::Long && (n < INT32_MIN || n > INT32_MAX)) return std::nullopt;
            if (c.type == Type::ULong && (n < 0 || n > UINT32_MAX)) return std::nullopt;
            return c.type == Type::Long ? Value(static_cast<int32_t>(n)) : Value(static_cast<uint32_t>(n));
        }
        case Type::Decimal: {
            auto d = Decimal::parse(t);
            if (!d) return std::nullopt;
            return Value(c.scale >= 0 ? d->rounded(c.scale) : *d);
        }
        case Type::Double:
        case Type::Real: {
            if (auto d = Decimal::parse(t)) return toColumnValue(c, Value(*d));
            errno = 0;
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            if (!end || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
            return toColumnValue(c, Value(v));
        }
        case Type::Date: {
            std::size_t p = 0;
            auto d = parseDatePart(t, p);
            if (!d || p != t.size()) return std::nullopt;
            return Value(*d);
        }
        case Type::DateTime: {
            std::size_t p = 0;
            auto d = parseDatePart(t, p);
            if (!d) return std::nullopt;
            Time tm;
            if (p < t.size()) {
                if (t[p] != ' ') return std::nullopt;
                while (p < t.size() && t[p] == ' ') ++p;
                auto x = parseTimePart(t, p);
                if (!x) return std::nullopt;
                tm = *x;
            }
            if (p != t.size()) return std::nullopt;
            return Value(DateTime{*d, tm});
        }
        case Type::Time: {
            std::size_t p = 0;
            auto x = parseTimePart(t, p);
            if (!x || p != t.size()) return std::nullopt;
            return Value(*x);
        }
        default:
            return std::nullopt;
    }
}

String DataWindow::itemText(const Row& r, int col) const {
    const Value& v = r.values[static_cast<std::size_t>(col - 1)];
    if (v.isNull()) return {};
    // A column with a code table shows the display value of its data.
    if (const CodeTable* t = codeTable(col))
        if (auto d = t->displayOf(v.toString())) return *d;
    return v.toString();
}

void DataWindow::loadEdit() {
    edit_ = Edit{};
    const Row* r = rowFor(currentRow_, BufferKind::Primary);
    if (!r || currentColumn_ < 1) return;
    edit_.rowId = r->id;
    edit_.column = currentColumn_;
    edit_.text = edit_.loadedText = itemText(*r, currentColumn_);
}

void DataWindow::dropEdit() {
    edit_.dirty = false;
    loadEdit();
}

int DataWindow::setText(const String& text) {
    if (currentRow_ < 1 || currentColumn_ < 1) return -1;
    const Row* r = rowFor(currentRow_, BufferKind::Primary);
    if (!r) return -1;
    if (edit_.rowId != r->id || edit_.column != currentColumn_) loadEdit();
    edit_.text = text;
    edit_.dirty = !(text == edit_.loadedText);
    return 1;
}

DataWindow::EditOutcome DataWindow::runEdit() {
    // AcceptText from inside the edit's own handler stores the pending value.
    if (pending_) {
        if (pending_->hasValue) {
            for (long i = 1; i <= rowCount(); ++i) {
                Row* r = rowFor(i, BufferKind::Primary);
                if (r->id == pending_->rowId) {
                    storeItem(*r, pending_->column, pending_->value);
                    pending_->setByHandler = true;
                    return EditOutcome::Accepted;
                }
            }
        }
        return EditOutcome::None;
    }
    if (!edit_.dirty) return EditOutcome::None;
    long row = currentRow_;
    int col = edit_.column;
    Row* r = rowFor(row, BufferKind::Primary);
    if (!r || r->id != edit_.rowId || col < 1) {
        // The row under the edit is gone or another one moved into its place.
        dropEdit();
        return EditOutcome::Gone;
    }
    const ColumnSpec& spec = columns_[static_cast<std::size_t>(col - 1)];
    String text = edit_.text;
    // A display value of the column's code table stands for its data value.
    if (const CodeTable* t = codeTable(col))
        if (auto d = t->dataOf(text)) text = *d;
    uint64_t rowId = r->id;
    std::optional<Value> value = parseText(spec, text);
    bool valid = value.has_value();
    if (valid && spec.validation) valid = spec.validation(*this, row, *value).value_or(false);
    if (!valid) return itemError(row, col, text, value, rowId);

    Pending pending{rowId, col, *value, true, false};
    long result = 0;
    Row* now = nullptr;
    if (auto outcome = raiseEditEvent("itemchanged", row, spec.name, text, pending, result, now)) return *outcome;
    switch (result) {
        case 1:
            return itemError(row, col, text, value, rowId);
        case 2:
            dropEdit();
            return EditOutcome::RejectMove;
        default:
            storeItem(*now, col, *value);
            dropEdit();
            return EditOutcome::Accepted;
    }
}

std::optional<DataWindow::EditOutcome> DataWindow::raiseEditEvent(std::string_view event, long row,
                                                                  std::string_view name, const String& text,
                                                                  Pending& pending, long& result, Row*& now) {
    pending_ = &pending;
    try {
        result = raise(event, {Value(int32_t(row)), dwo(name), Value(text)});
    } catch (...) {
        pending_ = nullptr;
        throw;
    }
    pending_ = nullptr;
    now = rowFor(row, BufferKind::Primary);
    if (!now || now->id != pending.rowId) {
        // The handler deleted the row or inserted rows before it.
        dropEdit();
        return EditOutcome::Gone;
    }
    if (pending.setByHandler) {
        // The handler stored the cell itself: its value stands.
        dropEdit();
        return EditOutcome::Dropped;
    }
    return std::nullopt;
}

DataWindow::EditOutcome DataWindow::itemError(long row, int col, const String& text, const std::optional<Value>& value,
                                              uint64_t rowId) {
    const ColumnSpec& spec = columns_[static_cast<std::size_t>(col - 1)];
    Pending pending{rowId, col, value.value_or(Value()), value.has_value(), false};
    long result = 0;
    Row* now = nullptr;
    if (auto outcome = raiseEditEvent("itemerror", row, spec.name, text, pending, result, now)) return *outcome;
    switch (result) {
        case 1:
            return EditOutcome::RejectStay;
        case 2:
            // Accepted by the script; text that is no value of the column cannot be stored and stays in the edit.
            if (!value) return EditOutcome::RejectStay;
            storeItem(*now, col, *value);
            dropEdit();
            return EditOutcome::Accepted;
        case 3:
            dropEdit();
            return EditOutcome::RejectMove;
        default: {
            String message = spec.validationMessage;
            if (message.empty()) message = String("Item '") + text + "' does not pass validation test.";
            ui::MessageBox("DataWindow Error", message, ui::Icon::StopSign);
            return EditOutcome::RejectStay;
        }
    }
}

int DataWindow::acceptText() {
    return runEdit() == EditOutcome::RejectStay ? -1 : 1;
}

bool DataWindow::moveFocus(long row, int column) {
    if (row < 1 || row > rowCount()) return false;
    if (runEdit() == EditOutcome::RejectStay) return false;
    if (row > rowCount()) row = rowCount();
    if (row < 1) return false;
    if (row != currentRow_ && !changeRow(row, true)) return false;
    if (column >= 1 && column <= columnCount() && columns_[static_cast<std::size_t>(column - 1)].tabOrder > 0)
        setCurrentColumn(column, true);
    return true;
}

void DataWindow::keyEnter() {
    std::string ev = boundEvent("pbm_dwnprocessenter");
    if (!ev.empty() && raise(ev, {}) == 1) return;
    long row = currentRow_;
    EditOutcome o = runEdit();
    // When a handler removed the edited row, the next row has already moved up into its place.
    if (o == EditOutcome::RejectStay || o == EditOutcome::Gone || currentRow_ != row) return;
    if (currentRow_ > 0 && currentRow_ < rowCount()) changeRow(currentRow_ + 1, true);
}

void DataWindow::keyTab(bool backwards) {
    EditOutcome o = runEdit();
    if (o == EditOutcome::RejectStay || o == EditOutcome::Gone) return;
    auto cols = tabColumns();
    if (cols.empty() || currentRow_ == 0) return;
    auto it = std::find(cols.begin(), cols.end(), currentColumn_);
    if (!backwards) {
        if (it == cols.end()) {
            setCurrentColumn(cols.front(), true);
        } else if (it + 1 != cols.end()) {
            setCurrentColumn(*(it + 1), true);
        } else if (currentRow_ < rowCount()) {
            if (changeRow(currentRow_ + 1, true)) setCurrentColumn(cols.front(), true);
        }
    } else {
        if (it == cols.end()) {
            setCurrentColumn(cols.back(), true);
        } else if (it != cols.begin()) {
            setCurrentColumn(*(it - 1), true);
        } else if (currentRow_ > 1) {
            if (changeRow(currentRow_ - 1, true)) setCurrentColumn(cols.back(), true);
        }
    }
}

void DataWindow::keyDown() {
    if (runEdit() == EditOutcome::RejectStay) return;
    if (currentRow_ > 0 && currentRow_ < rowCount()) changeRow(currentRow_ + 1, true);
}

void DataWindow::keyUp() {
    if (runEdit() == EditOutcome::RejectStay) return;
    if (currentRow_ > 1) changeRow(currentRow_ - 1, true);
}

int32_t DataWindow::keyDownMessage(uint32_t virtualKey) {
    switch (virtualKey) {
        case 9:
            keyTab();
            return 0;
        case 13:
            keyEnter();
            return 0;
        case 38:
            keyUp();
            return 0;
        case 40:
            keyDown();
            return 0;
        default:
            return 0;
    }
}

}  // namespace host::dw
