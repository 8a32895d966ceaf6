/*
 * The sheet edits and checks the formula file, starts the salary calculations of a uo_ext service
 * and closes the month. Opening creates the service, loads the formulas and fills the grid; the
 * buttons then call the service by method name and take 1 as success. The pay month is read from
 * salary.ini anew wherever it is needed, so no copy in the window can go stale. What the window
 * does keep is the service and the editor text as last loaded or saved, which tells whether a
 * calculation should first offer to save. Closing the month archives first and rolls over last, so
 * that a failed archive leaves the month open.
 */
#include "apps/payroll/w_jisuan.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "host/core/datetime.h"
#include "host/dw/datastore.h"
#include "host/dw/export.h"
#include "host/dw/syntax.h"
#include "host/dw/syntaxfromsql.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"
#include "host/win32/atomicfile.h"
#include "host/win32/paths.h"
#include "host/win32/profile.h"
#include "payroll/calc/formulas.h"
#include "payroll/calc/uo_ext.h"

namespace payrollapp {

namespace ui = host::ui;
namespace fs = std::filesystem;
using host::Args;
using host::String;
using host::Value;

namespace {

const ui::Font kSong{"宋体", -10};
// Loading and saving both resolve this name against the process's current directory.
const char* const kFormulaFile = "gongshi.dws";

host::sql::Transaction& sqlca() {
    return host::sql::sqlca();
}

void box(const char* title, const String& text, ui::Icon icon = ui::Icon::Information) {
    ui::MessageBox(String(title), text, icon);
}

// Item codes are put unquoted into SQL and Modify text, so only a letter followed by letters,
// digits or underscores passes: "a_1" does, "1a", "_a" and the empty string do not. The casts are
// needed because isalpha and isalnum are undefined for negative char values, which bytes above 127
// can be.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// A whole number of at most `digits` decimal digits (blanks around it
// allowed); -1 otherwise.
int wholeNumber(const std::string& text, std::size_t digits) {
    // Only blanks are trimmed. With two digits allowed, " 07 " gives 7, while "007", "-1", "7a"
    // and a text of blanks give -1.
    std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return -1;
    const std::string s = text.substr(b, e - b + 1);
    // Besides setting the range, this limit keeps std::stoi from overflowing with the four and two
    // digits the callers ask for.
    if (s.size() > digits) return -1;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::stoi(s);
}

// Fills up with zeros on the left but does not cut: padded(7, 2) is "07" and padded(2024, 2) stays
// "2024".
std::string padded(int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// The current pay month of salary.ini (today's without one), as the salary
// service reads it; false when it is no year 1–9999 and month 1–12.
bool payMonth(int& year, int& month) {
    const host::Date today = host::Clock::now().date;
    // Today's date stands in only as the default of the profile read. An entry that is there but
    // is no number becomes -1 and makes the result false, instead of being replaced by today's.
    year = wholeNumber(
        host::win32::ProfileString("salary.ini", "current", "year", String(std::to_string(today.year))).bytes(), 4);
    month = wholeNumber(
        host::win32::ProfileString("salary.ini", "current", "month", String(std::to_string(today.month))).bytes(), 2);
    return year >= 1 && month >= 1 && month <= 12;
}

String monthText(int year, int month) {
    return String(padded(year, 4) + "年" + padded(month, 2) + "月");
}

// One table of the database saved as a dBASE file of its own name in "old",
// replacing the copy of an earlier close.
bool copyToOld(const String& location, const std::string& table, String& why) {
    // The table is read through a grid generated from its own columns, so no layout has to exist
    // for it. Each false return leaves the reason in why for the caller's message.
    auto& tx = sqlca();
    String err;
    const String syntax =
        host::dw::syntaxFromSql(tx, String::fromBytes("select * from " + table + ";"), "style(type=grid)", err);
    if (!err.empty()) {
        why = err;
        return false;
    }
    auto ds = std::make_shared<host::dw::DataStore>();
    ds->create(syntax, err);
    if (!err.empty()) {
        why = err;
        return false;
    }
    ds->setTransObject(tx);
    // Only a negative count is an error; an empty table is still saved as a file.
    if (ds->retrieve() < 0) {
        why = tx.SQLErrText;
        return false;
    }
    // The location is joined directly to the folder name, so it must end in a path separator.
    if (ds->saveAs(location + String::fromBytes("old\\" + table + ".dbf"), host::dw::SaveAsType::dBASE3, false) == -1) {
        why = String("保存文件失败");
        return false;
    }
    return true;
}

// The names of the files in a folder.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> out;
    // Errors go to ec instead of being thrown, so a folder that does not exist gives an empty set.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.insert(it->path().filename().string());
    return out;
}

// A close that did not roll over takes back the files it added to "old",
// so that the month is not taken for closed (its archive, its saved
// layouts) and a later close saves the layouts afresh.
void removeAdded(const fs::path& folder, const std::set<std::string>& before) {
    std::error_code ec;
    // Files are compared by name alone. One that was there before the close is kept, even if the
    // attempt has written it again.
    for (const auto& name : namesIn(folder))
        if (!before.count(name)) fs::remove(folder / name, ec);
}

// Line breaks as the formula file keeps them: CR LF.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // A CR LF pair is taken as one break, so text already in that form comes out
            // unchanged; "a\rb\nc" becomes "a\r\nb\r\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int32_t w_jisuan::open() {
    // The service lives as long as the window. The handlers that need it return at once when it is
    // null, while editing and saving the formulas work without it.
    iuo_ext = host::ClassRegistry::instance().create("uo_ext");
    if (iuo_ext) iuo_ext->triggerEvent("create");
    wf_load_formulas();
    wf_refresh();
    return 0;
}

int32_t w_jisuan::close() {
    if (iuo_ext) iuo_ext->triggerEvent("destroy");
    iuo_ext.reset();
    return 0;
}

void w_jisuan::wf_load_formulas() {
    auto text = host::win32::readWholeFile(fs::current_path() / kFormulaFile);
    // A file that cannot be read leaves the editor empty.
    mle_gongshi->setText(text ? String::fromBytes(*text) : String());
    // Taken back from the control rather than from the file's text, so that a change the editor
    // itself may make to the text does not count as an edit in cb_calc_clicked.
    saved_ = mle_gongshi->text();
}

int32_t w_jisuan::wf_save_formulas() {
    // Line breaks are unified before the text is split and checked, so the records checked are
    // those of the very text that is written.
    const std::string text = withCrLf(mle_gongshi->text().bytes());
    const auto records = paydesk::calc::splitFormulaFile(text);
    if (records.empty()) {
        box("错误", String("没有公式, 工资公式文件 gongshi.dws 未保存!"), ui::Icon::StopSign);
        return -1;
    }
    // The same check as the formula run's, so that the file holds only
    // formulas the run accepts.
    paydesk::calc::FormulaColumns allowed;
    // A returned value is the reason the columns could not be read; an empty one means that
    // allowed is filled.
    if (auto why = paydesk::readFormulaColumns(allowed)) {
        box("错误", *why, ui::Icon::StopSign);
        return -1;
    }
    int year = 0, month = 0;
    payMonth(year, month);
    for (const auto& r : records) {
        // Year and month go in without leading zeros, July as "7", unlike the padded forms used
        // when the month is closed. The result serves only for its error; the first bad formula
        // ends the save before the file is touched.
        const auto built = paydesk::calc::buildFormula(r, allowed, std::to_string(year), std::to_string(month));
        if (!built.error.empty()) {
            box("错误", String("公式 ") + r.name + " 有误: " + built.error + "!", ui::Icon::StopSign);
            return -1;
        }
    }
    std::string why;
    if (!host::win32::writeFileAtomically(fs::current_path() / kFormulaFile, text, &why)) {
        box("错误", String("不能保存工资公式文件 gongshi.dws!\n") + String(why), ui::Icon::StopSign);
        return -1;
    }
    // The editor takes over the text as written, and saved_ follows it, so the next calculation
    // does not ask to save again.
    mle_gongshi->setText(String::fromBytes(text));
    saved_ = mle_gongshi->text();
    return 1;
}

// Rebuilds the grid from scratch: the item list gives the columns, the generated select gives the
// syntax, and one Modify text sets headers, positions and formats. The grid is created anew each
// time because the items in gzxm decide which columns it has.
void w_jisuan::wf_refresh() {
    int year = 0, month = 0;
    st_month->setText(payMonth(year, month) ? String("当前发放年月: ") + monthText(year, month)
                                            : String("当前发放年月: salary.ini 中的年月不正确"));
    // The month's salaries, each item headed by its name and its code (the
    // formulas name the code).
    std::vector<std::pair<std::string, String>> items;
    {
        auto& tx = sqlca();
        // The xssx order read here becomes the left-to-right order of the item columns.
        tx.declare("w_jisuan_heads", String("select xm_code, xmmc from gzxm order by xssx asc"));
        if (tx.open("w_jisuan_heads") == 0) {
            Value code{String()}, name{String()};
            while (tx.fetch("w_jisuan_heads", {&code, &name}) == 0)
                if (isIdentifier(code.toString().bytes())) items.emplace_back(code.toString().bytes(), name.toString());
            tx.close("w_jisuan_heads");
        }
    }
    // With the single item a1 the list reads "gzb.ry_id, ryb.ryxm, gzb.a1, gzb.hj, gzb.sfje". The
    // join on ry_id leaves out salary rows whose person is not in ryb.
    std::string sql = "select gzb.ry_id, ryb.ryxm";
    for (const auto& [code, name] : items) sql += ", gzb." + code;
    sql += ", gzb.hj, gzb.sfje from gzb, ryb where gzb.ry_id = ryb.ry_id order by gzb.dw_id, ryb.sortno, gzb.ry_id";
    String err;
    const String syntax = host::dw::syntaxFromSql(sqlca(), String::fromBytes(sql), "style(type=grid)", err);
    // The month label has been set by now, so it is up to date even when the grid cannot be built.
    if (!err.empty() || dw_gzb->create(syntax, err) != 1) return;
    // The grid's columns are named table_column.
    std::string heads =
        "gzb_ry_id_t.text='人员编号' ryb_ryxm_t.text='姓名' gzb_hj_t.text='合计' gzb_sfje_t.text='实发金额'";
    String modify = String(heads);
    for (const auto& [code, name] : items)
        modify +=
            String::fromBytes(" gzb_" + code + "_t.text='" + host::dw::encodeTilde(name, '\'') + "(" + code + ")'");
    // Side by side: the codes of twelve digits in full, the names, then
    // the money with its two places.
    std::vector<std::pair<std::string, int>> placed = {{"gzb_ry_id", 420}, {"ryb_ryxm", 360}};
    for (const auto& item : items) placed.emplace_back("gzb_" + item.first, 430);
    placed.emplace_back("gzb_hj", 430);
    placed.emplace_back("gzb_sfje", 430);
    // Every column starts 9 units after the end of the one before: the first at 9, the second at 9
    // + 420 + 9 = 438, the first item at 438 + 360 + 9 = 807 and the next at 807 + 430 + 9 = 1246.
    int x = 9;
    for (const auto& [column, width] : placed) {
        const std::string at = "x=" + std::to_string(x) + " ", wide = "width=" + std::to_string(width);
        modify += String::fromBytes(" " + column + "." + at + column + "." + wide + " " + column + "_t." + at + column +
                                    "_t." + wide);
        // The width doubles as the mark of a money column. Changing 430 above without changing it
        // here would lose the two decimal places.
        if (width == 430) modify += String::fromBytes(" " + column + ".format='0.00'");
        x += width + 9;
    }
    dw_gzb->modify(modify);
    dw_gzb->modify("DataWindow.ReadOnly=yes");
    dw_gzb->setTransObject(sqlca());
    dw_gzb->retrieve();
}

int32_t w_jisuan::cb_save_clicked() {
    if (wf_save_formulas() == 1) box("提示", String("工资公式已保存!"));
    return 0;
}

int32_t w_jisuan::cb_calc_clicked() {
    if (mle_gongshi->text() != saved_) {
        const int answer =
            ui::MessageBox("提示", "公式已修改, 要先保存吗?", ui::Icon::Question, ui::Buttons::YesNoCancel);
        // Answer 3, Cancel, stops everything; answer 1, Yes, goes on only after a successful save.
        // With No the run starts without the edits, since the editor's text is not passed to the
        // service.
        if (answer == 3) return 0;
        if (answer == 1 && wf_save_formulas() != 1) return 0;
    }
    if (!iuo_ext) return 0;
    const bool ok = iuo_ext->call("of_calcolumn").toLong() == 1;
    // The grid is read again after a failed run as well, so it shows what the database holds.
    wf_refresh();
    if (ok) box("提示", String("工资计算完成!"));
    return 0;
}

int32_t w_jisuan::cb_cleardec_clicked() {
    // Anything but answer 1, Yes, leaves the deductions as they are.
    if (ui::MessageBox("提示", "要把本月的扣款项目清零吗?", ui::Icon::Question, ui::Buttons::YesNo, 2) != 1) return 0;
    if (!iuo_ext) return 0;
    const bool ok = iuo_ext->call("of_cleardec").toLong() == 1;
    wf_refresh();
    if (ok) box("提示", String("扣款项目已清零, 请重新计算工资!"));
    return 0;
}

int32_t w_jisuan::cb_hz_clicked() {
    if (!iuo_ext) return 0;
    auto& tx = sqlca();
    const std::string sp = "w_jisuan_hz";
    // The savepoint lets a failed summary be undone without touching earlier work in the same
    // transaction.
    if (tx.savepoint(sp) != 0) {
        box("错误", String("汇总失败!\n") + tx.SQLErrText, ui::Icon::StopSign);
        return 0;
    }
    if (iuo_ext->call("of_hz").toLong() != 1) {
        // The error text is copied first because the statements that follow use the same
        // transaction object and may overwrite it. The savepoint is then rolled back and still has
        // to be released.
        const String err = tx.SQLErrText;
        tx.rollbackTo(sp);
        tx.release(sp);
        box("错误", String("汇总失败, 已撤消!\n") + err, ui::Icon::StopSign);
        return 0;
    }
    tx.release(sp);
    // A refused commit is answered by rolling back the whole transaction, as the savepoint has
    // already been released.
    if (tx.commit() != 0) {
        const String err = tx.SQLErrText;
        tx.rollback();
        box("错误", String("汇总未能提交!\n") + err, ui::Icon::StopSign);
        return 0;
    }
    box("提示", String("本月汇总完成!"));
    return 0;
}

// The order matters: check the month, finish a roll-over that was cut off, ask, archive, and only
// then roll over. Up to the roll-over, every failure removes the files this attempt added and
// leaves the month current.
int32_t w_jisuan::cb_close_clicked() {
    if (!iuo_ext) return 0;
    int year = 0, month = 0;
    if (!payMonth(year, month)) {
        box("错误", String("salary.ini 中的发放年月不正确, 不能月末结转!"), ui::Icon::StopSign);
        return 0;
    }
    // December goes to January of the next year: 2024/12 gives 2025/1, 2024/5 gives 2024/6.
    const int nextYear = month == 12 ? year + 1 : year, nextMonth = month == 12 ? 1 : month + 1;
    // Reached only from December 9999, whose successor would no longer fit the four-digit year.
    if (nextYear > 9999) {
        box("错误", String("salary.ini 中的发放年月不正确, 不能月末结转!"), ui::Icon::StopSign);
        return 0;
    }
    const String y(padded(year, 4)), m(padded(month, 2)), ny(padded(nextYear, 4)), nm(padded(nextMonth, 2));

    // A roll-over that was cut off after its commit left gzb on the next
    // month: the roll-over only brings the settings after it, nothing is
    // archived again (the rows no longer carry the month).
    auto& tx = sqlca();
    Value count{int32_t{0}}, rowsYear{int32_t{0}}, rowsMonth{int32_t{0}};
    if (tx.selectInto("select count(*), max(ffn), max(ffy) from gzb", {}, {&count, &rowsYear, &rowsMonth}) != 0) {
        box("错误", String("不能读取工资表!\n") + tx.SQLErrText, ui::Icon::StopSign);
        return 0;
    }
    // An empty gzb has no maximum to compare, so the count is tested first and the close goes on
    // normally.
    if (count.toLong() > 0 && (rowsYear.toLong() != year || rowsMonth.toLong() != month)) {
        const int ry = rowsYear.toLong(), rm = rowsMonth.toLong();
        // The bounds ensure that the padded texts have exactly four and two digits.
        if (ry >= 1 && ry <= 9999 && rm >= 1 && rm <= 12) {
            // The month to enter comes first and the month to leave second, as in the normal call
            // below. With 2024/12 in salary.ini and rows already at 2025/1 the arguments are
            // "2025", "01", "2024", "12", the same as those of the roll-over that was cut off.
            Args a{Value(String(padded(ry, 4))), Value(String(padded(rm, 2))), Value(y), Value(m)};
            iuo_ext->call("of_nextmonth", a);
        } else {
            box("错误", String("工资表中的发放年月不正确, 不能月末结转!"), ui::Icon::StopSign);
        }
        wf_refresh();
        return 0;
    }

    if (ui::MessageBox(
            "提示",
            String("要结束 ") + monthText(year, month) + " 的工资, 转入 " + monthText(nextYear, nextMonth) + " 吗?",
            ui::Icon::Question, ui::Buttons::YesNo, 2) != 1)
        return 0;

    // A cast to a reference throws std::bad_cast if the service is of another class; the member
    // is_location cannot be reached through the PowerObject pointer.
    const String location = dynamic_cast<paydesk::uo_ext&>(*iuo_ext).is_location;
    const fs::path old = host::win32::toNativePath(location + "old");
    // This list has to be taken before the first archive is written, since removeAdded treats
    // every name not in it as added by this close.
    const std::set<std::string> before = namesIn(old);
    // The first table that fails ends the close, and the archives already made for the tables
    // before it are removed too.
    for (const char* table : {"gzb", "dwb", "ryb"}) {
        Args a{Value(String(table)), Value(String("kvq")), Value(y), Value(m)};
        if (iuo_ext->call("of_backup", a).toLong() != 1) {
            removeAdded(old, before);
            box("错误", String("表 ") + table + " 未能存档, 月末结转没有进行!", ui::Icon::StopSign);
            return 0;
        }
    }
    for (const char* table : {"kml", "kmk", "kmx"}) {
        String why;
        if (!copyToOld(location, table, why)) {
            removeAdded(old, before);
            box("错误", String("表 ") + table + " 未能复制到 old 中, 月末结转没有进行!\n" + why, ui::Icon::StopSign);
            return 0;
        }
    }
    {
        Args a{Value(y), Value(m)};
        // The result is not looked at, so it does not decide whether the month is closed.
        iuo_ext->call("of_bkdws", a);
    }
    Args a{Value(ny), Value(nm), Value(y), Value(m)};
    const bool ok = iuo_ext->call("of_nextmonth", a).toLong() == 1;
    // The archives were complete, but without the roll-over the month is still open, so they go as
    // well.
    if (!ok) removeAdded(old, before);
    wf_refresh();
    if (ok)
        box("提示", monthText(year, month) + " 的工资已结转, 当前发放年月为 " + monthText(nextYear, nextMonth) + "!");
    return 0;
}

int32_t w_jisuan::cb_exit_clicked() {
    ui::Close(*this);
    return 0;
}

// clang-format off
HOST_REGISTER_CLASS(w_jisuan, "window", [](host::ClassBuilder<w_jisuan>& c) {
    using W = w_jisuan;
    ui::controlTable(c, {{"Title", "工资计算"}, {"Width", 3640}, {"Height", 2360}, {"TitleBar", true},
                         {"ControlMenu", true}, {"MinBox", true}, {"MaxBox", true}, {"Resizable", true},
                         {"BackColor", 79741120}}, {
        {&W::st_month,    "statictext",    "st_month",    46,   24,   1800, 76,  0,   "", kSong},
        {&W::st_gongshi,  "statictext",    "st_gongshi",  46,   120,  1800, 76,  0,   "工资公式 (gongshi.dws):", kSong},
        {&W::mle_gongshi, "multilineedit", "mle_gongshi", 46,   200,  3500, 560, 10,  "", kSong, {}, {},
         {{"VScrollBar", true}, {"AutoVScroll", true}}},
        {&W::st_gzb,      "statictext",    "st_gzb",      46,   790,  1800, 76,  0,   "本月工资:", kSong},
        {&W::dw_gzb,      "datawindow",    "dw_gzb",      46,   870,  3500, 1080, 20,  {}, {}, {}, {},
         {{"VScrollBar", true}, {"HScrollBar", true}, {"Border", true}}},
        {&W::cb_save,     "commandbutton", "cb_save",     46,   2000, 480,  108, 30,  "保存公式(&S)", kSong},
        {&W::cb_calc,     "commandbutton", "cb_calc",     590,  2000, 480,  108, 40,  "计算工资(&C)", kSong},
        {&W::cb_cleardec, "commandbutton", "cb_cleardec", 1134, 2000, 480,  108, 50,  "扣款清零(&D)", kSong},
        {&W::cb_hz,       "commandbutton", "cb_hz",       1678, 2000, 480,  108, 60,  "汇总(&H)", kSong},
        {&W::cb_close,    "commandbutton", "cb_close",    2222, 2000, 480,  108, 70,  "月末结转(&E)", kSong},
        {&W::cb_exit,     "commandbutton", "cb_exit",     3066, 2000, 480,  108, 80,  "关闭(&X)", kSong},
    });
    c.event("open", &W::open);
    c.event("close", &W::close);
    c.control("cb_save").event("clicked", &W::cb_save_clicked);
    c.control("cb_calc").event("clicked", &W::cb_calc_clicked);
    c.control("cb_cleardec").event("clicked", &W::cb_cleardec_clicked);
    c.control("cb_hz").event("clicked", &W::cb_hz_clicked);
    // This button closes the pay month, not the window; leaving the sheet is cb_exit, and the
    // window's own close event is bound separately above.
    c.control("cb_close").event("clicked", &W::cb_close_clicked);
    c.control("cb_exit").event("clicked", &W::cb_exit_clicked);
});
// clang-format on

}  // namespace payrollapp
