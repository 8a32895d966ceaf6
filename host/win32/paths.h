#pragma once
// Windows-style paths on the Linux file system.
//
// The classes spell files the Windows way: drive letters, backslashes, any
// letter case ("DYNdw" and "DYNDW" are one folder). Drive letters map to
// folders through the drive table (drives.h): Z: is the root of the Linux
// file system, so every Linux path has a Windows spelling; C: is a folder of
// ours under the XDG data folder; drives.ini in the host's XDG config folder
// changes them. The Windows directory is a Windows path (default
// "C:\WINDOWS"), settable as key "windows" of section [folders] in the
// host's settings file ($XDG_CONFIG_HOME/discrent-host/host.ini).
//
// Relative paths count from the process's current directory, which is the
// Linux working directory spelled the Windows way.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/string.h"

namespace host::win32 {

// The Linux path of a Windows path. An existing file or folder is found
// whatever the case of its letters (an exact match wins); the part of the
// path that does not exist yet keeps the caller's spelling. Empty for an
// empty path, a network path (\\server\share) or a drive that is not mapped.
std::filesystem::path toNativePath(const String& windowsPath);
// The Windows spelling of a Linux path ("C:\rent\user.ini"); a relative path
// counts from the working directory. The drive whose folder holds the path
// most closely wins, so a file under C:'s folder is spelled with C:. Empty
// when no drive holds the path.
String toWindowsPath(const std::filesystem::path& nativePath);

// A Windows path made absolute and tidy: drive letter in capitals,
// backslashes, no "." or "..", no trailing backslash except at a drive root.
// Nothing for a network path.
std::optional<String> fullWindowsPath(const String& windowsPath);

// Drive folders, in the drive table. setDriveFolder with an empty folder
// removes the drive; a drive without a medium has no folder.
void setDriveFolder(char letter, const std::filesystem::path& folder);
std::optional<std::filesystem::path> driveFolder(char letter);
// Forgets drive and folder settings made in this process and reads the
// settings files again.
void resetPathSettings();

// The Windows directory ("C:\WINDOWS"); its folder is created on first use.
String windowsDirectory();
void setWindowsDirectory(const String& windowsPath);

// The host's settings file: $XDG_CONFIG_HOME/discrent-host/host.ini.
std::filesystem::path hostSettingsFile();

// Installs toNativePath as the host core's resolver of file names
// (host/core/paths.h), so that the runtime's file functions take Windows
// spellings. The program calls it at start.
void installPathResolver();

// Names in one folder, compared the way Windows compares file names:
// ASCII letters without regard to case.
bool sameFileName(std::string_view utf8a, std::string_view utf8b);

}  // namespace host::win32
