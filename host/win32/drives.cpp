#include "host/win32/drives.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>

#include "host/core/names.h"
#include "host/win32/paths.h"
#include "host/win32/xdg.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A stable serial for a drive whose folder gives none: FNV-1a of the folder's name.
uint32_t serialOf(const fs::path& root) {
    uint32_t h = 2166136261u;
    for (unsigned char c : root.string()) h = (h ^ c) * 16777619u;
    return h;
}

uint32_t fsSerial(const fs::path& root) {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) == 0 && st.f_fsid != 0) return static_cast<uint32_t>(st.f_fsid);
    return serialOf(root);
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::optional<uint32_t> typeNamed(const std::string& s) {
    static const std::map<std::string, uint32_t> names = {{"removable", DriveRemovable},
                                                          {"fixed", DriveFixed},
                                                          {"remote", DriveRemote},
                                                          {"cdrom", DriveCdrom},
                                                          {"ramdisk", DriveRamdisk}};
    auto it = names.find(lowerName(s));
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Where drive C: of the default table lives; created when first used.
fs::path defaultCRoot() {
    return hostDataDir() / "drive_c";
}
}  // namespace

DriveTable& DriveTable::instance() {
    static DriveTable t;
    return t;
}

DriveTable::DriveTable() {
    reset();
}

void DriveTable::reset() {
    drives_.clear();
    Drive c;
    c.letter = 'C';
    c.root = defaultCRoot();
    c.serial = serialOf(c.root);
    drives_.push_back(c);
    Drive z;
    z.letter = 'Z';
    z.root = "/";
    z.serial = fsSerial("/");
    drives_.push_back(z);
    const fs::path ini = hostConfigDir() / "drives.ini";
    std::error_code ec;
    if (fs::exists(ini, ec)) load(ini);
}

bool DriveTable::load(const fs::path& iniFile) {
    std::ifstream in(iniFile);
    if (!in) return false;
    std::vector<Drive> table;
    Drive* cur = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string name = trim(line.substr(1, line.size() - 2));
            cur = nullptr;
            if (name.size() >= 1 && isLetter(name[0]) && (name.size() == 1 || name.substr(1) == ":")) {
                table.push_back(Drive{upper(name[0]), DriveFixed, {}, {}, 0, "NTFS"});
                cur = &table.back();
            }
            continue;
        }
        auto eq = line.find('=');
        if (!cur || eq == std::string::npos) continue;
        std::string key = lowerName(trim(line.substr(0, eq)));
        std::string value = trim(line.substr(eq + 1));
        if (auto sc = value.find(" ;"); sc != std::string::npos) value = trim(value.substr(0, sc));
        if (key == "type") {
            if (auto t = typeNamed(value)) cur->type = *t;
        } else if (key == "root") {
            cur->root = value;
        } else if (key == "volume") {
            cur->volumeName = String(value);
        } else if (key == "serial") {
            cur->serial = static_cast<uint32_t>(std::stoul(value.empty() ? "0" : value, nullptr, 16));
        } else if (key == "filesystem") {
            cur->fileSystem = String(value);
        }
    }
    for (auto& d : table)
        if (d.serial == 0 && !d.root.empty()) d.serial = serialOf(d.root);
    drives_ = std::move(table);
    std::sort(drives_.begin(), drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return true;
}

void DriveTable::set(const Drive& drive) {
    Drive d = drive;
    d.letter = upper(d.letter);
    remove(d.letter);
    drives_.push_back(d);
    std::sort(drives_.begin(), drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
}

void DriveTable::remove(char letter) {
    letter = upper(letter);
    std::erase_if(drives_, [&](const Drive& d) { return d.letter == letter; });
}

void DriveTable::clear() {
    drives_.clear();
}

std::optional<Drive> DriveTable::find(char letter) const {
    letter = upper(letter);
    for (const auto& d : drives_)
        if (d.letter == letter) return d;
    return std::nullopt;
}

std::vector<Drive> DriveTable::all() const {
    return drives_;
}

std::optional<fs::path> nativePath(const String& windows) {
    fs::path p = toNativePath(windows);
    if (p.empty()) return std::nullopt;
    return p;
}

String windowsPath(const fs::path& native) {
    String w = toWindowsPath(native);
    if (!w.empty()) return w;
    std::error_code ec;
    std::string s = (native.is_absolute() ? native : fs::absolute(native, ec)).lexically_normal().string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return String(s);
}

}  // namespace host::win32
