// The payroll program from start to end, as a person uses it: a working
// folder prepared by the script, the login of each role, the frame's menu
// for it, and the class maintenance sheet adding a class and saving it;
// then the frame on a screen (Qt's offscreen platform).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/payroll/genapp.h"
#include "apps/payroll/windows.h"
#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/win32/drives.h"
#include "host/win32/kernel32_dirs.h"
#include "host/win32/paths.h"
#include "payroll/common/nv_compression.h"
#include "program_fixture.h"
#if __has_include(<QApplication>)
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolButton>

#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#define PAYROLL_TEST_QT 1
#endif

namespace {

using payroll_test::ProgramTest;
using payroll_test::python;
using payroll_test::runCommand;
namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;

constexpr const char* kPassword = "Lanmu-7 季度";

// A working folder made by the preparing script, with the demo database
// under a password of the test's own.
class PayrollProgram : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepareFolder("payroll-app", kPassword));
        enterFolder();
    }
    void TearDown() override { leaveFolder(); }
    // Starts the program and signs in; the frame, or nullptr.
    ui::Window* login(const char* user, const char* password = kPassword) { return signIn(user, password); }
    // The leaf items a person can choose in the frame's menu bar.
    std::vector<std::string> reachable(ui::Window& frame) {
        std::vector<std::string> out;
        ui::shownMenu(frame)->forEachItem([&](ui::Menu& i) {
            if (i.items().empty() && !i.isSeparator() && i.reachable()) out.push_back(i.objectName());
        });
        return out;
    }
};

TEST_F(PayrollProgram, TheFolderIsPreparedForTheLibraries) {
    for (const char* f : {"payroll.db", "salary.ini", "gongshi.dws", "area.dat", "ORDERUP.BMP", "state0.bmp"})
        EXPECT_TRUE(fs::is_regular_file(work_ / f)) << f;
    EXPECT_TRUE(fs::is_directory(work_ / "old"));
    EXPECT_TRUE(fs::is_empty(work_ / "old"));
    // area.dat holds the customer list as the compression object reads it.
    paydesk::nv_compression comp;
    host::Blob plain;
    ASSERT_EQ(1, comp.of_uncompress_mem(plain, host::win32::toWindowsPath(work_ / "area.dat")));
    std::ifstream orig(fs::path(PROJECT_SOURCE_DIR) / "data/payroll/area.txt", std::ios::binary);
    std::string want((std::istreambuf_iterator<char>(orig)), std::istreambuf_iterator<char>());
    EXPECT_EQ(want, plain.bytes);
}

TEST_F(PayrollProgram, EachRoleGetsItsMenu) {
    struct RoleCase {
        const char* user;
        const char* menu;
        std::vector<std::string> reachable;
    };
    const std::vector<std::string> help = {"m_helpindex", "m_aboutquickapp", "m_quit"};
    auto with = [&](std::vector<std::string> v) {
        v.insert(v.end(), help.begin(), help.end());
        return v;
    };
    const RoleCase cases[] = {
        {"admin", "m_genapp_frame",
         with({"m_dfyhwh", "m_gkwh", "m_gzxmsc", "m_xtztsz", "m_lkxwh", "m_rygzxg", "m_ryxxcx", "m_plxg", "m_jisuan",
               "m_scwj", "m_mygzcx", "m_gzb", "m_gztdy", "m_hzb", "m_grda", "m_fltj", "m_stbf", "m_sjhf"})},
        {"oper", "m_genapp_oprator",
         with({"m_rygzxg", "m_plxg", "m_jisuan", "m_scwj", "m_mygzcx", "m_myhzcx", "m_gzb"})},
        {"guest", "m_genapp_guest", with({"m_mygzcx", "m_gzb", "m_hzb"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        auto* frame = login(c.user);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(nullptr, driver_->window("w_yh_login"));
        EXPECT_EQ(c.menu, ui::shownMenu(*frame)->className());
        EXPECT_EQ(c.reachable, reachable(*frame));
        ASSERT_NE(payrollapp::app(), nullptr);
        EXPECT_EQ(c.user, payrollapp::app()->gs_login.user_name.toUtf8());
        ui::closeAllWindows(false);
    }
}

TEST_F(PayrollProgram, AWrongPasswordKeepsTheLoginOpen) {
    EXPECT_EQ(nullptr, login("admin", "falsch"));
    ASSERT_NE(nullptr, driver_->window("w_yh_login"));
    EXPECT_EQ(std::vector<std::string>{"提示|用户名或口令不对,请重新输入!"}, driver_->boxTexts());
    EXPECT_EQ("", host::testing::Driver::text(*driver_->control("w_yh_login.sle_password")));
    // An unknown user, and one whose text would change the statement, are refused alike.
    driver_->type(*driver_->control("w_yh_login.sle_user"), "x' OR '1'='1");
    driver_->type(*driver_->control("w_yh_login.sle_password"), "x");
    driver_->click(*driver_->control("w_yh_login.cb_ok"));
    EXPECT_EQ(nullptr, driver_->window("w_genapp_frame"));
    // Cancel ends the program.
    driver_->click(*driver_->control("w_yh_login.cb_cancel"));
    EXPECT_TRUE(driver_->ended());
}

TEST_F(PayrollProgram, TheMaintenanceSheetAddsAClassAndSavesIt) {
    auto* frame = login("admin");
    ASSERT_NE(frame, nullptr);
    // 类款项维护 by its shortcut Alt+L.
    ASSERT_TRUE(ui::pressShortcut(*frame, ui::shortcut::Alt + 'L'));
    driver_->run();
    auto* sheet = dynamic_cast<payrollapp::w_tv_dw_link*>(ui::GetActiveSheet(*frame));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ("m_tv_dw_link", ui::shownMenu(*sheet)->className());
    EXPECT_EQ(static_cast<int>(ui::Arrangement::Layered), sheet->sheetArrangement());
    auto& dw = *sheet->dw_1;
    ASSERT_EQ(1, dw.rowCount());
    // 新增 (Ctrl+N), the row's values, 保存 (its toolbar button), asked and confirmed.
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'N'));
    driver_->run();
    ASSERT_EQ(2, dw.rowCount());
    ASSERT_EQ(1, dw.setItem(2, "kml_id", Value(String("02"))));
    ASSERT_EQ(1, dw.setItem(2, "kmlmc", Value(String("预算外资金"))));
    ASSERT_EQ(1, dw.setItem(2, "sortno", Value(int32_t{2})));
    driver_->answer(1);
    ASSERT_TRUE(ui::clickToolbarItem(*ui::shownMenu(*sheet)->item("m_bc")));
    driver_->run();
    // Committed: another reader of the file sees the row.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2((work_ / "payroll.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT kmlmc, sortno FROM kml WHERE kml_id = '02'", -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    EXPECT_STREQ("预算外资金", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    EXPECT_EQ(2, sqlite3_column_int(st, 1));
    sqlite3_finalize(st);
    sqlite3_close(db);
    // 退出 of the sheet menu closes it; 退出系统 the frame, and the program ends.
    ASSERT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*sheet)->item("m_exit")));
    driver_->run();
    EXPECT_TRUE(ui::sheetsOf(*frame).empty());
    ASSERT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*frame)->item("m_quit")));
    driver_->run();
    EXPECT_TRUE(driver_->ended());
}

// The maintenance sheet's export in the program, each format read back by another program's reader.
TEST_F(PayrollProgram, TheMaintenanceSheetExportsItsRowsInEachFormat) {
    auto* frame = login("admin");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ui::pressShortcut(*frame, ui::shortcut::Alt + 'L'));
    driver_->run();
    auto* sheet = dynamic_cast<payrollapp::w_tv_dw_link*>(ui::GetActiveSheet(*frame));
    ASSERT_NE(sheet, nullptr);
    const fs::path out = work_ / "out";
    fs::create_directories(out);
    const std::string src = PROJECT_SOURCE_DIR;
    struct Case {
        int index;
        const char* file;
        std::string reader;
        const char* expect;
    } cases[] = {
        {1, "kml.txt", src + "/tests/host/dw/export_reader.py text", "[\"01\", \"财政拨款\", \"1\"]"},
        {2, "kml.txt", src + "/tests/host/dw/export_reader.py csv", "[\"01\", \"财政拨款\", \"1\"]"},
        {3, "kml.dbf", src + "/tests/host/sql/dbf_tool.py read", "财政拨款"},
        {4, "kml.xls", src + "/tests/host/dw/export_reader.py xls", "[\"s:01\", \"s:财政拨款\", \"n:1.0\"]"},
        {5, "kml.htm", src + "/tests/host/dw/export_reader.py html", "[\"01\", \"财政拨款\", \"1\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + std::to_string(c.index));
        driver_->dialogs().fileNamesAnswers = {{true, host::win32::windowsPath(out), {String("kml")}, c.index}};
        sheet->triggerEvent("ue_saveas");
        driver_->run();
        const fs::path file = out / c.file;
        ASSERT_TRUE(fs::exists(file));
        bool ok = false;
        const std::string got = runCommand(python() + " " + c.reader + " '" + file.string() + "' 2>&1", &ok);
        EXPECT_TRUE(ok) << got;
        EXPECT_NE(std::string::npos, got.find(c.expect)) << got;
        fs::remove(file);
    }
}

TEST_F(PayrollProgram, OtherSheetsStandInUnderTheirNames) {
    auto* frame = login("admin");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*frame)->item("m_grda")));
    driver_->run();
    auto* sheet = ui::GetActiveSheet(*frame);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ("w_dan_print", sheet->className());
    EXPECT_EQ("w_dan_print", sheet->title().toUtf8());
    EXPECT_EQ("w_dan_print", host::testing::Driver::text(*driver_->control("w_dan_print.st_name")));
    // 人员工资修改 (Alt+B) shows the person menu; its switch reaches the sheet's grxx.
    ASSERT_TRUE(ui::pressShortcut(*frame, ui::shortcut::Alt + 'B'));
    driver_->run();
    auto* person = ui::GetActiveSheet(*frame);
    ASSERT_EQ("w_gz_modify", person->className());
    EXPECT_EQ("m_ry", ui::shownMenu(*person)->className());
    ASSERT_TRUE(ui::pressShortcut(*person, ui::shortcut::Ctrl + 'X'));
    driver_->run();
    EXPECT_EQ("w_gz_modify  个人信息: 显示", host::testing::Driver::text(*driver_->control("w_gz_modify.st_name")));
}

#ifdef PAYROLL_TEST_QT
using payroll_test::qtApp;

TEST_F(PayrollProgram, TheFrameOnTheScreen) {
    qtApp();
    host::qt::installFrontEnd(false);
    auto* frame = login("admin");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(1, ui::OpenSheet("w_tv_dw_link", *frame, 0, 2));
    ASSERT_EQ(1, ui::OpenSheet("w_jisuan", *frame, 0, 2));
    driver_->run();
    QWidget* top = host::qt::makePeers(*frame);
    top->show();
    host::qt::pumpHost();

    // The active sheet has no menu: the frame shows its own, seven titles.
    auto* bar = top->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions())
        if (a->isVisible()) titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{"系统初始化", "日常维护", "工资表查询", "报表打印", "数据维护", "帮助", "退出系统"}));
    QStringList pictures;
    for (QWidget* tb : top->findChildren<QWidget*>(QStringLiteral("toolbar")))
        for (auto* b : tb->findChildren<QToolButton*>()) pictures << b->property("stockPicture").toString();
    EXPECT_EQ(pictures.size(), 19);
    EXPECT_EQ(pictures.front(), QStringLiteral("Library!"));
    EXPECT_EQ(pictures.back(), QStringLiteral("Exit!"));
    // Both sheets in the client area, the calculation sheet in front.
    QStringList sheets;
    for (auto* sub : top->findChildren<QMdiSubWindow*>()) sheets << sub->windowTitle();
    sheets.sort();
    EXPECT_EQ(sheets, (QStringList{"工资计算", "类款项维护"}));
    QImage img = top->grab().toImage();
    EXPECT_FALSE(img.isNull());
    img.save(QStringLiteral(PROJECT_BINARY_DIR "/payroll-frame.png"));
    host::qt::dropAllPeers();
}
#endif

}  // namespace
