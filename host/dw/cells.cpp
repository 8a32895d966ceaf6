// The cells of a row store, column by column.
#include "host/dw/cells.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/dw/buffer.h"

namespace host::dw {

namespace {

using Kind = CellColumn::Kind;

Kind kindOf(Type t) {
    switch (t) {
        case Type::Integer:
        case Type::UInt:
        case Type::Long:
        case Type::ULong:
        case Type::LongLong:
            return Kind::Whole;
        case Type::Real:
        case Type::Double:
            return Kind::Real;
        case Type::Decimal:
            return Kind::Decimal;
        case Type::String:
            return Kind::Text;
        case Type::Date:
            return Kind::Date;
        case Type::Time:
            return Kind::Time;
        case Type::DateTime:
            return Kind::DateTime;
        default:
            return Kind::Values;
    }
}

// Whether a whole number is one of type t, so that the value made back is the same.
bool wholeFits(Type t, int64_t w) {
    switch (t) {
        case Type::Integer:
            return w >= INT16_MIN && w <= INT16_MAX;
        case Type::UInt:
            return w >= 0 && w <= UINT16_MAX;
        case Type::Long:
            return w >= INT32_MIN && w <= INT32_MAX;
        case Type::ULong:
            return w >= 0 && w <= UINT32_MAX;
        default:
            return true;
    }
}

Value wholeValue(Type t, int64_t w) {
    switch (t) {
        case Type::Integer:
            return Value(static_cast<int16_t>(w));
        case Type::UInt:
            return Value(static_cast<uint16_t>(w));
        case Type::Long:
            return Value(static_cast<int32_t>(w));
        case Type::ULong:
            return Value(static_cast<uint32_t>(w));
        default:
            return Value(w);
    }
}

template <class T>
void release(std::vector<T>& v, bool keepStorage) {
    if (keepStorage)
        v.clear();
    else
        std::vector<T>().swap(v);
}

}  // namespace

void Cells::setColumns(const std::vector<ColumnSpec>& columns) {
    columns_.clear();
    columns_.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns_[c].type = columns[c].type;
        columns_[c].kind = kindOf(columns[c].type);
    }
    words_ = std::max<std::size_t>(1, (columns.size() + 63) / 64);
    clear(false);
}

void Cells::clear(bool keepStorage) {
    for (CellColumn& col : columns_) {
        // A column that had to take plain values starts typed again.
        if (col.kind == Kind::Values) col.kind = kindOf(col.type);
        release(col.null, keepStorage);
        release(col.whole, keepStorage);
        release(col.scale, keepStorage);
        release(col.real, keepStorage);
        release(col.offset, keepStorage);
        release(col.length, keepStorage);
        release(col.bytes, keepStorage);
        release(col.date, keepStorage);
        release(col.time, keepStorage);
        release(col.dateTime, keepStorage);
        release(col.values, keepStorage);
    }
    release(modified_, keepStorage);
    originals_.clear();
    slots_ = 0;
}

void Cells::compact() {
    for (CellColumn& col : columns_) {
        col.null.shrink_to_fit();
        col.whole.shrink_to_fit();
        col.scale.shrink_to_fit();
        col.real.shrink_to_fit();
        col.offset.shrink_to_fit();
        col.length.shrink_to_fit();
        col.bytes.shrink_to_fit();
        col.date.shrink_to_fit();
        col.time.shrink_to_fit();
        col.dateTime.shrink_to_fit();
        col.values.shrink_to_fit();
    }
    modified_.shrink_to_fit();
}

uint32_t Cells::addSlot() {
    const uint32_t s = openSlot();
    for (std::size_t c = 0; c < columns_.size(); ++c) pushNull(c);
    return s;
}

uint32_t Cells::openSlot() {
    const uint32_t s = slots_++;
    modified_.resize(std::size_t{slots_} * words_, 0);
    return s;
}

void Cells::pushNull(std::size_t c) {
    CellColumn& col = columns_[c];
    switch (col.kind) {
        case Kind::Values:
            col.values.push_back(Value::null(col.type));
            return;
        case Kind::Whole:
            col.whole.push_back(0);
            break;
        case Kind::Decimal:
            col.whole.push_back(0);
            col.scale.push_back(0);
            break;
        case Kind::Real:
            col.real.push_back(0);
            break;
        case Kind::Text:
            col.offset.push_back(0);
            col.length.push_back(0);
            break;
        case Kind::Date:
            col.date.emplace_back();
            break;
        case Kind::Time:
            col.time.emplace_back();
            break;
        case Kind::DateTime:
            col.dateTime.emplace_back();
            break;
    }
    col.null.push_back(1);
}

void Cells::pushWhole(std::size_t c, int64_t w) {
    CellColumn& col = columns_[c];
    if (col.kind == Kind::Whole) {
        col.whole.push_back(w);
        col.null.push_back(0);
    } else {
        pushValue(c, wholeValue(col.type, w));
    }
}

void Cells::pushUtf8(std::size_t c, std::string_view utf8) {
    CellColumn& col = columns_[c];
    const std::size_t at = col.bytes.size();
    if (col.kind != Kind::Text || at + utf8.size() > std::numeric_limits<uint32_t>::max()) {
        String t;
        t.assignUtf8(utf8);
        pushValue(c, Value(std::move(t)));
        return;
    }
    // Converted in place: the code page's form is never longer than UTF-8's.
    col.bytes.resize(at + utf8.size());
    const std::size_t n = writeUtf8AsGbk(col.bytes.data() + at, utf8);
    col.bytes.resize(at + n);
    col.offset.push_back(static_cast<uint32_t>(at));
    col.length.push_back(static_cast<uint32_t>(n));
    col.null.push_back(0);
}

void Cells::pushValue(std::size_t c, const Value& v) {
    pushNull(c);
    set(slots_ - 1, c, v);
}

Value Cells::get(uint32_t s, std::size_t c) const {
    const CellColumn& col = columns_[c];
    if (col.kind == Kind::Values) return col.values[s];
    if (col.null[s]) return Value::null(col.type);
    switch (col.kind) {
        case Kind::Whole:
            return wholeValue(col.type, col.whole[s]);
        case Kind::Decimal:
            return Value(Decimal::fromUnits(col.whole[s], col.scale[s]));
        case Kind::Real:
            return col.type == Type::Real ? Value(static_cast<float>(col.real[s])) : Value(col.real[s]);
        case Kind::Text: {
            std::string_view t = col.text(s);
            return Value(String::fromBytes(std::string(t)));
        }
        case Kind::Date:
            return Value(col.date[s]);
        case Kind::Time:
            return Value(col.time[s]);
        case Kind::DateTime:
            return Value(col.dateTime[s]);
        case Kind::Values:
            break;
    }
    return col.values[s];
}

bool Cells::fits(const CellColumn& col, const Value& v) const {
    if (v.type() != col.type) return false;
    if (v.isNull()) return true;
    switch (col.kind) {
        case Kind::Whole: {
            const int64_t* w = v.wholeData();
            return w && wholeFits(col.type, *w);
        }
        case Kind::Decimal: {
            // Only a decimal that comes back the same from its units and
            // places: fromUnits() drops a fraction's trailing zeros.
            const Decimal* d = v.decimalData();
            if (!d || d->units() > INT64_MAX || d->units() < INT64_MIN) return false;
            const int scale = d->scale();
            return scale == 0 ||
                   (scale > 0 && scale <= Decimal::kMaxScale && static_cast<int64_t>(d->units()) % 10 != 0);
        }
        case Kind::Real: {
            const double* f = v.floatData();
            if (!f) return false;
            if (col.type == Type::Real) return static_cast<double>(static_cast<float>(*f)) == *f;
            return true;
        }
        case Kind::Text: {
            const String* t = v.stringData();
            return t && col.bytes.size() + t->size() <= std::numeric_limits<uint32_t>::max();
        }
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime:
            return true;
        case Kind::Values:
            break;
    }
    return false;
}

void Cells::putTyped(CellColumn& col, uint32_t s, const Value& v) {
    if (v.isNull()) {
        col.null[s] = 1;
        if (col.kind == Kind::Text) col.length[s] = 0;
        return;
    }
    col.null[s] = 0;
    switch (col.kind) {
        case Kind::Whole:
            col.whole[s] = *v.wholeData();
            break;
        case Kind::Decimal: {
            const Decimal* d = v.decimalData();
            col.whole[s] = static_cast<int64_t>(d->units());
            col.scale[s] = static_cast<int8_t>(d->scale());
            break;
        }
        case Kind::Real:
            col.real[s] = *v.floatData();
            break;
        case Kind::Text: {
            const std::string& t = v.stringData()->bytes();
            const auto n = static_cast<uint32_t>(t.size());
            // A text no longer than the one it replaces takes its place.
            if (n > col.length[s]) {
                col.offset[s] = static_cast<uint32_t>(col.bytes.size());
                col.bytes.insert(col.bytes.end(), t.begin(), t.end());
            } else if (n) {
                std::memcpy(col.bytes.data() + col.offset[s], t.data(), n);
            }
            col.length[s] = n;
            break;
        }
        case Kind::Date:
            col.date[s] = v.toDate();
            break;
        case Kind::Time:
            col.time[s] = v.toTime();
            break;
        case Kind::DateTime:
            col.dateTime[s] = v.toDateTime();
            break;
        case Kind::Values:
            break;
    }
}

void Cells::toValues(CellColumn& col) {
    std::vector<Value> values;
    values.reserve(slots_);
    const std::size_t c = static_cast<std::size_t>(&col - columns_.data());
    for (uint32_t s = 0; s < slots_; ++s) values.push_back(get(s, c));
    const Type t = col.type;
    col = CellColumn();
    col.type = t;
    col.kind = Kind::Values;
    col.values = std::move(values);
}

void Cells::set(uint32_t s, std::size_t c, const Value& v) {
    CellColumn& col = columns_[c];
    if (col.kind != Kind::Values && !fits(col, v)) toValues(col);
    if (col.kind == Kind::Values)
        col.values[s] = v;
    else
        putTyped(col, s, v);
}

void Cells::set(uint32_t s, std::size_t c, Value&& v) {
    CellColumn& col = columns_[c];
    if (col.kind != Kind::Values && !fits(col, v)) toValues(col);
    if (col.kind == Kind::Values)
        col.values[s] = std::move(v);
    else
        putTyped(col, s, v);
}

int Cells::sameCell(std::size_t c, uint32_t a, uint32_t b) const {
    const CellColumn& col = columns_[c];
    switch (col.kind) {
        case Kind::Whole:
        case Kind::Text:
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime:
            break;
        default:
            return -1;
    }
    if (col.null[a] || col.null[b]) return col.null[a] && col.null[b];
    switch (col.kind) {
        case Kind::Whole:
            return col.whole[a] == col.whole[b];
        case Kind::Text:
            return col.text(a) == col.text(b);
        case Kind::Date:
            return col.date[a] == col.date[b];
        case Kind::Time:
            return col.time[a] == col.time[b];
        case Kind::DateTime:
            return col.dateTime[a] == col.dateTime[b];
        default:
            return -1;
    }
}

bool Cells::anyModified(uint32_t s) const {
    for (std::size_t w = 0; w < words_; ++w)
        if (modified_[s * words_ + w]) return true;
    return false;
}

void Cells::clearModified(uint32_t s) {
    std::fill_n(modified_.begin() + static_cast<std::ptrdiff_t>(s * words_), words_, uint64_t{0});
}

void Cells::keepOriginals(uint32_t s) {
    std::vector<Value> values;
    values.reserve(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) values.push_back(get(s, c));
    originals_[s] = std::move(values);
}

}  // namespace host::dw
