// 工资项目生成 in the program on a fresh working folder: before it runs the
// printing sheets have no layouts to prepare; after it they preview. A
// layout that cannot be generated is named, keeps its old file and leaves
// the others generated. On the screen (Qt's offscreen platform), the sheet
// with the outcome of each layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/payroll/genapp.h"
#include "apps/payroll/w_init_database.h"
#include "apps/payroll/w_report_sheet.h"
#include "host/dw/datastore.h"
#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/win32/kernel32_dirs.h"
#include "program_fixture.h"

namespace {

using payroll_test::ProgramTest;
namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;

constexpr const char* kPassword = "Lanmu-7 季度";
constexpr const char* kNotReady = "提示|报表未能准备好, 请检查报表格式和所选的单位与年月!";

using payroll_test::darkPixels;
using payroll_test::qtApp;
using payroll_test::slurp;

// Without a layout the engine's own box about the empty source comes first.
std::string lastBox(const std::vector<std::string>& boxes) {
    return boxes.empty() ? "" : boxes.back();
}

const char* const kFolders[] = {"DYNTAX", "DYNDW", "DYNREP2", "DYNBAR"};

// A fresh demo working folder, no layout generated, the administrator signed in.
class InitDatabase : public ProgramTest {
protected:
    void SetUp() override {
        qtApp();
        host::qt::installFrontEnd(false);
        ASSERT_NO_FATAL_FAILURE(prepareFolder("payroll-init", kPassword));
        for (const char* f : kFolders) ASSERT_FALSE(fs::exists(work_ / f / "datawin.dws")) << f;
        enterFolder();

        frame_ = signIn("admin", kPassword);
        ASSERT_NE(nullptr, frame_);
    }
    void TearDown() override {
        host::qt::dropAllPeers();
        leaveFolder();
    }
    // 工资项目生成 by its shortcut.
    payrollapp::w_init_database* openInit() {
        EXPECT_TRUE(ui::pressShortcut(*frame_, ui::shortcut::Alt + 'S'));
        driver_->run();
        return dynamic_cast<payrollapp::w_init_database*>(ui::GetActiveSheet(*frame_));
    }
    void clearBoxes() { driver_->dialogs().boxes.clear(); }
    void generate(payrollapp::w_init_database& w) {
        driver_->click(*w.cb_generate);
        driver_->run();
    }
    static std::vector<std::string> results(const payrollapp::w_init_database& w) {
        std::vector<std::string> r;
        for (auto* t : {&w.st_print_result, &w.st_dw_result, &w.st_repall_result, &w.st_bar_result})
            r.push_back((*t)->text().toUtf8());
        return r;
    }
    // The message boxes that previewing each printing sheet shows; the sheets closed again.
    std::vector<std::string> previewBoxes(const char* item) {
        clearBoxes();
        EXPECT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*frame_)->item(item)));
        driver_->run();
        auto* w = dynamic_cast<payrollapp::w_report_sheet*>(ui::GetActiveSheet(*frame_));
        EXPECT_NE(nullptr, w) << item;
        if (!w) return {};
        driver_->click(*w->cb_preview);
        driver_->run();
        if (driver_->boxTexts().empty()) {
            EXPECT_EQ("yes", w->dw_report->describe("DataWindow.Print.Preview").toUtf8()) << item;
            EXPECT_GT(w->dw_report->rowCount(), 0) << item;
        }
        driver_->click(*w->cb_close);
        driver_->run();
        return driver_->boxTexts();
    }
};

const char* const kPrintItems[] = {"m_gzb", "m_gztdy", "m_hzb"};
const std::vector<std::string> kAllDone(4, "已生成");

TEST_F(InitDatabase, GeneratingTheLayoutsLetsThePrintingSheetsPreview) {
    for (const char* item : kPrintItems) EXPECT_EQ(kNotReady, lastBox(previewBoxes(item))) << item;

    auto* w = openInit();
    ASSERT_NE(nullptr, w);
    // The full menu opens it under the name of the server-database variant.
    EXPECT_EQ("w_init_database_msql7", std::string(w->className()));
    EXPECT_EQ("工资项目生成", w->title().toUtf8());
    EXPECT_EQ(std::vector<std::string>(4, ""), results(*w));
    clearBoxes();
    generate(*w);
    EXPECT_TRUE(driver_->boxTexts().empty());
    EXPECT_EQ(kAllDone, results(*w));
    // Every layout, the input form too, is a source the engine creates.
    for (const char* f : kFolders) {
        host::dw::DataStore ds;
        String error;
        EXPECT_EQ(1, ds.create(String::fromBytes(slurp(work_ / f / "datawin.dws")), error))
            << f << ": " << error.toUtf8();
    }
    driver_->click(*w->cb_close);
    driver_->run();
    EXPECT_TRUE(ui::sheetsOf(*frame_).empty());

    for (const char* item : kPrintItems) EXPECT_TRUE(previewBoxes(item).empty()) << item;

    // The other menus' name is the same sheet.
    ASSERT_EQ(1, ui::OpenSheet("w_init_database", *frame_, 0, 2));
    w = dynamic_cast<payrollapp::w_init_database*>(ui::GetActiveSheet(*frame_));
    ASSERT_NE(nullptr, w);
    EXPECT_EQ("w_init_database", std::string(w->className()));
    generate(*w);
    EXPECT_EQ(kAllDone, results(*w));
}

// A layout that fails is named; the others are written, and a layout that
// was there before stays as it was.
TEST_F(InitDatabase, AFailedLayoutIsNamedAndTheOthersAreWritten) {
    auto* w = openInit();
    ASSERT_NE(nullptr, w);
    // The pay slips' template folder gone.
    fs::remove_all(work_ / "DYNBAR");
    clearBoxes();
    generate(*w);
    EXPECT_EQ(std::vector<std::string>{"错误|工资条的格式未能生成, 原格式未变, 请检查模板文件夹和工资项目!"},
              driver_->boxTexts());
    EXPECT_EQ((std::vector<std::string>{"已生成", "已生成", "已生成", "未能生成, 原格式未变"}), results(*w));
    for (const char* f : {"DYNTAX", "DYNDW", "DYNREP2"}) EXPECT_TRUE(fs::exists(work_ / f / "datawin.dws")) << f;
    EXPECT_FALSE(fs::exists(work_ / "DYNBAR"));
    driver_->click(*w->cb_close);
    driver_->run();
    EXPECT_TRUE(previewBoxes("m_gzb").empty());
    EXPECT_EQ(kNotReady, lastBox(previewBoxes("m_gztdy")));

    // The salary items unreadable: every layout fails and keeps its file.
    w = openInit();
    ASSERT_NE(nullptr, w);
    const std::string before = slurp(work_ / "DYNTAX" / "datawin.dws");
    auto& tx = host::sql::sqlca();
    ASSERT_EQ(0, tx.executeImmediate(String("ALTER TABLE gzxm RENAME TO gzxm_away"))) << tx.SQLErrText.toUtf8();
    clearBoxes();
    generate(*w);
    EXPECT_EQ(std::vector<std::string>{"错误|工资表、工资录入表、汇总表、工资条的格式未能生成, 原格式未变, "
                                       "请检查模板文件夹和工资项目!"},
              driver_->boxTexts());
    EXPECT_EQ(std::vector<std::string>(4, "未能生成, 原格式未变"), results(*w));
    EXPECT_EQ(before, slurp(work_ / "DYNTAX" / "datawin.dws"));
    ASSERT_EQ(0, tx.executeImmediate(String("ALTER TABLE gzxm_away RENAME TO gzxm"))) << tx.SQLErrText.toUtf8();
    // With the items back, all four again.
    fs::create_directories(work_ / "DYNBAR");
    fs::copy(fs::path(PROJECT_SOURCE_DIR) / "data/payroll/templates/DYNBAR", work_ / "DYNBAR");
    clearBoxes();
    generate(*w);
    EXPECT_TRUE(driver_->boxTexts().empty());
    EXPECT_EQ(kAllDone, results(*w));
}

TEST_F(InitDatabase, TheSheetOnTheScreen) {
    auto* w = openInit();
    ASSERT_NE(nullptr, w);
    QWidget* top = host::qt::makePeers(*frame_);
    top->show();
    host::qt::pumpHost();
    QWidget* sheet = host::qt::peerWidget(*w);
    ASSERT_NE(nullptr, sheet);
    auto place = [&](const ui::GraphicObject& o) {
        QWidget* p = host::qt::peerWidget(o);
        return p ? QRect(p->mapTo(sheet, QPoint(0, 0)), p->size()) : QRect();
    };
    const ui::GraphicObject* outcomes[] = {w->st_print_result.get(), w->st_dw_result.get(), w->st_repall_result.get(),
                                           w->st_bar_result.get()};
    QImage img = sheet->grab().toImage();
    for (const auto* o : outcomes) {
        ASSERT_FALSE(place(*o).isEmpty());
        EXPECT_EQ(0, darkPixels(img, place(*o))) << "nothing generated yet";
    }
    generate(*w);
    host::qt::pumpHost();
    img = sheet->grab().toImage();
    // The captions, the outcome of each layout and the buttons' texts are drawn.
    for (const ui::GraphicObject* o : {static_cast<const ui::GraphicObject*>(w->st_note.get()),
                                       static_cast<const ui::GraphicObject*>(w->st_print.get()),
                                       static_cast<const ui::GraphicObject*>(w->st_bar.get()),
                                       static_cast<const ui::GraphicObject*>(w->cb_generate.get()),
                                       static_cast<const ui::GraphicObject*>(w->cb_close.get())})
        EXPECT_GT(darkPixels(img, place(*o)), 20);
    for (const auto* o : outcomes) EXPECT_GT(darkPixels(img, place(*o)), 20);
    fs::create_directories(fs::path(PROJECT_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(img.save(QStringLiteral(PROJECT_BINARY_DIR "/screenshots/payroll-init.png")));
}

}  // namespace
