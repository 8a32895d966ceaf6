#pragma once
// The registry stand-in: a file-backed store of keys and string values.
// Key paths are spelled as the runtime's RegistryGet/RegistrySet take them
// ("HKEY_CURRENT_USER\Software\ODBC\ODBC.INI\MORAVINE"), matched without
// regard to case. The HKEY_LOCAL_MACHINE part can be made read-only, so that
// a write there fails as it does for a user without the right.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/string.h"

namespace host::win32 {

class Registry {
public:
    static Registry& instance();
    // Where the store lives (a file); the default is in the user's XDG data folder.
    void open(const std::filesystem::path& file);
    const std::filesystem::path& file() const;
    void setLocalMachineReadOnly(bool readOnly);
    bool localMachineReadOnly() const;
    // $XDG_DATA_HOME/discrent-host/registry.ini (~/.local/share/… without the variable).
    static std::filesystem::path defaultFile();

    // The runtime's RegistryGet for a string value: 1 and the value, or -1.
    int get(const String& key, const String& valueName, String& value) const;
    // The runtime's RegistrySet for a string value (REG_SZ): 1, or -1.
    int set(const String& key, const String& valueName, const String& value);
    // The runtime's RegistryDelete: the value, or with an empty name the key
    // and every key below it. 1, or -1 when there is nothing to delete.
    int deleteKey(const String& key, const String& valueName = String());
    std::vector<String> valueNames(const String& key) const;

private:
    Registry();
    struct Impl;
    Impl* impl_;
};

// The runtime's built-ins of the same names, on the process's registry.
// Every write is stored at once (atomically: a kill leaves the old store or
// the new one); another process's writes are seen at the next read.
int RegistryGet(const String& key, const String& valueName, String& value);
int RegistrySet(const String& key, const String& valueName, const String& value);
int RegistryDelete(const String& key, const String& valueName);

}  // namespace host::win32
