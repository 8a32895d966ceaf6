#include "host/core/builtins_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/core/fdio.h"
#include "host/core/paths.h"
#include "host/core/sharelock.h"

namespace host {
namespace {

struct OpenFile {
    int fd = -1;
    int lockFd = -1;  // its own open file description, carrying the locks
    FileMode mode = FileMode::LineMode;
    FileAccess access = FileAccess::Read;
    bool denyRead = false, denyWrite = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string buf;  // read ahead
    std::size_t pos = 0;
};

std::mutex filesMutex;
std::map<int, OpenFile>& files() {
    static std::map<int, OpenFile> f;
    return f;
}

void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

// Makes sure unread bytes are buffered; false at the end of the file or on error.
bool fill(OpenFile& f, bool& error) {
    if (f.pos < f.buf.size()) return true;
    f.buf.resize(65536);
    f.pos = 0;
    ssize_t n;
    do n = ::read(f.fd, f.buf.data(), f.buf.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        error = n < 0;
        f.buf.clear();
        return false;
    }
    f.buf.resize(static_cast<std::size_t>(n));
    return true;
}

OpenFile* find(int file) {
    auto it = files().find(file);
    return it == files().end() ? nullptr : &it->second;
}

// One read's bytes; the result code (count, kFileEnd or -1).
int readChunk(int file, std::string& out, bool lineAllowed) {
    std::lock_guard lock(filesMutex);
    OpenFile* f = find(file);
    if (!f || f->access != FileAccess::Read) return -1;
    if (f->mode == FileMode::LineMode && !lineAllowed) return -1;
    bool error = false;
    out.clear();
    if (!fill(*f, error)) return error ? -1 : kFileEnd;
    if (f->mode == FileMode::StreamMode) {
        while (out.size() < static_cast<std::size_t>(kFileChunk) && fill(*f, error)) {
            std::size_t k = std::min(f->buf.size() - f->pos, static_cast<std::size_t>(kFileChunk) - out.size());
            out.append(f->buf, f->pos, k);
            f->pos += k;
        }
        if (error && out.empty()) return -1;
        return static_cast<int>(out.size());
    }
    while (out.size() < static_cast<std::size_t>(kFileChunk) && fill(*f, error)) {
        const char* start = f->buf.data() + f->pos;
        std::size_t avail = std::min(f->buf.size() - f->pos, static_cast<std::size_t>(kFileChunk) - out.size());
        std::size_t k = 0;
        while (k < avail && start[k] != '\r' && start[k] != '\n') ++k;
        out.append(start, k);
        f->pos += k;
        if (k < avail) {
            // A line end: CR LF, a lone CR or a lone LF.
            char c = f->buf[f->pos++];
            if (c == '\r' && fill(*f, error) && f->buf[f->pos] == '\n') ++f->pos;
            break;
        }
    }
    if (error && out.empty()) return -1;
    return static_cast<int>(out.size());
}

int writeChunk(int file, const std::string& data) {
    std::lock_guard lock(filesMutex);
    OpenFile* f = find(file);
    if (!f || f->access != FileAccess::Write) return -1;
    std::size_t n = std::min(data.size(), static_cast<std::size_t>(kFileChunk));
    std::string bytes = data.substr(0, n);
    if (f->mode == FileMode::LineMode) bytes += "\r\n";
    if (!writeAllFd(f->fd, bytes)) return -1;
    return static_cast<int>(n);
}

}  // namespace

static FileWriteGuard& writeGuard() {
    static FileWriteGuard g;
    return g;
}

void setFileWriteGuard(FileWriteGuard guard) { writeGuard() = std::move(guard); }

int FileOpen(const String& name, FileMode mode, FileAccess access, FileLock lock, WriteMode write) {
    if (name.empty()) return -1;
    std::filesystem::path path = resolvePath(name);
    if (access == FileAccess::Write && writeGuard()) {
        struct stat existing {};
        if (::stat(path.c_str(), &existing) == 0 && !writeGuard()(path)) return -1;
    }
    int fd = access == FileAccess::Read ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                                        : ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    OpenFile f;
    f.fd = fd;
    f.mode = mode;
    f.access = access;
    f.denyRead = lock == FileLock::LockReadWrite || lock == FileLock::LockRead;
    f.denyWrite = lock == FileLock::LockReadWrite || lock == FileLock::LockWrite;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    const sharelock::Share share{access == FileAccess::Read, access == FileAccess::Write, f.denyRead, f.denyWrite};

    std::lock_guard guard(filesMutex);
    for (auto& [h, o] : files()) {
        if (o.dev != f.dev || o.ino != f.ino) continue;
        if (sharelock::conflicts(share, {o.access == FileAccess::Read, o.access == FileAccess::Write, o.denyRead,
                                         o.denyWrite})) {
            ::close(fd);
            return -1;
        }
    }
    // The lock description is opened through the open file itself, so that
    // it is the same file even if the name changed meanwhile.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    f.lockFd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.lockFd < 0) f.lockFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.lockFd >= 0) {
        if (!sharelock::take(f.lockFd, share)) {
            // A file system without such locks: only the table of this process guards it.
            closeQuietly(f.lockFd);
            f.lockFd = -1;
        } else if (sharelock::clashes(f.lockFd, share)) {
            ::close(f.lockFd);
            ::close(fd);
            return -1;
        }
    }
    if (share.writes) {
        bool ok = write == WriteMode::Replace ? ftruncate(fd, 0) == 0 : lseek(fd, 0, SEEK_END) >= 0;
        if (!ok) {
            closeQuietly(f.lockFd);
            ::close(fd);
            return -1;
        }
    }
    int handle = 1;
    while (files().count(handle)) ++handle;
    files().emplace(handle, std::move(f));
    return handle;
}

int FileRead(int file, String& text) {
    std::string out;
    int r = readChunk(file, out, true);
    if (r >= 0) text = String::fromBytes(std::move(out));
    return r;
}

int FileRead(int file, Blob& data) {
    std::string out;
    int r = readChunk(file, out, false);
    if (r >= 0) data.bytes = std::move(out);
    return r;
}

int FileWrite(int file, const String& text) {
    return writeChunk(file, text.bytes());
}
int FileWrite(int file, const Blob& data) {
    return writeChunk(file, data.bytes);
}

int FileClose(int file) {
    std::lock_guard guard(filesMutex);
    auto it = files().find(file);
    if (it == files().end()) return -1;
    closeQuietly(it->second.lockFd);
    int rc = ::close(it->second.fd);
    files().erase(it);
    return rc == 0 ? 1 : -1;
}

bool FileExists(const String& name) {
    if (name.empty()) return false;
    struct stat st {};
    return ::stat(resolvePath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

long FileLength(const String& name) {
    if (name.empty()) return -1;
    struct stat st {};
    if (::stat(resolvePath(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

bool FileDelete(const String& name) {
    if (name.empty()) return false;
    std::filesystem::path path = resolvePath(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (writeGuard() && !writeGuard()(path)) return false;
    std::lock_guard guard(filesMutex);
    for (auto& [h, o] : files())
        if (o.dev == st.st_dev && o.ino == st.st_ino) return false;
    int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        bool held = sharelock::heldElsewhere(probe, sharelock::kReading, 2);  // reading or writing
        ::close(probe);
        if (held) return false;
    }
    return ::unlink(path.c_str()) == 0;
}

}  // namespace host
