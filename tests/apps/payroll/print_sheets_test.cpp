// The payroll program's printing sheets on the demo month: each report
// prepared, previewed, counted in pages and printed to PDF, read back by
// poppler's tools; then the month closed and its archive printed through
// gtran_fox. On the screen, the preview of the salary table (Qt's
// offscreen platform). The pages are kept as pictures in the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/payroll/genapp.h"
#include "apps/payroll/w_all_print.h"
#include "apps/payroll/w_bar_print.h"
#include "apps/payroll/w_gzb_print.h"
#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/win32/kernel32_dirs.h"
#include "payroll/calc/uo_ext.h"
#include "program_fixture.h"

namespace {

using payroll_test::ProgramTest;
namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;
using S = host::rt::String;

constexpr const char* kPassword = "Lanmu-7 季度";

using payroll_test::qtApp;
using payroll_test::runCommand;

int pdfPages(const fs::path& pdf) {
    const std::string info = runCommand("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

std::string pdfText(const fs::path& pdf, int page) {
    return runCommand("pdftotext -enc UTF-8 -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                      pdf.string() + "' -");
}

// The demo working folder with two rows a printed page, its layouts
// generated, and the administrator signed in.
class PrintSheets : public ProgramTest {
protected:
    void SetUp() override {
        qtApp();
        host::qt::installFrontEnd(false);
        ASSERT_NO_FATAL_FAILURE(prepareFolder("payroll-print", kPassword));
        // Two rows a page, so that the demo units' three persons take two.
        std::string ini = payroll_test::slurp(work_ / "salary.ini");
        const std::size_t at = ini.find("rows=20");
        ASSERT_NE(std::string::npos, at);
        ini.replace(at, 7, "rows=2");
        std::ofstream(work_ / "salary.ini", std::ios::binary) << ini;
        enterFolder();

        frame_ = signIn("admin", kPassword);
        ASSERT_NE(nullptr, frame_);

        auto gen = host::ClassRegistry::instance().create("uo_calculate");
        ASSERT_TRUE(gen);
        gen->triggerEvent("create");
        for (const char* f : {"init_print_format", "init_repall", "init_bar"})
            ASSERT_EQ(1, gen->call(f).toInteger()) << f;
    }
    void TearDown() override {
        host::qt::dropAllPeers();
        leaveFolder();
    }
    // Opens a sheet by its menu item, then previews it.
    template <class W>
    W* preview(const char* item) {
        EXPECT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*frame_)->item(item)));
        driver_->run();
        auto* w = dynamic_cast<W*>(ui::GetActiveSheet(*frame_));
        EXPECT_NE(nullptr, w) << item;
        if (!w) return nullptr;
        driver_->click(*w->cb_preview);
        driver_->run();
        return w;
    }
    // Prints the sheet's report into a PDF; its first page kept as a picture.
    fs::path print(payrollapp::w_report_sheet& w, const std::string& name) {
        const fs::path pdf = dir_ / (name + ".pdf");
        EXPECT_EQ("", w.dw_report->modify(String("datawindow.print.filename='" + pdf.string() + "'")).toUtf8());
        driver_->click(*w.cb_print);
        driver_->run();
        EXPECT_TRUE(driver_->boxTexts().empty());
        EXPECT_TRUE(fs::exists(pdf)) << pdf;
        runCommand("pdftoppm -r 80 -png -f 1 -l 1 -singlefile '" + pdf.string() + "' '" PROJECT_BINARY_DIR "/" + name +
                   "'");
        return pdf;
    }
    static std::string item(const host::dw::DataWindow& dw, long row, const char* column) {
        Value v = dw.getItem(row, column);
        return v.isNull() ? "" : v.toString().toUtf8();
    }
};

TEST_F(PrintSheets, TheSalaryTableOfAUnit) {
    auto* w = preview<payrollapp::w_gzb_print>("m_gzb");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ("工资表打印", w->title().toUtf8());
    EXPECT_EQ(2, w->ddlb_unit->TotalItems());
    EXPECT_EQ("01010101 县政府办公室", w->ddlb_unit->text().toUtf8());
    EXPECT_EQ("2002", w->em_year->text().toUtf8());
    EXPECT_EQ("03", w->em_month->text().toUtf8());
    auto& dw = *w->dw_report;
    ASSERT_TRUE(driver_->boxTexts().empty());
    // Three paid persons and one empty row: two pages of two rows.
    ASSERT_EQ(4, dw.rowCount());
    EXPECT_EQ("王建国", item(dw, 1, "ryxm"));
    EXPECT_EQ("", item(dw, 4, "ryxm"));
    EXPECT_EQ("yes", dw.describe("DataWindow.Print.Preview").toUtf8());
    EXPECT_EQ("县财政局", dw.describe("sorvenhald.text").toUtf8());
    EXPECT_EQ(2, dw.pageLayout().pageCount());

    const fs::path pdf = print(*w, "payroll-salary-table");
    EXPECT_EQ(2, pdfPages(pdf));
    const std::string one = pdfText(pdf, 1), two = pdfText(pdf, 2);
    for (const char* t : {"工资发放表", "县财政局", "县政府办公室", "王建国", "李秀英", "3,300.00"})
        EXPECT_NE(std::string::npos, one.find(t)) << t << "\n" << one;
    EXPECT_EQ(std::string::npos, one.find("张志明")) << one;
    // The unit's subtotal ends the unit on the second page: 3300 + 2000 + 1400.
    EXPECT_NE(std::string::npos, two.find("张志明")) << two;
    EXPECT_NE(std::string::npos, two.find("6,700.00")) << two;

    // The unpaid rows of the other unit: one person.
    w->ddlb_unit->SelectItem(2);
    driver_->click(*w->cbx_isgive);
    driver_->click(*w->cb_preview);
    driver_->run();
    ASSERT_EQ(2, dw.rowCount());
    EXPECT_EQ("杨文静", item(dw, 1, "ryxm"));

    // A month that is no month: the sheet says so.
    w->em_month->setText(String("3a"));
    driver_->click(*w->cb_preview);
    driver_->run();
    EXPECT_EQ(std::vector<std::string>{"提示|报表未能准备好, 请检查报表格式和所选的单位与年月!"}, driver_->boxTexts());
}

TEST_F(PrintSheets, ThePaySlipsOfAUnit) {
    auto* w = preview<payrollapp::w_bar_print>("m_gztdy");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ("工资条打印", w->title().toUtf8());
    auto& dw = *w->dw_report;
    ASSERT_TRUE(driver_->boxTexts().empty());
    // One slip a person, nothing appended.
    ASSERT_EQ(3, dw.rowCount());
    EXPECT_EQ("张志明", item(dw, 3, "ryxm"));
    EXPECT_EQ(2, dw.pageLayout().pageCount());
    const fs::path pdf = print(*w, "payroll-pay-slips");
    EXPECT_EQ(2, pdfPages(pdf));
    const std::string one = pdfText(pdf, 1);
    for (const char* t : {"王建国", "李秀英", "2,980.00"})
        EXPECT_NE(std::string::npos, one.find(t)) << t << "\n" << one;
    EXPECT_NE(std::string::npos, pdfText(pdf, 2).find("张志明"));
}

TEST_F(PrintSheets, TheSummaryOfTheMonth) {
    auto* w = preview<payrollapp::w_all_print>("m_hzb");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ("汇总表打印", w->title().toUtf8());
    auto& dw = *w->dw_report;
    ASSERT_TRUE(driver_->boxTexts().empty());
    ASSERT_EQ(2, dw.rowCount());
    EXPECT_EQ("县财政局", dw.describe("sorvenhald.text").toUtf8());
    const fs::path pdf = print(*w, "payroll-summary");
    ASSERT_GE(pdfPages(pdf), 1);
    const std::string one = pdfText(pdf, 1);
    for (const char* t : {"县财政局", "县政府办公室", "县文化馆"})
        EXPECT_NE(std::string::npos, one.find(t)) << t << "\n" << one;
}

// The month closed as the calculation sheet closes it; its salary table
// printed from the archive in "old" through gtran_fox.
TEST_F(PrintSheets, AClosedMonthFromItsArchive) {
    auto ext = std::dynamic_pointer_cast<paydesk::uo_ext>(host::ClassRegistry::instance().create("uo_ext"));
    ASSERT_TRUE(ext);
    ext->triggerEvent("create");
    {
        // The program keeps its archive transaction for as long as it runs.
        auto* fox = dynamic_cast<host::sql::Transaction*>(payrollapp::app()->gtran_fox.toObject().get());
        ASSERT_NE(nullptr, fox);
        EXPECT_EQ(0, fox->connect()) << fox->SQLErrText.toUtf8() << " / " << fox->DBParm.toUtf8();
        fox->disconnect();
    }
    for (const char* t : {"gzb", "dwb", "ryb", "kml", "kmk", "kmx"})
        ASSERT_EQ(1, ext->of_backup(S(String(t)), S(String("kvq")), S(String("2002")), S(String("03"))))
            << t << ": " << (driver_->boxTexts().empty() ? "" : driver_->boxTexts().back());
    // The hierarchy goes into "old" under its own names, which the statement joins.
    for (const char* t : {"kml", "kmk", "kmx"})
        fs::rename(work_ / "old" / ("p200203" + std::string(t) + ".dbf"), work_ / "old" / (std::string(t) + ".dbf"));
    ext->of_bkdws(S(String("2002")), S(String("03")));
    ASSERT_EQ(1, ext->of_nextmonth(S(String("2002")), S(String("04")), S(String("2002")), S(String("03"))));
    ext->triggerEvent("destroy");
    EXPECT_TRUE(driver_->boxTexts().empty());
    ASSERT_TRUE(fs::exists(work_ / "old" / "g200203.dws"));

    EXPECT_TRUE(ui::chooseMenuItem(*ui::shownMenu(*frame_)->item("m_gzb")));
    driver_->run();
    auto* w = dynamic_cast<payrollapp::w_gzb_print*>(ui::GetActiveSheet(*frame_));
    ASSERT_NE(nullptr, w);
    EXPECT_EQ("04", w->em_month->text().toUtf8());
    w->em_month->setText(String("03"));
    driver_->click(*w->cbx_old);
    driver_->click(*w->cb_preview);
    driver_->run();
    ASSERT_TRUE(driver_->boxTexts().empty());
    auto& dw = *w->dw_report;
    ASSERT_EQ(4, dw.rowCount());
    EXPECT_EQ("王建国", item(dw, 1, "ryxm"));
    auto* fox = dynamic_cast<host::sql::Transaction*>(payrollapp::app()->gtran_fox.toObject().get());
    ASSERT_NE(nullptr, fox);
    EXPECT_EQ(fox, dw.transObject());
    EXPECT_NE(std::string::npos, dw.describe("DataWindow.Table.Select").toUtf8().find("p200203gzb"));
    const fs::path pdf = print(*w, "payroll-salary-table-archived");
    EXPECT_EQ(2, pdfPages(pdf));
    const std::string one = pdfText(pdf, 1);
    for (const char* t : {"工资发放表", "县政府办公室", "王建国", "3,300.00"})
        EXPECT_NE(std::string::npos, one.find(t)) << t << "\n" << one;
    fs::remove(fs::path(PROJECT_BINARY_DIR) / "payroll-salary-table-archived.png");

    // The current month, April now, from sqlca again.
    driver_->click(*w->cbx_old);
    w->em_month->setText(String("04"));
    driver_->click(*w->cb_preview);
    driver_->run();
    EXPECT_TRUE(driver_->boxTexts().empty());
    EXPECT_EQ(&host::sql::sqlca(), dw.transObject());
}

TEST_F(PrintSheets, ThePreviewOnTheScreen) {
    auto* w = preview<payrollapp::w_gzb_print>("m_gzb");
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(4, w->dw_report->rowCount());
    // The frame large enough for the whole sheet.
    frame_->resize(5200, 3600);
    QWidget* top = host::qt::makePeers(*frame_);
    top->show();
    host::qt::pumpHost();
    QImage img = top->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // The preview's paper is white on a grey ground, with dark text on it.
    long dark = 0, white = 0;
    for (int y = img.height() / 4; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) {
            const QRgb p = img.pixel(x, y);
            dark += qGray(p) < 80;
            white += qGray(p) > 245;
        }
    EXPECT_GT(dark, 50);
    EXPECT_GT(white, 1000);
    img.save(QStringLiteral(PROJECT_BINARY_DIR "/payroll-salary-preview.png"));
}

}  // namespace
