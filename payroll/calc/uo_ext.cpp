#include "payroll/calc/uo_ext.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "host/core/application.h"
#include "host/core/builtins_file.h"
#include "host/core/datetime.h"
#include "host/core/decimal.h"
#include "host/core/paths.h"
#include "host/dw/datastore.h"
#include "host/dw/export.h"
#include "host/dw/syntaxfromsql.h"
#include "host/sql/transaction.h"
#include "host/ui/messagebox.h"
#include "host/win32/atomicfile.h"
#include "host/win32/profile.h"
#include "payroll/calc/formulas.h"

namespace paydesk {
using host::Args;
using host::String;
using host::Value;
namespace rt = host::rt;
namespace fs = std::filesystem;

namespace {

const char* const kIni = "salary.ini";
const char* const kFormulaFile = "gongshi.dws";

void box(const char* title, const String& text) {
    host::ui::MessageBox(String(title), text);
}

host::sql::Transaction& sqlca() {
    return host::sql::sqlca();
}

// A null argument reads as an empty text.
std::string bytesOf(const Value& v) {
    return v.isNull() ? std::string() : v.toString().bytes();
}

bool isIdentifier(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool allDigits(const std::string& s, std::size_t minLen, std::size_t maxLen) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string lowerAscii(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// A pay year or month as it goes into a statement: the decimal digits of
// its value, 0 for a text that is no whole number, so nothing but digits
// reaches the text.
std::string numberText(const Value& v) {
    std::string s = trimBlanks(bytesOf(v));
    if (!allDigits(s, 1, 18)) return "0";
    std::size_t z = 0;
    while (z + 1 < s.size() && s[z] == '0') ++z;
    return s.substr(z);
}

// An undone savepoint: the statements since it are gone, the savepoint forgotten.
void undo(const std::string& name) {
    sqlca().rollbackTo(name);
    sqlca().release(name);
}

// The codes a one-column query gives; false when the query fails.
bool fetchTexts(const char* sql, std::vector<std::string>& out) {
    auto& tx = sqlca();
    tx.declare("uo_ext_codes", String(sql));
    if (tx.open("uo_ext_codes") != 0) return false;
    Value code{String()};
    int rc;
    while ((rc = tx.fetch("uo_ext_codes", {&code})) == 0) out.push_back(bytesOf(code));
    tx.close("uo_ext_codes");
    return rc == 100;
}

String dbError() {
    return sqlca().SQLErrText;
}

host::sql::Transaction* gtranFox() {
    auto* app = host::Application::current();
    if (!app || !app->hasProperty("gtran_fox")) return nullptr;
    auto obj = app->global("gtran_fox").toObject();
    return dynamic_cast<host::sql::Transaction*>(obj.get());
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

uo_ext::uo_ext() = default;
uo_ext::~uo_ext() = default;

int32_t uo_ext::create() {
    triggerEvent("constructor");
    return 0;
}

int32_t uo_ext::destroy() {
    triggerEvent("destructor");
    return 0;
}

int32_t uo_ext::constructor() {
    refreshPayMonth();
    iuo_func = host::ClassRegistry::instance().create("nvo_public_function");
    if (iuo_func) {
        iuo_func->triggerEvent("create");
        is_location = String::fromBytes(bytesOf(iuo_func->call("uf_application_getlocation")));
    }
    iuo_comp = host::ClassRegistry::instance().create("nv_compression");
    if (iuo_comp) iuo_comp->triggerEvent("create");
    return 0;
}

int32_t uo_ext::destructor() {
    if (iuo_comp) iuo_comp->triggerEvent("destroy");
    iuo_comp.reset();
    if (iuo_func) iuo_func->triggerEvent("destroy");
    iuo_func.reset();
    return 0;
}

void uo_ext::readPayMonth(String& year, String& month) {
    const host::Date today = host::Clock::now().date;
    year = host::win32::ProfileString(kIni, "current", "year", String(std::to_string(today.year)));
    month = host::win32::ProfileString(kIni, "current", "month", String(std::to_string(today.month)));
}

void uo_ext::refreshPayMonth() {
    const host::Date today = host::Clock::now().date;
    ii_ffn = host::win32::ProfileInt(kIni, "current", "year", static_cast<int16_t>(today.year));
    ii_ffy = host::win32::ProfileInt(kIni, "current", "month", static_cast<int16_t>(today.month));
}

rt::String uo_ext::of_replace(const rt::String& old_str, const rt::String& new_str, const rt::String& mystring) {
    if (mystring.isNull() || old_str.isNull()) return mystring;
    const std::string text = mystring.get().bytes();
    const std::string from = old_str.get().bytes();
    if (from.empty() || text.find(from) == std::string::npos) return mystring;
    if (new_str.isNull()) return rt::String();
    return String::fromBytes(calc::replaceAll(text, from, new_str.get().bytes()));
}

// ---------------------------------------------------------------------------
// Formulas and deductions.

int16_t uo_ext::of_calcolumn() {
    refreshPayMonth();
    const String file(kFormulaFile);
    if (host::FileLength(file) < 0) {
        box("错误", "找不到工资公式文件 gongshi.dws!");
        return -1;
    }
    std::string text;
    const int fh = host::FileOpen(file, host::FileMode::StreamMode, host::FileAccess::Read);
    if (fh < 0) {
        box("错误", "不能打开工资公式文件 gongshi.dws!");
        return -1;
    }
    for (;;) {
        host::Blob chunk;
        const int n = host::FileRead(fh, chunk);
        if (n <= 0) break;
        text += chunk.bytes;
    }
    host::FileClose(fh);

    const auto records = calc::splitFormulaFile(text);
    if (records.empty()) {
        box("错误", "工资公式文件 gongshi.dws 中没有公式!");
        return -1;
    }

    // What the formulas may name: gzb's columns, and its item columns to assign.
    calc::FormulaColumns allowed;
    if (auto why = readFormulaColumns(allowed)) {
        box("错误", *why);
        return -1;
    }

    // Every formula is checked before the first statement runs.
    const std::string ffn = std::to_string(ii_ffn), ffy = std::to_string(ii_ffy);
    std::vector<calc::FormulaStatements> built;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (is_comp_name.size() <= k) is_comp_name.resize(k + 1);
        is_comp_name[k] = records[k].name;
        built.push_back(calc::buildFormula(records[k], allowed, ffn, ffy));
        if (!built.back().error.empty()) {
            box("错误", String("公式 ") + records[k].name + " 有误: " + built.back().error + "!");
            return -1;
        }
    }

    const std::string sp = "uo_ext_calcolumn";
    auto& tx = sqlca();
    if (tx.savepoint(sp) != 0) {
        box("错误", String("工资计算失败!\n") + dbError());
        return -1;
    }
    for (std::size_t k = 0; k < built.size(); ++k) {
        for (const auto& sql : built[k].statements) {
            if (tx.executeImmediate(sql) != 0) {
                const String err = dbError();
                undo(sp);
                box("错误", String("公式 ") + records[k].name + " 计算失败, 本次计算已全部撤消!\n" + err);
                return -1;
            }
        }
    }
    String failed;
    if (deductions(false, false, failed) != 1) {
        const String err = dbError();
        undo(sp);
        box("错误", String("扣款项目 ") + failed + " 计算失败, 本次计算已全部撤消!\n" + err);
        return -1;
    }
    tx.release(sp);
    if (tx.commit() != 0) {
        const String err = dbError();
        tx.rollback();
        box("错误", String("工资计算未能提交!\n") + err);
        return -1;
    }
    return 1;
}

// The deduction step: for every deduction item, its amount added to the
// net pay (a null amount counts as 0), or the amount cleared. With
// `ownUnit` the step is its own savepoint and commits; inside a formula run
// it is part of the run. -1 with the failing item's code in `failed`.
int16_t uo_ext::deductions(bool clear, bool ownUnit, String& failed) {
    static const std::string kAdd = "update gzb set sfje=sfje + coalesce(kvq_colname,0) WHERE kvq_iscol<>'0';";
    static const std::string kClear = "update gzb set kvq_colname = 0 where kvq_iscol <> '0'";
    std::vector<std::string> codes;
    if (!fetchTexts("select a.xm_code from gzxm a , gzlb b where a.lb_id =b.lb_id and b.lbsz ='2'", codes)) {
        failed = String();
        return -1;
    }
    auto& tx = sqlca();
    const std::string sp = "uo_ext_deductions";
    if (ownUnit && tx.savepoint(sp) != 0) return -1;
    for (const auto& code : codes) {
        bool ok = isIdentifier(code);
        if (ok) {
            std::string sql = calc::replaceAll(clear ? kClear : kAdd, "kvq_colname", code);
            sql = calc::replaceAll(sql, "kvq_iscol", "is" + code);
            ok = tx.executeImmediate(String::fromBytes(sql)) == 0;
        }
        if (!ok) {
            failed = String::fromBytes(code);
            if (ownUnit) {
                const String err = tx.SQLErrText;
                undo(sp);
                tx.SQLErrText = err;
            }
            return -1;
        }
    }
    if (!ownUnit) return 1;
    tx.release(sp);
    if (tx.commit() != 0) {
        tx.rollback();
        return -1;
    }
    return 1;
}

int16_t uo_ext::of_calcdec() {
    String failed;
    if (deductions(false, true, failed) == 1) return 1;
    box("错误", String("扣款项目 ") + failed + " 计算失败, 已撤消!\n" + dbError());
    return -1;
}

int16_t uo_ext::of_cleardec() {
    String failed;
    if (deductions(true, true, failed) == 1) return 1;
    box("错误", String("扣款项目 ") + failed + " 清零失败, 已撤消!\n" + dbError());
    return -1;
}

// ---------------------------------------------------------------------------
// Code numbering.

String uo_ext::nextCode(const rt::String& as_tablename, const rt::String& as_colname, const rt::String& as_arg) {
    const std::string table = bytesOf(as_tablename), column = bytesOf(as_colname), prefix = bytesOf(as_arg);
    const std::size_t width = prefix.size() == 8 ? prefix.size() + 4 : prefix.size() + 2;
    const String first = String::fromBytes(prefix + (prefix.size() == 8 ? "0001" : "01"));
    auto fail = [](const String& why) {
        box("错误", String("取编号时发生错误!\n") + why);
        return String("err");
    };
    if (!isIdentifier(table) || !isIdentifier(column))
        return fail(String("表名或列名不正确: ") + as_tablename.get() + " " + as_colname.get());

    // The prefix stays one SQL string, and its own "%" and "_" match only themselves.
    std::string pattern;
    bool escaped = false;
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '!') {
            pattern += '!';
            escaped = true;
        }
        pattern += c == '\'' ? std::string("''") : std::string(1, c);
    }
    pattern += "%";
    if (escaped) pattern += "' escape '!";

    std::string sql = "select max(convert(decimal,kvq_colname)) from kvq_tablename where kvq_colname like 'kvq_arg' ;";
    sql = calc::replaceAll(sql, "kvq_tablename", table);
    sql = calc::replaceAll(sql, "kvq_colname", column);
    sql = calc::replaceAll(sql, "kvq_arg", pattern);

    // Read straight into a decimal: the number part of a 12-digit code is
    // wider than a long.
    rt::Decimal highest;
    if (sqlca().selectInto(String::fromBytes(sql), {}, {&highest}) < 0) return fail(dbError());
    if (highest.isNull()) return first;
    const host::Decimal next = highest.get() + host::Decimal(1);
    if (next.truncated(0) != next) return fail(String("编号不是整数"));
    const std::string digits = next.truncated(0).toString();
    if (digits.size() > width) {
        box("错误", "您增加的项目数量超出最大范围!");
        return String("err");
    }
    const std::string code = std::string(width - digits.size(), '0') + digits;
    // A number that runs into the prefix (0199 + 1 under "01") no longer belongs to it.
    if (code.compare(0, prefix.size(), prefix) != 0) {
        box("错误", "您增加的项目数量超出最大范围!");
        return String("err");
    }
    return String::fromBytes(code);
}

rt::String uo_ext::of_get_id(const rt::String& as_tablename, const rt::String& as_colname, const rt::String& as_arg) {
    return nextCode(as_tablename, as_colname, as_arg);
}

rt::String uo_ext::of_get_id2(const rt::String& as_tablename, const rt::String& as_colname, const rt::String& as_arg) {
    return nextCode(as_tablename, as_colname, as_arg);
}

// ---------------------------------------------------------------------------
// The roll-over.

std::optional<String> readFormulaColumns(calc::FormulaColumns& allowed) {
    {
        auto st = sqlca().prepare("select * from gzb");
        if (!st) return String("不能读取工资表的列!\n") + dbError();
        for (const auto& c : st->columns()) allowed.columns.insert(lowerAscii(c.name));
    }
    std::vector<std::string> items;
    if (!fetchTexts("select xm_code from gzxm", items)) return String("不能读取工资项目!\n") + dbError();
    for (const auto& code : items)
        if (allowed.columns.count(lowerAscii(code))) allowed.targets.insert(lowerAscii(code));
    allowed.targets.insert("hj");
    allowed.targets.insert("sfje");
    return std::nullopt;
}

int writePayMonth(const String& year, const String& month) {
    const fs::path target = host::resolvePath(String(kIni));
    // The two keys are set in a private copy, which then replaces the file at once.
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return -1;
    std::string pattern = (tmp / "salary-ini-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return -1;
    const fs::path scratch = fs::path(pattern) / "salary.ini";
    int rc = 1;
    if (auto old = host::win32::readWholeFile(target)) {
        if (!host::win32::writeFileAtomically(scratch, *old)) rc = -1;
    } else if (fs::exists(target)) {
        rc = -1;
    }
    if (rc == 1 && (host::win32::writeProfileValue(scratch, "current", "year", year.bytes()) != 1 ||
                    host::win32::writeProfileValue(scratch, "current", "month", month.bytes()) != 1))
        rc = -1;
    if (rc == 1) {
        auto text = host::win32::readWholeFile(scratch);
        if (!text || !host::win32::writeFileAtomically(target, *text)) rc = -1;
    }
    fs::remove_all(pattern, ec);
    return rc;
}

int16_t uo_ext::of_nextmonth(const rt::String& as_ffn, const rt::String& as_ffy, const rt::String&, const rt::String&) {
    const char* kFailed = "未能完成发放年月的设置!";
    const std::string year = bytesOf(as_ffn), month = bytesOf(as_ffy);
    if (!allDigits(year, 4, 4) || !allDigits(month, 1, 2) || std::atoi(month.c_str()) < 1 ||
        std::atoi(month.c_str()) > 12) {
        box("错误", String("发放年月不正确: 年份须为四位数字, 月份须为 1 到 12!"));
        return -1;
    }
    const int newYear = std::atoi(year.c_str()), newMonth = std::atoi(month.c_str());
    String oldYear, oldMonth;
    readPayMonth(oldYear, oldMonth);

    auto& tx = sqlca();
    Value count{int32_t{0}};
    if (tx.selectInto("select count ( ry_id ) from gzb", {}, {&count}) != 0) {
        box("错误", String(kFailed) + "\n" + dbError());
        return -1;
    }
    auto saved = [&](const String& y, const String& m) {
        if (writePayMonth(y, m) == 1) return true;
        box("错误", String("未能把发放年月写入 salary.ini!"));
        return false;
    };
    if (count.toLong() == 0) return saved(as_ffn.get(), as_ffy.get()) ? 1 : -1;

    // A roll-over killed between its COMMIT and the settings write left gzb
    // on the new month: the settings follow gzb instead of rolling over again.
    Value gy{int32_t{0}}, gm{int32_t{0}};
    if (tx.selectInto("select max(ffn), max(ffy) from gzb", {}, {&gy, &gm}) != 0) {
        box("错误", String(kFailed) + "\n" + dbError());
        return -1;
    }
    const int rowsYear = gy.toLong(), rowsMonth = gm.toLong();
    if (rowsYear != std::atoi(oldYear.bytes().c_str()) || rowsMonth != std::atoi(oldMonth.bytes().c_str())) {
        const bool asked = rowsYear == newYear && rowsMonth == newMonth;
        const String y = asked ? as_ffn.get() : String(std::to_string(rowsYear));
        const String m = asked ? as_ffy.get() : String(std::to_string(rowsMonth));
        if (!saved(y, m)) return -1;
        box("错误", String("工资表已是 ") + std::to_string(rowsYear) + " 年 " + std::to_string(rowsMonth) +
                        " 月, 发放年月的设置已改为该月, 没有再次结转。");
        return asked ? 1 : -1;
    }

    const std::string sp = "uo_ext_nextmonth";
    if (tx.savepoint(sp) != 0) {
        box("错误", String(kFailed) + "\n" + dbError());
        return -1;
    }
    if (of_dwhz_calc(String("01010101"), oldYear, oldMonth) != 1) {
        const String err = dbError();
        undo(sp);
        box("错误", String(kFailed) + "\n" + err);
        return -1;
    }
    if (tx.execute("update gzb set ffn = :li_ffn, ffy = :li_ffy",
                   {Value(static_cast<int16_t>(newYear)), Value(static_cast<int16_t>(newMonth))}) != 0) {
        const String err = dbError();
        undo(sp);
        box("错误", String(kFailed) + "\n" + err);
        return -1;
    }
    tx.release(sp);
    if (tx.commit() != 0) {
        const String err = dbError();
        tx.rollback();
        box("错误", String(kFailed) + "\n" + err);
        return -1;
    }
    return saved(as_ffn.get(), as_ffy.get()) ? 1 : -1;
}

// ---------------------------------------------------------------------------
// The unit summary.

std::string uo_ext::summaryDelete(const std::string& y, const std::string& m) {
    return "delete dwhz where ffn=" + y + " and ffy=" + m + ";";
}

std::string uo_ext::summarySelect(const std::vector<std::string>& codes, const std::string& y, const std::string& m,
                                  bool withFlag) {
    std::string s =
        "select dwb.dw_id,kml.kml_id,kmk.kmk_id,kmx.kmx_id,gzb.ffn,gzb.ffy,count(gzb.ry_id),sum(gzb.hj),sum(gzb.sfje)";
    if (withFlag) s += ",'1'";
    for (const auto& c : codes) s += ",sum(gzb." + c + ")";
    s += std::string(" from gzb,dwb,kmx,kmk,kml where ") +
         "(gzb.dw_id = dwb.dw_id) and (dwb.kmx_id = kmx.kmx_id) and (kmx.kmk_id = kmk.kmk_id) and (kmk.kml_id = "
         "kml.kml_id) and " +
         " gzb.isgive='1' and gzb.ffn= " + y + " and gzb.ffy=" + m +
         " group by kml.kml_id,kmk.kmk_id,kmx.kmx_id,dwb.dw_id,gzb.ffn,gzb.ffy order by kml.kml_id asc,kmk.kmk_id "
         "asc,kmx.kmx_id asc,dwb.dw_id asc;";
    return s;
}

std::string uo_ext::summaryInsert(const std::vector<std::string>& codes, const std::string& y, const std::string& m,
                                  bool withFlag) {
    std::string s = "insert dwhz( dw_id,kml_id,kmk_id,kmx_id,ffn,ffy,employees,hj,sfje";
    if (withFlag) s += ",isgive";
    for (const auto& c : codes) s += "," + c;
    return s + " ) " + summarySelect(codes, y, m, withFlag);
}

// One rebuild of a month: its rows deleted and summed again from gzb, as
// one savepoint, so that a failed insert leaves the old rows.
int16_t uo_ext::rebuild(const rt::String& as_ffn, const rt::String& as_ffy, bool clearFirst, bool withFlag) {
    const std::string y = numberText(as_ffn), m = numberText(as_ffy);
    std::vector<std::string> codes;
    if (!fetchTexts("select xm_code from gzxm", codes)) return -1;
    auto& tx = sqlca();
    const std::string sp = "uo_ext_dwhz";
    if (tx.savepoint(sp) != 0) return -1;
    if ((clearFirst && tx.executeImmediate(String::fromBytes(summaryDelete(y, m))) != 0) ||
        tx.executeImmediate(String::fromBytes(summaryInsert(codes, y, m, withFlag))) != 0) {
        const String err = tx.SQLErrText;
        undo(sp);
        tx.SQLCode = -1;
        tx.SQLErrText = err;
        return -1;
    }
    tx.release(sp);
    return 1;
}

int16_t uo_ext::of_dwhz_calc(const rt::String&, const rt::String& as_ffn, const rt::String& as_ffy) {
    return rebuild(as_ffn, as_ffy, true, true);
}

int16_t uo_ext::of_dwhz_calc2(const rt::String&, const rt::String& as_ffn, const rt::String& as_ffy) {
    return rebuild(as_ffn, as_ffy, true, false);
}

int16_t uo_ext::of_dwhz_calc3(const rt::String&, const rt::String& as_ffn, const rt::String& as_ffy) {
    const std::string y = numberText(as_ffn), m = numberText(as_ffy);
    std::vector<std::string> codes;
    if (!fetchTexts("select xm_code from gzxm", codes)) return -1;
    std::string target = "select dw_id,kml_id,kmk_id,kmx_id,ffn,ffy,employees,hj,sfje";
    for (const auto& c : codes) target += "," + c;
    target += " from dwhz where ffn= " + y + " and ffy=" + m + ";";

    auto& tx = sqlca();
    String err;
    const String sourceSyntax =
        host::dw::syntaxFromSql(tx, String::fromBytes(summarySelect(codes, y, m, false)), String(), err);
    if (!trimBlanks(err.bytes()).empty()) {
        box("错误", "syntaxfromsql 错误!");
        return -1;
    }
    const String targetSyntax = host::dw::syntaxFromSql(tx, String::fromBytes(target), String(), err);
    if (!trimBlanks(err.bytes()).empty()) {
        box("错误", "syntaxfromsql 错误!");
        return -1;
    }
    auto source = std::make_shared<host::dw::DataStore>();
    auto dest = std::make_shared<host::dw::DataStore>();
    source->create(sourceSyntax, err);
    if (trimBlanks(err.bytes()).empty()) dest->create(targetSyntax, err);
    if (!trimBlanks(err.bytes()).empty()) {
        box("错误", "create 错误!");
        return -1;
    }
    source->setTransObject(tx);
    dest->setTransObject(tx);
    const long rows = source->retrieve();
    if (rows <= 0) return -1;

    const std::string sp = "uo_ext_dwhz3";
    if (tx.savepoint(sp) != 0) return -1;
    if (tx.executeImmediate(String::fromBytes(summaryDelete(y, m))) != 0) {
        undo(sp);
        return -1;
    }
    // Stands in for RowsCopy(1, rows, Primary!, dest, 1, Primary!) until the
    // engine has it: the rows go in as new rows, columns by position.
    const int columns = std::min(source->columnCount(), dest->columnCount());
    for (long r = 1; r <= rows; ++r) {
        const long at = dest->insertRow(0);  // the target is empty: appending keeps the order
        if (at < 1) {
            undo(sp);
            return -1;
        }
        for (int c = 1; c <= columns; ++c) dest->setItem(at, c, source->getItem(r, c));
    }
    if (dest->update() == -1) {
        undo(sp);
        return -1;
    }
    tx.release(sp);
    return 1;
}

int16_t uo_ext::of_hz() {
    String year, month;
    readPayMonth(year, month);
    std::vector<std::string> units;
    if (!fetchTexts("select dw_id from dwb where state ='1'", units)) return -1;
    if (units.empty()) return 1;
    return of_dwhz_calc(String::fromBytes(units.front()), year, month);
}

// ---------------------------------------------------------------------------
// The month archive.

int16_t uo_ext::of_backup(const rt::String& as_tblname, const rt::String& as_driver, const rt::String& as_ffn,
                          const rt::String& as_ffy) {
    const std::string table = bytesOf(as_tblname);
    const std::string y = trimBlanks(bytesOf(as_ffn)), m = trimBlanks(bytesOf(as_ffy));
    if (!isIdentifier(table) || !allDigits(y, 1, 4) || !allDigits(m, 1, 2)) {
        box("提示", "表名或年月不正确!");
        return -1;
    }
    const std::string name = "p" + y + m + table;
    const String dbf = is_location + String::fromBytes("old\\" + name + ".dbf");
    const String zli = is_location + String::fromBytes("old\\" + name + ".zli");

    auto& tx = sqlca();
    {
        String err;
        const String syntax =
            host::dw::syntaxFromSql(tx, String::fromBytes("select * from " + table + ";"), "style(type=grid)", err);
        if (!err.empty()) {
            box("提示", "syntaxfromsql 出错!");
            return -1;
        }
        auto ds = std::make_shared<host::dw::DataStore>();
        ds->create(syntax, err);
        if (!err.empty()) {
            box("提示", "create 出错!");
            return -1;
        }
        ds->setTransObject(tx);
        if (ds->retrieve() < 1) {
            box("提示", "没有检索到数据!");
            return -1;
        }
        if (ds->saveAs(dbf, host::dw::SaveAsType::dBASE3, false) == -1) {
            box("提示", "保存文件失败!");
            return -1;
        }
    }

    int16_t result = 1;
    Args compressArgs{Value(dbf)};
    const bool compressed = iuo_comp && iuo_comp->call("of_compressfile", compressArgs).toLong() == 1;
    if (!compressed) {
        box("提示", "数据压缩时发生错误!");
        result = -1;
    } else if (!as_driver.isNull() && bytesOf(as_driver).compare(0, 3, "kvq") != 0) {
        Args copyArgs{Value(zli), Value(as_driver.get() + String::fromBytes(name + ".zli")), Value(true)};
        if (!iuo_func || !iuo_func->call("uf_file_copy", copyArgs).toBoolean()) {
            box("提示", "数据拷贝失败!");
            result = -1;
        }
    }
    if (table != "gzb") return result;

    // The archived gzb keeps its money columns as numeric(10,2).
    std::vector<std::string> codes;
    if (!fetchTexts("select xm_code from gzxm order by xssx asc", codes)) {
        box("提示", String("不能读取工资项目!\n") + dbError());
        return -1;
    }
    std::vector<std::string> columns, refused, failed;
    for (const auto& c : codes) (isIdentifier(c) ? columns : refused).push_back(c);
    columns.push_back("hj");
    columns.push_back("sfje");
    if (!refused.empty()) {
        box("提示", String::fromBytes(host::String("工资项目代码不正确, 未修改其列: ").bytes() + joined(refused)));
        result = -1;
    }
    host::sql::Transaction* fox = gtranFox();
    if (!fox || fox->connect() != 0) {
        box("提示", String("未能连接月档案数据库!\n") + (fox ? fox->SQLErrText : String()));
        return -1;
    }
    String firstError;
    for (const auto& c : columns) {
        if (fox->executeImmediate(String::fromBytes("alter table " + name + " alter column " + c + " numeric(10,2)")) !=
            0) {
            if (failed.empty()) firstError = fox->SQLErrText;
            failed.push_back(c);
        }
    }
    fox->disconnect();
    tx.connect();
    if (!failed.empty()) {
        box("提示",
            String::fromBytes(host::String("未能修改月档案的列: ").bytes() + joined(failed)) + "\n" + firstError);
        result = -1;
    }
    return result;
}

int16_t uo_ext::of_check_old(const rt::String& as_ffn, const rt::String& as_ffy) {
    const std::string y = trimBlanks(bytesOf(as_ffn)), m = trimBlanks(bytesOf(as_ffy));
    if (!allDigits(y, 1, 4) || !allDigits(m, 1, 2)) return -1;
    return host::FileExists(is_location + String::fromBytes("old\\p" + y + m + "gzb.dbf")) ? 1 : -1;
}

void uo_ext::of_bkdws(const rt::String& as_ffn, const rt::String& as_ffy) {
    const std::string y = trimBlanks(bytesOf(as_ffn)), m = trimBlanks(bytesOf(as_ffy));
    if (!allDigits(y, 1, 4) || !allDigits(m, 1, 2)) {
        box("用户信息", "发放年月不正确, 未能保存本月报表格式!");
        return;
    }
    auto copy = [&](const char* from, const std::string& to) {
        Args a{Value(is_location + from), Value(is_location + String::fromBytes("old\\" + to)), Value(true)};
        return iuo_func && iuo_func->call("uf_file_copy", a).toBoolean();
    };
    if (!copy("dyntax\\datawin.dws", "g" + y + m + ".dws")) box("用户信息", "未能保存本月工资表格式!");
    if (!copy("dynrep2\\datawin.dws", "h" + y + m + ".dws")) box("用户信息", "未能保存本月汇总表格式!");
}

// ---------------------------------------------------------------------------

HOST_REGISTER_CLASS(uo_ext, "nonvisualobject", [](host::ClassBuilder<uo_ext>& c) {
    c.event("create", &uo_ext::create);
    c.event("destroy", &uo_ext::destroy);
    c.event("constructor", &uo_ext::constructor);
    c.event("destructor", &uo_ext::destructor);
    c.function("of_calcolumn", &uo_ext::of_calcolumn);
    c.function("of_replace", &uo_ext::of_replace);
    c.function("of_calcdec", &uo_ext::of_calcdec);
    c.function("of_cleardec", &uo_ext::of_cleardec);
    c.function("of_get_id", &uo_ext::of_get_id);
    c.function("of_get_id2", &uo_ext::of_get_id2);
    c.function("of_nextmonth", &uo_ext::of_nextmonth);
    c.function("of_dwhz_calc", &uo_ext::of_dwhz_calc);
    c.function("of_dwhz_calc2", &uo_ext::of_dwhz_calc2);
    c.function("of_dwhz_calc3", &uo_ext::of_dwhz_calc3);
    c.function("of_hz", &uo_ext::of_hz);
    c.function("of_backup", &uo_ext::of_backup);
    c.function("of_check_old", &uo_ext::of_check_old);
    c.function("of_bkdws", &uo_ext::of_bkdws);
});

}  // namespace paydesk
