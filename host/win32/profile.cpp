#include "host/win32/profile.h"

#include <functional>
#include <vector>

#include "host/win32/atomicfile.h"
#include "host/win32/fold.h"
#include "host/win32/paths.h"
#include "host/win32/xdg.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {

// Finds c in s, stepping over double-byte characters: their trail byte may
// be '[', ']' or '\'.
std::size_t findByte(std::string_view s, char c, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == c) return i;
        if (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
    }
    return std::string_view::npos;
}

struct Line {
    std::string text;
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;   // section or key, as written
    std::string value;  // entries: the value, quotes removed
};

Line parseLine(std::string text) {
    Line l;
    l.text = std::move(text);
    std::string_view t = trimBlanks(l.text);
    if (t.empty() || t.front() == ';') return l;
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        inner = inner.substr(0, findByte(inner, ']'));
        l.kind = Line::Section;
        l.name = trimBlanks(inner);
        return l;
    }
    std::size_t eq = findByte(t, '=');
    if (eq == std::string_view::npos) return l;
    l.kind = Line::Entry;
    l.name = trimBlanks(t.substr(0, eq));
    std::string_view v = trimBlanks(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    l.value = v;
    return l;
}

struct Document {
    std::vector<Line> lines;
    std::string eol = "\r\n";  // a new file gets Windows line ends

    static Document parse(std::string_view text) {
        Document d;
        bool sawCrLf = false, sawLf = false;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (end < text.size()) {
                if (!line.empty() && line.back() == '\r')
                    sawCrLf = true;
                else
                    sawLf = true;
            }
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            d.lines.push_back(parseLine(std::string(line)));
            start = end + 1;
        }
        if (sawLf && !sawCrLf) d.eol = "\n";
        return d;
    }

    std::string text() const {
        std::string out;
        for (const auto& l : lines) out += l.text + eol;
        return out;
    }

    // Index of the first section of that name.
    std::optional<std::size_t> section(std::string_view name) const {
        std::string folded = foldName(name);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && foldName(lines[i].name) == folded) return i;
        return std::nullopt;
    }

    // End of the section that starts at header: the next header or the end.
    std::size_t sectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section) ++i;
        return i;
    }

    const Line* entry(std::string_view sectionName, std::string_view key) const {
        auto s = section(sectionName);
        if (!s) return nullptr;
        std::string folded = foldName(key);
        for (std::size_t i = *s + 1, end = sectionEnd(*s); i < end; ++i)
            if (lines[i].kind == Line::Entry && foldName(lines[i].name) == folded) return &lines[i];
        return nullptr;
    }

    void set(std::string_view sectionName, std::string_view key, std::string_view value) {
        std::string line = std::string(key) + "=" + std::string(value);
        auto s = section(sectionName);
        if (!s) {
            lines.push_back(parseLine("[" + std::string(sectionName) + "]"));
            lines.push_back(parseLine(line));
            return;
        }
        std::string folded = foldName(key);
        std::size_t end = sectionEnd(*s), last = *s;
        for (std::size_t i = *s + 1; i < end; ++i) {
            if (lines[i].kind == Line::Entry && foldName(lines[i].name) == folded) {
                // Keep the key as the file spells it.
                lines[i] = parseLine(lines[i].name + "=" + std::string(value));
                return;
            }
            if (!trimBlanks(lines[i].text).empty()) last = i;
        }
        // A new key goes after the section's last line, before the blank lines that part it from the next.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), parseLine(line));
    }
};

enum class ReadState { Found, Missing, Error };

struct ReadResult {
    ReadState state = ReadState::Missing;
    std::string value;
};

ReadResult read(const fs::path& file, std::string_view section, std::string_view key) {
    if (file.empty()) return {};
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (!fs::exists(status)) return {};
    if (!fs::is_regular_file(status)) return {ReadState::Error, {}};
    auto text = readWholeFile(file);
    if (!text) return {ReadState::Error, {}};
    Document d = Document::parse(*text);
    if (const Line* l = d.entry(section, key)) return {ReadState::Found, l->value};
    return {};
}

bool breaksTheFile(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

// Writers of one file, in this process and in others, take turns; the lock
// lives in the runtime folder so that no lock file lies beside the settings.
std::optional<FileLock> lockFor(const fs::path& file) {
    fs::path dir = hostRuntimeDir();
    if (dir.empty()) return std::nullopt;
    std::error_code ec;
    fs::path key = fs::weakly_canonical(fs::absolute(file, ec), ec);
    return std::optional<FileLock>(std::in_place,
                                   dir / ("ini-" + std::to_string(std::hash<std::string>{}(key.string()))));
}

}  // namespace

std::optional<std::string> readProfileValue(const fs::path& file, std::string_view section, std::string_view key) {
    ReadResult r = read(file, section, key);
    if (r.state != ReadState::Found) return std::nullopt;
    return r.value;
}

int writeProfileValue(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (file.empty() || key.empty() || section.empty()) return -1;
    if (breaksTheFile(section) || breaksTheFile(key) || breaksTheFile(value)) return -1;
    if (findByte(section, ']') != std::string_view::npos || findByte(key, '=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';')
        return -1;
    std::error_code ec;
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return -1;
    auto lock = lockFor(file);
    Document d;
    if (fs::exists(file, ec)) {
        auto text = fs::is_regular_file(file, ec) ? readWholeFile(file) : std::nullopt;
        if (!text) return -1;
        d = Document::parse(*text);
    }
    d.set(section, key, value);
    return writeFileAtomically(file, d.text()) ? 1 : -1;
}

String ProfileString(const String& file, const String& section, const String& key, const String& defaultValue) {
    ReadResult r = read(toNativePath(file), section.bytes(), key.bytes());
    switch (r.state) {
        case ReadState::Found:
            return String::fromBytes(std::move(r.value));
        case ReadState::Missing:
            return defaultValue;
        case ReadState::Error:
            break;
    }
    return String();
}

int16_t ProfileInt(const String& file, const String& section, const String& key, int16_t defaultValue) {
    ReadResult r = read(toNativePath(file), section.bytes(), key.bytes());
    if (r.state == ReadState::Error) return -1;
    if (r.state == ReadState::Missing) return defaultValue;
    std::string_view v = r.value;
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (v.empty() || v.size() > 18) return defaultValue;
    int64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return defaultValue;
        n = n * 10 + (c - '0');
    }
    // The runtime's integer keeps the low 16 bits.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(negative ? -n : n) & 0xFFFF));
}

int SetProfileString(const String& file, const String& section, const String& key, const String& value) {
    return writeProfileValue(toNativePath(file), section.bytes(), key.bytes(), value.bytes());
}

}  // namespace host::win32
