#include "host/win32/kernel32_files.h"

#include <gtest/gtest.h>

#include "drives_fixture.h"
#include "host/win32/fileattributes.h"
#include "host/win32/files.h"

namespace host::win32 {
namespace {
class Kernel32FilesTest : public testing::DrivesTest {};

TEST_F(Kernel32FilesTest, DriveTypesAndVolumes) {
    const struct {
        const char* root;
        uint32_t type;
    } types[] = {{"C:\\", DriveFixed}, {"d:\\", DriveCdrom}, {"F:\\", DriveRemote}, {"Q:\\", DriveNoRootDir}};
    for (const auto& t : types) EXPECT_EQ(t.type, call("GetDriveTypeA", {Value(t.root)}).toULong()) << t.root;

    auto volume = [&](const char* root) {
        Args a{Value(root),
               Value(String(std::string(32, ' '))),
               Value(uint32_t{32}),
               Value(uint32_t{0}),
               Value(uint32_t{0}),
               Value(uint32_t{0}),
               Value(String(std::string(32, ' '))),
               Value(uint32_t{32})};
        bool ok = call("kernel32", "GetVolumeInformationA", a).toBoolean();
        std::string name = a[1].toString().bytes();
        return std::make_tuple(ok, name.substr(0, name.find('\0')), a[3].toULong());
    };
    auto [ok, name, serial] = volume("C:\\");
    EXPECT_TRUE(ok);
    EXPECT_EQ("PAYROLL", name);
    EXPECT_EQ(0x1A2B3C4Du, serial);
    EXPECT_EQ(String("共享").bytes(), std::get<1>(volume("F:\\")));
    EXPECT_FALSE(std::get<0>(volume("D:\\")));  // a CD-ROM drive without a disc is not ready

    Args space{Value("C:\\"), Value(uint32_t{0}), Value(uint32_t{0}), Value(uint32_t{0}), Value(uint32_t{0})};
    EXPECT_TRUE(call("kernel32", "GetDiskFreeSpaceA", space).toBoolean());
    EXPECT_EQ(512u, space[2].toULong());
    EXPECT_GT(space[4].toULong(), 0u);
}

TEST_F(Kernel32FilesTest, FileEntriesThroughTheRegistry) {
    writeFile(root_ / "c" / "a.txt", "abc");
    EXPECT_TRUE(call("CreateDirectoryA", {Value("C:\\bak"), Value(uint32_t{0})}).toBoolean());
    EXPECT_FALSE(call("CreateDirectoryA", {Value("C:\\no\\such"), Value(uint32_t{0})}).toBoolean());
    EXPECT_TRUE(call("CopyFileA", {Value("C:\\a.txt"), Value("C:\\bak\\a.txt"), Value(true)}).toBoolean());
    EXPECT_FALSE(call("CopyFileA", {Value("C:\\a.txt"), Value("C:\\bak\\a.txt"), Value(true)}).toBoolean());
    EXPECT_EQ(ERROR_FILE_EXISTS, call("GetLastError").toULong());

    EXPECT_TRUE(call("SetFileAttributesA", {Value("C:\\bak\\a.txt"), Value(FILE_ATTRIBUTE_READONLY)}).toBoolean());
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY, call("GetFileAttributesA", {Value("C:\\bak\\a.txt")}).toULong());
    EXPECT_FALSE(call("DeleteFileA", {Value("C:\\bak\\a.txt")}).toBoolean());
    EXPECT_EQ(ERROR_ACCESS_DENIED, call("GetLastError").toULong());
    EXPECT_FALSE(call("RemoveDirectoryA", {Value("C:\\bak")}).toBoolean());  // not empty

    EXPECT_TRUE(
        call("MoveFileExA", {Value("C:\\a.txt"), Value("C:\\b.txt"), Value(MOVEFILE_REPLACE_EXISTING)}).toBoolean());
    EXPECT_FALSE(call("MoveFileA", {Value("C:\\a.txt"), Value("C:\\c.txt")}).toBoolean());
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, call("GetLastError").toULong());
    EXPECT_EQ("abc", readFile(root_ / "c" / "b.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, call("GetFileAttributesA", {Value("C:\\a.txt")}).toULong());
}

}  // namespace
}  // namespace host::win32
