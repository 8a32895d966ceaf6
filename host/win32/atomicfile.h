#pragma once
// Whole-file writes that a kill or a crash cannot leave half done: the new
// contents go to a temporary file beside the target, are flushed to disk and
// then renamed over it. Readers see the old file or the new one, never a mix.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/fdio.h"

namespace host::win32 {

// Writes all of `bytes` to a file descriptor, going on after interruptions.
using host::writeAllFd;

// True on success; on failure the target is untouched and `error` (if given) says why.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string* error = nullptr);
// The same replacement for a file that lives no longer than the processes
// reading it (the runtime folder): readers still see old or new, but nothing
// waits for the disk, which costs milliseconds on every write.
bool writeShortLivedFile(const std::filesystem::path& file, const std::string& contents);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// An exclusive advisory lock on "<file>.lock", held while the object lives,
// so that two processes updating the same store do not lose each other's work.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace host::win32
