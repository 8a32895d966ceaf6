#include "rental/inquiry/tabpage_zoushitu.h"

#include <optional>
#include <string>
#include <vector>

#include "host/core/builtins_string.h"
#include "host/core/datetime.h"
#include "host/core/decimal.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"
#include "rental/cards/cards_util.h"
#include "rental/inquiry/tabpage_tongji.h"

using host::Date;
using host::Decimal;
using host::String;
using host::Type;
using host::Value;
using host::ui::MessageBox;

namespace inquiry {

namespace {

const char* const kRefillSavepoint = "inquiry_trend_refill";
const char* const kRentals = "租碟数量";

// The year of a date read from the database; no date at all (no return
// yet) counts as 1 January 1900, the initial value of a date.
int yearOf(const Value& v) {
    if (v.isNull() || v.type() != Type::Date) return 1900;
    return v.toDate().year;
}

// The last day of a month by the calendar: February has 29 days in a leap
// year only.
Date lastDay(int year, int month) {
    for (int d = 31; d > 28; --d)
        if (auto last = Date::make(year, month, d)) return *last;
    return Date{year, month, 28};
}

// A sum that found no row adds nothing.
Decimal amount(const Value& v) {
    return v.isNull() ? Decimal() : v.toDecimal();
}

}  // namespace

int32_t tabpage_zoushitu::constructor() {
    host::sql::Transaction& sqlca = host::sql::sqlca();
    Value first = Value::null(Type::Date), last = Value::null(Type::Date);
    if (sqlca.selectInto("SELECT min(returndate), max(returndate) FROM cdreturn", {}, {&first, &last}) < 0) {
        MessageBox("提示", sqlca.SQLErrText);
    } else {
        for (int y = yearOf(first); y <= yearOf(last); ++y) ddlb_year->AddItem(String(std::to_string(y)));
    }
    ddlb_qingkuang->setText(kRentals);
    return 0;
}

int32_t tabpage_zoushitu::cb_4_clicked() {
    const String chosen = ddlb_year->text();
    const int year = chosen.empty() ? 0 : host::Long(chosen);
    if (!Date::valid(year, 1, 1)) {
        MessageBox("提示", "请选择年份!");
        return 0;
    }
    const bool rentals = ddlb_qingkuang->text() == String(kRentals);
    host::sql::Transaction& sqlca = host::sql::sqlca();
    // The refill is one piece of work: a statement that fails stops it, and
    // tongji keeps the rows of the refill before.
    const bool refilled = rental::cards::ownWork(kRefillSavepoint, [&]() -> std::optional<String> {
        if (sqlca.execute("DELETE FROM tongji") < 0) return sqlca.SQLErrText;
        for (int m = 1; m <= 12; ++m) {
            const Value first(Date{year, m, 1}), last(lastDay(year, m));
            const std::vector<Value> days{first, last, first, last};
            // Each month's figure starts from nothing.
            Value figure;
            if (rentals) {
                Value count(int64_t{0});
                if (sqlca.selectInto(String("SELECT count(*) FROM cdreturn WHERE ") + inDateRange("rentdate"), days,
                                     {&count}) < 0)
                    return sqlca.SQLErrText;
                figure = count;
            } else {
                Value rent = Value::null(Type::Decimal), cards = Value::null(Type::Decimal);
                if (sqlca.selectInto(String("SELECT sum(money) FROM cdreturn WHERE ") + inDateRange("rentdate"), days,
                                     {&rent}) < 0)
                    return sqlca.SQLErrText;
                if (sqlca.selectInto(String("SELECT sum(money) FROM carduserinfo WHERE remainnumber > 0 AND ") +
                                         inDateRange("carddate"),
                                     days, {&cards}) < 0)
                    return sqlca.SQLErrText;
                figure = Value(amount(rent) + amount(cards));
            }
            if (sqlca.execute("INSERT INTO tongji (month, shuliang) VALUES (:m, :v)", {Value(int32_t{m}), figure}) < 0)
                return sqlca.SQLErrText;
        }
        return std::nullopt;
    });
    if (refilled) dw_zoushitu->retrieve();
    return 0;
}

}  // namespace inquiry

namespace {
using host::ui::Font;
using P = inquiry::tabpage_zoushitu;
const Font kKai14{"楷体_GB2312", -14}, kKai12{"楷体_GB2312", -12};
}  // namespace

HOST_REGISTER_CLASS_AS(inquiry::tabpage_zoushitu, "tabpage_zoushitu", "userobject", [](host::ClassBuilder<P>& c) {
    // clang-format off
    host::ui::controlTable(c, {{"Text", "统计图"}, {"PictureName", "Custom067!"}, {"BackColor", 15793151},
                               {"TabBackColor", 15793151}}, {
        {&P::dw_zoushitu, "datawindow", "dw_zoushitu", 146, 180, 2700, 1700, 0, {}, {}, {}, {},
         {{"DataObject", "d_zhoushitu"}, {"Border", true}, {"BorderStyle", int16_t{2}}}},
        {&P::cb_4, "commandbutton", "cb_4", 2329, 40, 517, 108, 30, "查看(&F)", kKai14},
        {&P::ddlb_year, "dropdownlistbox", "ddlb_year", 146, 48, 443, 600, 10, {}, kKai12, {}, {},
         {{"AllowEdit", false}, {"Sorted", false}, {"VScrollBar", true}}},
        {&P::ddlb_qingkuang, "dropdownlistbox", "ddlb_qingkuang", 1083, 48, 443, 300, 20, {}, kKai12, {}, {},
         {{"AllowEdit", false}, {"Sorted", false}, {"Item", host::ui::items({"租碟数量", "收入(元)"})}}},
    });
    // clang-format on
    c.event("constructor", &P::constructor);
    c.control("cb_4").event("clicked", &P::cb_4_clicked);
});
