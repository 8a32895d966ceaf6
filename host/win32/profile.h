#pragma once
// Profile (INI) files with the Windows rules: sections in square brackets,
// "key=value" lines, section and key names matched without regard to case,
// the first of two equal sections or keys counts, blanks around keys and
// values are dropped, and a value in quotes loses them. A missing file,
// section or key gives the caller's default. Files are named the Windows
// way (see paths.h): the file name itself is matched without regard to case,
// and a name without a folder is a file of the current directory.
//
// Names and values are code page 936 bytes, as the file holds them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/string.h"

namespace host::win32 {

// The runtime's ProfileString: the value, `defaultValue` when the file, the
// section or the key is missing, the empty string when the file cannot be read.
String ProfileString(const String& file, const String& section, const String& key, const String& defaultValue);
// The runtime's ProfileInt: the value as an integer; `defaultValue` when the
// file, section or key is missing or the value is not a whole number; -1 when
// the file cannot be read. The number is taken as the runtime's integer (16 bits).
int16_t ProfileInt(const String& file, const String& section, const String& key, int16_t defaultValue);
// The runtime's SetProfileString: 1, or -1 when the file cannot be written
// (its folder is missing, no right) or a name or value would break the file
// (a line break, a key with "=", a section with "]"). Creates the file and the
// section when missing; keeps every other line, comments included; the file
// is replaced atomically, so a kill leaves the old file or the new one.
int SetProfileString(const String& file, const String& section, const String& key, const String& value);

// The same on a Linux path, for the host's own settings files.
std::optional<std::string> readProfileValue(const std::filesystem::path& file, std::string_view section,
                                            std::string_view key);
// 1 or -1 as SetProfileString.
int writeProfileValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace host::win32
