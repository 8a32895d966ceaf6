#include "host/win32/drives.h"

#include <gtest/gtest.h>

#include "drives_fixture.h"

namespace host::win32 {
namespace {
using testing::DrivesTest;

TEST_F(DrivesTest, TheTableFromTheSettingsFile) {
    auto all = DriveTable::instance().all();
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ('C', all[0].letter);
    EXPECT_EQ('D', all[1].letter);  // letters in either case, kept in upper case
    auto c = DriveTable::instance().find('c');
    ASSERT_TRUE(c);
    EXPECT_EQ(String("PAYROLL"), c->volumeName);
    EXPECT_EQ(0x1A2B3C4Du, c->serial);
    EXPECT_EQ(String("NTFS"), c->fileSystem);  // the default
    EXPECT_TRUE(DriveTable::instance().find('D')->root.empty());
    EXPECT_FALSE(DriveTable::instance().find('Z'));  // the file replaces the built-in table
    EXPECT_FALSE(DriveTable::instance().load(root_ / "none.ini"));
    EXPECT_EQ(3u, DriveTable::instance().all().size());  // unchanged

    // Paths map through the roots both ways.
    EXPECT_EQ(root_ / "c" / "pay" / "a.dbf", nativePath(String("C:\\pay\\a.dbf")));
    EXPECT_EQ(String("F:\\x"), windowsPath(root_ / "net" / "x"));
    EXPECT_FALSE(nativePath(String("Q:\\x")));
}

}  // namespace
}  // namespace host::win32
