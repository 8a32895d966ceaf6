#include "host/win32/profile.h"

#include <gtest/gtest.h>

#include "win32_fixture.h"

namespace host::win32 {
namespace {
namespace fs = std::filesystem;

class ProfileTest : public testing::Win32Fixture {
protected:
    void SetUp() override {
        Win32Fixture::SetUp();
        writeFile(root_ / "work/user.ini", String(kText).bytes());
    }
    static constexpr const char* kText =
        "; settings of the counter\r\n"
        "[Number]\r\n"
        " rent_number = 7 \r\n"
        "Name=\"quoted  \"\r\n"
        "single='x'\r\n"
        "empty=\r\n"
        "neg=-3\r\n"
        "big=70000\r\n"
        "word=12abc\r\n"
        "\r\n"
        "[number]\r\n"
        "rent_number=99\r\n"
        "[其他]\r\n"
        "键=值\r\n"
        "[A]\r\n"
        "k=v ; not a comment\r\n";
};

TEST_F(ProfileTest, ReadsWithTheWindowsRules) {
    const struct {
        const char *file, *section, *key, *expected;
    } cases[] = {
        {"user.ini", "number", "RENT_NUMBER", "7"},  // the first of two equal sections, names in any case
        {"USER.INI", "NUMBER", "rent_number", "7"},  // the file name in any case
        {"user.ini", "Number", "name", "quoted  "},
        {"user.ini", "Number", "single", "x"},
        {"user.ini", "Number", "empty", ""},
        {"user.ini", "Number", "missing", "default"},
        {"user.ini", "nowhere", "rent_number", "default"},
        {"absent.ini", "Number", "rent_number", "default"},
        {"user.ini", "其他", "键", "值"},
        {"user.ini", "a", "K", "v ; not a comment"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ProfileString(c.file, c.section, c.key, "default").toUtf8()) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, DoubleByteNamesKeepTheirTrailBytes) {
    // 0x5D (']') and 0x41 ('A') can be trail bytes: no end of a section name, no case to fold.
    writeFile(root_ / "work/gbk.ini", "[a\x81\x5D]\r\nk=one\r\n[\x81\x41]\r\nk=two\r\n");
    auto get = [](const char* section) {
        return ProfileString("gbk.ini", String::fromBytes(section), "k", "none").toUtf8();
    };
    EXPECT_EQ("one", get("A\x81\x5D"));
    EXPECT_EQ("two", get("\x81\x41"));
    EXPECT_EQ("none", get("\x81\x61"));
    ASSERT_EQ(1, SetProfileString("gbk.ini", String::fromBytes("\x81\x5D"), "k", "three"));
    EXPECT_EQ("three", get("\x81\x5D"));
}

TEST_F(ProfileTest, IntegersAndUnreadableFiles) {
    const struct {
        const char* key;
        int16_t expected;
    } cases[] = {{"rent_number", 7}, {"neg", -3},   {"big", 4464}, {"word", 42},
                 {"name", 42},       {"empty", 42}, {"none", 42}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, ProfileInt("user.ini", "number", c.key, 42)) << c.key;
    EXPECT_EQ(42, ProfileInt("absent.ini", "number", "rent_number", 42));
    // A folder in place of the file is an error, not a missing file.
    fs::create_directories(root_ / "work/folder.ini");
    EXPECT_EQ(-1, ProfileInt("folder.ini", "number", "rent_number", 42));
    EXPECT_EQ("", ProfileString("folder.ini", "number", "rent_number", "default").toUtf8());
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    ASSERT_EQ(1, SetProfileString("User.INI", "NUMBER", "Rent_Number", "8"));  // the key keeps the file's spelling
    ASSERT_EQ(1, SetProfileString("user.ini", "number", "added", "1"));        // before the blank line
    ASSERT_EQ(1, SetProfileString("user.ini", "新节", "键", "值 二"));
    ASSERT_EQ(1, SetProfileString("user.ini", "a", "k", ""));
    std::string expected = String(
                               "; settings of the counter\r\n"
                               "[Number]\r\n"
                               "rent_number=8\r\n"
                               "Name=\"quoted  \"\r\n"
                               "single='x'\r\n"
                               "empty=\r\n"
                               "neg=-3\r\n"
                               "big=70000\r\n"
                               "word=12abc\r\n"
                               "added=1\r\n"
                               "\r\n"
                               "[number]\r\n"
                               "rent_number=99\r\n"
                               "[其他]\r\n"
                               "键=值\r\n"
                               "[A]\r\n"
                               "k=\r\n"
                               "[新节]\r\n"
                               "键=值 二\r\n")
                               .bytes();
    EXPECT_EQ(expected, readFile(root_ / "work/user.ini"));
    EXPECT_FALSE(fs::exists(root_ / "work/User.INI"));
    EXPECT_EQ("8", ProfileString("user.ini", "number", "rent_number", "").toUtf8());
}

TEST_F(ProfileTest, NewFilesAndRefusedWrites) {
    // A new file is made with its section; a file with Unix line ends keeps them.
    ASSERT_EQ("C:\\WINDOWS", windowsDirectory().toUtf8());  // its folder is made on first use
    ASSERT_EQ(1, SetProfileString("C:\\WINDOWS\\odbc.ini", "moravine", "Driver32", "Z:\\rent\\WOD50T.DLL"));
    EXPECT_EQ("[moravine]\r\nDriver32=Z:\\rent\\WOD50T.DLL\r\n", readFile(toNativePath("C:\\WINDOWS\\odbc.ini")));
    writeFile(root_ / "work/unix.ini", "[s]\nk=1");
    ASSERT_EQ(1, SetProfileString("unix.ini", "s", "j", "2"));
    EXPECT_EQ("[s]\nk=1\nj=2\n", readFile(root_ / "work/unix.ini"));

    const std::string before = readFile(root_ / "work/user.ini");
    const struct {
        const char *file, *section, *key, *value;
    } refused[] = {
        {"nofolder\\x.ini", "s", "k", "v"}, {"user.ini", "s", "k", "two\r\nlines"},
        {"user.ini", "s", "a=b", "v"},      {"user.ini", "s]", "k", "v"},
        {"user.ini", "s", "", "v"},         {"user.ini", "s", ";k", "v"},
    };
    for (const auto& r : refused) EXPECT_EQ(-1, SetProfileString(r.file, r.section, r.key, r.value)) << r.key;
    EXPECT_EQ(before, readFile(root_ / "work/user.ini"));
    EXPECT_FALSE(fs::exists(root_ / "work/nofolder"));
}

}  // namespace
}  // namespace host::win32
