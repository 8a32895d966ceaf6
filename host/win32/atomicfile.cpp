#include "host/win32/atomicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host::win32 {
namespace fs = std::filesystem;

namespace {

// Temporary file, rename; with `durable` both the data and the rename reach the disk first.
bool replaceFile(const fs::path& file, const std::string& contents, std::string* error, bool durable) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + " " + file.string() + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::string tmpl = file.string() + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail("cannot create a temporary file for");
    // Keep the permissions of the file being replaced; mkstemp gives 0600.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    bool ok = writeAllFd(fd, contents) && (!durable || ::fsync(fd) == 0);
    int saved = errno;
    ::close(fd);
    if (!ok || ::rename(tmpl.c_str(), file.c_str()) != 0) {
        if (ok) saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("cannot write");
    }
    if (!durable) return true;
    // Make the rename itself durable.
    int dfd = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& file, const std::string& contents, std::string* error) {
    return replaceFile(file, contents, error, true);
}

bool writeShortLivedFile(const fs::path& file, const std::string& contents) {
    return replaceFile(file, contents, nullptr, false);
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

FileLock::FileLock(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fd_ = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace host::win32
