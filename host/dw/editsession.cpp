// The edit over the current cell and the edit pipeline.
#include "host/dw/editsession.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/dw/codetable.h"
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

std::optional<Value> EditSession::parseText(const ColumnSpec& c, const String& text) {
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

String EditSession::itemText(const Row& r, int col) const {
    const Value& v = rows_.value(r, static_cast<std::size_t>(col - 1));
    if (v.isNull()) return {};
    if (auto styled = owner_.styledEditText(col, v)) return *styled;
    // A column with a code table shows the display value of its data.
    if (const CodeTable* t = owner_.editCodeTable(col))
        if (auto d = t->displayOf(v.toString())) return *d;
    return v.toString();
}

void EditSession::load() {
    edit_ = Edit{};
    const Row* r = rows_.row(focus_.row);
    if (!r || focus_.column < 1) return;
    edit_.rowId = r->id;
    edit_.column = focus_.column;
    edit_.text = edit_.loadedText = itemText(*r, focus_.column);
}

void EditSession::drop() {
    edit_.dirty = false;
    load();
}

int EditSession::setText(const String& text) {
    if (focus_.row < 1 || focus_.column < 1) return -1;
    const Row* r = rows_.row(focus_.row);
    if (!r) return -1;
    if (edit_.rowId != r->id || edit_.column != focus_.column) load();
    edit_.text = text;
    edit_.dirty = !(text == edit_.loadedText);
    return 1;
}

void EditSession::itemStored(uint64_t rowId, int col) {
    if (pending_ && pending_->rowId == rowId && pending_->column == col) pending_->setByHandler = true;
    if (rowId == edit_.rowId && col == edit_.column && !edit_.dirty) load();
}

EditOutcome EditSession::run() {
    // AcceptText from inside the edit's own handler stores the pending value.
    if (pending_) {
        if (pending_->hasValue) {
            if (Row* r = rows_.row(rows_.find(pending_->rowId))) {
                rows_.store(*r, pending_->column, pending_->value);
                pending_->setByHandler = true;
                return EditOutcome::Accepted;
            }
        }
        return EditOutcome::None;
    }
    if (!edit_.dirty) return EditOutcome::None;
    long row = focus_.row;
    int col = edit_.column;
    Row* r = rows_.row(row);
    if (!r || r->id != edit_.rowId || col < 1) {
        // The row under the edit is gone or another one moved into its place.
        drop();
        return EditOutcome::Gone;
    }
    const ColumnSpec& spec = rows_.spec(col);
    String text = edit_.text;
    // A display value of the column's code table stands for its data value.
    if (const CodeTable* t = owner_.editCodeTable(col))
        if (auto d = t->dataOf(text)) text = *d;
    text = owner_.unstyledText(col, text);
    uint64_t rowId = r->id;
    std::optional<Value> value = parseText(spec, text);
    bool valid = value.has_value() && owner_.validates(spec, row, *value);
    if (!valid) return itemError(row, col, text, value, rowId);

    Pending pending{rowId, col, *value, true, false};
    long result = 0;
    Row* now = nullptr;
    if (auto outcome = raiseEvent("itemchanged", row, spec.name, text, pending, result, now)) return *outcome;
    switch (result) {
        case 1:
            return itemError(row, col, text, value, rowId);
        case 2:
            drop();
            return EditOutcome::RejectMove;
        default:
            rows_.store(*now, col, *value);
            drop();
            return EditOutcome::Accepted;
    }
}

std::optional<EditOutcome> EditSession::raiseEvent(std::string_view event, long row, std::string_view name,
                                                   const String& text, Pending& pending, long& result, Row*& now) {
    pending_ = &pending;
    try {
        result = owner_.raiseEditEvent(event, {Value(int32_t(row)), owner_.columnObject(name), Value(text)});
    } catch (...) {
        pending_ = nullptr;
        throw;
    }
    pending_ = nullptr;
    now = rows_.row(row);
    if (!now || now->id != pending.rowId) {
        // The handler deleted the row or inserted rows before it.
        drop();
        return EditOutcome::Gone;
    }
    if (pending.setByHandler) {
        // The handler stored the cell itself: its value stands.
        drop();
        return EditOutcome::Dropped;
    }
    return std::nullopt;
}

EditOutcome EditSession::itemError(long row, int col, const String& text, const std::optional<Value>& value,
                                   uint64_t rowId) {
    const ColumnSpec& spec = rows_.spec(col);
    Pending pending{rowId, col, value.value_or(Value()), value.has_value(), false};
    long result = 0;
    Row* now = nullptr;
    if (auto outcome = raiseEvent("itemerror", row, spec.name, text, pending, result, now)) return *outcome;
    switch (result) {
        case 1:
            return EditOutcome::RejectStay;
        case 2:
            // Accepted by the script; text that is no value of the column cannot be stored and stays in the edit.
            if (!value) return EditOutcome::RejectStay;
            rows_.store(*now, col, *value);
            drop();
            return EditOutcome::Accepted;
        case 3:
            drop();
            return EditOutcome::RejectMove;
        default: {
            String message = spec.validationMessage;
            if (message.empty()) message = String("Item '") + text + "' does not pass validation test.";
            ui::MessageBox("DataWindow Error", message, ui::Icon::StopSign);
            return EditOutcome::RejectStay;
        }
    }
}

}  // namespace host::dw
