#include "host/win32/fileattributes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>

#include "host/core/builtins_file.h"
#include "host/win32/atomicfile.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {
constexpr uint32_t kStored =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// An entry holds for the file it was written for: a name that now belongs
// to another file (deleted and made again outside the host) starts afresh.
struct Entry {
    uint32_t bits = 0;
    std::string identity;  // empty: the file that has the name now
};

// A file's identity for as long as it lives: its inode and, where the file
// system keeps it, its birth time (an inode number is soon given again).
std::string identityOf(const fs::path& p) {
    struct statx sx {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_INO | STATX_BTIME, &sx) != 0) return {};
    std::string id = std::to_string(sx.stx_ino);
    if (sx.stx_mask & STATX_BTIME)
        id += "." + std::to_string(sx.stx_btime.tv_sec) + "." + std::to_string(sx.stx_btime.tv_nsec);
    return id;
}
using Entries = std::map<std::string, Entry>;

fs::path folderOf(const fs::path& p) {
    fs::path f = p.parent_path();
    return f.empty() ? fs::path(".") : f;
}

std::string nameOf(const fs::path& p) {
    fs::path n = p.filename();
    if (n.empty()) n = p.parent_path().filename();  // "dir/" names dir
    return n.string();
}

Entries readSidecar(const fs::path& folder) {
    Entries e;
    auto text = readWholeFile(folder / kAttributeSidecar);
    if (!text) return e;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        auto tab2 = line.find('\t', tab + 1);
        try {
            Entry en;
            en.bits = static_cast<uint32_t>(std::stoul(line.substr(0, tab))) & kStored;
            if (tab2 != std::string::npos) en.identity = line.substr(tab + 1, tab2 - tab - 1);
            e[line.substr(tab2 == std::string::npos ? tab + 1 : tab2 + 1)] = en;
        } catch (...) {
        }
    }
    return e;
}

// Holds the folder's lock while the sidecar is read, changed and written.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// The runtime's FileOpen and FileDelete obey the read-only bit too.
const bool guarded = (host::setFileWriteGuard([](const fs::path& p) { return !isReadOnly(p); }), true);

uint32_t defaultBits(bool directory) {
    return directory ? 0 : FILE_ATTRIBUTE_ARCHIVE;
}

template <class F>
bool updateSidecar(const fs::path& folder, F&& change) {
    FolderLock lock(folder);
    Entries e = readSidecar(folder);
    change(e);
    std::error_code ec;
    std::string out;
    for (auto it = e.begin(); it != e.end();) {
        struct stat st {};
        Entry& en = it->second;
        const fs::path file = folder / it->first;
        const std::string id = ::stat(file.c_str(), &st) == 0 ? identityOf(file) : std::string();
        if (id.empty() || (!en.identity.empty() && en.identity != id) || en.bits == defaultBits(S_ISDIR(st.st_mode))) {
            it = e.erase(it);
            continue;
        }
        en.identity = id;
        out += std::to_string(en.bits) + "\t" + en.identity + "\t" + it->first + "\n";
        ++it;
    }
    const fs::path side = folder / kAttributeSidecar;
    if (out.empty()) {
        fs::remove(side, ec);
        return true;
    }
    return writeFileAtomically(side, out);
}
}  // namespace

uint32_t fileAttributes(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    const bool dir = S_ISDIR(st.st_mode);
    const std::string name = nameOf(path);
    if (name == kAttributeSidecar) return INVALID_FILE_ATTRIBUTES;
    Entries e = readSidecar(folderOf(path));
    auto it = e.find(name);
    const bool holds = it != e.end() && (it->second.identity.empty() || it->second.identity == identityOf(path));
    uint32_t bits = holds ? it->second.bits : defaultBits(dir);
    if (!dir && !(st.st_mode & S_IWUSR)) bits |= FILE_ATTRIBUTE_READONLY;
    if (dir) bits |= FILE_ATTRIBUTE_DIRECTORY;
    if (bits == 0) bits = FILE_ATTRIBUTE_NORMAL;
    return bits;
}

bool isReadOnly(const fs::path& path) {
    (void)guarded;
    uint32_t a = fileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY);
}

bool setFileAttributes(const fs::path& path, uint32_t attributes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || nameOf(path) == kAttributeSidecar) return false;
    const uint32_t bits = attributes & kStored;
    // A read-only bit that came from the permissions is cleared there.
    if (!S_ISDIR(st.st_mode) && !(bits & FILE_ATTRIBUTE_READONLY) && !(st.st_mode & S_IWUSR))
        if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return false;
    const std::string name = nameOf(path);
    return updateSidecar(folderOf(path), [&](Entries& e) { e[name] = Entry{bits, {}}; });
}

void forgetAttributes(const fs::path& path) {
    const std::string name = nameOf(path);
    updateSidecar(folderOf(path), [&](Entries& e) { e.erase(name); });
}

void moveAttributes(const fs::path& from, const fs::path& to) {
    const fs::path ff = folderOf(from), tf = folderOf(to);
    const std::string fn = nameOf(from), tn = nameOf(to);
    Entries src = readSidecar(ff);
    auto it = src.find(fn);
    std::optional<Entry> bits;
    if (it != src.end()) bits = it->second;  // the same file after a rename
    std::error_code ec;
    if (fs::equivalent(ff, tf, ec)) {
        updateSidecar(ff, [&](Entries& e) {
            e.erase(fn);
            if (bits)
                e[tn] = *bits;
            else
                e.erase(tn);
        });
        return;
    }
    updateSidecar(ff, [&](Entries& e) { e.erase(fn); });
    updateSidecar(tf, [&](Entries& e) {
        if (bits)
            e[tn] = *bits;
        else
            e.erase(tn);
    });
}

void setWrittenAttributes(const fs::path& path, uint32_t attributes) {
    const std::string name = nameOf(path);
    const uint32_t bits = (attributes & kStored) | FILE_ATTRIBUTE_ARCHIVE;
    updateSidecar(folderOf(path), [&](Entries& e) { e[name] = Entry{bits, {}}; });
}

}  // namespace host::win32
