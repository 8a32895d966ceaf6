// RowsCopy, RowsMove and ImportString: rows that come from another buffer,
// another DataWindow or a text.
#include <algorithm>

#include "host/dw/datawindow.h"
#include "host/dw/editsession.h"

namespace host::dw {

namespace {

// The target's number for "before row": past the end appends; 0 for a bad number.
long insertionPoint(long beforeRow, long count) {
    if (beforeRow < 1) return 0;
    return std::min(beforeRow, count + 1);
}

}  // namespace

int DataWindow::rowsCopy(long startRow, long endRow, BufferKind from, DataWindow& target, long beforeRow,
                         BufferKind to) {
    long count = store_.count(from);
    if (startRow < 1 || endRow < startRow || endRow > count) return -1;
    long at = insertionPoint(beforeRow, target.store_.count(to));
    if (!at) return -1;
    if (target.columnCount() != columnCount()) return -1;
    // Every value converted first: the copy happens whole or not at all,
    // and a copy within one buffer reads the rows as they were.
    std::vector<std::vector<Value>> copies;
    copies.reserve(static_cast<std::size_t>(endRow - startRow + 1));
    for (long n = startRow; n <= endRow; ++n) {
        const Row& r = *store_.row(n, from);
        std::vector<Value> values;
        values.reserve(static_cast<std::size_t>(columnCount()));
        for (int c = 1; c <= columnCount(); ++c) {
            const ColumnSpec& spec = target.store_.spec(c);
            const Value& v = store_.value(r, static_cast<std::size_t>(c - 1));
            if (!fitsColumn(spec, v)) return -1;
            values.push_back(toColumnValue(spec, v));
        }
        copies.push_back(std::move(values));
    }
    for (auto& values : copies) target.store_.insertCopy(to, at++, std::move(values));
    if (to == BufferKind::Primary) target.settleCurrentRow(false);
    return 1;
}

int DataWindow::rowsMove(long startRow, long endRow, BufferKind from, DataWindow& target, long beforeRow,
                         BufferKind to) {
    long count = store_.count(from);
    if (startRow < 1 || endRow < startRow || endRow > count) return -1;
    if (&target != this) {
        if (rowsCopy(startRow, endRow, from, target, beforeRow, to) != 1) return -1;
        for (long n = endRow; n >= startRow; --n) {
            const Row* gone = store_.take(from, n);
            if (gone->id == edit_.rowId()) edit_.drop();
        }
        if (from == BufferKind::Primary) settleCurrentRow(false);
        return 1;
    }
    // Within one DataWindow the rows themselves move. The insertion point
    // counts the target buffer as it is before the move.
    long at = insertionPoint(beforeRow, store_.count(to));
    if (!at) return -1;
    std::vector<Row*> moving;
    for (long n = startRow; n <= endRow; ++n) moving.push_back(store_.take(from, startRow));
    if (from == to && at > startRow) at = std::max(startRow, at - (endRow - startRow + 1));
    uint64_t editRow = edit_.rowId();
    bool editMoved = false;
    for (auto& r : moving) {
        if (r->id == editRow && to != BufferKind::Primary) editMoved = true;
        store_.place(to, at++, r);
    }
    if (editMoved) edit_.drop();
    if (from == BufferKind::Primary || to == BufferKind::Primary) settleCurrentRow(false);
    return 1;
}

long DataWindow::importString(const String& text, long startRow, long endRow, int startColumn, int endColumn,
                              int dwStartColumn) {
    if (startRow < 1 || startColumn < 1 || dwStartColumn < 1 || dwStartColumn > columnCount() ||
        (endRow > 0 && endRow < startRow) || (endColumn > 0 && endColumn < startColumn))
        return -3;
    // Lines end in CR LF (or LF alone); a last line without an ending
    // counts, the empty text after a last ending does not. Tabs, CR and LF
    // never occur inside a double-byte character of code page 936.
    const std::string& bytes = text.bytes();
    std::vector<std::string_view> lines;
    std::size_t p = 0;
    while (p < bytes.size()) {
        std::size_t e = bytes.find('\n', p);
        std::size_t end = e == std::string::npos ? bytes.size() : e;
        std::size_t len = end - p;
        if (len > 0 && bytes[end - 1] == '\r') --len;
        lines.emplace_back(bytes.data() + p, len);
        if (e == std::string::npos) break;
        p = e + 1;
    }
    long last = static_cast<long>(lines.size());
    if (endRow > 0) last = std::min(last, endRow);
    if (startRow > last) return -1;
    std::vector<std::vector<Value>> rows;
    for (long n = startRow; n <= last; ++n) {
        std::vector<std::string_view> fields;
        std::string_view line = lines[static_cast<std::size_t>(n - 1)];
        for (std::size_t q = 0;;) {
            std::size_t t = line.find('\t', q);
            fields.push_back(line.substr(q, t == std::string_view::npos ? std::string_view::npos : t - q));
            if (t == std::string_view::npos) break;
            q = t + 1;
        }
        std::vector<Value> values;
        values.reserve(static_cast<std::size_t>(columnCount()));
        for (int c = 1; c <= columnCount(); ++c) {
            const ColumnSpec& spec = store_.spec(c);
            // Field f of the line feeds column c.
            long f = startColumn + (c - dwStartColumn);
            bool fed =
                c >= dwStartColumn && (endColumn <= 0 || f <= endColumn) && f <= static_cast<long>(fields.size());
            if (!fed) {
                values.push_back(Value::null(spec.type));
                continue;
            }
            String field = String::fromBytes(std::string(fields[static_cast<std::size_t>(f - 1)]));
            std::optional<Value> v = EditSession::parseText(spec, field);
            if (!v) return -4;
            values.push_back(std::move(*v));
        }
        rows.push_back(std::move(values));
    }
    for (auto& values : rows) store_.insertCopy(BufferKind::Primary, store_.count() + 1, std::move(values));
    settleCurrentRow(false);
    return static_cast<long>(rows.size());
}

}  // namespace host::dw
