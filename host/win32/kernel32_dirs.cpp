#include "host/win32/kernel32_dirs.h"

#include <mutex>

#include "host/core/external.h"
#include "host/win32/outbuffer.h"
#include "host/win32/paths.h"

namespace host::win32 {
namespace fs = std::filesystem;

namespace {
std::mutex programMutex;
fs::path programOverride;

// The text and its NUL when they fit, else the size needed.
uint32_t copyOut(const std::string& text, Value& buffer, uint32_t size) {
    if (text.empty()) return 0;
    auto needed = static_cast<uint32_t>(text.size() + 1);
    if (size < needed || !writeStringBuffer(buffer, text)) return needed;
    return needed - 1;
}

const bool registered = [] {
    auto& r = ExternalRegistry::instance();
    r.add("kernel32", "GetCurrentDirectoryA",
          [](Args& a) { return Value(GetCurrentDirectoryA(a.at(0).toULong(), a.at(1))); });
    r.add("kernel32", "GetWindowsDirectoryA",
          [](Args& a) { return Value(GetWindowsDirectoryA(a.at(0), a.at(1).toULong())); });
    r.add("kernel32", "GetModuleFileNameA",
          [](Args& a) { return Value(GetModuleFileNameA(a.at(0).toULong(), a.at(1), a.at(2).toULong())); });
    return true;
}();
}  // namespace

fs::path programFile() {
    {
        std::lock_guard g(programMutex);
        if (!programOverride.empty()) return programOverride;
    }
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

void setProgramFile(const fs::path& file) {
    std::lock_guard g(programMutex);
    programOverride = file.empty() ? fs::path() : fs::absolute(file);
}

uint32_t GetCurrentDirectoryA(uint32_t bufferLength, Value& buffer) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return 0;
    return copyOut(toWindowsPath(cwd).bytes(), buffer, bufferLength);
}

uint32_t GetWindowsDirectoryA(Value& buffer, uint32_t size) {
    return copyOut(windowsDirectory().bytes(), buffer, size);
}

uint32_t GetModuleFileNameA(uint32_t module, Value& buffer, uint32_t size) {
    (void)module;
    std::string path = toWindowsPath(programFile()).bytes();
    if (path.empty() || size == 0 || buffer.isNull()) return 0;
    if (path.size() < size) {
        writeStringBuffer(buffer, path);
        return static_cast<uint32_t>(path.size());
    }
    // Cut to the buffer, NUL included, as Windows does.
    writeStringBuffer(buffer, std::string_view(path).substr(0, size - 1));
    return size;
}

}  // namespace host::win32
