#include "host/win32/paths.h"

#include <array>
#include <mutex>

#include "host/core/paths.h"
#include "host/win32/drives.h"
#include "host/win32/profile.h"
#include "host/win32/xdg.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {

char upperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The Windows directory; the drive folders are the drive table's (drives.h).
struct Settings {
    std::mutex mutex;
    std::optional<String> windowsDir;

    void load() {
        if (windowsDir) return;
        auto v = readProfileValue(hostSettingsFile(), "folders", "windows");
        windowsDir = String::fromBytes(v && !v->empty() ? *v : std::string("C:\\WINDOWS"));
    }
};

Settings& settings() {
    static Settings s;
    return s;
}

// A Windows path split into its drive and its names (code page 936 bytes).
struct WinPath {
    char drive = 0;
    std::vector<std::string> names;

    String text() const {
        std::string s(1, drive);
        s += ":";
        if (names.empty()) return String::fromBytes(s + "\\");
        for (const auto& n : names) s += "\\" + n;
        return String::fromBytes(s);
    }
};

// Splits at '\' and '/', stepping over double-byte characters (a trail byte may be 0x5C).
void appendNames(std::string_view s, std::vector<std::string>& names) {
    std::string current;
    auto flush = [&] {
        if (current.empty() || current == ".") {
        } else if (current == "..") {
            if (!names.empty()) names.pop_back();
        } else {
            names.push_back(current);
        }
        current.clear();
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' || c == '/') {
            flush();
        } else if (isLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
            current += c;
            current += s[++i];
        } else {
            current += c;
        }
    }
    flush();
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::optional<WinPath> parseAbsolute(const String& full) {
    const std::string& s = full.bytes();
    if (s.size() < 2 || !isLetter(s[0]) || s[1] != ':') return std::nullopt;
    WinPath p;
    p.drive = upperLetter(s[0]);
    appendNames(std::string_view(s).substr(2), p.names);
    return p;
}

WinPath currentDirectory() {
    std::error_code ec;
    auto p = parseAbsolute(toWindowsPath(fs::current_path(ec)));
    if (p) return *p;
    return WinPath{'Z', {}};
}

std::optional<WinPath> absolute(const String& windowsPath) {
    const std::string& s = windowsPath.bytes();
    if (s.empty()) return std::nullopt;
    if (s.size() >= 2 && isSeparator(s[0]) && isSeparator(s[1])) return std::nullopt;  // network path
    std::string_view rest = s;
    WinPath p;
    if (s.size() >= 2 && isLetter(s[0]) && s[1] == ':') {
        p.drive = upperLetter(s[0]);
        rest.remove_prefix(2);
        if (rest.empty() || !isSeparator(rest[0])) {
            // "C:name" counts from the current directory when it is on that drive, else from the drive's root.
            WinPath cur = currentDirectory();
            if (cur.drive == p.drive) p.names = cur.names;
        }
    } else {
        p = currentDirectory();
        if (isSeparator(rest[0])) p.names.clear();
    }
    appendNames(rest, p.names);
    return p;
}

bool foldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool sameFileName(std::string_view a, std::string_view b) {
    return foldedEqual(a, b);
}

fs::path hostSettingsFile() {
    return hostConfigDir() / "host.ini";
}

void setDriveFolder(char letter, const fs::path& folder) {
    if (!isLetter(letter)) return;
    auto& table = DriveTable::instance();
    if (folder.empty()) {
        table.remove(letter);
        return;
    }
    Drive d = table.find(letter).value_or(Drive{});
    d.letter = upperLetter(letter);
    d.root = fs::absolute(folder).lexically_normal();
    table.set(d);
}

std::optional<fs::path> driveFolder(char letter) {
    if (!isLetter(letter)) return std::nullopt;
    auto d = DriveTable::instance().find(letter);
    if (!d || d->root.empty()) return std::nullopt;  // no drive, or no medium in it
    return d->root.lexically_normal();
}

void resetPathSettings() {
    DriveTable::instance().reset();
    auto& s = settings();
    std::lock_guard g(s.mutex);
    s.windowsDir.reset();
}

void installPathResolver() {
    setPathResolver([](const String& name) { return toNativePath(name); });
}

String windowsDirectory() {
    String dir;
    {
        auto& s = settings();
        std::lock_guard g(s.mutex);
        s.load();
        dir = *s.windowsDir;
    }
    auto full = fullWindowsPath(dir);
    if (!full) return dir;
    std::error_code ec;
    fs::path native = toNativePath(*full);
    if (!native.empty()) fs::create_directories(native, ec);
    return *full;
}

void setWindowsDirectory(const String& windowsPath) {
    auto& s = settings();
    std::lock_guard g(s.mutex);
    s.load();
    s.windowsDir = windowsPath;
}

std::optional<String> fullWindowsPath(const String& windowsPath) {
    auto p = absolute(windowsPath);
    if (!p) return std::nullopt;
    return p->text();
}

fs::path toNativePath(const String& windowsPath) {
    auto p = absolute(windowsPath);
    if (!p) return {};
    auto root = driveFolder(p->drive);
    if (!root) return {};
    fs::path out = *root;
    bool exists = true;
    for (const auto& name : p->names) {
        std::string utf8 = gbkToUtf8(name);
        if (exists) {
            std::error_code ec;
            fs::path exact = out / utf8;
            if (fs::exists(fs::symlink_status(exact, ec))) {
                out = exact;
                continue;
            }
            // Another spelling of the name; the first in sorted order, so that the choice is stable.
            std::optional<std::string> found;
            for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
                std::string candidate = it->path().filename().string();
                if (foldedEqual(candidate, utf8) && (!found || candidate < *found)) found = candidate;
            }
            if (found) {
                out /= *found;
                continue;
            }
            exists = false;
        }
        out /= utf8;
    }
    return out;
}

String toWindowsPath(const fs::path& nativePath) {
    std::error_code ec;
    fs::path p = fs::absolute(nativePath, ec).lexically_normal();
    if (ec) return String();
    std::string text = p.string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    char bestDrive = 0;
    std::size_t bestLength = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
        auto folder = driveFolder(l);
        if (!folder) continue;
        std::string f = folder->string();
        if (f.size() > 1 && f.back() == '/') f.pop_back();
        bool holds = f == "/" || text == f ||
                     (text.size() > f.size() && text.compare(0, f.size(), f) == 0 && text[f.size()] == '/');
        std::size_t length = f == "/" ? 0 : f.size();
        if (holds && (!bestDrive || length > bestLength)) {
            bestDrive = l;
            bestLength = length;
        }
    }
    if (!bestDrive) return String();
    WinPath w;
    w.drive = bestDrive;
    std::string rest = text.substr(bestLength);
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) w.names.push_back(String::fromUtf8(rest.substr(start, end - start)).bytes());
        start = end + 1;
    }
    return w.text();
}

}  // namespace host::win32
