#include "host/win32/paths.h"

#include <gtest/gtest.h>

#include "host/core/paths.h"
#include "host/win32/xdg.h"
#include "win32_fixture.h"

namespace host::win32 {
namespace {
namespace fs = std::filesystem;

class PathsTest : public testing::Win32Fixture {
protected:
    void SetUp() override {
        Win32Fixture::SetUp();
        c_ = root_ / "c";
        fs::create_directories(c_);
        setDriveFolder('C', c_);
    }
    fs::path c_;
};

TEST_F(PathsTest, WindowsPathsMapToDriveFolders) {
    const fs::path work = root_ / "work";
    const struct {
        String windows;
        fs::path native;
    } cases[] = {
        {"C:\\rent\\user.ini", c_ / "rent/user.ini"},
        {"c:/rent/./x/..\\user.ini", c_ / "rent/user.ini"},
        {"C:\\..\\..\\rent", c_ / "rent"},  // ".." stops at the drive root
        {"C:", c_},
        {"Z:\\usr\\lib", "/usr/lib"},
        {"user.ini", work / "user.ini"},
        {"sub\\a.txt", work / "sub/a.txt"},
        {"\\etc\\hosts", "/etc/hosts"},                                     // root of the current drive, Z:
        {"C:name", c_ / "name"},                                            // the current directory is not on C:
        {String::fromBytes("C:\\a\x81\x5C"), c_ / gbkToUtf8("a\x81\x5C")},  // trail byte 0x5C is no separator
        {"\\\\server\\share\\x", {}},
        {"Q:\\x", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.native, toNativePath(c.windows)) << c.windows.toUtf8();
}

TEST_F(PathsTest, LinuxPathsHaveWindowsSpellings) {
    const struct {
        fs::path native;
        std::string windows;
    } cases[] = {
        {c_ / "rent/user.ini", "C:\\rent\\user.ini"},  // C: holds it more closely than Z:
        {c_, "C:\\"},
        {c_.string() + "x/y", "Z:" + (c_.string() + "x\\y")},  // a neighbour of C:'s folder is not on C:
        {"/usr/lib/", "Z:\\usr\\lib"},
        {"/", "Z:\\"},
        {"a/../b.txt", "Z:" + (root_ / "work/b.txt").string()},
        {c_ / "音像", "C:\\音像"},
    };
    for (const auto& c : cases) {
        std::string expected = c.windows;
        for (auto& ch : expected)
            if (ch == '/') ch = '\\';
        EXPECT_EQ(expected, toWindowsPath(c.native).toUtf8()) << c.native;
    }
    // Without Z: a path outside every drive has no spelling.
    setDriveFolder('Z', {});
    EXPECT_EQ("", toWindowsPath("/usr").toUtf8());
}

TEST_F(PathsTest, ExistingNamesAreFoundInAnyCase) {
    writeFile(c_ / "DYNdw/datawin.dws", "x");
    writeFile(c_ / "a.txt", "lower");
    writeFile(c_ / "A.TXT", "upper");
    EXPECT_EQ(c_ / "DYNdw/datawin.dws", toNativePath("C:\\DYNDW\\DataWin.DWS"));
    // The part that does not exist yet keeps the caller's spelling.
    EXPECT_EQ(c_ / "DYNdw/New/File.txt", toNativePath("C:\\dyndw\\New\\File.txt"));
    // An exact match wins over another spelling.
    EXPECT_EQ(c_ / "A.TXT", toNativePath("C:\\A.TXT"));
    EXPECT_EQ(c_ / "a.txt", toNativePath("c:\\a.txt"));
    // Relative names too.
    writeFile(root_ / "work/user.INI", "");
    EXPECT_EQ(root_ / "work/user.INI", toNativePath("USER.ini"));
}

TEST_F(PathsTest, FullPathsAndRoundTrip) {
    EXPECT_EQ("C:\\rent\\x", fullWindowsPath("c:/rent//y/../x/").value().toUtf8());
    EXPECT_FALSE(fullWindowsPath("\\\\srv\\x").has_value());
    fs::current_path(c_);
    EXPECT_EQ("C:\\rent", fullWindowsPath("rent").value().toUtf8());
    EXPECT_EQ(c_ / "rent", toNativePath("C:rent"));  // now C: is the current drive
    for (const char* p : {"C:\\rent\\moravine.db", "C:\\", "Z:\\tmp"})
        EXPECT_EQ(p, toWindowsPath(toNativePath(p)).toUtf8());
}

TEST_F(PathsTest, DrivesAndWindowsDirectoryFromTheSettingsFiles) {
    resetPathSettings();  // forget the C: of SetUp
    EXPECT_EQ(root_ / "data/discrent-host/drive_c", driveFolder('C'));
    writeFile(hostConfigDir() / "drives.ini", "[C]\nroot=" + (root_ / "other").string() + "\n[D]\ntype=cdrom\nroot=\n");
    writeFile(hostSettingsFile(), "[folders]\nwindows=c:\\winnt\n");
    resetPathSettings();
    EXPECT_EQ(root_ / "other", driveFolder('C'));
    EXPECT_FALSE(driveFolder('D').has_value());  // no disc in the drive
    EXPECT_FALSE(driveFolder('Z').has_value());  // the file's table replaces the built-in one
    EXPECT_EQ(fs::path(), toNativePath("D:\\setup.exe"));
    EXPECT_EQ("C:\\winnt", windowsDirectory().toUtf8());
    EXPECT_TRUE(fs::is_directory(root_ / "other/winnt"));
}

TEST_F(PathsTest, TheRuntimesFileFunctionsTakeWindowsNames) {
    writeFile(c_ / "Rent/User.INI", "x");
    installPathResolver();
    EXPECT_EQ(c_ / "Rent/User.INI", host::resolvePath("c:\\rent\\user.ini"));
    setPathResolver(nullptr);
}

}  // namespace
}  // namespace host::win32
