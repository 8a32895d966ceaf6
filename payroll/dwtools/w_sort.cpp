#include "payroll/dwtools/w_sort.h"

#include <string>

#include "host/core/builtins_string.h"
#include "host/core/error.h"
#include "host/dw/syntax.h"
#include "host/dw/syntaxfromsql.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"

namespace paydesk {

namespace ui = host::ui;
using host::String;
using host::Value;

namespace {

constexpr const char* kSavepoint = "w_sort_save";
const ui::Font kSong9{"宋体", -9};

struct Level {
    const char* list;    // both grids
    const char* parent;  // the parent list: id, name; nullptr on level 1
    const char* parentColumn;
    const char* update;  // position, id
};

const Level kLevels[5] = {
    {"select kmlmc,kml_id,sortno from kml order by sortno ASC", nullptr, nullptr,
     "UPDATE kml SET sortno = :pos WHERE kml_id = :id"},
    {"select kmkmc,kmk_id,sortno,kml_id from kmk  order by sortno ASC",
     "select kml_id , kmlmc from kml order by sortno", "kml_id", "UPDATE kmk SET sortno = :pos WHERE kmk_id = :id"},
    {"select kmxmc,kmx_id,sortno,kmk_id from kmx  order by sortno ASC",
     "select kmk_id , kmkmc from kmk order by sortno", "kmk_id", "UPDATE kmx SET sortno = :pos WHERE kmx_id = :id"},
    {"select dwmc,dw_id,sortno,kmx_id from dwb order by sortno ASC", "select kmx_id , kmxmc from kmx order by sortno",
     "kmx_id", "UPDATE dwb SET sortno = :pos WHERE dw_id = :id"},
    {"select ryxm,ry_id,sortno,dw_id from ryb where sx='1' order by sortno ASC",
     "select dw_id , dwmc from dwb order by sortno", "dw_id", "UPDATE ryb SET sortno = :pos WHERE ry_id = :id"},
};

const Level* levelOf(int16_t index) {
    return index >= 1 && index <= 5 ? &kLevels[index - 1] : nullptr;
}

// A text as a string literal of a DataWindow expression.
std::string expressionLiteral(const String& s) {
    return "'" + host::dw::encodeTilde(s, '\'') + "'";
}

}  // namespace

int16_t w_sort::failBuild() {
    host::nonNull(ddlb_1).Reset();
    host::nonNull(dw_1).reset();
    host::nonNull(dw_2).reset();
    built_ = false;
    return -1;
}

int16_t w_sort::wf_init_dw(host::dw::DataWindowControl& as_dw, host::dw::DataWindowControl& as_dw2) {
    auto& list = host::nonNull(ddlb_1);
    auto& sqlca = host::sql::sqlca();
    built_ = false;
    list.Reset();
    const Level* level = levelOf(ii_tab_index);
    if (!level) return failBuild();
    if (level->parent) {
        sqlca.declare("w_sort_parents", String(level->parent));
        sqlca.open("w_sort_parents");
        std::size_t count = 0;
        while (sqlca.SQLCode == 0) {
            Value id{String()}, name{String()};
            if (sqlca.fetch("w_sort_parents", {&id, &name}) != 0) break;
            ++count;
            if (is_id.size() < count) is_id.resize(count);
            is_id[count - 1] = id.isNull() ? String() : id.toString();
            list.AddItem(name.isNull() ? String() : name.toString());
        }
        sqlca.close("w_sort_parents");
    }
    String error;
    const String syntax = host::dw::syntaxFromSql(sqlca, String(level->list), String("Style(Type=Grid)"), error);
    if (!host::Trim(error).empty()) {
        ui::MessageBox(String("错误"), String("syntaxfrom 错误!"), ui::Icon::StopSign);
        return failBuild();
    }
    if (as_dw.create(syntax, error) != 1 || !host::Trim(error).empty()) {
        ui::MessageBox(String("错误"), String("create 错误!"), ui::Icon::StopSign);
        return failBuild();
    }
    if (as_dw2.create(syntax, error) != 1 || !host::Trim(error).empty()) return failBuild();
    as_dw.setTransObject(sqlca);
    as_dw2.setTransObject(sqlca);
    if (ii_tab_index == 1) as_dw.retrieve();
    built_ = true;
    return 1;
}

int16_t w_sort::wf_save(host::dw::DataWindowControl& adw_dw) {
    auto& sqlca = host::sql::sqlca();
    const Level* level = levelOf(ii_tab_index);
    if (!level || !built_) return -1;
    // Only this save's updates are undone when one fails: what other
    // windows left pending stays.
    if (sqlca.savepoint(kSavepoint) != 0) {
        ui::MessageBox(String("错误"), sqlca.SQLErrText, ui::Icon::StopSign);
        return -1;
    }
    for (long i = 1; i <= adw_dw.rowCount(); ++i) {
        const Value id = adw_dw.getItem(i, 2);
        const String sid = id.isNull() ? String() : id.convertedTo(host::Type::String).toString();
        if (sqlca.execute(String(level->update), {Value(int32_t(i)), Value(sid)}) == -1) {
            const String text = sqlca.SQLErrText;
            const int32_t dbCode = sqlca.SQLDBCode;
            sqlca.rollbackTo(kSavepoint);
            sqlca.release(kSavepoint);
            sqlca.SQLCode = -1;
            sqlca.SQLDBCode = dbCode;
            sqlca.SQLErrText = text;
            ui::MessageBox(String("错误"), text, ui::Icon::StopSign);
            return -1;
        }
    }
    sqlca.release(kSavepoint);
    return 1;
}

namespace {
host::dw::DataWindowControl* dwOf(const Value& v) {
    return v.isNull() ? nullptr : dynamic_cast<host::dw::DataWindowControl*>(v.toObject().get());
}
}  // namespace

int16_t w_sort::wf_init_dw_byname(Value as_dw, Value as_dw2) {
    auto *a = dwOf(as_dw), *b = dwOf(as_dw2);
    return a && b ? wf_init_dw(*a, *b) : int16_t{-1};
}

int16_t w_sort::wf_save_byname(Value adw_dw) {
    auto* a = dwOf(adw_dw);
    return a ? wf_save(*a) : int16_t{-1};
}

int32_t w_sort::tab_1_selectionchanged(host::rt::Integer, host::rt::Integer newindex) {
    ii_tab_index = newindex.get();
    wf_init_dw(host::nonNull(dw_1), host::nonNull(dw_2));
    host::nonNull(dw_1).setVisible(true);
    host::nonNull(dw_2).setVisible(true);
    return 0;
}

int32_t w_sort::ddlb_1_selectionchanged(host::rt::Integer index) {
    auto& left = host::nonNull(dw_1);
    host::nonNull(dw_2).reset();
    const Level* level = levelOf(ii_tab_index);
    if (!built_ || !level) return 0;
    const int i = index.get();
    if (level->parentColumn) {
        if (i < 1 || i > static_cast<int>(is_id.size())) return 0;
        left.setFilter(String::fromBytes(std::string(level->parentColumn) + "=" + expressionLiteral(is_id[i - 1])));
        left.filter();
    }
    left.retrieve();
    return 0;
}

void w_sort::moveRow(host::dw::DataWindowControl& from, long row, host::dw::DataWindowControl& to) {
    from.rowsMove(row, row, host::dw::BufferKind::Primary, to, 9999999, host::dw::BufferKind::Primary);
}

int32_t w_sort::dw_1_doubleclicked(host::rt::Integer, host::rt::Integer, host::rt::Long row, Value) {
    if (row.isNull() || row.get() <= 0) return 0;
    moveRow(host::nonNull(dw_1), row.get(), host::nonNull(dw_2));
    return 0;
}

int32_t w_sort::dw_1_ue_enter() {
    auto& left = host::nonNull(dw_1);
    const long row = left.getRow();
    if (row <= 0) return 0;
    moveRow(left, row, host::nonNull(dw_2));
    left.postEvent("ue_scrolltorow", {Value(int32_t(row))});
    return 0;
}

int32_t w_sort::dw_1_ue_scrolltorow(host::rt::Long row) {
    host::nonNull(dw_1).scrollToRow(row.get());
    return 0;
}

int32_t w_sort::dw_2_doubleclicked(host::rt::Integer, host::rt::Integer, host::rt::Long row, Value) {
    if (row.isNull() || row.get() <= 0) return 0;
    moveRow(host::nonNull(dw_2), row.get(), host::nonNull(dw_1));
    return 0;
}

int32_t w_sort::cb_1_clicked() {
    if (!built_) {
        ui::MessageBox(String("提示"), String("这一级的列表未能建立,不能保存!"), ui::Icon::Exclamation);
        return 0;
    }
    if (wf_save(host::nonNull(dw_2)) == 1) ui::MessageBox(String("用户信息"), String("排序成功!"));
    return 0;
}

int32_t w_sort::cb_2_clicked() {
    ui::Close(*this);
    return 0;
}

namespace {
using T = w_sort_tab;
using W = w_sort;
constexpr ui::Color kButtonFace = 79741120;
constexpr ui::Color kWindowText = 33554432;
}  // namespace

HOST_REGISTER_CLASS(w_sort_tab, "tab", [](host::ClassBuilder<T>& c) {
    // clang-format off
    ui::controlTable(c, {{"BackColor", kButtonFace}, {"FaceName", "宋体"}, {"TextSize", int16_t{-9}},
                         {"Weight", int16_t{400}}}, {
        {&T::tabpage_1, "userobject", "tabpage_1", 18, 112, 2267, 992, 0, "类", {}, {}, kButtonFace,
         {{"PictureName", "Layer!"}, {"TabTextColor", kWindowText}, {"TabBackColor", kButtonFace}}},
        {&T::tabpage_2, "userobject", "tabpage_2", 18, 112, 2267, 992, 0, "款", {}, {}, kButtonFace,
         {{"PictureName", "Tile!"}, {"TabTextColor", kWindowText}, {"TabBackColor", kButtonFace}}},
        {&T::tabpage_3, "userobject", "tabpage_3", 18, 112, 2267, 992, 0, "项", {}, {}, kButtonFace,
         {{"PictureName", "Cascade!"}, {"TabTextColor", kWindowText}, {"TabBackColor", kButtonFace}}},
        {&T::tabpage_4, "userobject", "tabpage_4", 18, 112, 2267, 992, 0, "单位", {}, {}, kButtonFace,
         {{"PictureName", "ArrangeIcons!"}, {"TabTextColor", kWindowText}, {"TabBackColor", kButtonFace}}},
        {&T::tabpage_5, "userobject", "tabpage_5", 18, 112, 2267, 992, 0, " 人员", {}, {}, kButtonFace,
         {{"PictureName", "Custom076!"}, {"TabTextColor", kWindowText}, {"TabBackColor", kButtonFace}}},
    });
    // clang-format on
});

HOST_REGISTER_CLASS(w_sort, "w_sheetwithstatusbar", [](host::ClassBuilder<W>& c) {
    c.variable("ii_tab_index", &W::ii_tab_index);
    c.variable("is_this_id", &W::is_this_id);
    // clang-format off
    ui::controlTable(c, {{"Title", "排序"}, {"TitleBar", true}, {"Width", 2455}, {"Height", 1576}}, {
        {&W::cb_1, "commandbutton", "cb_1", 1641, 1228, 306, 108, 20, "保存", kSong9, {}, {}, {{"BringToTop", true}}},
        {&W::cb_2, "commandbutton", "cb_2", 2043, 1224, 306, 108, 50, "退出", kSong9, {}, {}, {{"BringToTop", true}}},
        {&W::tab_1, "w_sort_tab", "tab_1", 46, 68, 2304, 1120, 10, {}, kSong9},
        {&W::dw_2, "datawindow", "dw_2", 1193, 316, 1088, 828, 30, {}, {}, {}, {},
         {{"BorderStyle", int16_t{5}}, {"HScrollBar", true}, {"VScrollBar", true}, {"LiveScroll", true},
          {"BringToTop", true}}},
        {&W::ddlb_1, "dropdownlistbox", "ddlb_1", 101, 200, 1019, 468, 30, {}, kSong9, {}, {},
         {{"BorderStyle", int16_t{5}}, {"Sorted", false}, {"VScrollBar", true}, {"BringToTop", true}}},
        {&W::dw_1, "datawindow", "dw_1", 101, 316, 1019, 828, 40, {}, {}, {}, {},
         {{"BorderStyle", int16_t{5}}, {"VScrollBar", true}, {"LiveScroll", true}, {"BringToTop", true}}},
    });
    // clang-format on
    c.function("wf_init_dw", &W::wf_init_dw_byname);
    c.function("wf_save", &W::wf_save_byname);
    c.control("tab_1").event("selectionchanged", &W::tab_1_selectionchanged);
    c.control("ddlb_1").event("selectionchanged", &W::ddlb_1_selectionchanged);
    c.control("dw_1").event("doubleclicked", &W::dw_1_doubleclicked);
    c.control("dw_1").event("ue_enter", &W::dw_1_ue_enter).boundTo("pbm_dwnprocessenter");
    c.control("dw_1").event("ue_scrolltorow", &W::dw_1_ue_scrolltorow);
    c.control("dw_2").event("doubleclicked", &W::dw_2_doubleclicked);
    c.control("cb_1").event("clicked", &W::cb_1_clicked);
    c.control("cb_2").event("clicked", &W::cb_2_clicked);
});

}  // namespace paydesk
