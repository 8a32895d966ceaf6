#include "host/win32/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "host/win32/atomicfile.h"
#include "host/win32/fold.h"
#include "host/win32/xdg.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kRoots = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                    "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kHeader = "; Registry of the discrent host. Values are UTF-8 text.\n";

struct Key {
    std::string path;                                         // as first created, root in capitals
    std::vector<std::pair<std::string, std::string>> values;  // name, value (code page 936 bytes)
};

// "hkey_current_user\\Software\\\\x\\" -> "HKEY_CURRENT_USER\\Software\\x"; nothing for a bad root.
std::optional<std::string> canonicalKey(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= key.size(); ++i) {
        if (i == key.size() || key[i] == '\\') {
            if (i > start) parts.emplace_back(key.substr(start, i - start));
            start = i + 1;
        } else if (isLeadByte(static_cast<unsigned char>(key[i])) && i + 1 < key.size()) {
            ++i;  // a trail byte may be 0x5C and is no separator
        }
    }
    if (parts.empty()) return std::nullopt;
    auto root = std::find_if(kRoots.begin(), kRoots.end(), [&](std::string_view r) {
        return sameFoldedName(r, parts[0]);
    });
    if (root == kRoots.end()) return std::nullopt;
    std::string out(*root);
    for (std::size_t i = 1; i < parts.size(); ++i) out += "\\" + parts[i];
    return out;
}

bool underLocalMachine(const std::string& canonical) {
    return canonical.compare(0, kLocalMachine.size(), kLocalMachine) == 0;
}

std::string quote(const std::string& gbk) {
    std::string utf8 = gbkToUtf8(gbk), out = "\"";
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text from s at pos (which is at the opening quote); moves pos past it.
std::optional<std::string> unquote(std::string_view s, std::size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    std::string utf8;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return String::fromUtf8(utf8).bytes();
        }
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        if (++pos >= s.size()) return std::nullopt;
        switch (s[pos]) {
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 'x': {
                if (pos + 2 >= s.size()) return std::nullopt;
                int hi = hexDigit(s[pos + 1]), lo = hexDigit(s[pos + 2]);
                if (hi < 0 || lo < 0) return std::nullopt;
                utf8 += static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default: utf8 += s[pos];
        }
    }
    return std::nullopt;
}

struct Stamp {
    bool exists = false;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const fs::path& f) {
    struct stat st {};
    if (::stat(f.c_str(), &st) != 0) return {};
    return {true, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, int64_t{st.st_size},
            uint64_t{st.st_ino}};
}

}  // namespace

struct Registry::Impl {
    mutable std::mutex mutex;
    fs::path file;
    bool readOnlyLocalMachine = false;
    // Keys by their folded path.
    std::map<std::string, Key> keys;
    Stamp stamp;
    bool loaded = false;
    // Lines the parser did not understand: the file is kept aside before it is first replaced.
    bool damaged = false;

    void ensureFile() {
        if (file.empty()) file = Registry::defaultFile();
    }

    void load() {
        keys.clear();
        damaged = false;
        stamp = stampOf(file);
        loaded = true;
        auto text = readWholeFile(file);
        if (!text) return;
        Key* current = nullptr;
        std::size_t lineStart = 0;
        while (lineStart < text->size()) {
            std::size_t end = text->find('\n', lineStart);
            if (end == std::string::npos) end = text->size();
            std::string_view line(text->data() + lineStart, end - lineStart);
            lineStart = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[' && line.back() == ']') {
                std::string utf8(line.substr(1, line.size() - 2));
                auto canonical = canonicalKey(String::fromUtf8(utf8).bytes());
                if (!canonical) {
                    damaged = true;
                    current = nullptr;
                    continue;
                }
                current = &addKey(*canonical);
                continue;
            }
            std::size_t pos = 0;
            std::optional<std::string> name;
            if (line[0] == '@') {
                name = std::string();
                pos = 1;
            } else {
                name = unquote(line, pos);
            }
            if (!current || !name || pos >= line.size() || line[pos] != '=') {
                damaged = true;
                continue;
            }
            ++pos;
            auto value = unquote(line, pos);
            if (!value || pos != line.size()) {
                damaged = true;
                continue;
            }
            setValue(*current, *name, *value);
        }
    }

    void refresh() {
        ensureFile();
        if (!loaded || stampOf(file) != stamp) load();
    }

    // Creates the key and every key above it.
    Key& addKey(const std::string& canonical) {
        Key* k = nullptr;
        for (std::size_t i = 0; i <= canonical.size(); ++i) {
            if (i != canonical.size() && canonical[i] != '\\') {
                if (isLeadByte(static_cast<unsigned char>(canonical[i]))) ++i;
                continue;
            }
            std::string prefix = canonical.substr(0, i);
            auto [it, added] = keys.try_emplace(foldName(prefix));
            if (added) it->second.path = prefix;
            k = &it->second;
        }
        return *k;
    }

    const Key* findKey(const std::string& canonical) const {
        auto it = keys.find(foldName(canonical));
        return it == keys.end() ? nullptr : &it->second;
    }

    static void setValue(Key& k, const std::string& name, const std::string& value) {
        std::string folded = foldName(name);
        for (auto& [n, v] : k.values) {
            if (foldName(n) == folded) {
                v = value;
                return;
            }
        }
        k.values.emplace_back(name, value);
    }

    std::string serialise() const {
        std::string out(kHeader);
        for (const auto& [folded, k] : keys) {
            out += "\n[" + gbkToUtf8(k.path) + "]\n";
            for (const auto& [n, v] : k.values) out += (n.empty() ? std::string("@") : quote(n)) + "=" + quote(v) + "\n";
        }
        return out;
    }

    bool save() {
        if (damaged) {
            // Keep what we could not read where a person can find it.
            fs::path aside = file;
            aside += ".damaged";
            std::error_code ec;
            if (!fs::exists(aside, ec)) fs::copy_file(file, aside, ec);
            damaged = false;
        }
        if (!writeFileAtomically(file, serialise())) return false;
        stamp = stampOf(file);
        return true;
    }

    // Runs a change under the file lock on fresh contents; -1 and nothing changed when it cannot be stored.
    template <typename F>
    int change(F&& f) {
        ensureFile();
        FileLock lock(file);
        refresh();
        if (!f()) return -1;
        if (!save()) {
            load();
            return -1;
        }
        return 1;
    }
};

Registry& Registry::instance() {
    static Registry r;
    return r;
}

Registry::Registry() : impl_(new Impl) {}

void Registry::open(const fs::path& file) {
    std::lock_guard g(impl_->mutex);
    impl_->file = file;
    impl_->loaded = false;
}

const fs::path& Registry::file() const {
    std::lock_guard g(impl_->mutex);
    impl_->ensureFile();
    return impl_->file;
}

fs::path Registry::defaultFile() { return hostDataDir() / "registry.ini"; }

void Registry::setLocalMachineReadOnly(bool readOnly) {
    std::lock_guard g(impl_->mutex);
    impl_->readOnlyLocalMachine = readOnly;
}

bool Registry::localMachineReadOnly() const {
    std::lock_guard g(impl_->mutex);
    return impl_->readOnlyLocalMachine;
}

int Registry::get(const String& key, const String& valueName, String& value) const {
    auto canonical = canonicalKey(key.bytes());
    if (!canonical) return -1;
    std::lock_guard g(impl_->mutex);
    impl_->refresh();
    const Key* k = impl_->findKey(*canonical);
    if (!k) return -1;
    std::string folded = foldString(valueName);
    for (const auto& [n, v] : k->values) {
        if (foldName(n) == folded) {
            value = String::fromBytes(v);
            return 1;
        }
    }
    return -1;
}

int Registry::set(const String& key, const String& valueName, const String& value) {
    auto canonical = canonicalKey(key.bytes());
    if (!canonical) return -1;
    std::lock_guard g(impl_->mutex);
    if (impl_->readOnlyLocalMachine && underLocalMachine(*canonical)) return -1;
    return impl_->change([&] {
        Impl::setValue(impl_->addKey(*canonical), valueName.bytes(), value.bytes());
        return true;
    });
}

int Registry::deleteKey(const String& key, const String& valueName) {
    auto canonical = canonicalKey(key.bytes());
    if (!canonical) return -1;
    std::lock_guard g(impl_->mutex);
    if (impl_->readOnlyLocalMachine && underLocalMachine(*canonical)) return -1;
    return impl_->change([&] {
        std::string folded = foldName(*canonical);
        auto it = impl_->keys.find(folded);
        if (it == impl_->keys.end()) return false;
        if (valueName.empty()) {
            // A root key stays; any other key goes with everything below it.
            if (canonical->find('\\') == std::string::npos) return false;
            std::string below = folded + "\\";
            for (auto i = impl_->keys.begin(); i != impl_->keys.end();) {
                if (i->first == folded || i->first.compare(0, below.size(), below) == 0) {
                    i = impl_->keys.erase(i);
                } else {
                    ++i;
                }
            }
            return true;
        }
        auto& values = it->second.values;
        std::string name = foldString(valueName);
        auto v = std::find_if(values.begin(), values.end(), [&](const auto& p) { return foldName(p.first) == name; });
        if (v == values.end()) return false;
        values.erase(v);
        return true;
    });
}

std::vector<String> Registry::valueNames(const String& key) const {
    std::vector<String> out;
    auto canonical = canonicalKey(key.bytes());
    if (!canonical) return out;
    std::lock_guard g(impl_->mutex);
    impl_->refresh();
    if (const Key* k = impl_->findKey(*canonical))
        for (const auto& [n, v] : k->values) out.push_back(String::fromBytes(n));
    return out;
}

int RegistryGet(const String& key, const String& valueName, String& value) {
    return Registry::instance().get(key, valueName, value);
}

int RegistrySet(const String& key, const String& valueName, const String& value) {
    return Registry::instance().set(key, valueName, value);
}

int RegistryDelete(const String& key, const String& valueName) {
    return Registry::instance().deleteKey(key, valueName);
}

}  // namespace host::win32
