// Group declarations, the breaks between groups, and their bands in the flow.
#include "host/dw/groups.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "host/core/names.h"
#include "host/dw/datawindow.h"
#include "host/dw/expression_values.h"

namespace host::dw {

namespace {

int parseLevel(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The texts of by=("a" "b") or by=(a, b), or a single value.
std::vector<host::String> byItems(const AttrList& a) {
    std::vector<host::String> out;
    const Node* n = a.find("by");
    if (!n) return out;
    if (!n->isList()) {
        if (!n->text.empty()) out.push_back(n->text);
        return out;
    }
    for (const Item& i : n->items)
        if (!i.value.isList() && !i.value.text.empty()) out.push_back(i.value.text);
    return out;
}

// Two by-values of neighbouring rows keep them in one group.
bool sameKey(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.type() == b.type()) switch (a.type()) {
            case Type::Integer:
            case Type::UInt:
            case Type::Long:
            case Type::ULong:
            case Type::LongLong:
                return a.toLongLong() == b.toLongLong();
            case Type::String:
                return a.stringData()->bytes() == b.stringData()->bytes();
            default:
                break;
        }
    return detail::valuesEqual(a, b);
}

uint64_t idOf(const DataWindow& dw, long row) {
    const Row* r = dw.rowAt(row);
    return r ? r->id : 0;
}

}  // namespace

std::vector<GroupLevel> groupLevels(const Definition* d) {
    std::vector<GroupLevel> levels;
    if (!d) return levels;
    for (const Element& e : d->others) {
        if (!sameName(e.keyword, "group")) continue;
        AttrList a;
        a.items = e.items;
        GroupLevel g;
        g.level = a.integer("level", 0);
        if (g.level < 1) continue;
        if (std::any_of(levels.begin(), levels.end(), [&](const GroupLevel& l) { return l.level == g.level; }))
            continue;
        g.by = byItems(a);
        g.headerHeight = std::max(a.integer("header.height", 0), 0);
        g.trailerHeight = std::max(a.integer("trailer.height", 0), 0);
        g.newPage = a.flag("newpage", false);
        g.headerColor = a.textOr("header.color");
        g.trailerColor = a.textOr("trailer.color");
        levels.push_back(std::move(g));
    }
    std::sort(levels.begin(), levels.end(), [](const GroupLevel& x, const GroupLevel& y) { return x.level < y.level; });
    // Levels count from 1 without gaps, as the bands name them.
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i].level = static_cast<int>(i + 1);
    return levels;
}

int groupBandLevel(std::string_view band, bool* header) {
    std::string b = lowerName(band);
    bool h = b.rfind("header.", 0) == 0;
    bool t = b.rfind("trailer.", 0) == 0;
    if (!h && !t) return 0;
    if (header) *header = h;
    return parseLevel(std::string_view(b).substr(h ? 7 : 8));
}

std::optional<int> groupBandHeight(const Definition* d, std::string_view band) {
    bool header = false;
    int level = groupBandLevel(band, &header);
    if (level < 1) return std::nullopt;
    auto levels = groupLevels(d);
    if (level > static_cast<int>(levels.size())) return std::nullopt;
    const GroupLevel& g = levels[static_cast<std::size_t>(level - 1)];
    return header ? g.headerHeight : g.trailerHeight;
}

host::String bandColorText(const Definition* d, std::string_view band) {
    if (!d) return {};
    if (const Band* b = d->band(band)) return b->attrs.textOr("color");
    bool header = false;
    int level = groupBandLevel(band, &header);
    auto levels = level > 0 ? groupLevels(d) : std::vector<GroupLevel>{};
    if (level < 1 || level > static_cast<int>(levels.size())) return {};
    const GroupLevel& g = levels[static_cast<std::size_t>(level - 1)];
    return header ? g.headerColor : g.trailerColor;
}

bool isRowBand(std::string_view band) {
    return sameName(band, "detail") || groupBandLevel(band) > 0;
}

// --- breaks

std::optional<RowRange> GroupBreaks::group(int level, long row) const {
    if (level < 1 || level > levels() || row < 1 || row > rows_) return std::nullopt;
    const std::vector<long>& s = starts(level);
    auto it = std::upper_bound(s.begin(), s.end(), row);  // past the group's start
    long first = *(it - 1);
    long last = it == s.end() ? rows_ : *it - 1;
    return RowRange{first, last};
}

int GroupBreaks::startLevel(long row) const {
    for (int l = 1; l <= levels(); ++l)
        if (std::binary_search(starts(l).begin(), starts(l).end(), row)) return l;
    return 0;
}

int GroupBreaks::endLevel(long row) const {
    if (row < 1 || row > rows_) return 0;
    return row == rows_ ? (levels() ? 1 : 0) : startLevel(row + 1);
}

const GroupBreaks* GroupState::current(const DataWindow& dw) {
    if (busy_) return nullptr;
    const Definition* d = dw.definition();
    if (d != definition_ || !calculated_) {
        definition_ = d;
        levels_ = groupLevels(d);
        if (levels_.empty()) {
            calculated_ = true;
            return nullptr;
        }
        calc(dw);
    }
    if (levels_.empty()) return nullptr;
    if (dw.store_.orderVersion() != orderVersion_)
        calc(dw);
    else if (dw.store_.rowsVersion() != rowsVersion_ || dw.rowCount() != breaks_.rows_)
        derive(dw);
    return &breaks_;
}

int GroupState::calc(const DataWindow& dw) {
    if (busy_) return -1;
    const Definition* d = dw.definition();
    if (d != definition_) {
        definition_ = d;
        levels_ = groupLevels(d);
    }
    calculated_ = true;
    orderVersion_ = dw.store_.orderVersion();
    rowsVersion_ = dw.store_.rowsVersion();
    long rows = dw.rowCount();
    const auto count = static_cast<std::size_t>(std::max(rows, 0L));
    ids_.resize(count);
    marks_.assign(levels_.size(), std::vector<uint32_t>(count, 0));
    if (levels_.empty() || count == 0) {
        for (std::size_t i = 0; i < count; ++i) ids_[i] = idOf(dw, static_cast<long>(i) + 1);
        publish(marks_, rows);
        return 1;
    }
    busy_ = true;
    int result = 1;
    // Each by-value: a column read in place, or an expression evaluated per
    // row; `last` holds the row before's value, `prev` points to it in place.
    struct Key {
        int column = 0;
        ExpressionPtr expression;
        Value last;
        const Value* prev = nullptr;
    };
    std::vector<std::vector<Key>> keys(levels_.size());
    for (std::size_t l = 0; l < levels_.size(); ++l)
        for (const host::String& text : levels_[l].by) {
            Key k;
            k.column = dw.columnIndex(text.bytes());
            if (!k.column) {
                ParseResult p = dw.expression(text);
                if (!p.ok()) {
                    result = -1;
                    continue;
                }
                k.expression = p.expression;
            }
            keys[l].push_back(std::move(k));
        }
    // The value of row `row` in place, or in `k.last` when there is none to lend.
    auto read = [&](Key& k, long row, Value& into) -> const Value* {
        if (k.column) {
            if (const Value* v = dw.columnRef(k.column, row)) return v;
            into = dw.columnValue(k.column, row);
            return &into;
        }
        EvalResult r = k.expression->evaluate(dw, row);
        if (!r.ok()) result = -1;
        into = r.ok() ? std::move(r.value) : Value();
        return &into;
    };
    Value scratch;
    // Row 1 starts every group; later rows break at the outermost level whose value changed.
    for (auto& level : keys)
        for (Key& k : level) {
            k.prev = read(k, 1, k.last);
            if (k.prev == &k.last) k.prev = nullptr;  // not lent: `last` holds it
        }
    ids_[0] = idOf(dw, 1);
    const Cells& cells = dw.store_.cells();
    const Row* before = dw.store_.row(1);
    for (long r = 2; r <= rows; ++r) {
        ids_[static_cast<std::size_t>(r - 1)] = idOf(dw, r);  // while the row is at hand
        const Row* row = dw.store_.row(r);
        std::size_t broken = levels_.size();
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            for (Key& k : keys[l]) {
                // A column's cells compared in place where they hold plain numbers, texts or dates.
                if (k.column && !k.prev) {
                    const int same = cells.sameCell(static_cast<std::size_t>(k.column - 1), before->slot, row->slot);
                    if (same >= 0) {
                        if (!same && broken == levels_.size()) broken = l;
                        continue;
                    }
                }
                const Value* now = read(k, r, scratch);
                bool same = sameKey(*now, k.prev ? *k.prev : k.last);
                if (now == &scratch) {
                    k.last = std::move(scratch);
                    k.prev = nullptr;
                } else {
                    k.prev = now;
                }
                if (!same && broken == levels_.size()) broken = l;
            }
        }
        before = row;
        auto i = static_cast<std::size_t>(r - 1);
        for (std::size_t l = 0; l < levels_.size(); ++l) marks_[l][i] = marks_[l][i - 1] + (l >= broken ? 1 : 0);
    }
    busy_ = false;
    publish(marks_, rows);
    return result;
}

void GroupState::derive(const DataWindow& dw) {
    rowsVersion_ = dw.store_.rowsVersion();
    long rows = dw.rowCount();
    const auto count = static_cast<std::size_t>(std::max(rows, 0L));
    std::unordered_map<uint64_t, std::size_t> at;
    at.reserve(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) at.emplace(ids_[i], i);
    std::vector<std::vector<uint32_t>> marks(levels_.size(), std::vector<uint32_t>(count, 0));
    // A row that was not there when the breaks were computed takes the mark of the row before it;
    // as the first row, a mark no other row has.
    uint32_t fresh = 0;
    for (const auto& m : marks_)
        for (uint32_t v : m) fresh = std::max(fresh, v + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const Row* row = dw.rowAt(static_cast<long>(i) + 1);
        auto it = row ? at.find(row->id) : at.end();
        for (std::size_t l = 0; l < levels_.size(); ++l)
            marks[l][i] = it != at.end() ? marks_[l][it->second] : i > 0 ? marks[l][i - 1] : fresh;
    }
    publish(marks, rows);
}

void GroupState::publish(const std::vector<std::vector<uint32_t>>& marks, long rows) {
    breaks_.rows_ = rows;
    breaks_.declared_ = levels_;
    breaks_.starts_.assign(marks.size(), {});
    for (std::size_t l = 0; l < marks.size(); ++l) {
        std::vector<long>& s = breaks_.starts_[l];
        for (std::size_t i = 0; i < marks[l].size(); ++i) {
            // A break of the level above breaks this one too.
            bool start = i == 0 || marks[l][i] != marks[l][i - 1] ||
                         (l > 0 && std::binary_search(breaks_.starts_[l - 1].begin(), breaks_.starts_[l - 1].end(),
                                                      static_cast<long>(i) + 1));
            if (start) s.push_back(static_cast<long>(i) + 1);
        }
    }
    ++breaks_.generation_;
}

// --- bands

void appendRowBands(const GroupBreaks& breaks, long row, std::vector<FlowBand>& out) {
    const std::vector<GroupLevel>& levels = breaks.declared();
    int n = std::min(breaks.levels(), static_cast<int>(levels.size()));
    int begins = breaks.startLevel(row);
    if (begins > 0) {
        bool newPage = false;
        for (int l = begins; l <= n; ++l) newPage = newPage || levels[static_cast<std::size_t>(l - 1)].newPage;
        for (int l = begins; l <= n; ++l) {
            const GroupLevel& g = levels[static_cast<std::size_t>(l - 1)];
            // A header with no height still carries the new page.
            if (g.headerHeight > 0 || newPage) {
                out.push_back(FlowBand{"header." + std::to_string(l), row, newPage});
                newPage = false;
            }
        }
    }
    out.push_back(FlowBand{"detail", row, false});
    int ends = breaks.endLevel(row);
    if (ends > 0)
        for (int l = n; l >= ends; --l)
            if (levels[static_cast<std::size_t>(l - 1)].trailerHeight > 0)
                out.push_back(FlowBand{"trailer." + std::to_string(l), row, false});
}

std::vector<FlowBand> groupedFlowBands(const Definition* d, const GroupBreaks& breaks, long rowCount) {
    std::vector<FlowBand> flow;
    flow.reserve(static_cast<std::size_t>(std::max(rowCount, 0L)) + 1);
    for (long r = 1; r <= rowCount; ++r) appendRowBands(breaks, r, flow);
    if (d && d->band("summary")) flow.push_back(FlowBand{"summary", rowCount, false});
    return flow;
}

}  // namespace host::dw
