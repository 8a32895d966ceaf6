#pragma once
// The cells of a row store, column by column. A row is a slot number: its
// value of column c is cell `slot` of column c. Each column keeps the values
// of its type in a typed array (numbers as numbers, texts as bytes in one
// buffer of the column, dates as dates) with a null flag each, so that a
// filter or a sort scans one array, and a row costs a few bytes a value
// instead of a whole variant. A value the typed array cannot hold exactly
// (another type, a number out of the type's range) turns that column into
// plain values, which hold anything.
//
// Beside the values: the DataModified! flag of every cell, and the values a
// row was retrieved with, kept only for the rows changed since.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/value.h"

namespace host::dw {

struct ColumnSpec;

struct CellColumn {
    enum class Kind : uint8_t { Whole, Real, Decimal, Text, Date, Time, DateTime, Values };
    Kind kind = Kind::Values;
    Type type = Type::Any;                 // typed kinds: the type of every value, nulls included
    std::vector<uint8_t> null;             // typed kinds: 1 for a null
    std::vector<int64_t> whole;            // Whole: the number; Decimal: its units
    std::vector<int8_t> scale;             // Decimal: its places
    std::vector<double> real;              // Real
    std::vector<uint32_t> offset;          // Text: where the bytes start in `bytes`
    std::vector<uint32_t> length;          // Text: how many
    std::vector<char> bytes;               // Text: every text of the column, one after another
    std::vector<host::Date> date;          // Date
    std::vector<host::Time> time;          // Time
    std::vector<host::DateTime> dateTime;  // DateTime
    std::vector<Value> values;             // Values

    std::string_view text(uint32_t s) const { return {bytes.data() + offset[s], length[s]}; }
};

class Cells {
public:
    // Columns of these types, no slot.
    void setColumns(const std::vector<ColumnSpec>& columns);
    // Every slot dropped; `keepStorage` keeps the arrays' room for the rows to come.
    void clear(bool keepStorage);
    // The arrays' spare room given back (after a retrieve).
    void compact();

    std::size_t columnCount() const { return columns_.size(); }
    uint32_t slotCount() const { return slots_; }
    // A new slot: every cell a null of its column's type, none modified, no originals.
    uint32_t addSlot();

    // A new slot whose cells come one column after another, each by one
    // push, in column order (a retrieve's rows): every column must have
    // had its push before the slot is read or another is opened.
    uint32_t openSlot();
    void pushNull(std::size_t c);
    // A whole number of the column's type (a Long within its range or a LongLong).
    void pushWhole(std::size_t c, int64_t w);
    // A text given as UTF-8, into a String column.
    void pushUtf8(std::size_t c, std::string_view utf8);
    void pushValue(std::size_t c, const Value& v);

    const CellColumn& column(std::size_t c) const { return columns_[c]; }
    Value get(uint32_t s, std::size_t c) const;
    // The value in place where the column holds plain values; nullptr otherwise.
    const Value* ref(uint32_t s, std::size_t c) const {
        const CellColumn& col = columns_[c];
        return col.kind == CellColumn::Kind::Values ? &col.values[s] : nullptr;
    }
    void set(uint32_t s, std::size_t c, const Value& v);
    void set(uint32_t s, std::size_t c, Value&& v);
    // Whether slots a and b hold the same value of column c, compared in
    // place: both null, or equal whole numbers, texts (byte for byte), dates
    // or times. -1 where the column's values must be compared as values.
    int sameCell(std::size_t c, uint32_t a, uint32_t b) const;

    bool modified(uint32_t s, std::size_t c) const { return (modified_[s * words_ + c / 64] >> (c % 64)) & 1; }
    void setModified(uint32_t s, std::size_t c, bool on) {
        uint64_t& w = modified_[s * words_ + c / 64];
        const uint64_t bit = uint64_t{1} << (c % 64);
        w = on ? w | bit : w & ~bit;
    }
    bool anyModified(uint32_t s) const;
    void clearModified(uint32_t s);

    // The values of a slot as they were before its first change.
    bool hasOriginals(uint32_t s) const { return !originals_.empty() && originals_.count(s) != 0; }
    void keepOriginals(uint32_t s);
    const Value& original(uint32_t s, std::size_t c) const { return originals_.at(s)[c]; }
    void dropOriginals() { originals_.clear(); }

private:
    bool fits(const CellColumn& col, const Value& v) const;
    void putTyped(CellColumn& col, uint32_t s, const Value& v);
    void toValues(CellColumn& col);

    std::vector<CellColumn> columns_;
    uint32_t slots_ = 0;
    std::size_t words_ = 1;  // modified flags: 64-bit words a slot
    std::vector<uint64_t> modified_;
    std::unordered_map<uint32_t, std::vector<Value>> originals_;
};

}  // namespace host::dw
