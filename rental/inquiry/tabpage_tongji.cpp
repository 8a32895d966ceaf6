#include "rental/inquiry/tabpage_tongji.h"

#include "host/core/builtins_date.h"
#include "host/core/builtins_string.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"
#include "rental/calendar/f_invoke_calendar.h"
#include "rental/counter/counter_util.h"
#include "rental/inquiry/tabpage_dish.h"

using host::String;
using host::Type;
using host::Value;
using host::ui::MessageBox;

namespace inquiry {

namespace {

// A figure as the plain number-to-text conversion writes it; null shows nothing.
String figure(const Value& v) {
    if (v.isNull()) return String();
    return Value(v.toDouble()).toString();
}

const char* const kNoDate = "请输入正确的日期";

}  // namespace

String inDateRange(const char* column) {
    return String("(") + column + " > :s AND " + column + " < :e OR " + column + " = :s2 OR " + column + " = :e2)";
}

int32_t tabpage_tongji::sle_predate_constructor() {
    sle_predate->setText(rental::todayText());
    return 0;
}

int32_t tabpage_tongji::sle_nextdate_constructor() {
    sle_nextdate->setText(rental::todayText());
    return 0;
}

int32_t tabpage_tongji::sle_nextdate_losefocus() {
    // A text that is no date is refused, not read as 1 January 1900.
    if (!host::IsDate(sle_nextdate->text())) {
        MessageBox("提示", kNoDate);
        sle_nextdate->setText(rental::todayText());
        return 0;
    }
    if (!host::IsDate(sle_predate->text())) return 0;
    if (host::DaysAfter(host::DateOf(sle_predate->text()), host::DateOf(sle_nextdate->text())) < 0) {
        MessageBox("提示", "对不起!此处日期应在前面的日期之后!");
        sle_nextdate->setText(rental::todayText());
    }
    return 0;
}

// These two fields do not fill in today's date when empty.
int32_t tabpage_tongji::sle_predate_rbuttondown(host::rt::ULong, host::rt::Integer, host::rt::Integer) {
    return rental::dateFieldRightButton(*sle_predate, false);
}

int32_t tabpage_tongji::sle_nextdate_rbuttondown(host::rt::ULong, host::rt::Integer, host::rt::Integer) {
    return rental::dateFieldRightButton(*sle_nextdate, false);
}

int32_t tabpage_tongji::cb_tongji_clicked() {
    if (!host::IsDate(sle_predate->text()) || !host::IsDate(sle_nextdate->text())) {
        MessageBox("提示", kNoDate);
        return 0;
    }
    host::sql::Transaction& sqlca = host::sql::sqlca();
    const Value start(host::DateOf(sle_predate->text())), end(host::DateOf(sle_nextdate->text()));
    const std::vector<Value> dates{start, end, start, end};
    Value q1sum = Value::null(Type::Double), q1count(0.0), q2sum = Value::null(Type::Double), q2count(0.0);
    Value q3count(0.0), q4count(0.0), q5count(0.0), q5sum = Value::null(Type::Double), q6count(0.0);
    auto clear = [&] {
        for (auto* f : {sle_zhangshu.get(), sle_zongshu.get(), sle_rent.get(), sle_renttotal.get(), sle_remain.get(),
                        sle_cardnumber.get(), sle_cardincome.get(), sle_cardtotal.get(), sle_income.get()})
            f->setText("");
    };
    // Each figure rests on all the statements: one that fails leaves them all empty.
    const bool ok =
        sqlca.selectInto(String("SELECT sum(money), count(*) FROM cdreturn WHERE ") + inDateRange("rentdate"), dates,
                         {&q1sum, &q1count}) == 0 &&
        sqlca.selectInto("SELECT sum(cdnumber), count(*) FROM cdimformation", {}, {&q2sum, &q2count}) == 0 &&
        sqlca.selectInto("SELECT count(*) FROM cdrentinfo", {}, {&q3count}) == 0 &&
        sqlca.selectInto(String("SELECT count(*) FROM cdrentinfo WHERE ") + inDateRange("rentdate"), dates,
                         {&q4count}) == 0 &&
        sqlca.selectInto(String("SELECT count(*), sum(money) FROM carduserinfo WHERE remainnumber > 0 AND ") +
                             inDateRange("carddate"),
                         dates, {&q5count, &q5sum}) == 0 &&
        sqlca.selectInto("SELECT count(*) FROM carduserinfo WHERE rentnumber > 0", {}, {&q6count}) == 0;
    if (!ok) {
        const String why = sqlca.SQLErrText;
        clear();
        MessageBox("提示", why);
        return 0;
    }
    const double income = q1sum.isNull() ? 0 : q1sum.toDouble();
    const double cards = q5sum.isNull() ? 0 : q5sum.toDouble();
    sle_zhangshu->setText(figure(q2sum));
    sle_zongshu->setText(figure(q2count));
    sle_rent->setText(figure(q3count));
    sle_renttotal->setText(figure(Value(q4count.toDouble() + q1count.toDouble())));
    // Null copies owned (an empty catalogue) give a null remainder.
    sle_remain->setText(q2sum.isNull() ? String() : figure(Value(q2sum.toDouble() - q3count.toDouble())));
    sle_cardnumber->setText(figure(q5count));
    sle_cardincome->setText(figure(Value(cards)));
    sle_cardtotal->setText(figure(q6count));
    sle_income->setText(figure(Value(income + cards)));
    return 0;
}

int32_t tabpage_tongji::dw_1_clicked(host::rt::Integer, host::rt::Integer, host::rt::Long, Value dwo) {
    sortByHeading(*dw_1, dwo);
    return 0;
}

}  // namespace inquiry

namespace {
using host::ui::Font;
using P = inquiry::tabpage_tongji;
const Font kKai14{"楷体_GB2312", -14}, kKai12{"楷体_GB2312", -12};
const host::ui::Color kPage = 15793151;
const host::ui::Properties kFigure = {{"DisplayOnly", true}};
}  // namespace

HOST_REGISTER_CLASS_AS(inquiry::tabpage_tongji, "tabpage_tongji", "userobject", [](host::ClassBuilder<P>& c) {
    // clang-format off
    host::ui::controlTable(c, {{"Text", "统计数据"}, {"PictureName", "DosEdit5!"}, {"BackColor", 15793151},
                               {"TabBackColor", 15793151}}, {
        {&P::sle_predate, "singlelineedit", "sle_predate", 494, 40, 443, 92, 10, {}, kKai12},
        {&P::sle_nextdate, "singlelineedit", "sle_nextdate", 1083, 40, 443, 92, 20, {}, kKai12},
        {&P::st_10, "statictext", "st_10", 969, 48, 87, 76, 0, "至", kKai14, {}, kPage},
        {&P::st_11, "statictext", "st_11", 146, 288, 320, 76, 0, "收入共", kKai14, {}, kPage},
        {&P::st_12, "statictext", "st_12", 146, 172, 320, 76, 0, "出租影碟", kKai14, {}, kPage},
        {&P::st_13, "statictext", "st_13", 146, 48, 320, 76, 0, "统计日期", kKai14, {}, kPage},
        {&P::cb_tongji, "commandbutton", "cb_tongji", 1600, 36, 517, 108, 30, "查询(&F)", kKai14},
        {&P::sle_income, "singlelineedit", "sle_income", 494, 280, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_14, "statictext", "st_14", 960, 288, 87, 76, 0, "元", kKai14, {}, kPage},
        {&P::sle_renttotal, "singlelineedit", "sle_renttotal", 494, 164, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_15, "statictext", "st_15", 960, 172, 87, 76, 0, "张", kKai14, {}, kPage},
        {&P::st_16, "statictext", "st_16", 146, 404, 320, 76, 0, "影碟总数", kKai14, {}, kPage},
        {&P::sle_zongshu, "singlelineedit", "sle_zongshu", 494, 396, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_17, "statictext", "st_17", 146, 520, 320, 76, 0, "租借在外", kKai14, {}, kPage},
        {&P::sle_rent, "singlelineedit", "sle_rent", 494, 512, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::sle_remain, "singlelineedit", "sle_remain", 1303, 512, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_18, "statictext", "st_18", 1083, 520, 200, 76, 0, "剩余", kKai14, {}, kPage},
        {&P::sle_zhangshu, "singlelineedit", "sle_zhangshu", 1083, 396, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_19, "statictext", "st_19", 1550, 404, 87, 76, 0, "张", kKai14, {}, kPage},
        {&P::st_20, "statictext", "st_20", 960, 404, 87, 76, 0, "种", kKai14, {}, kPage},
        {&P::st_21, "statictext", "st_21", 960, 520, 87, 76, 0, "张", kKai14, {}, kPage},
        {&P::st_22, "statictext", "st_22", 1770, 520, 87, 76, 0, "张", kKai14, {}, kPage},
        {&P::st_23, "statictext", "st_23", 146, 636, 320, 76, 0, "办卡", kKai14, {}, kPage},
        {&P::st_24, "statictext", "st_24", 960, 636, 87, 76, 0, "张", kKai14, {}, kPage},
        {&P::sle_cardnumber, "singlelineedit", "sle_cardnumber", 494, 628, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_25, "statictext", "st_25", 1083, 636, 200, 76, 0, "共有卡", kKai14, {}, kPage},
        {&P::st_26, "statictext", "st_26", 1770, 636, 87, 76, 0, "张", kKai14, {}, kPage},
        {&P::sle_cardtotal, "singlelineedit", "sle_cardtotal", 1303, 628, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_27, "statictext", "st_27", 1083, 288, 400, 76, 0, "其中办卡收入", kKai14, {}, kPage},
        {&P::sle_cardincome, "singlelineedit", "sle_cardincome", 1500, 280, 443, 92, 0, {}, kKai12, {}, {}, kFigure},
        {&P::st_28, "statictext", "st_28", 1966, 288, 87, 76, 0, "元", kKai14, {}, kPage},
        {&P::dw_1, "datawindow", "dw_1", 146, 852, 2700, 1000, 0, {}, {}, {}, {},
         {{"DataObject", "d_allrent"}, {"HScrollBar", true}, {"VScrollBar", true}, {"LiveScroll", true}}},
        {&P::st_34, "statictext", "st_34", 146, 764, 400, 76, 0, "已出租的碟", kKai14, {}, kPage},
    });
    // clang-format on
    c.control("sle_predate").event("constructor", &P::sle_predate_constructor);
    c.control("sle_nextdate").event("constructor", &P::sle_nextdate_constructor);
    c.control("sle_nextdate").event("losefocus", &P::sle_nextdate_losefocus);
    c.control("sle_predate").event("rbuttondown", &P::sle_predate_rbuttondown);
    c.control("sle_nextdate").event("rbuttondown", &P::sle_nextdate_rbuttondown);
    c.control("cb_tongji").event("clicked", &P::cb_tongji_clicked);
    c.control("dw_1").event("clicked", &P::dw_1_clicked);
});
