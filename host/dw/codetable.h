#pragma once
// A column's code table: pairs of display value and data value, written in
// the values property as "display1<TAB>data1/display2<TAB>data2/". A slash
// inside a value is written "~/" in that text.
#include <optional>
#include <vector>

#include "host/core/string.h"

namespace host::dw {

struct CodeEntry {
    host::String display;
    host::String data;
    friend bool operator==(const CodeEntry&, const CodeEntry&) = default;
};

class CodeTable {
public:
    static CodeTable parse(const host::String& valuesText);
    host::String text() const;  // the values property

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<CodeEntry>& entries() const { return entries_; }

    void clear() { entries_.clear(); }
    // SetValue: index from 1; an index past the end appends. False for index < 1.
    bool setValue(long index, const host::String& display, const host::String& data);
    // GetValue: "display<TAB>data" of entry index (from 1); nullopt when out of range.
    std::optional<host::String> getValue(long index) const;

    // Look-ups, first match wins. Data values are compared as text.
    std::optional<host::String> displayOf(const host::String& data) const;
    std::optional<host::String> dataOf(const host::String& display) const;

    friend bool operator==(const CodeTable&, const CodeTable&) = default;

private:
    std::vector<CodeEntry> entries_;
};

}  // namespace host::dw
