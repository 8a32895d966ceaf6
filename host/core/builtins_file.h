#pragma once
// The runtime's file built-ins. A file is opened in line mode (a read gives
// one line without its CR/LF, a write adds CR LF) or stream mode (bytes as
// they are). One read or write moves at most 32,765 bytes. Names go through
// host::resolvePath.
//
// Locks are the runtime's share modes, kept across processes (open file
// description locks) and within the process (a table of open files): an
// open is refused when it wants to read a file that another open denies
// reading, or to write one that another denies writing, or when it denies
// what another open already does.
#include <filesystem>
#include <functional>

#include "host/core/value.h"

namespace host {

enum class FileMode { LineMode, StreamMode };
enum class FileAccess { Read, Write };
// What others may not do while the file is open.
enum class FileLock { LockReadWrite, LockRead, LockWrite, Shared };
enum class WriteMode { Append, Replace };

constexpr long kFileChunk = 32765;  // bytes one FileRead or FileWrite moves at most
constexpr int kFileEnd = -100;      // FileRead at the end of the file

// A handle (1 or more), or -1 when the file cannot be opened: missing for
// reading, missing folder, a folder, no access, or held by a lock. Writing
// creates a missing file; Replace empties it (only once the open is granted).
int FileOpen(const String& name, FileMode mode = FileMode::LineMode, FileAccess access = FileAccess::Read,
             FileLock lock = FileLock::LockReadWrite, WriteMode write = WriteMode::Append);
// Line mode: the next line without its line end (CR LF, CR or LF); 0 for an
// empty line; a line longer than 32,765 bytes comes in several reads.
// Stream mode: up to 32,765 bytes. kFileEnd at the end, -1 for a bad handle
// or a file opened for writing.
int FileRead(int file, String& text);
int FileRead(int file, Blob& data);  // stream mode only; -1 in line mode
// The number of bytes written (the CR LF of line mode not counted); at
// most 32,765 are taken from the data. -1 for a bad handle, a file opened
// for reading, or a failed write.
int FileWrite(int file, const String& text);
int FileWrite(int file, const Blob& data);
// 1, or -1 for a handle that is not open.
int FileClose(int file);

bool FileExists(const String& name);  // a file (not a folder) of that name exists
// False when the file is missing, is a folder, or is open (here or in
// another process), as the runtime's platform refuses to delete an open file.
bool FileDelete(const String& name);
long FileLength(const String& name);  // bytes, or -1 when there is no such file

// A check that the Windows stand-in installs: false refuses to write to or
// delete an existing file (a read-only one). None by default.
using FileWriteGuard = std::function<bool(const std::filesystem::path&)>;
void setFileWriteGuard(FileWriteGuard guard);

}  // namespace host
