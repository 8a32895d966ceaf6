#include "host/win32/mhand.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "host/core/external.h"
#include "host/win32/drives.h"
#include "host/win32/files.h"

namespace host::win32 {
namespace {
std::optional<PaperSize>& paper() {
    static std::optional<PaperSize> p;
    return p;
}

std::optional<struct timespec> fileTime(const std::filesystem::path& p, uint32_t mode) {
    struct statx sx {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return std::nullopt;
    struct statx_timestamp t {};
    switch (mode) {
        case 0:
            t = sx.stx_mtime;
            break;
        case 1:
            t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
            break;
        case 2:
            t = sx.stx_atime;
            break;
        default:
            return std::nullopt;
    }
    struct timespec ts {};
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return ts;
}

const bool registered = (registerMhandEntries(), true);
}  // namespace

std::optional<PaperSize> defaultPrinterPaper() {
    return paper();
}
void resetDefaultPrinterPaper() {
    paper().reset();
}

void registerMhandEntries() {
    (void)registered;
    auto& reg = ExternalRegistry::instance();
    reg.add("mhand", "SetPaperSize", [](Args& a) -> Value {
        a.resize(3);
        PaperSize p{a[0].toUInt(), a[1].toUInt(), a[2].toUInt()};
        if (p.width == 0 || p.height == 0 || (p.orient != 1 && p.orient != 2)) return Value(int16_t{0});
        paper() = p;
        return Value(int16_t{1});
    });
    reg.add("mhand", "GetFileDateTime", [](Args& a) -> Value {
        a.resize(4);
        if (a[0].isNull()) return Value(false);
        auto path = nativePath(a[0].toString());
        if (!path || path->empty()) return Value(false);
        auto ts = fileTime(*path, a[1].toULong());
        if (!ts) return Value(false);
        struct tm tm {};
        time_t sec = ts->tv_sec;
        if (!::localtime_r(&sec, &tm)) return Value(false);
        char date[48], time[48];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        a[2] = Value(String::fromBytes(std::string(date) + '\0'));
        a[3] = Value(String::fromBytes(std::string(time) + '\0'));
        return Value(true);
    });
}

}  // namespace host::win32
