#include "apps/payroll/w_gzb_print.h"

#include "host/ui/controltable.h"
#include "payroll/report/uo_report.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;

int32_t w_gzb_print::open() {
    setProperty("Title", Value(String("工资表打印")));
    fillUnits(*ddlb_unit);
    return 0;
}

int16_t w_gzb_print::prepare(paydesk::uo_report& report) {
    using S = host::rt::String;
    paydesk::uo_report::DW target(Value::object(std::static_pointer_cast<host::PowerObject>(dw_report)));
    const S unit(unitOf(*ddlb_unit)), year(em_year->text()), month(em_month->text());
    const S paid(String(cbx_isgive->checked() ? "1" : "0"));
    if (cbx_old->checked()) return report.of_print_gzb(target, unit, year, month, paid, S(String("old")));
    return report.of_print_gzb(target, unit, year, month, paid);
}

namespace {
const ui::Font kSong{"宋体", -10};
}  // namespace

// clang-format off
HOST_REGISTER_CLASS(w_gzb_print, "w_report_sheet", [](host::ClassBuilder<w_gzb_print>& c) {
    ui::controlTable(c, {}, {
        {&w_gzb_print::st_unit,    "statictext",      "st_unit",    20,   36, 160,  72,  0,  "单位:",     kSong},
        {&w_gzb_print::ddlb_unit,  "dropdownlistbox", "ddlb_unit",  190,  24, 1480, 600, 10, "",          kSong, {}, {},
         {{"AllowEdit", false}, {"Sorted", false}, {"VScrollBar", true}}},
        {&w_gzb_print::cbx_isgive, "checkbox",        "cbx_isgive", 20,   136, 400, 72,  40, "已发放",    kSong, {}, {},
         {{"Checked", true}}},
        {&w_gzb_print::cbx_old,    "checkbox",        "cbx_old",    460,  136, 500, 72,  50, "已结账月份", kSong},
    });
    c.event("open", &w_gzb_print::open);
});
// clang-format on

}  // namespace payrollapp
