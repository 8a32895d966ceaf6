// The calculation sheet in the running program, on the demo month of a
// working folder the script prepares: the formula editor and the run that
// reads its file, the deductions and the summary, the month close with its
// archives in "old" (read back by an independent dBASE reader and through
// gtran_fox as report printing reads them), a close that fails inside the
// database, and the sheet on a screen.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/payroll/genapp.h"
#include "apps/payroll/w_jisuan.h"
#include "host/core/units.h"
#include "host/dw/datastore.h"
#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/win32/kernel32_dirs.h"
#include "program_fixture.h"
#if __has_include(<QApplication>)
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "host/qt/application.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#define JISUAN_TEST_QT 1
#endif

namespace {

using payroll_test::ProgramTest;
using payroll_test::python;
using payroll_test::runCommand;
using payroll_test::slurp;
namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;

constexpr const char* kPassword = "Jisuan-3 月末";

class JisuanSheet : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepareFolder("payroll-jisuan", kPassword));
        enterFolder();
    }
    void TearDown() override { leaveFolder(); }
    // Signs in as the administrator and opens 计算 by its shortcut Alt+J.
    payrollapp::w_jisuan* openSheet() {
        frame_ = signIn("admin", kPassword);
        if (!frame_) return nullptr;
        EXPECT_TRUE(ui::pressShortcut(*frame_, ui::shortcut::Alt + 'J'));
        driver_->run();
        return dynamic_cast<payrollapp::w_jisuan*>(ui::GetActiveSheet(*frame_));
    }
    void click(ui::Control& c) {
        driver_->click(c);
        driver_->run();
    }
    // The message boxes shown since the last call, as "title|text".
    std::vector<std::string> shown() {
        auto all = driver_->boxTexts();
        std::vector<std::string> out(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    // Committed rows, as another program reads the database file.
    std::vector<std::string> committed(const std::string& sql) const {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2((work_ / "payroll.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr)) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = sqlite3_column_text(st, i);
                line += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "null");
            }
            out.push_back(line);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // A statement run by another program on the database file.
    void outside(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open((work_ / "payroll.db").c_str(), &db));
        char* err = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err)) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // An independent reading of a dBASE file: header, fields, records.
    std::string dbf(const fs::path& file) const {
        bool ok = false;
        const std::string out = runCommand(
            python() + " " + PROJECT_SOURCE_DIR + "/tests/host/sql/dbf_tool.py read '" + file.string() + "' 2>&1", &ok);
        EXPECT_TRUE(ok) << out;
        return out;
    }
    // The pay month of salary.ini as Python's configparser reads it.
    std::string iniMonth() const {
        bool ok = false;
        const std::string out = runCommand(python() +
                                               " -c \"import configparser,sys; c=configparser.ConfigParser(); "
                                               "c.read(sys.argv[1]); print(c['current']['year'] + '/' + "
                                               "c['current']['month'])\" '" +
                                               (work_ / "salary.ini").string() + "' 2>&1",
                                           &ok);
        EXPECT_TRUE(ok) << out;
        return out;
    }

    static constexpr const char* kSalaries = "select ry_id, jt, hj, sds, fz, sfje from gzb order by ry_id";

    std::size_t seen_ = 0;
};

TEST_F(JisuanSheet, TheEditorWritesTheFormulaFileThatTheRunReads) {
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ("工资计算", sheet->title().toUtf8());
    EXPECT_EQ("当前发放年月: 2002年03月", host::testing::Driver::text(*sheet->st_month));
    const std::string shipped = slurp(work_ / "gongshi.dws");
    EXPECT_EQ(String::fromBytes(shipped), sheet->mle_gongshi->text());
    EXPECT_EQ(6, sheet->dw_gzb->rowCount());
    EXPECT_NE(std::string::npos, sheet->dw_gzb->describe("gzb_jbgz_t.text").toUtf8().find("基本工资(jbgz)"));
    EXPECT_NE(std::string::npos, sheet->dw_gzb->describe("gzb_sfje_t.text").toUtf8().find("实发金额"));

    // A formula the run would refuse is refused before the file is touched.
    sheet->mle_gongshi->setText(String("公式1:gzb_jt=300\r\n公式2:gzb_hj=gzb_jbgz;delete from gzb"));
    click(*sheet->cb_save);
    auto boxes = shown();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("错误|公式 gzb_hj 有误: ")) << boxes[0];
    sheet->mle_gongshi->setText(String("公式1:gzb_nosuch=1"));
    click(*sheet->cb_save);
    boxes = shown();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("错误|公式 gzb_nosuch 有误: ")) << boxes[0];
    sheet->mle_gongshi->setText(String("   "));
    click(*sheet->cb_save);
    EXPECT_EQ((std::vector<std::string>{"错误|没有公式, 工资公式文件 gongshi.dws 未保存!"}), shown());
    EXPECT_EQ(shipped, slurp(work_ / "gongshi.dws"));

    // New formulas typed with bare line breaks; 计算工资 offers to save them first.
    sheet->mle_gongshi->setText(
        String("公式1:gzb_jt=if(gzb_jbgz>2000,500,100)\n公式2:gzb_hj = gzb_jbgz + gzb_jt\n公式3:gzb_sds=0\n"
               "公式4:gzb_sfje = gzb_hj"));
    driver_->answer(1);
    click(*sheet->cb_calc);
    EXPECT_EQ((std::vector<std::string>{"提示|公式已修改, 要先保存吗?", "提示|工资计算完成!"}), shown());
    // The file as another program reads it: code page 936, CR LF between records.
    bool ok = false;
    const std::string text =
        runCommand(python() + " -c \"import sys; print(repr(open(sys.argv[1], 'rb').read().decode('gbk')))\" '" +
                       (work_ / "gongshi.dws").string() + "' 2>&1",
                   &ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(
        "'公式1:gzb_jt=if(gzb_jbgz>2000,500,100)\\r\\n公式2:gzb_hj = gzb_jbgz + gzb_jt\\r\\n公式3:gzb_sds=0\\r\\n"
        "公式4:gzb_sfje = gzb_hj'\n",
        text);
    // The salaries as the new formulas say, with the rent deducted where it is due.
    EXPECT_EQ((std::vector<std::string>{"010101010001|500|3500|0|-150|3350", "010101010002|100|1900|0|-150|1750",
                                        "010101010003|100|1300|0|0|1300", "010201010001|500|2700|0|-150|2550",
                                        "010201010002|100|1600|0|-150|1450", "010201010003|100|1000|0|-150|850"}),
              committed("select ry_id, cast(jt as integer), cast(hj as integer), cast(sds as integer), "
                        "cast(fz as integer), cast(sfje as integer) from gzb order by ry_id"));
    // The grid shows them.
    EXPECT_EQ(3350.0, sheet->dw_gzb->getItem(1, "gzb_sfje").toDouble());
    EXPECT_EQ("王建国", sheet->dw_gzb->getItem(1, "ryb_ryxm").toString().toUtf8());
    // A second run gives the same figures: the deductions are not added twice.
    const auto once = committed(kSalaries);
    click(*sheet->cb_calc);
    EXPECT_EQ((std::vector<std::string>{"提示|工资计算完成!"}), shown());
    EXPECT_EQ(once, committed(kSalaries));
}

TEST_F(JisuanSheet, DeductionsAndTheSummaryEachUndoOnlyTheirOwnWork) {
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // 扣款清零, confirmed: the deduction items of those who have them are 0.
    driver_->answer(1);
    click(*sheet->cb_cleardec);
    EXPECT_EQ((std::vector<std::string>{"提示|要把本月的扣款项目清零吗?", "提示|扣款项目已清零, 请重新计算工资!"}),
              shown());
    EXPECT_EQ((std::vector<std::string>{"0"}),
              committed("select count(*) from gzb where (isfz <> 0 and fz <> 0) or (issds <> 0 and sds <> 0)"));
    // Declined: nothing changes.
    outside("update gzb set fz = -150 where isfz = 1");
    driver_->answer(2);
    click(*sheet->cb_cleardec);
    shown();
    EXPECT_EQ((std::vector<std::string>{"5"}), committed("select count(*) from gzb where fz = -150"));

    // The summary, failing inside the database: the month's old summary stays.
    const std::string summary = "select dw_id, isgive, employees, hj, sfje from dwhz order by dw_id, isgive";
    const auto before = committed(summary);
    ASSERT_FALSE(before.empty());
    outside("create trigger refuse_dwhz before insert on dwhz begin select raise(abort, 'dwhz is closed'); end");
    click(*sheet->cb_hz);
    auto boxes = shown();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("错误|汇总失败, 已撤消!\n")) << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("dwhz is closed")) << boxes[0];
    EXPECT_EQ(before, committed(summary));
    // Nothing is left pending: another program can write at once.
    outside("begin immediate; rollback;");
    outside("drop trigger refuse_dwhz");
    click(*sheet->cb_hz);
    EXPECT_EQ((std::vector<std::string>{"提示|本月汇总完成!"}), shown());
    // Rebuilt from the paid salaries as they stand now.
    EXPECT_EQ(committed("select cast(sum(sfje) as integer) from gzb where isgive = '1'"),
              committed("select cast(sum(sfje) as integer) from dwhz where ffn = 2002 and ffy = 3"));
}

TEST_F(JisuanSheet, TheMonthCloseArchivesTheMonthForReportPrinting) {
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The month's generated layouts, as the layout generator writes them.
    auto gen = host::ClassRegistry::instance().create("uo_calculate");
    ASSERT_TRUE(gen);
    gen->triggerEvent("create");
    ASSERT_EQ(1, gen->call("init_print_format").toLong());
    ASSERT_EQ(1, gen->call("init_repall").toLong());
    gen->triggerEvent("destroy");
    shown();

    driver_->answer(2);  // asked first; No closes nothing
    click(*sheet->cb_close);
    EXPECT_EQ((std::vector<std::string>{"提示|要结束 2002年03月 的工资, 转入 2002年04月 吗?"}), shown());
    EXPECT_TRUE(fs::is_empty(work_ / "old"));

    driver_->answer(1);
    click(*sheet->cb_close);
    EXPECT_EQ((std::vector<std::string>{"提示|要结束 2002年03月 的工资, 转入 2002年04月 吗?",
                                        "提示|2002年03月 的工资已结转, 当前发放年月为 2002年04月!"}),
              shown());
    // The archives under names of a four-digit year and a two-digit month.
    for (const char* f : {"p200203gzb.dbf", "p200203gzb.zli", "p200203dwb.dbf", "p200203dwb.zli", "p200203ryb.dbf",
                          "p200203ryb.zli", "g200203.dws", "h200203.dws", "kml.dbf", "kmk.dbf", "kmx.dbf"})
        EXPECT_TRUE(fs::is_regular_file(work_ / "old" / f)) << f;
    EXPECT_EQ(slurp(work_ / "DYNTAX" / "datawin.dws"), slurp(work_ / "old" / "g200203.dws"));
    // The hierarchy copies, every row, read by the independent reader.
    struct Copy {
        const char* file;
        const char* records;
        std::vector<const char*> texts;
    } copies[] = {{"kml.dbf", "records=1", {"财政拨款"}},
                  {"kmk.dbf", "records=2", {"行政运行", "事业运行"}},
                  {"kmx.dbf", "records=3", {"一般行政管理", "机关服务", "文化事业"}},
                  {"p200203ryb.dbf", "records=6", {"王建国", "杨文静"}}};
    for (const auto& c : copies) {
        const std::string got = dbf(work_ / "old" / c.file);
        EXPECT_NE(std::string::npos, got.find(c.records)) << c.file << "\n" << got;
        for (const char* t : c.texts) EXPECT_NE(std::string::npos, got.find(t)) << c.file << " " << t << "\n" << got;
    }
    const std::string gzbArchive = dbf(work_ / "old" / "p200203gzb.dbf");
    EXPECT_NE(std::string::npos, gzbArchive.find("JBGZ:N:10:2")) << gzbArchive;
    // The new month: in gzb, in salary.ini, on the sheet.
    EXPECT_EQ((std::vector<std::string>{"2002|4|6"}),
              committed("select ffn, ffy, count(*) from gzb group by ffn, ffy"));
    EXPECT_EQ("2002/04\n", iniMonth());
    EXPECT_EQ("当前发放年月: 2002年04月", host::testing::Driver::text(*sheet->st_month));

    // The closed month's salary table as report printing reads it: the
    // saved layout with gzb, dwb and ryb made the archive's tables, through
    // gtran_fox, joining the hierarchy copies.
    std::string layout = slurp(work_ / "old" / "g200203.dws");
    for (const char* t : {"gzb", "dwb", "ryb"}) {
        const std::string to = std::string("p200203") + t;
        for (std::size_t p = 0; (p = layout.find(t, p)) != std::string::npos; p += to.size()) layout.replace(p, 3, to);
    }
    auto* fox = dynamic_cast<host::sql::Transaction*>(payrollapp::app()->gtran_fox.toObject().get());
    ASSERT_NE(fox, nullptr);
    ASSERT_EQ(0, fox->connect()) << fox->SQLErrText.toUtf8();
    host::dw::DataStore ds;
    String err;
    ASSERT_EQ(1, ds.create(String::fromBytes(layout), err)) << err.toUtf8();
    ds.setTransObject(*fox);
    ASSERT_EQ(3, ds.retrieve({Value(String("01010101")), Value(2002), Value(3), Value(String("1"))}))
        << fox->SQLErrText.toUtf8();
    EXPECT_EQ("王建国", ds.getItem(1, "ryxm").toString().toUtf8());
    EXPECT_EQ("县政府办公室", ds.getItem(1, "dwmc").toString().toUtf8());
    EXPECT_EQ(3000.0, ds.getItem(1, "jbgz").toDouble());
    EXPECT_EQ(3, ds.getItem(1, "ffy").toLong());
    // The rows come through the hierarchy: without the copy of kml there are none.
    fs::rename(work_ / "old" / "kml.dbf", work_ / "kml.dbf.away");
    EXPECT_EQ(-1, ds.retrieve({Value(String("01010101")), Value(2002), Value(3), Value(String("1"))}));
    fox->disconnect();
}

TEST_F(JisuanSheet, AnItemsNameHeadsItsColumnAsItIs) {
    // Quotes, a tilde, and a double-byte character whose second byte is a
    // tilde, before a letter that a tilde would escape.
    outside("update gzxm set xmmc = '基本\"工资''~亊n' where xm_code = 'jbgz'");
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ("基本\"工资'~亊n(jbgz)", sheet->dw_gzb->describe("gzb_jbgz_t.text").toUtf8());
}

TEST_F(JisuanSheet, ACloseThatFailsInTheDatabaseLeavesItWhole) {
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    const std::string summary = "select dw_id, ffn, ffy, isgive, employees, hj, sfje from dwhz order by 1, 2, 3, 4";
    const auto salaries = committed(kSalaries), dwhz = committed(summary);
    outside("create trigger refuse_month before update of ffy on gzb begin select raise(abort, 'month is held'); end");
    driver_->answer(1);
    click(*sheet->cb_close);
    auto boxes = shown();
    // Asked; the layouts were never generated here, so their copies fail and the close goes on.
    ASSERT_EQ(4u, boxes.size()) << boxes.back();
    EXPECT_EQ("用户信息|未能保存本月工资表格式!", boxes[1]);
    EXPECT_EQ("用户信息|未能保存本月汇总表格式!", boxes[2]);
    EXPECT_EQ(0u, boxes[3].find("错误|未能完成发放年月的设置!\n")) << boxes[3];
    EXPECT_NE(std::string::npos, boxes[3].find("month is held")) << boxes[3];
    // The month as it was: its salaries, its summary (rebuilt, then undone), its settings.
    EXPECT_EQ(salaries, committed(kSalaries));
    EXPECT_EQ(dwhz, committed(summary));
    EXPECT_EQ((std::vector<std::string>{"2002|3"}), committed("select distinct ffn, ffy from gzb"));
    EXPECT_EQ("2002/03\n", iniMonth());
    EXPECT_EQ("当前发放年月: 2002年03月", host::testing::Driver::text(*sheet->st_month));
    outside("begin immediate; rollback;");
    // Nor is the month taken for closed: what the close added to "old" is gone again.
    EXPECT_TRUE(fs::is_empty(work_ / "old"));

    // Once the database lets it, the close goes through, and saves the
    // layouts generated since.
    outside("drop trigger refuse_month");
    auto gen = host::ClassRegistry::instance().create("uo_calculate");
    ASSERT_TRUE(gen);
    gen->triggerEvent("create");
    ASSERT_EQ(1, gen->call("init_print_format").toLong());
    ASSERT_EQ(1, gen->call("init_repall").toLong());
    gen->triggerEvent("destroy");
    shown();
    driver_->answer(1);
    click(*sheet->cb_close);
    EXPECT_EQ((std::vector<std::string>{"提示|要结束 2002年03月 的工资, 转入 2002年04月 吗?",
                                        "提示|2002年03月 的工资已结转, 当前发放年月为 2002年04月!"}),
              shown());
    EXPECT_EQ(slurp(work_ / "DYNTAX" / "datawin.dws"), slurp(work_ / "old" / "g200203.dws"));
    EXPECT_EQ("2002/04\n", iniMonth());
}

TEST_F(JisuanSheet, AnArchiveThatCannotBeMadeStopsTheCloseBeforeTheRollOver) {
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    fs::create_directories(work_ / "old");
    std::ofstream(work_ / "old" / "earlier.txt") << "kept";
    outside("delete from ryb");  // an empty table is not archived
    driver_->answer(1);
    click(*sheet->cb_close);
    EXPECT_EQ((std::vector<std::string>{"提示|要结束 2002年03月 的工资, 转入 2002年04月 吗?", "提示|没有检索到数据!",
                                        "错误|表 ryb 未能存档, 月末结转没有进行!"}),
              shown());
    // The archives of gzb and dwb made before it are taken back; what was there stays.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work_ / "old")) left.push_back(e.path().filename().string());
    EXPECT_EQ((std::vector<std::string>{"earlier.txt"}), left);
    EXPECT_EQ((std::vector<std::string>{"2002|3"}), committed("select distinct ffn, ffy from gzb"));
    EXPECT_EQ("2002/03\n", iniMonth());
}

TEST_F(JisuanSheet, AClosePastDecemberStartsTheNextYear) {
    outside("update gzb set ffy = 12");
    outside("update dwhz set ffy = 12");
    std::string ini = slurp(work_ / "salary.ini");
    ini.replace(ini.find("month=03"), 8, "month=12");
    std::ofstream(work_ / "salary.ini", std::ios::binary) << ini;
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    driver_->answer(1);
    click(*sheet->cb_close);
    auto boxes = shown();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ("提示|2002年12月 的工资已结转, 当前发放年月为 2003年01月!", boxes.back());
    EXPECT_TRUE(fs::is_regular_file(work_ / "old" / "p200212gzb.dbf"));
    EXPECT_EQ("2003/01\n", iniMonth());
    EXPECT_EQ((std::vector<std::string>{"2003|1"}), committed("select distinct ffn, ffy from gzb"));
}

#ifdef JISUAN_TEST_QT
using payroll_test::qtApp;

// Pixels of a part of the image that differ from its background colour.
int differing(const QImage& img, const QRect& r, QRgb bg) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) ++n;
    return n;
}

TEST_F(JisuanSheet, TheSheetOnTheScreen) {
    qtApp();
    host::qt::installFrontEnd(false);
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* top = host::qt::makePeers(*frame_);
    top->show();
    host::qt::pumpHost();

    // The buttons with their captions, the formulas in the editor.
    QStringList buttons;
    for (auto* b : top->findChildren<QPushButton*>()) buttons << b->text();
    for (const char* caption : {"保存公式(&S)", "计算工资(&C)", "扣款清零(&D)", "汇总(&H)", "月末结转(&E)", "关闭(&X)"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(caption)))
            << caption << " in " << buttons.join(',').toStdString();
    QWidget* editor = host::qt::peerWidget(*sheet->mle_gongshi);
    ASSERT_NE(editor, nullptr);
    QString shownText;
    if (auto* pe = qobject_cast<QPlainTextEdit*>(editor)) shownText = pe->toPlainText();
    if (auto* te = qobject_cast<QTextEdit*>(editor)) shownText = te->toPlainText();
    if (shownText.isEmpty())
        for (auto* pe : editor->findChildren<QPlainTextEdit*>()) shownText = pe->toPlainText();
    EXPECT_TRUE(shownText.contains(QStringLiteral("公式1:gzb_jt=if(gzb_jbgz>2000,300,200)")))
        << shownText.toStdString();

    // The grid draws the month's six rows: text in each row band below the header.
    QWidget* grid = host::qt::peerWidget(*sheet->dw_gzb);
    ASSERT_NE(grid, nullptr);
    const QImage g = grid->grab().toImage();
    ASSERT_FALSE(g.isNull());
    const QRgb bg = g.pixel(g.width() - 3, g.height() - 3);
    const int header = static_cast<int>(host::yUnitsToPixels(76)), band = static_cast<int>(host::yUnitsToPixels(84));
    for (int row = 0; row < 6; ++row) {
        const QRect r(2, header + row * band + 2, std::min(g.width(), 500) - 4, band - 4);
        EXPECT_GT(differing(g, r, bg), 20) << "row " << row + 1;
    }
    // and nothing below the last.
    EXPECT_EQ(0, differing(g, QRect(2, header + 6 * band + 4, std::min(g.width(), 500) - 4, band - 6), bg));
    const QImage img = top->grab().toImage();
    ASSERT_FALSE(img.isNull());
    img.save(QStringLiteral(PROJECT_BINARY_DIR "/payroll-jisuan.png"));
    host::qt::dropAllPeers();
}
#endif

}  // namespace
