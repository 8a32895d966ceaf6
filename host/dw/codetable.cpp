#include "host/dw/codetable.h"

#include "host/dw/syntax.h"

namespace host::dw {

namespace {

// Splits at unescaped separators, double-byte characters kept whole; "~/" is a slash.
std::vector<std::string> splitEntries(const std::string& b) {
    std::vector<std::string> r;
    std::string cur;
    for (std::size_t i = 0; i < b.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        if (doubleByteAt(b, i)) {
            cur += b[i];
            cur += b[++i];
        } else if (c == '~' && i + 1 < b.size() && b[i + 1] == '/') {
            cur += '/';
            ++i;
        } else if (c == '/') {
            r.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += b[i];
        }
    }
    if (!cur.empty()) r.push_back(std::move(cur));
    return r;
}

std::string escapeSlash(const std::string& b) {
    std::string r;
    for (std::size_t i = 0; i < b.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        if (doubleByteAt(b, i)) {
            r += b[i];
            r += b[++i];
        } else {
            if (c == '/') r += '~';
            r += b[i];
        }
    }
    return r;
}

}  // namespace

CodeTable CodeTable::parse(const host::String& valuesText) {
    CodeTable t;
    for (const auto& e : splitEntries(valuesText.bytes())) {
        std::size_t tab = std::string::npos;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (doubleByteAt(e, i)) {
                ++i;
            } else if (e[i] == '\t') {
                tab = i;
                break;
            }
        }
        CodeEntry ce;
        if (tab == std::string::npos) {
            ce.display = host::String::fromBytes(e);
            ce.data = ce.display;
        } else {
            ce.display = host::String::fromBytes(e.substr(0, tab));
            ce.data = host::String::fromBytes(e.substr(tab + 1));
        }
        t.entries_.push_back(std::move(ce));
    }
    return t;
}

host::String CodeTable::text() const {
    std::string r;
    for (const auto& e : entries_) {
        r += escapeSlash(e.display.bytes());
        r += '\t';
        r += escapeSlash(e.data.bytes());
        r += '/';
    }
    return host::String::fromBytes(std::move(r));
}

bool CodeTable::setValue(long index, const host::String& display, const host::String& data) {
    if (index < 1) return false;
    if (static_cast<std::size_t>(index) > entries_.size()) {
        entries_.push_back(CodeEntry{display, data});
    } else {
        entries_[index - 1] = CodeEntry{display, data};
    }
    return true;
}

std::optional<host::String> CodeTable::getValue(long index) const {
    if (index < 1 || static_cast<std::size_t>(index) > entries_.size()) return std::nullopt;
    const auto& e = entries_[index - 1];
    return e.display + "\t" + e.data;
}

std::optional<host::String> CodeTable::displayOf(const host::String& data) const {
    for (const auto& e : entries_)
        if (e.data == data) return e.display;
    return std::nullopt;
}

std::optional<host::String> CodeTable::dataOf(const host::String& display) const {
    for (const auto& e : entries_)
        if (e.display == display) return e.data;
    return std::nullopt;
}

}  // namespace host::dw
