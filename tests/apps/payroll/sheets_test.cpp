// The payroll program's own sheets as a person uses them: the hierarchy
// sheet (its check-box tree driving the list, the salary rows of the
// ticked items, printing them), backup and restore of the database, and
// the about box; then the hierarchy and backup sheets on a screen.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/payroll/genapp.h"
#include "apps/payroll/w_backup.h"
#include "apps/payroll/w_genapp_about.h"
#include "apps/payroll/w_tv_dw_link.h"
#include "host/core/builtins_date.h"
#include "host/core/builtins_string.h"
#include "host/core/decimal.h"
#include "host/core/units.h"
#include "host/dw/device.h"
#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/win32/kernel32_dirs.h"
#include "host/win32/paths.h"
#include "program_fixture.h"
#if __has_include(<QApplication>)
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#define SHEETS_TEST_QT 1
#endif

namespace {

using payroll_test::ProgramTest;
using payroll_test::runCommand;
using payroll_test::slurp;
namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;
using Nav = ui::TreeNavigation;
using payrollapp::w_tv_dw_link;

constexpr const char* kPassword = "Zhangben-3 月末";

// One value of the database file, read by SQLite apart from the program.
std::string scalar(const fs::path& db, const char* sql) {
    sqlite3* d = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(db.c_str(), &d, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(d, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "<null>";
        sqlite3_finalize(st);
    }
    sqlite3_close(d);
    return out;
}

// A print device that keeps the jobs and pages it is given.
struct Printed {
    std::vector<std::string> jobs;
    int pages = 0;
};
class RecordingDevice : public host::dw::PrintDevice {
public:
    explicit RecordingDevice(std::shared_ptr<Printed> p) : p_(std::move(p)) {}
    bool begin(const host::dw::PrintJob& job) override {
        p_->jobs.push_back(job.documentName.toUtf8());
        return true;
    }
    bool page(const host::dw::PageImage&) override {
        ++p_->pages;
        return true;
    }
    bool end() override { return true; }

private:
    std::shared_ptr<Printed> p_;
};

class PayrollSheets : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepareFolder("payroll-sheets", kPassword));
        enterFolder();
        frame_ = signIn("admin", kPassword);
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        host::dw::setPrintDeviceFactory(nullptr);
        leaveFolder();
    }

    w_tv_dw_link* openHierarchy() {
        // 类款项维护, Alt+L.
        EXPECT_TRUE(ui::pressShortcut(*frame_, ui::shortcut::Alt + 'L'));
        driver_->run();
        return dynamic_cast<w_tv_dw_link*>(ui::GetActiveSheet(*frame_));
    }
    // The tree as lines: two blanks a level, then the label, "[x]" when ticked.
    static std::vector<std::string> lines(paydesk::u_tv& tv) {
        std::vector<std::string> out;
        std::function<void(int32_t)> walk = [&](int32_t h) {
            ui::TreeViewItem it;
            tv.GetItem(h, it);
            out.push_back(std::string(2 * (it.Level - 1), ' ') + it.Label.toUtf8() +
                          (tv.of_isselected(h) ? " [x]" : ""));
            for (int32_t c = tv.FindItem(Nav::ChildTreeItem, h); c > 0; c = tv.FindItem(Nav::NextTreeItem, c)) walk(c);
        };
        for (int32_t h = tv.FindItem(Nav::RootTreeItem, 0); h > 0; h = tv.FindItem(Nav::NextTreeItem, h)) walk(h);
        return out;
    }
    static int32_t find(paydesk::u_tv& tv, const char* label) {
        int32_t found = -1;
        std::function<void(int32_t)> walk = [&](int32_t h) {
            for (; h > 0 && found < 0; h = tv.FindItem(Nav::NextTreeItem, h)) {
                ui::TreeViewItem it;
                tv.GetItem(h, it);
                if (it.Label.toUtf8() == label) found = h;
                walk(tv.FindItem(Nav::ChildTreeItem, h));
            }
        };
        walk(tv.FindItem(Nav::RootTreeItem, 0));
        return found;
    }
    // A person's click on a tree item's state picture or label.
    void clickItem(w_tv_dw_link& sheet, const char* label, bool onStatePicture) {
        auto& tv = *sheet.tv_1;
        const int32_t h = find(tv, label);
        ASSERT_GT(h, 0) << label;
        for (const auto& row : tv.layout().rows) {
            if (row.handle != h) continue;
            const int px = onStatePicture ? row.stateLeft + row.stateWidth / 2 : row.labelLeft + 4;
            const int py = row.top + row.height / 2;
            const int32_t x = tv.property("X").toLong() + static_cast<int32_t>(host::xPixelsToUnits(px));
            const int32_t y = tv.property("Y").toLong() + static_cast<int32_t>(host::yPixelsToUnits(py));
            driver_->moveTo(sheet, x, y);
            driver_->clickAt(sheet, x, y);
            return;
        }
        FAIL() << label << " is not shown";
    }
    static std::vector<std::string> column(host::dw::DataWindow& dw, const char* col) {
        std::vector<std::string> out;
        for (long r = 1; r <= dw.rowCount(); ++r)
            out.push_back(dw.getItem(r, host::dw::ColumnRef(col)).toString().toUtf8());
        return out;
    }
    payrollapp::w_backup* openBackup(const char* item) {
        ui::Menu* m = ui::shownMenu(*frame_)->item(item);
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        EXPECT_TRUE(ui::chooseMenuItem(*m));
        driver_->run();
        return dynamic_cast<payrollapp::w_backup*>(ui::GetActiveSheet(*frame_));
    }
    // The backup or restore sheet's button, on a file of the test's folder.
    void backupOrRestore(payrollapp::w_backup& w, const fs::path& file) {
        w.sle_file->setText(String(file.string()));
        driver_->click(*w.cb_ok);
        driver_->run();
    }
};

TEST_F(PayrollSheets, TheTreeShowsTheHierarchyAndItsCurrentItemChoosesTheList) {
    auto* sheet = openHierarchy();
    ASSERT_NE(sheet, nullptr);
    auto& tv = *sheet->tv_1;
    auto& dw = *sheet->dw_1;
    EXPECT_EQ((std::vector<std::string>{"全部类款项", "  财政拨款", "    行政运行", "      一般行政管理",
                                        "      机关服务", "    事业运行", "      文化事业"}),
              lines(tv));
    // Every item carries an unticked box; the top item is current and the list shows the classes.
    EXPECT_EQ(sheet->topItem(), tv.currentItem());
    EXPECT_EQ("d_kml_cld", dw.dataObject());
    EXPECT_EQ(std::vector<std::string>{"01"}, column(dw, "kml_id"));
    // The tree lies beside the list.
    EXPECT_LT(tv.property("X").toLong() + tv.property("Width").toLong(), dw.property("X").toLong());

    struct Case {
        const char* label;
        const char* object;
        const char* codeColumn;
        std::vector<std::string> codes;
        long currentRow;
    } cases[] = {
        {"财政拨款", "d_kmk_cld", "kmk_id", {"0101", "0102"}, 1},
        {"行政运行", "d_kmx_cld", "kmx_id", {"010101", "010102"}, 1},
        {"机关服务", "d_kmx_cld", "kmx_id", {"010101", "010102"}, 2},
        {"事业运行", "d_kmx_cld", "kmx_id", {"010201"}, 1},
        {"全部类款项", "d_kml_cld", "kml_id", {"01"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clickItem(*sheet, c.label, false);
        EXPECT_EQ(find(tv, c.label), tv.currentItem());
        EXPECT_EQ(c.object, dw.dataObject());
        EXPECT_EQ(c.codes, column(dw, c.codeColumn));
        EXPECT_EQ(c.currentRow, dw.getRow());
    }

    // A new section under the class takes the class's code; saved, the tree shows it.
    clickItem(*sheet, "财政拨款", false);
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'N'));
    driver_->run();
    ASSERT_EQ(3, dw.rowCount());
    EXPECT_EQ("01", dw.getItem(3, host::dw::ColumnRef("kml_id")).toString().toUtf8());
    ASSERT_EQ(1, dw.setItem(3, "kmk_id", Value(String("0103"))));
    ASSERT_EQ(1, dw.setItem(3, "kmkmc", Value(String("社会保障"))));
    ASSERT_EQ(1, dw.setItem(3, "sortno", Value(int32_t{3})));
    driver_->answer(1);  // 要更新数据吗?
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'S'));
    driver_->run();
    EXPECT_EQ("社会保障",
              scalar(work_ / "payroll.db", "SELECT kmkmc FROM kmk WHERE kmk_id = '0103' AND kml_id = '01'"));
    EXPECT_EQ("    社会保障", lines(tv).back());
    EXPECT_EQ(find(tv, "财政拨款"), tv.currentItem());
    EXPECT_EQ("d_kmk_cld", dw.dataObject());

    // Unsaved changes are offered for saving before the list shows another level.
    ASSERT_EQ(1, dw.setItem(1, "kmkmc", Value(String("行政运行经费"))));
    driver_->answer(2);  // 数据已更改,是否保存? Cancel: dropped
    clickItem(*sheet, "全部类款项", false);
    EXPECT_EQ("提示|数据已更改,是否保存?", driver_->boxTexts().back());
    EXPECT_EQ("d_kml_cld", dw.dataObject());
    EXPECT_EQ("行政运行", scalar(work_ / "payroll.db", "SELECT kmkmc FROM kmk WHERE kmk_id = '0101'"));
}

TEST_F(PayrollSheets, TickedItemsGiveTheSalaryRowsToEditAndToPrint) {
    auto* sheet = openHierarchy();
    ASSERT_NE(sheet, nullptr);
    auto& tv = *sheet->tv_1;
    auto& dw = *sheet->dw_1;
    // A click on a state picture ticks the item and leaves the current item.
    clickItem(*sheet, "一般行政管理", true);
    EXPECT_TRUE(tv.of_isselected(find(tv, "一般行政管理")));
    EXPECT_EQ(sheet->topItem(), tv.currentItem());
    EXPECT_EQ(std::vector<String>{String("010101")}, sheet->wf_chosenitems());
    // 编辑人员工资 (Ctrl+E): the salary rows of the persons of the ticked items.
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'E'));
    driver_->run();
    EXPECT_EQ(w_tv_dw_link::Mode::Salaries, sheet->mode());
    EXPECT_EQ((std::vector<std::string>{"010101010001", "010101010002", "010101010003"}), column(dw, "ry_id"));
    EXPECT_EQ("基本工资", dw.describe("jbgz_t.Text").toUtf8());
    EXPECT_EQ("0", dw.describe("ry_id.TabSequence").toUtf8());
    // Ticking a section hands the tick down; the list follows the boxes.
    clickItem(*sheet, "事业运行", true);
    EXPECT_EQ((std::vector<std::string>{"全部类款项", "  财政拨款", "    行政运行", "      一般行政管理 [x]",
                                        "      机关服务", "    事业运行 [x]", "      文化事业 [x]"}),
              lines(tv));
    EXPECT_EQ(6, dw.rowCount());
    // Persons are not added or deleted here.
    for (int key : {ui::shortcut::Ctrl + 'N', ui::shortcut::Ctrl + ui::key::Delete}) {
        ASSERT_TRUE(ui::pressShortcut(*sheet, key));
        driver_->run();
        EXPECT_EQ("提示|工资表中只能修改金额,不能增加或删除人员。", driver_->boxTexts().back());
        EXPECT_EQ(6, dw.rowCount());
        EXPECT_EQ(0, dw.deletedCount());
    }
    // An amount edited and saved is committed.
    ASSERT_EQ(1, dw.setItem(1, "jbgz", Value(host::Decimal::parse("3100.00").value())));
    driver_->answer(1);
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'S'));
    driver_->run();
    EXPECT_EQ("3100",
              scalar(work_ / "payroll.db", "SELECT CAST(jbgz AS INTEGER) FROM gzb WHERE ry_id = '010101010001'"));

    // 打印工资表 (Ctrl+P) prints the ticked items' rows after the menu has returned.
    auto printed = std::make_shared<Printed>();
    host::dw::setPrintDeviceFactory(
        [printed](const host::dw::PrintJob&) { return std::make_unique<RecordingDevice>(printed); });
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'P'));
    driver_->run();
    EXPECT_EQ(std::vector<std::string>{"工资表"}, printed->jobs);
    EXPECT_GE(printed->pages, 1);
    // Without a printer the person is told.
    host::dw::setPrintDeviceFactory(nullptr);
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'P'));
    driver_->run();
    EXPECT_EQ("错误|打印工资表失败,请检查打印机。", driver_->boxTexts().back());

    // A click on a label goes back to maintaining the hierarchy; with no
    // box ticked the commands take the current item's branch.
    clickItem(*sheet, "全部类款项", false);
    EXPECT_EQ("d_kml_cld", dw.dataObject());
    EXPECT_TRUE(sheet->wf_chosenitems().size() == 3);
    clickItem(*sheet, "机关服务", false);
    EXPECT_EQ(std::vector<String>{String("010102")}, sheet->wf_chosenitems());
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'E'));
    driver_->run();
    EXPECT_EQ(0, dw.rowCount());  // no unit under it
    const std::size_t boxes = driver_->boxTexts().size();
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'P'));
    driver_->run();
    ASSERT_EQ(boxes + 1, driver_->boxTexts().size());
    EXPECT_EQ("提示|所选的项下没有工资记录。", driver_->boxTexts().back());
}

TEST_F(PayrollSheets, AnItemsNameHeadsTheSalaryListAsItIs) {
    // Quotes, a tilde, and a double-byte character whose second byte is a
    // tilde, before a letter that a tilde would escape.
    const std::string name = "基本\"工资'~亊n";
    auto& sqlca = host::sql::sqlca();
    ASSERT_EQ(0, sqlca.execute("UPDATE gzxm SET xmmc = :n WHERE xm_code = 'jbgz'", {Value(String(name))}));
    ASSERT_EQ(0, sqlca.commit());
    auto* sheet = openHierarchy();
    ASSERT_NE(sheet, nullptr);
    clickItem(*sheet, "一般行政管理", true);
    ASSERT_TRUE(ui::pressShortcut(*sheet, ui::shortcut::Ctrl + 'E'));
    driver_->run();
    ASSERT_EQ(w_tv_dw_link::Mode::Salaries, sheet->mode());
    EXPECT_EQ(name, sheet->dw_1->describe("jbgz_t.Text").toUtf8());
}

TEST_F(PayrollSheets, BackupThenRestoreBringsBackTheDataOfTheBackup) {
    const fs::path db = work_ / "payroll.db";
    auto* w = openBackup("m_stbf");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ("数据备份", w->title().toUtf8());
    EXPECT_EQ("backup", w->is_mode.toUtf8());
    // The default: a dated name in the working folder.
    const std::string day = host::StringOf(Value(host::Today()), String("yyyymmdd")).toUtf8();
    EXPECT_EQ(host::win32::toWindowsPath(work_ / ("payroll_" + day + ".db")).toUtf8(), w->sle_file->text().toUtf8());
    // Pending work of a sheet is no part of the backup: only what is committed.
    auto& sqlca = host::sql::sqlca();
    ASSERT_EQ(0, sqlca.execute("UPDATE kml SET kmlmc = :n WHERE kml_id = '01'", {Value(String("未提交"))}));
    const fs::path backup = dir_ / "备份 1.db";
    backupOrRestore(*w, backup);
    EXPECT_EQ("提示|数据备份成功。\n" + host::win32::toWindowsPath(backup).toUtf8(), driver_->boxTexts().back());
    ASSERT_EQ(0, sqlca.rollback());
    // Another reader: Python's sqlite3 module.
    bool ok = false;
    const std::string out = runCommand(
        "python3 -c \"import sqlite3,sys; c=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro', uri=True); "
        "print(c.execute('PRAGMA integrity_check').fetchone()[0], "
        "c.execute('SELECT kmlmc FROM kml').fetchall(), "
        "c.execute('SELECT count(*) FROM gzb').fetchone()[0])\" '" +
            backup.string() + "' 2>&1",
        &ok);
    EXPECT_TRUE(ok) << out;
    EXPECT_EQ("ok [('财政拨款',)] 6\n", out);
    // An existing file is replaced only when the person says so.
    driver_->answer(2);
    backupOrRestore(*w, backup);
    EXPECT_EQ("提示|文件已存在,是否替换?\n" + backup.string(), driver_->boxTexts().back());
    // Never onto the working database itself.
    backupOrRestore(*w, db);
    EXPECT_EQ("错误|不能备份到正在使用的工资数据库本身,请换一个文件名。", driver_->boxTexts().back());
    // The file dialog gives the name; a name is only ever a file's name.
    const fs::path odd = dir_ / "b; touch pwned $(id) `id`.db";
    driver_->answerFile({1, String(odd.string()), String(odd.filename().string())});
    driver_->click(*w->cb_browse);
    driver_->run();
    ASSERT_EQ(odd.string(), w->sle_file->text().toUtf8());
    EXPECT_TRUE(driver_->dialogs().fileRequests.back().save);
    driver_->click(*w->cb_ok);
    driver_->run();
    EXPECT_EQ("财政拨款", scalar(odd, "SELECT kmlmc FROM kml"));
    EXPECT_FALSE(fs::exists(work_ / "pwned"));
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    driver_->click(*w->cb_close);
    driver_->run();

    // A change after the backup, committed.
    ASSERT_EQ(0, sqlca.execute("INSERT INTO kml (kml_id, kmlmc, sortno) VALUES ('09', '备份之后', 9)"));
    ASSERT_EQ(0, sqlca.commit());
    ASSERT_EQ("备份之后", scalar(db, "SELECT kmlmc FROM kml WHERE kml_id = '09'"));

    auto* r = openBackup("m_sjhf");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ("数据恢复", r->title().toUtf8());
    EXPECT_EQ("恢复", host::testing::Driver::text(*r->cb_ok));
    // Declined at the question: nothing changes.
    driver_->answer(2);
    backupOrRestore(*r, backup);
    EXPECT_EQ("提示|恢复将用所选的备份替换当前的全部工资数据,是否继续?", driver_->boxTexts().back());
    EXPECT_EQ("备份之后", scalar(db, "SELECT kmlmc FROM kml WHERE kml_id = '09'"));
    // Confirmed: the database is the backup's, and sqlca works on it.
    driver_->answer(1);
    backupOrRestore(*r, backup);
    EXPECT_EQ("提示|数据恢复成功。", driver_->boxTexts().back());
    EXPECT_EQ("<none>", scalar(db, "SELECT kmlmc FROM kml WHERE kml_id = '09'"));
    EXPECT_EQ("财政拨款", scalar(db, "SELECT kmlmc FROM kml WHERE kml_id = '01'"));
    ASSERT_TRUE(sqlca.isConnected());
    Value n;
    ASSERT_EQ(0, sqlca.selectInto("SELECT count(*) FROM kml", {}, {&n}));
    EXPECT_EQ(1, n.toLong());
    // Nothing of the work is left beside the database.
    for (const auto& e : fs::directory_iterator(work_))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".payroll.db.")) << e.path();
}

TEST_F(PayrollSheets, RestoreRefusesWhatIsNoPayrollBackupAndKeepsTheDatabase) {
    const fs::path db = work_ / "payroll.db";
    const std::string before = slurp(db);
    // A text file, a database without the payroll tables, a missing file.
    const fs::path text = dir_ / "notes.db", other = dir_ / "other.db", missing = dir_ / "missing.db";
    std::ofstream(text) << "kml kmk kmx gzb\n";
    {
        sqlite3* d = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(other.c_str(), &d));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(d, "CREATE TABLE kml (kml_id TEXT); CREATE TABLE gzb (ry_id TEXT);", nullptr,
                                          nullptr, nullptr));
        sqlite3_close(d);
    }
    auto* r = openBackup("m_sjhf");
    ASSERT_NE(r, nullptr);
    struct Case {
        fs::path file;
        std::string box;
    } cases[] = {
        {text, "错误|所选文件不是工资数据库的备份,不能恢复。\n" + text.string()},
        {other, "错误|所选文件不是工资数据库的备份,不能恢复。\n" + other.string()},
        {missing, "错误|找不到备份文件。\n" + missing.string()},
        {db, "错误|所选文件就是正在使用的工资数据库。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        backupOrRestore(*r, c.file);
        EXPECT_EQ(c.box, driver_->boxTexts().back());
        EXPECT_EQ(before, slurp(db));
        EXPECT_TRUE(host::sql::sqlca().isConnected());
    }
    // With another sheet open, even a good backup waits until it is closed.
    const fs::path good = dir_ / "good.db";
    ASSERT_EQ(
        0,
        std::system(("python3 -c \"import sqlite3,sys; s=sqlite3.connect(sys.argv[1]); d=sqlite3.connect(sys.argv[2]); "
                     "s.backup(d); d.close()\" '" +
                     db.string() + "' '" + good.string() + "'")
                        .c_str()));
    ASSERT_EQ("1", scalar(good, "SELECT count(*) FROM kml"));
    {
        sqlite3* d = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(good.c_str(), &d));
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_exec(d, "INSERT INTO kml (kml_id, kmlmc) VALUES ('08', 'x')", nullptr, nullptr, nullptr));
        sqlite3_close(d);
    }
    auto* hierarchy = openHierarchy();
    ASSERT_NE(hierarchy, nullptr);
    backupOrRestore(*r, good);
    EXPECT_EQ("提示|请先关闭其他窗口,再恢复数据。", driver_->boxTexts().back());
    EXPECT_EQ(before, slurp(db));
    ui::Close(*hierarchy);
    driver_->run();

    // The working database cannot be moved aside: after the question the
    // restore fails, and sqlca is back on the database as it was.
    const fs::path blocker = work_ / (".payroll.db.old-" + std::to_string(::getpid()));
    fs::create_directories(blocker / "busy");
    driver_->answer(1);
    backupOrRestore(*r, good);
    EXPECT_EQ(0u, driver_->boxTexts().back().find("错误|恢复失败,原来的数据没有改变:")) << driver_->boxTexts().back();
    EXPECT_EQ(before, slurp(db));
    ASSERT_TRUE(host::sql::sqlca().isConnected());
    Value n;
    ASSERT_EQ(0, host::sql::sqlca().selectInto("SELECT count(*) FROM kml", {}, {&n}));
    EXPECT_EQ(1, n.toLong());
    EXPECT_FALSE(fs::exists(work_ / (".payroll.db.restore-" + std::to_string(::getpid()))));
    fs::remove_all(blocker);
}

TEST_F(PayrollSheets, TheAboutBoxOpensOnItsOwnAndCloses) {
    // 关于 of the help menu (its Alt+A goes to 个人档案打印, the first item with it).
    ASSERT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*frame_)->item("m_aboutquickapp")));
    driver_->run();
    auto* about = dynamic_cast<payrollapp::w_genapp_about*>(driver_->window("w_genapp_about"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(nullptr, about->frame());  // no sheet
    EXPECT_TRUE(ui::sheetsOf(*frame_).empty());
    EXPECT_EQ("关于工资管理系统", about->title().toUtf8());
    EXPECT_EQ("工资管理系统", host::testing::Driver::text(*about->st_name));
    EXPECT_EQ(std::string("版本 ") + payrollapp::kPayrollVersion, host::testing::Driver::text(*about->st_version));
    EXPECT_FALSE(host::testing::Driver::text(*about->st_what).empty());
    driver_->click(*about->cb_ok);
    driver_->run();
    EXPECT_EQ(nullptr, driver_->window("w_genapp_about"));
    EXPECT_NE(nullptr, driver_->window("w_genapp_frame"));
}

#ifdef SHEETS_TEST_QT
using payroll_test::darkPixels;
using payroll_test::qtApp;

// Darker than light grey: text and lines on these sheets.
constexpr int kLightGrey = 128;

TEST_F(PayrollSheets, TheHierarchyAndBackupSheetsOnTheScreen) {
    qtApp();
    host::qt::installFrontEnd(false);
    auto* sheet = openHierarchy();
    ASSERT_NE(sheet, nullptr);
    QWidget* top = host::qt::makePeers(*frame_);
    top->resize(1100, 700);
    top->show();
    host::qt::pumpHost();
    clickItem(*sheet, "财政拨款", false);
    clickItem(*sheet, "一般行政管理", true);
    host::qt::pumpHost();
    auto& tv = *sheet->tv_1;
    QWidget* tree = host::qt::peerWidget(tv);
    ASSERT_NE(tree, nullptr);
    const QImage shot = tree->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Each shown row's label is drawn where the tree lays it out, and the
    // ticked box differs from an unticked one.
    const auto layout = tv.layout();
    ASSERT_EQ(7u, layout.rows.size());
    const double k = shot.width() / double(tree->width());
    auto scaled = [k](int l, int t, int w, int h) { return QRect(int(l * k), int(t * k), int(w * k), int(h * k)); };
    QImage ticked, unticked;
    for (const auto& row : layout.rows) {
        EXPECT_GT(darkPixels(shot, scaled(row.labelLeft, row.top, row.labelWidth, row.height), kLightGrey), 5)
            << row.handle;
        const QImage box = shot.copy(scaled(row.stateLeft, row.top, row.stateWidth, row.height));
        (tv.of_isselected(row.handle) ? ticked : unticked) = box;
    }
    ASSERT_FALSE(ticked.isNull());
    ASSERT_FALSE(unticked.isNull());
    EXPECT_NE(ticked, unticked);
    // The list beside it shows the class's sections.
    QWidget* list = host::qt::peerWidget(*sheet->dw_1);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(darkPixels(list->grab().toImage(), list->rect(), kLightGrey), 50);
    top->grab().toImage().save(QStringLiteral(PROJECT_BINARY_DIR "/payroll-tree.png"));

    // The backup sheet, alone in the frame.
    host::qt::dropAllPeers();
    ui::Close(*sheet);
    driver_->run();
    auto* w = openBackup("m_stbf");
    ASSERT_NE(w, nullptr);
    top = host::qt::makePeers(*frame_);
    top->resize(1100, 700);
    top->show();
    host::qt::pumpHost();
    QWidget* edit = host::qt::peerWidget(*w->sle_file);
    ASSERT_NE(edit, nullptr);
    EXPECT_GT(darkPixels(edit->grab().toImage(), edit->rect(), kLightGrey), 20);
    QWidget* ok = host::qt::peerWidget(*w->cb_ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_GT(darkPixels(ok->grab().toImage(), ok->rect(), kLightGrey), 10);
    top->grab().toImage().save(QStringLiteral(PROJECT_BINARY_DIR "/payroll-backup.png"));
    host::qt::dropAllPeers();
}
#endif

}  // namespace
