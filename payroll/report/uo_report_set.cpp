#include "payroll/report/uo_report_set.h"

#include <cctype>
#include <string>

#include "host/dw/datawindow.h"
#include "host/dw/syntax.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"

namespace paydesk {
using host::String;
using host::Value;

namespace {

bool startsWith(const String& text, const char* utf8) {
    return text.bytes().rfind(String(utf8).bytes(), 0) == 0;
}

// Pages such as "1,3,5-12": nothing that could end the quoted value.
bool pageRangeAccepted(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isdigit(c) && c != ',' && c != '-' && c != ' ') return false;
    return true;
}

}  // namespace

void uo_report_set::of_page_range(host::rt::Object<"radiobutton"> who) {
    auto* rb = who.get().get();
    if (!rb) return;
    if (rb == rb_all.get() || rb == rb_current_page.get()) {
        sle_page_range->setText(String());
        sle_page_range->setEnabled(false);
        is_page_range = String(rb == rb_all.get() ? "a" : "c");
    } else if (rb == rb_pages.get()) {
        sle_page_range->setEnabled(true);
        is_page_range = String("p");
    }
}

std::optional<String> uo_report_set::attributes(const host::dw::DataWindow& print, bool* refused) {
    if (refused) *refused = false;
    const String list = ddlb_range->text();
    const char* include = startsWith(list, "所")   ? "0"
                          : startsWith(list, "偶") ? "1"
                          : startsWith(list, "奇") ? "2"
                                                   : "";
    std::string text = std::string("datawindow.print.page.rangeinclude = ") + include;
    text += cbx_collate->checked() ? " datawindow.print.collate = yes" : " datawindow.print.collate = no";

    std::string range;
    const std::string which = is_page_range.bytes();
    if (which == "c") {
        if (const long row = print.getRow(); row > 0)
            range = print.describe("evaluate('page()'," + std::to_string(row) + ")").bytes();
    } else if (which == "p") {
        range = sle_page_range->text().bytes();
        if (!pageRangeAccepted(range)) {
            if (refused) *refused = true;
            return std::nullopt;
        }
    }
    if (!range.empty()) text += " datawindow.print.page.range = '" + range + "'";

    const String copies = em_copies->text();
    if (!copies.empty()) text += " datawindow.print.copies = " + copies.bytes();

    if (cbx_print_to_file->checked()) {
        String path, file;
        if (host::ui::GetFileSaveName(String("打印到文件"), path, file, String("PRN"), String("Print (*.PRN),*.PRN")) !=
            1)
            return std::nullopt;
        text += " datawindow.print.filename = '" + host::dw::encodeTilde(path, '\'') + "'";
    }
    return String::fromBytes(text);
}

int16_t uo_report_set::apply(host::dw::DataWindow& print) {
    bool refused = false;
    const auto text = attributes(print, &refused);
    if (text && print.modify(*text).empty()) return 1;
    if (text || refused) host::ui::MessageBox(String("错误信息"), String("打印设置失败"));
    return -1;
}

int16_t uo_report_set::of_set(host::rt::Object<"datastore">& ads_print) {
    auto* ds = dynamic_cast<host::dw::DataWindow*>(ads_print.get().get());
    return ds ? apply(*ds) : int16_t{-1};
}

int32_t uo_report_set::rb_all_clicked() {
    of_page_range(Value::object(rb_all));
    return 0;
}
int32_t uo_report_set::rb_current_page_clicked() {
    of_page_range(Value::object(rb_current_page));
    return 0;
}
int32_t uo_report_set::rb_pages_clicked() {
    of_page_range(Value::object(rb_pages));
    return 0;
}

int32_t uo_report_set::cb_printer_clicked() {
    host::ui::PrintSetup();
    if (auto* dw = dynamic_cast<host::dw::DataWindow*>(idw_dw.toObject().get()))
        sle_printer->setText(dw->describe("datawindow.printer"));
    return 0;
}

namespace {
using P = uo_report_set;
const host::ui::Font kSong9{"宋体", -9};
}  // namespace

// clang-format off
HOST_REGISTER_CLASS(uo_report_set, "userobject", [](host::ClassBuilder<P>& c) {
    host::ui::controlTable(c, {{"Width", 1330}, {"Height", 1128}, {"Border", true}, {"BackColor", 67108864}}, {
        {&P::sle_printer, "singlelineedit", "sle_printer", 288, 12, 1006, 92, 10, "", kSong9, {}, {},
         {{"Enabled", false}, {"Border", false}}},
        {&P::em_copies, "editmask", "em_copies", 279, 120, 242, 88, 20, "1", kSong9, {}, {},
         {{"Mask", "#####"}, {"BorderStyle", int16_t{2}}}},
        {&P::rb_all, "radiobutton", "rb_all", 110, 320, 402, 68, 0, "全部[&A]", kSong9, {}, {}, {{"Checked", true}}},
        {&P::rb_current_page, "radiobutton", "rb_current_page", 105, 396, 475, 68, 0, "当前页[&E]", kSong9},
        {&P::rb_pages, "radiobutton", "rb_pages", 110, 468, 485, 80, 0, "页码范围[&G]", kSong9},
        {&P::sle_page_range, "singlelineedit", "sle_page_range", 617, 468, 590, 84, 40, "", kSong9, {}, {},
         {{"BorderStyle", int16_t{2}}}},
        {&P::st_3, "statictext", "st_3", 133, 560, 1106, 120, 0, "输入页码和/或页码范围（以逗号分隔）,如:1,3,5-12", kSong9,
         {}, {}, {{"Enabled", false}}},
        {&P::cbx_print_to_file, "checkbox", "cbx_print_to_file", 206, 908, 567, 68, 0, "打印到文件[&L]", kSong9},
        {&P::cbx_collate, "checkbox", "cbx_collate", 206, 1024, 526, 68, 0, "分页校对[&I]", kSong9, {}, {},
         {{"Checked", true}}},
        {&P::cb_printer, "commandbutton", "cb_printer", 782, 980, 311, 104, 50, "打印机", kSong9},
        {&P::st_4, "statictext", "st_4", 0, 772, 201, 80, 0, "打印:", kSong9, {}, {}, {{"Enabled", false}}},
        {&P::ddlb_range, "dropdownlistbox", "ddlb_range", 215, 764, 663, 332, 60, {}, kSong9, {}, {},
         {{"AllowEdit", true}, {"Sorted", false}, {"VScrollBar", true},
          {"Item", host::ui::items({"所选页面", "偶数页", "奇数页"})}, {"Text", "所选页面"}}},
        {&P::st_1, "statictext", "st_1", 27, 24, 311, 68, 0, "打印机:", kSong9, {}, {}, {{"Enabled", false}}},
        {&P::gb_1, "groupbox", "gb_1", 32, 240, 1257, 464, 30, "打印范围", kSong9},
        {&P::st_2, "statictext", "st_2", 27, 136, 311, 68, 0, "份数[C]:", kSong9, {}, {}, {{"Enabled", false}}},
    });
    c.variable("is_page_range", &P::is_page_range);
    c.variable("idw_dw", &P::idw_dw);
    c.function("of_page_range", &P::of_page_range);
    c.function("of_set", &P::of_set);
    c.control("rb_all").event("clicked", &P::rb_all_clicked);
    c.control("rb_current_page").event("clicked", &P::rb_current_page_clicked);
    c.control("rb_pages").event("clicked", &P::rb_pages_clicked);
    c.control("cb_printer").event("clicked", &P::cb_printer_clicked);
});
// clang-format on

}  // namespace paydesk
