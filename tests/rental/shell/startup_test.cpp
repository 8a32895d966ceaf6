// The rental start-up: one running copy, the ODBC set-up and the connection.
#include <gtest/gtest.h>

#include <fstream>

#include "fixture.h"
#include "host/sql/transaction.h"
#include "host/win32/registry.h"
#include "host/win32/user32.h"
#include "rental/shell/music.h"

namespace {
using shell_fixture::World;

constexpr const char* kDrivers = "HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\ODBC DRIVERS";
constexpr const char* kDriver = "HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\Sybase SQL Anywhere 5.0";
constexpr const char* kSources = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\ODBC Data Sources";
constexpr const char* kSource = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MORAVINE";

TEST(Startup, FirstStartWritesEveryEntryAndConnects) {
    World w;
    auto dir = w.makeWorkdir("shop");
    w.enter(dir);
    w.start();
    const std::string cur = World::windowsPath(dir);

    EXPECT_NE(w.odbcIni().find("Driver32=" + cur + "\\WOD50T.DLL"), std::string::npos) << w.odbcIni();
    EXPECT_EQ(w.registry(kDrivers, "Sybase SQL Anywhere 5.0"), "Installed");
    EXPECT_EQ(w.registry(kDriver, "CPTimeout"), "not pooled");
    EXPECT_EQ(w.registry(kDriver, "Driver"), cur + "\\WOD50T.DLL");
    EXPECT_EQ(w.registry(kDriver, "Setup"), cur + "\\WOD50T.DLL");
    EXPECT_EQ(w.registry(kSources, "MORAVINE"), "Sybase SQL Anywhere 5.0");
    EXPECT_EQ(w.registry(kSource, "driver"), cur + "\\WOD50T.DLL");
    EXPECT_EQ(w.registry(kSource, "start"), cur + "\\dbeng50.exe  -Q -d -c512");
    EXPECT_EQ(w.registry(kSource, "autostop"), "yes");
    EXPECT_EQ(w.registry(kSource, "DataBaseFile"), cur + "\\moravine.db");
    EXPECT_EQ(w.registry(kSource, "DataBaseName"), "MORAVINE");

    auto& sqlca = host::sql::sqlca();
    EXPECT_TRUE(sqlca.isConnected()) << sqlca.SQLErrText.toUtf8();
    EXPECT_FALSE(sqlca.AutoCommit);
    EXPECT_EQ(rental::app()->curdir.toUtf8(), cur);
    EXPECT_TRUE(w.driver().boxes().empty());
}

TEST(Startup, LaterStartFromTheSameFolderInAnyCaseWritesNothing) {
    World w;
    auto dir = w.makeWorkdir("shop");
    w.enter(dir);
    w.start();
    // Traces that a second set-up would undo.
    host::win32::RegistryDelete(kDriver, "CPTimeout");
    host::win32::RegistryDelete(kSource, "autostop");
    std::string upper = w.registry(kSource, "DataBaseFile");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    host::win32::RegistrySet(kSource, "DataBaseFile", upper);

    w.restart();
    w.start();
    EXPECT_EQ(w.registry(kDriver, "CPTimeout"), "");
    EXPECT_EQ(w.registry(kSource, "autostop"), "");
    EXPECT_EQ(w.registry(kSource, "DataBaseFile"), upper);
    EXPECT_TRUE(host::sql::sqlca().isConnected());
}

TEST(Startup, AnotherFolderRewritesTheSourceButKeepsAnInstalledDriver) {
    World w;
    auto first = w.makeWorkdir("first");
    auto second = w.makeWorkdir("second");
    w.enter(first);
    w.start();
    w.restart();
    w.enter(second);
    w.start();
    const std::string a = World::windowsPath(first), b = World::windowsPath(second);
    EXPECT_EQ(w.registry(kSource, "DataBaseFile"), b + "\\moravine.db");
    EXPECT_EQ(w.registry(kSource, "start"), b + "\\dbeng50.exe  -Q -d -c512");
    EXPECT_EQ(w.registry(kDriver, "Driver"), a + "\\WOD50T.DLL");
    EXPECT_EQ(w.registry(kDriver, "Setup"), a + "\\WOD50T.DLL");
    EXPECT_NE(w.odbcIni().find("Driver32=" + b + "\\WOD50T.DLL"), std::string::npos);
    EXPECT_TRUE(host::sql::sqlca().isConnected());
}

TEST(Startup, ReadOnlyLocalMachineShowsTheFirstFailureAndEnds) {
    World w;
    w.enter(w.makeWorkdir("shop"));
    host::win32::Registry::instance().setLocalMachineReadOnly(true);
    w.start();
    ASSERT_EQ(w.driver().boxes().size(), 1u);
    EXPECT_EQ(w.driver().boxTexts()[0], "错误|应用程序无法设置ODBC DRIVERS，系统将终止运行");
    EXPECT_EQ(w.driver().boxes()[0].icon, host::ui::Icon::StopSign);
    EXPECT_TRUE(w.driver().ended());
    EXPECT_FALSE(host::sql::sqlca().isConnected());
}

TEST(Startup, MissingDatabaseShowsBothConnectionMessagesAndHalts) {
    World w;
    w.enter(w.makeWorkdir("empty", /*withDatabase=*/false));
    w.start();
    auto texts = w.driver().boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "错误!|数据库连接失败!");
    EXPECT_EQ(texts[1].rfind("提示|", 0), 0u);
    EXPECT_GT(texts[1].size(), std::string("提示|").size());
    EXPECT_EQ(texts[1].find("tulmobark"), std::string::npos);
    EXPECT_TRUE(w.driver().ended());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "moravine.db"));
}

TEST(Startup, WrongPasswordIsAFailedConnection) {
    World w;
    w.enter(w.makeWorkdir("shop"));
    {
        std::ofstream ini(w.root() / "config" / "discrent.ini");
        ini << "[database]\npassword=not;the{right}one\n";
    }
    w.start();
    auto texts = w.driver().boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].find("not;the{right}one"), std::string::npos);
    EXPECT_TRUE(w.driver().ended());
}

TEST(Startup, SecondCopyBringsTheFirstForwardAndTouchesNothing) {
    World w;
    w.enter(w.makeWorkdir("shop"));
    std::vector<host::win32::ActivationRequest> asked;
    host::win32::setActivationHook([&](const host::win32::ActivationRequest& r) { asked.push_back(r); });
    const host::win32::HWND first = 4242;
    host::win32::publishTopLevelWindow(first, "Vessane音像出租管理系统");
    w.start();
    host::win32::withdrawTopLevelWindow(first);
    host::win32::setActivationHook(nullptr);

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, host::win32::ActivationRequest::BringToTop);
    EXPECT_EQ(asked[1].kind, host::win32::ActivationRequest::Show);
    EXPECT_EQ(asked[1].showCommand, 5);
    EXPECT_EQ(w.registry(kSources, "MORAVINE"), "");
    EXPECT_TRUE(w.odbcIni().empty());
    EXPECT_FALSE(host::sql::sqlca().isConnected());
    EXPECT_TRUE(w.driver().ended());
}

}  // namespace
