/*
 * The window gives its derived sheets one common course: opening creates the report service and
 * fills in the month, a preview passes the service to the virtual prepare, and printing sends out
 * whatever dw_report then holds. Only a result of 1 from prepare leads to the preview. The service
 * belongs to the window and is dropped when it closes. For sheets with a unit list, fillUnits and
 * unitOf work as a pair, the first writing items as code, blank and name, the second cutting the
 * code out again.
 */
#include "apps/payroll/w_report_sheet.h"

#include <string>

#include "host/core/object.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"
#include "host/win32/profile.h"
#include "payroll/report/uo_report.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;

w_report_sheet::w_report_sheet() = default;
w_report_sheet::~w_report_sheet() = default;

// This version reports failure, so a sheet that does not override it gets the "not ready" message
// on every preview.
int16_t w_report_sheet::prepare(paydesk::uo_report&) {
    return -1;
}

int32_t w_report_sheet::open() {
    // The cast gives null both when no object was created and when it is of another class; the
    // preview button then does nothing.
    report_ = std::dynamic_pointer_cast<paydesk::uo_report>(host::ClassRegistry::instance().create("uo_report"));
    if (report_) report_->triggerEvent("create");
    // Without an entry in salary.ini the field stays empty; no date is put in its place.
    em_year->setText(host::win32::ProfileString(String("salary.ini"), "current", "year", String()));
    em_month->setText(host::win32::ProfileString(String("salary.ini"), "current", "month", String()));
    return 0;
}

int32_t w_report_sheet::close() {
    if (report_) report_->triggerEvent("destroy");
    report_.reset();
    return 0;
}

int32_t w_report_sheet::cb_preview_clicked() {
    if (!report_) return 0;
    if (prepare(*report_) != 1) {
        ui::MessageBox(String("提示"), String("报表未能准备好, 请检查报表格式和所选的单位与年月!"),
                       ui::Icon::Exclamation);
        return 0;
    }
    // Set after every successful prepare, not once at opening, because it applies to the report
    // dw_report holds at that moment.
    dw_report->modify(String("DataWindow.Print.Preview=yes"));
    return 0;
}

int32_t w_report_sheet::cb_print_clicked() {
    // Without a definition no report has been put into dw_report yet, so there is nothing to
    // print.
    if (!dw_report->definition()) {
        ui::MessageBox(String("提示"), String("请先预览报表!"), ui::Icon::Exclamation);
        return 0;
    }
    if (dw_report->print() != 1) ui::MessageBox(String("提示"), String("打印失败!"), ui::Icon::StopSign);
    return 0;
}

int32_t w_report_sheet::cb_close_clicked() {
    ui::Close(*this);
    return 0;
}

String w_report_sheet::unitOf(const ui::DropDownListBox& list) {
    const std::string t = list.text().bytes();
    // "0101 ABC" gives "0101". Without a blank, find returns npos and the whole text is taken, so
    // an empty text stays empty. A code must not contain a blank itself.
    return String::fromBytes(t.substr(0, t.find(' ')));
}

void w_report_sheet::fillUnits(ui::DropDownListBox& list) {
    auto& tx = host::sql::sqlca();
    tx.declare("report_units", String("SELECT dw_id, dwmc FROM dwb WHERE state = '1' ORDER BY dw_id"));
    if (tx.open("report_units") != 0) return;
    Value id{String()}, name{String()};
    // A null name becomes an empty text, and the item still carries its code and the blank that
    // unitOf looks for.
    while (tx.fetch("report_units", {&id, &name}) == 0)
        list.AddItem(String::fromBytes(id.toString().bytes() + " " + (name.isNull() ? "" : name.toString().bytes())));
    tx.close("report_units");
    // Choosing the first unit means the sheet starts with a valid selection; an empty list is left
    // without one.
    if (list.TotalItems() > 0) list.SelectItem(1);
}

namespace {
const ui::Font kSong{"宋体", -10};
}  // namespace

// clang-format off
HOST_REGISTER_CLASS(w_report_sheet, "window", [](host::ClassBuilder<w_report_sheet>& c) {
    ui::controlTable(c, {{"Width", 3800}, {"Height", 2560}, {"TitleBar", true}, {"ControlMenu", true},
                         {"MinBox", true}, {"MaxBox", true}, {"Resizable", true}, {"BackColor", 79741120}}, {
        {&w_report_sheet::st_year,    "statictext",    "st_year",    1700, 36, 160, 72,  0,  "年份:", kSong},
        {&w_report_sheet::em_year,    "editmask",      "em_year",    1870, 24, 220, 88,  20, "",      kSong, {}, {},
         {{"Mask", "####"}}},
        {&w_report_sheet::st_month,   "statictext",    "st_month",   2120, 36, 160, 72,  0,  "月份:", kSong},
        {&w_report_sheet::em_month,   "editmask",      "em_month",   2290, 24, 140, 88,  30, "",      kSong, {}, {},
         {{"Mask", "##"}}},
        {&w_report_sheet::cb_preview, "commandbutton", "cb_preview", 2860, 20, 280, 100, 60, "预览",  kSong, {}, {},
         {{"Default", true}}},
        {&w_report_sheet::cb_print,   "commandbutton", "cb_print",   3160, 20, 280, 100, 70, "打印",  kSong},
        {&w_report_sheet::cb_close,   "commandbutton", "cb_close",   3460, 20, 280, 100, 80, "关闭",  kSong, {}, {},
         {{"Cancel", true}}},
        {&w_report_sheet::dw_report,  "datawindow",    "dw_report",  20,   240, 3740, 2220, 90, {}, {}, {}, {},
         {{"VScrollBar", true}, {"HScrollBar", true}, {"Border", true}}},
    });
    c.event("open", &w_report_sheet::open);
    c.event("close", &w_report_sheet::close);
    c.control("cb_preview").event("clicked", &w_report_sheet::cb_preview_clicked);
    c.control("cb_print").event("clicked", &w_report_sheet::cb_print_clicked);
    c.control("cb_close").event("clicked", &w_report_sheet::cb_close_clicked);
});
// clang-format on

}  // namespace payrollapp
