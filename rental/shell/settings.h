#pragma once
// The rental application's own settings: the database password, the
// contact address behind the main window's link and the credit line of its
// status bar. They live in $XDG_CONFIG_HOME/discrent/discrent.ini
// ([database] password, [contact] address, [statusbar] credit), a file kept
// readable by its owner only. Missing entries take the shipped defaults.
#include <filesystem>

#include "host/core/string.h"

namespace rental {

std::filesystem::path settingsFile();
// Overrides the file (tests); an empty path goes back to the default.
void setSettingsFile(const std::filesystem::path& file);

host::String databasePassword();
host::String contactAddress();
host::String creditLine();

}  // namespace rental
