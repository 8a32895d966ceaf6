#include "host/win32/kernel32_files.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "host/core/external.h"
#include "host/win32/drives.h"
#include "host/win32/fileattributes.h"
#include "host/win32/files.h"
#include "host/win32/kernel32_dirs.h"
#include "host/win32/paths.h"
#include "host/win32/xdg.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {
constexpr uint32_t ERROR_NOT_READY = 21;
constexpr uint32_t ERROR_BAD_LENGTH = 24;
constexpr uint32_t ERROR_INVALID_NAME = 123;

// A by-reference string buffer gets the text and its terminating zero.
void putText(Value& buffer, const String& text) {
    buffer = Value(String::fromBytes(text.bytes() + '\0'));
}

// The usual answer of a "fill this buffer" entry: the length without the
// zero when it fits, else the size needed and the buffer untouched.
uint32_t fillBuffer(Value& buffer, uint32_t size, const String& text) {
    const auto len = static_cast<uint32_t>(text.size());
    if (size < len + 1) return len + 1;
    putText(buffer, text);
    return len;
}

std::optional<fs::path> pathArg(const Value& v) {
    if (v.isNull()) return std::nullopt;
    auto p = nativePath(v.toString());
    if (!p || p->empty()) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return p;
}

// The drive a root text names: "X:", "X:\" or "X:/"; null means the current folder's drive.
std::optional<char> rootDrive(const Value& v, bool& wellFormed) {
    String text = v.isNull() ? windowsPath(fs::current_path()) : v.toString();
    const std::string& b = text.bytes();
    wellFormed = false;
    if (b.size() < 2 || b[1] != ':') return std::nullopt;
    char c = b[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    if (v.isNull()) {
        wellFormed = true;
    } else {
        wellFormed = b.size() == 2 || (b.size() == 3 && (b[2] == '\\' || b[2] == '/'));
    }
    return c;
}

// The drive with a medium whose folder exists, or the failure already set.
std::optional<Drive> readyDrive(const Value& root) {
    bool wellFormed = false;
    auto letter = rootDrive(root, wellFormed);
    if (!letter || !wellFormed) return setLastError(ERROR_INVALID_NAME), std::nullopt;
    auto d = DriveTable::instance().find(*letter);
    if (!d) return setLastError(ERROR_PATH_NOT_FOUND), std::nullopt;
    std::error_code ec;
    // Drive C's folder of ours is made on first use.
    if (!d->root.empty() && d->root == hostDataDir() / "drive_c") fs::create_directories(d->root, ec);
    if (d->root.empty() || !fs::is_directory(d->root, ec)) return setLastError(ERROR_NOT_READY), std::nullopt;
    return d;
}

void addIfAbsent(std::string_view entry, ExternalEntry fn) {
    auto& reg = ExternalRegistry::instance();
    if (!reg.find("kernel32", entry)) reg.add("kernel32", entry, std::move(fn));
}

Value boolResult(bool ok) {
    if (ok) setLastError(ERROR_SUCCESS);
    return Value(ok);
}

uint32_t clampCount(unsigned long long n) {
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

const bool registered = (registerKernel32FileEntries(), true);
}  // namespace

String systemDirectory() {
    return windowsDirectory() + "\\SYSTEM";
}

void registerKernel32FileEntries() {
    (void)registered;
    auto& reg = ExternalRegistry::instance();

    addIfAbsent("GetTempPathA", [](Args& a) -> Value {
        a.resize(2);
        String t = windowsPath(fs::temp_directory_path());
        if (t.bytes().empty() || t.bytes().back() != '\\') t += "\\";
        return Value(fillBuffer(a[1], a[0].toULong(), t));
    });
    addIfAbsent("GetSystemDirectoryA", [](Args& a) -> Value {
        a.resize(2);
        return Value(fillBuffer(a[0], a[1].toULong(), systemDirectory()));
    });
    addIfAbsent("GetLastError", [](Args&) -> Value { return Value(lastError()); });

    reg.add("kernel32", "CreateDirectoryA", [](Args& a) -> Value {
        a.resize(1);
        auto p = pathArg(a[0]);
        return boolResult(p && createDirectory(*p));
    });
    reg.add("kernel32", "RemoveDirectoryA", [](Args& a) -> Value {
        a.resize(1);
        auto p = pathArg(a[0]);
        return boolResult(p && removeDirectory(*p));
    });
    reg.add("kernel32", "GetFileAttributesA", [](Args& a) -> Value {
        a.resize(1);
        auto p = pathArg(a[0]);
        if (!p) return Value(INVALID_FILE_ATTRIBUTES);
        uint32_t attrs = fileAttributes(*p);
        if (attrs == INVALID_FILE_ATTRIBUTES) setLastError(ERROR_FILE_NOT_FOUND);
        return Value(attrs);
    });
    reg.add("kernel32", "SetFileAttributesA", [](Args& a) -> Value {
        a.resize(2);
        auto p = pathArg(a[0]);
        if (!p) return Value(false);
        if (!setFileAttributes(*p, a[1].toULong())) return setLastError(ERROR_FILE_NOT_FOUND), Value(false);
        return boolResult(true);
    });
    reg.add("kernel32", "CopyFileA", [](Args& a) -> Value {
        a.resize(3);
        auto from = pathArg(a[0]);
        auto to = pathArg(a[1]);
        return boolResult(from && to && copyFile(*from, *to, a[2].toBoolean()));
    });
    reg.add("kernel32", "MoveFileA", [](Args& a) -> Value {
        a.resize(2);
        auto from = pathArg(a[0]);
        auto to = pathArg(a[1]);
        return boolResult(from && to && moveFile(*from, *to, false));
    });
    reg.add("kernel32", "MoveFileExA", [](Args& a) -> Value {
        a.resize(3);
        auto from = pathArg(a[0]);
        auto to = pathArg(a[1]);
        return boolResult(from && to && moveFile(*from, *to, a[2].toULong() & MOVEFILE_REPLACE_EXISTING));
    });
    reg.add("kernel32", "DeleteFileA", [](Args& a) -> Value {
        a.resize(1);
        auto p = pathArg(a[0]);
        return boolResult(p && deleteFile(*p));
    });

    reg.add("kernel32", "GetDriveTypeA", [](Args& a) -> Value {
        a.resize(1);
        bool wellFormed = false;
        auto letter = rootDrive(a[0], wellFormed);
        if (!letter || !wellFormed) return Value(uint32_t{DriveNoRootDir});
        auto d = DriveTable::instance().find(*letter);
        return Value(d ? d->type : uint32_t{DriveNoRootDir});
    });
    // GetDiskFreeSpaceA(root, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters).
    reg.add("kernel32", "GetDiskFreeSpaceA", [](Args& a) -> Value {
        a.resize(5);
        auto d = readyDrive(a[0]);
        if (!d) return Value(false);
        struct statvfs st {};
        if (::statvfs(d->root.c_str(), &st) != 0) return setLastError(ERROR_NOT_READY), Value(false);
        const unsigned long long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
        const unsigned long long cluster = std::max<unsigned long long>(unit, 512);
        const unsigned long long freeBytes = static_cast<unsigned long long>(st.f_bavail) * unit;
        const unsigned long long totalBytes = static_cast<unsigned long long>(st.f_blocks) * unit;
        a[1] = Value(static_cast<uint32_t>(cluster / 512));
        a[2] = Value(uint32_t{512});
        a[3] = Value(clampCount(freeBytes / cluster));
        a[4] = Value(clampCount(totalBytes / cluster));
        return boolResult(true);
    });
    // GetVolumeInformationA(root, volumeName, volumeNameSize, serial, maxComponentLength,
    //                       fileSystemFlags, fileSystemName, fileSystemNameSize).
    reg.add("kernel32", "GetVolumeInformationA", [](Args& a) -> Value {
        a.resize(8);
        auto d = readyDrive(a[0]);
        if (!d) return Value(false);
        if (d->volumeName.size() + 1 > a[2].toULong() || d->fileSystem.size() + 1 > a[7].toULong())
            return setLastError(ERROR_BAD_LENGTH), Value(false);
        putText(a[1], d->volumeName);
        a[3] = Value(d->serial);
        a[4] = Value(uint32_t{255});
        // Case preserved, Unicode names; a CD-ROM is a read-only volume.
        a[5] = Value(uint32_t{0x6} | (d->type == DriveCdrom ? uint32_t{0x80000} : uint32_t{0}));
        putText(a[6], d->fileSystem);
        return boolResult(true);
    });
}

}  // namespace host::win32
