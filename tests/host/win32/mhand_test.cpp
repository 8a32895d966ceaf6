#include "host/win32/mhand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "host/core/external.h"
#include "win32_fixture.h"

namespace host::win32 {
namespace {

Value call(const char* library, const char* entry, Args& args) {
    const ExternalEntry* fn = ExternalRegistry::instance().find(library, entry);
    EXPECT_NE(nullptr, fn) << entry;
    return fn ? (*fn)(args) : Value();
}

TEST(Mhand, SetPaperSize) {
    resetDefaultPrinterPaper();
    const struct {
        uint16_t width, height, orient;
        int result;
    } cases[] = {
        {2100, 2970, 1, 1}, {2970, 2100, 2, 1}, {0, 2970, 1, 0}, {2100, 0, 2, 0}, {2100, 2970, 3, 0},
    };
    for (const auto& c : cases) {
        Args a{Value(c.width), Value(c.height), Value(c.orient)};
        EXPECT_EQ(c.result, call("mhand", "SetPaperSize", a).toLong()) << c.width << "x" << c.height << "/" << c.orient;
    }
    // A refused size leaves the last one set.
    EXPECT_EQ((PaperSize{2970, 2100, 2}), defaultPrinterPaper());
}

class MhandFiles : public testing::Win32Fixture {};

TEST_F(MhandFiles, GetFileDateTime) {
    setDriveFolder('C', root_ / "c");
    writeFile(root_ / "c" / "p.dbf", "x");
    std::tm mod{};
    mod.tm_year = 2003 - 1900, mod.tm_mon = 0, mod.tm_mday = 31, mod.tm_hour = 23, mod.tm_min = 5, mod.tm_sec = 9;
    mod.tm_isdst = -1;
    std::tm acc = mod;
    acc.tm_mon = 1, acc.tm_mday = 1, acc.tm_hour = 8;
    struct timespec times[2] = {{std::mktime(&acc), 0}, {std::mktime(&mod), 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, (root_ / "c" / "p.dbf").c_str(), times, 0));

    const struct {
        const char* file;
        uint32_t mode;
        bool ok;
        const char *date, *time;
    } cases[] = {
        {"C:\\p.dbf", 0, true, "2003-01-31", "23:05:09"},
        {"C:\\p.dbf", 2, true, "2003-02-01", "08:05:09"},
        {"C:\\p.dbf", 3, false, "", ""},
        {"C:\\none.dbf", 0, false, "", ""},
    };
    for (const auto& c : cases) {
        Args a{Value(c.file), Value(c.mode), Value(String(std::string(10, ' '))), Value(String(std::string(8, ' ')))};
        EXPECT_EQ(c.ok, call("mhand", "GetFileDateTime", a).toBoolean()) << c.file << " " << c.mode;
        if (!c.ok) continue;
        std::string d = a[2].toString().bytes(), t = a[3].toString().bytes();
        EXPECT_EQ(c.date, d.substr(0, d.find('\0')));
        EXPECT_EQ(c.time, t.substr(0, t.find('\0')));
    }
}

}  // namespace
}  // namespace host::win32
