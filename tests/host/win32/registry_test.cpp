#include "host/win32/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace host::win32 {
namespace {
namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("reg-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "registry.ini";
        reg().open(file_);
        reg().setLocalMachineReadOnly(false);
    }
    void TearDown() override {
        reg().setLocalMachineReadOnly(false);
        fs::remove_all(dir_);
    }
    static Registry& reg() { return Registry::instance(); }
    fs::path dir_, file_;
};

TEST_F(RegistryTest, KeysAndValueNamesIgnoreCase) {
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MORAVINE", "DataBaseFile", "C:\\r\\m.db"));
    String v;
    EXPECT_EQ(1, RegistryGet("hkey_current_user\\software\\odbc\\odbc.ini\\moravine", "DATABASEFILE", v));
    EXPECT_EQ("C:\\r\\m.db", v.toUtf8());
    // A second write under another spelling replaces the value, keeping the first name.
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\SOFTWARE\\odbc\\ODBC.INI\\Moravine", "databasefile", "D:\\x.db"));
    EXPECT_EQ(std::vector<String>{"DataBaseFile"}, reg().valueNames("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MORAVINE"));
    EXPECT_EQ(1, RegistryGet("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MORAVINE", "DataBaseFile", v));
    EXPECT_EQ("D:\\x.db", v.toUtf8());
}

TEST_F(RegistryTest, MissingKeyValueOrRootGivesMinusOneAndLeavesTheVariable) {
    String v = "unchanged";
    EXPECT_EQ(-1, RegistryGet("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MORAVINE", "DataBaseFile", v));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\A", "x", "1"));
    EXPECT_EQ(-1, RegistryGet("HKEY_CURRENT_USER\\Software\\A", "y", v));
    EXPECT_EQ(-1, RegistrySet("HKEY_NOWHERE\\Software\\A", "x", "1"));
    EXPECT_EQ(-1, RegistrySet("", "x", "1"));
    EXPECT_EQ("unchanged", v.toUtf8());
    // Parent keys exist once a key below them is written, but hold no values.
    EXPECT_TRUE(reg().valueNames("HKEY_CURRENT_USER\\Software").empty());
}

TEST_F(RegistryTest, ReadOnlyLocalMachineRefusesWritesOnly) {
    const String driver = "HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\ODBC DRIVERS";
    ASSERT_EQ(1, RegistrySet(driver, "Sybase SQL Anywhere 5.0", "Installed"));
    reg().setLocalMachineReadOnly(true);
    EXPECT_EQ(-1, RegistrySet(driver, "Sybase SQL Anywhere 5.0", "other"));
    EXPECT_EQ(-1, RegistrySet("hkey_local_machine\\Software\\New", "v", "x"));
    EXPECT_EQ(-1, RegistryDelete(driver, "Sybase SQL Anywhere 5.0"));
    EXPECT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\ODBC Data Sources", "MORAVINE",
                             "Sybase SQL Anywhere 5.0"));
    String v;
    EXPECT_EQ(1, RegistryGet(driver, "sybase sql anywhere 5.0", v));
    EXPECT_EQ("Installed", v.toUtf8());
    EXPECT_EQ(-1, RegistryGet("HKEY_LOCAL_MACHINE\\Software\\New", "v", v));
}

TEST_F(RegistryTest, ValuesSurviveAReopenExactly) {
    const String key = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MORAVINE";
    const String start = "C:\\rent\\dbeng50.exe  -Q -d -c512";
    const String tricky = String("音像\"出租\"\\\n\r\t") + String::fromBytes("\x81");  // a half character too
    ASSERT_EQ(1, RegistrySet(key, "start", start));
    ASSERT_EQ(1, RegistrySet(key, "", "default"));
    ASSERT_EQ(1, RegistrySet(key, "tricky", tricky));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\Gone", "a", "b"));
    ASSERT_EQ(1, RegistryDelete("HKEY_CURRENT_USER\\Software\\Gone", ""));

    reg().open(dir_ / "elsewhere.ini");
    String v;
    EXPECT_EQ(-1, RegistryGet(key, "start", v));
    reg().open(file_);
    EXPECT_EQ(1, RegistryGet(key, "start", v));
    EXPECT_EQ(start, v);
    EXPECT_EQ(1, RegistryGet(key, "", v));
    EXPECT_EQ("default", v.toUtf8());
    EXPECT_EQ(1, RegistryGet(key, "tricky", v));
    EXPECT_EQ(tricky, v);
    EXPECT_EQ(-1, RegistryGet("HKEY_CURRENT_USER\\Software\\Gone", "a", v));
    // No temporary file is left beside the store.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_TRUE(e.path().filename() == "registry.ini" || e.path().filename() == "registry.ini.lock")
            << e.path();
}

TEST_F(RegistryTest, DeleteRemovesValueOrKeyWithItsSubkeys) {
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\P", "a", "1"));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\P", "b", "2"));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\P\\Q", "c", "3"));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\PP", "d", "4"));
    EXPECT_EQ(1, RegistryDelete("HKEY_CURRENT_USER\\Software\\p", "A"));
    EXPECT_EQ(-1, RegistryDelete("HKEY_CURRENT_USER\\Software\\P", "a"));
    EXPECT_EQ(std::vector<String>{"b"}, reg().valueNames("HKEY_CURRENT_USER\\Software\\P"));
    EXPECT_EQ(1, RegistryDelete("HKEY_CURRENT_USER\\Software\\P", ""));
    String v;
    EXPECT_EQ(-1, RegistryGet("HKEY_CURRENT_USER\\Software\\P\\Q", "c", v));
    EXPECT_EQ(1, RegistryGet("HKEY_CURRENT_USER\\Software\\PP", "d", v));
    EXPECT_EQ(-1, RegistryDelete("HKEY_CURRENT_USER", ""));
}

TEST_F(RegistryTest, WritesOfAnotherProcessAreSeenAndNotLost) {
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\A", "mine", "1"));
    // Another writer replaces the file with a value of its own.
    {
        std::ofstream out(dir_ / "other.ini");
        out << "[HKEY_CURRENT_USER\\Software\\A]\n\"mine\"=\"1\"\n\"theirs\"=\"2\"\n";
    }
    fs::rename(dir_ / "other.ini", file_);
    String v;
    EXPECT_EQ(1, RegistryGet("HKEY_CURRENT_USER\\Software\\A", "theirs", v));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\A", "more", "3"));
    EXPECT_EQ((std::vector<String>{"mine", "theirs", "more"}), reg().valueNames("HKEY_CURRENT_USER\\Software\\A"));
}

TEST_F(RegistryTest, AFileItCannotReadIsKeptAside) {
    {
        std::ofstream out(file_);
        out << "[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\ngarbage line\n";
    }
    String v;
    EXPECT_EQ(1, RegistryGet("HKEY_CURRENT_USER\\Software\\A", "x", v));
    ASSERT_EQ(1, RegistrySet("HKEY_CURRENT_USER\\Software\\A", "y", "2"));
    fs::path aside = file_;
    aside += ".damaged";
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("garbage line"), std::string::npos);
}

}  // namespace
}  // namespace host::win32
