#pragma once
// kernel32's file, folder and disk entries as the host's stand-ins,
// registered in host::ExternalRegistry under "kernel32" when the library
// loads: CreateDirectoryA, RemoveDirectoryA, GetTempPathA,
// GetSystemDirectoryA, SetFileAttributesA, GetFileAttributesA, CopyFileA,
// MoveFileA, MoveFileExA, DeleteFileA, GetDiskFreeSpaceA,
// GetVolumeInformationA, GetDriveTypeA and GetLastError. The current and
// Windows directories and the program's own path are kernel32_dirs.h's.
#include <cstdint>
#include <filesystem>

#include "host/core/string.h"

namespace host::win32 {

// The system folder: "SYSTEM" in the Windows directory.
String systemDirectory();

// MoveFileEx flags.
inline constexpr uint32_t MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr uint32_t MOVEFILE_COPY_ALLOWED = 0x2;

// Registers the entries (done at load time; again after a test replaced them).
void registerKernel32FileEntries();

}  // namespace host::win32
