#include "rental/shell/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "host/win32/profile.h"

namespace rental {
namespace fs = std::filesystem;

namespace {
fs::path& overrideFile() {
    static fs::path p;
    return p;
}

host::String value(std::string_view section, std::string_view key, const char* fallback) {
    fs::path file = settingsFile();
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // The file holds the database password: nobody else may read it.
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
        if (std::optional<std::string> v = host::win32::readProfileValue(file, section, key); v && !v->empty())
            return host::String(*v);
    }
    return host::String(fallback);
}
}  // namespace

fs::path settingsFile() {
    if (!overrideFile().empty()) return overrideFile();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return fs::path(xdg) / "discrent" / "discrent.ini";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".config" / "discrent" / "discrent.ini";
}

void setSettingsFile(const fs::path& file) {
    overrideFile() = file;
}

host::String databasePassword() {
    return value("database", "password", "tulmobark");
}

host::String contactAddress() {
    return value("contact", "address", "cd@example.com");
}

host::String creditLine() {
    return value("statusbar", "credit", "Vessane音像出租管理系统");
}

}  // namespace rental
