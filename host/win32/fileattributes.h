#pragma once
// Windows file attributes (read-only, hidden, system, archive) kept for
// every file and folder.
//
// Linux has no such bits, so each folder keeps them in a hidden sidecar
// file ".win32-attributes" beside its entries: one line
// "<bits>\t<identity>\t<name>" per entry whose attributes differ from the
// default (archive for a file, nothing for a folder). The sidecar is
// rewritten atomically under a lock on the folder, so that two processes
// setting attributes lose neither change. An entry holds only for the file
// it was written for (its inode and birth time): a name deleted and made again outside the host
// starts with the default, and entries of names that no longer exist are
// dropped on the next write. Renames through the host keep the attributes. A file whose owner-write permission is off
// also reads as read-only. The host's file layer obeys the read-only bit: such a file cannot be opened for writing,
// overwritten, replaced or deleted through it.
#include <cstdint>
#include <filesystem>

namespace host::win32 {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The name of the sidecar in every folder.
inline constexpr const char* kAttributeSidecar = ".win32-attributes";

// The attributes of a file or folder, or INVALID_FILE_ATTRIBUTES when nothing has that name.
uint32_t fileAttributes(const std::filesystem::path& path);
// Sets read-only, hidden, system and archive as `attributes` gives them
// (other bits are ignored); false when nothing has that name.
bool setFileAttributes(const std::filesystem::path& path, uint32_t attributes);
bool isReadOnly(const std::filesystem::path& path);

// Bookkeeping of the file layer.
void forgetAttributes(const std::filesystem::path& path);  // after a delete
// After a rename: the attributes follow the file.
void moveAttributes(const std::filesystem::path& from, const std::filesystem::path& to);
// After a write or a copy: `path` gets `attributes` with the archive bit set.
void setWrittenAttributes(const std::filesystem::path& path, uint32_t attributes = FILE_ATTRIBUTE_ARCHIVE);

}  // namespace host::win32
