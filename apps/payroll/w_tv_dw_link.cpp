/*
 * A tree of classes, sections and budget items on the left decides what the one list on the right
 * holds: the rows of a level for maintenance, or the salary rows of the chosen items. Selecting a
 * tree item leads to showLevel, while the input command and clicks on the tick boxes lead to
 * showSalaries; both offer to save pending changes before they replace the rows. The members mode_
 * and parent_ record what the list shows, and the append, delete and save events act by them. A
 * save without pending changes left over rebuilds the tree, which selects its former item again
 * and so reloads the list.
 */
#include "apps/payroll/w_tv_dw_link.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/core/error.h"
#include "host/dw/datastore.h"
#include "host/dw/syntax.h"
#include "host/dw/syntaxfromsql.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;
using Nav = ui::TreeNavigation;

namespace {
constexpr int16_t kBoxOff = 1;
// Tree levels: the top item, classes, sections, budget items.
constexpr int32_t kTop = 1, kClass = 2, kSection = 3, kItem = 4;
// The tree width is an upper limit; resize_event makes the tree narrower in a small window.
constexpr int32_t kTreeWidth = 900, kMargin = 30;

// A text as an SQL literal: the payroll tables' own codes, quoted so that
// no code can change the statement.
std::string literal(const String& s) {
    // The text is enclosed in single quotes and each quote inside is doubled: a'b becomes 'a''b'.
    std::string out = "'";
    for (char c : s.bytes()) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

struct Node {
    String code, label;
};

// The rows of a two-column select with one argument (none when the
// argument is null).
std::vector<Node> fetchNodes(const char* cursorName, const String& sql, const Value* arg) {
    std::vector<Node> out;
    auto& t = host::sql::sqlca();
    t.declare(cursorName, sql);
    // A null pointer opens the cursor without inputs, for selects that have no argument. A failed
    // open returns the same empty list as a select without rows.
    if (t.open(cursorName, arg ? host::sql::Inputs{*arg} : host::sql::Inputs{}) != 0) return out;
    Value code, label;
    while (t.fetch(cursorName, {&code, &label}) == 0) out.push_back({code.toString(), label.toString()});
    t.close(cursorName);
    return out;
}

// The salary rows of the persons of the units under the budget items `items`.
String salarySelect(const std::vector<String>& items) {
    // Salary rows know their unit, not their budget item, so the units of each item are looked up
    // first, with one query per item.
    std::vector<String> units;
    for (const String& item : items) {
        const Value id(item);
        for (const Node& u :
             fetchNodes("tv_units", "SELECT dw_id, dwmc FROM dwb WHERE kmx_id = :id ORDER BY sortno, dw_id", &id))
            units.push_back(u.code);
    }
    std::string in;
    for (const String& u : units) in += (in.empty() ? "" : ", ") + literal(u);
    // With units 01 and 02 the list reads IN ('01', '02'). With none, IN (NULL) keeps the
    // statement valid and matches no row, so the grid can still be built with its columns.
    if (in.empty()) in = "NULL";
    return String::fromBytes("SELECT * FROM gzb WHERE dw_id IN (" + in + ") ORDER BY dw_id, ry_id");
}

// The salary list: a grid over gzb with the items' names as headers; only
// the item amounts are typed in.
String salarySyntax(const std::vector<String>& items, String& error) {
    return host::dw::syntaxFromSql(host::sql::sqlca(), salarySelect(items), "style(type=grid)", error);
}

// Works on any DataWindow whose syntax came from salarySyntax, so the list on screen and the
// printed one get the same headers. The changes are gathered and applied in one Modify call.
void dressSalaries(host::dw::DataWindow& dw) {
    static const std::pair<const char*, const char*> fixed[] = {
        {"ry_id", "人员代码"}, {"dw_id", "单位代码"}, {"ffn", "年"},        {"ffy", "月"},
        {"hj", "合计"},        {"sfje", "实发金额"},  {"isgive", "已发放"},
    };
    std::string mod;
    for (const auto& [col, head] : fixed) {
        if (dw.columnNumber(host::dw::ColumnRef(std::string(col))) == 0) continue;
        mod += std::string(col) + ".TabSequence=0 " + col + "_t.Text=\"" + String(head).bytes() + "\" ";
    }
    for (const Node& xm : fetchNodes("tv_items", "SELECT xm_code, xmmc FROM gzxm ORDER BY xssx, xm_code", nullptr)) {
        const std::string col = xm.code.bytes();
        // gzxm may name an item for which gzb has no column; naming it in the Modify text would
        // refer to something that is not there.
        if (dw.columnNumber(host::dw::ColumnRef(col)) == 0) continue;
        // Quoted as the Modify text reads it back, quotes and tildes included.
        mod += col + "_t.Text=\"" + host::dw::encodeTilde(xm.label) + "\" ";
    }
    // "is" flag columns of the deduction items are set by the calculation.
    for (const auto& c : dw.columns())
        if (c.name.size() > 2 && c.name.compare(0, 2, "is") == 0 && c.name != "isgive")
            mod += c.name + ".TabSequence=0 ";
    if (!mod.empty()) dw.modify(String::fromBytes(mod));
}
}  // namespace

// --- the tree

void w_tv_dw_link::wf_filltree() {
    auto& tv = host::nonNull(tv_1);
    // The current item is remembered by level and code, because its handle does not outlive the
    // rebuilding.
    ui::TreeViewItem current;
    int32_t keepLevel = 0;
    String keepCode;
    if (tv.GetItem(tv.currentItem(), current) == 1) {
        keepLevel = current.Level;
        keepCode = current.Data.toString();
    }
    // Deleting and inserting can change the selection; the flag makes tv_1_selectionchanged ignore
    // that, so the list is not reloaded for each step.
    filling_ = true;
    // The root is looked up again after every deletion, since the deleted handle can no longer
    // lead to the next one.
    for (int32_t h = tv.FindItem(Nav::RootTreeItem, 0); h > 0; h = tv.FindItem(Nav::RootTreeItem, 0)) tv.DeleteItem(h);
    auto add = [&](int32_t parent, const String& label, const String& code) {
        ui::TreeViewItem item;
        item.Label = label;
        item.Data = Value(code);
        item.PictureIndex = 1;
        item.SelectedPictureIndex = 1;
        item.StatePictureIndex = kBoxOff;
        return tv.InsertItemLast(parent, item);
    };
    // The top item is the fallback: it stays selected if the remembered item is no longer in the
    // tables. It carries an empty code.
    int32_t keep = top_ = add(0, "全部类款项", String());
    // Each call reads its whole result and closes the cursor before returning, which is why the
    // nested loops can use the same cursor names again and again.
    for (const Node& l : fetchNodes("tv_kml", "SELECT kml_id, kmlmc FROM kml ORDER BY sortno, kml_id", nullptr)) {
        const int32_t hl = add(top_, l.label, l.code);
        // The level is compared along with the code, as a section or a budget item could have the
        // same code as a class.
        if (keepLevel == kClass && keepCode == l.code) keep = hl;
        const Value lid(l.code);
        for (const Node& k :
             fetchNodes("tv_kmk", "SELECT kmk_id, kmkmc FROM kmk WHERE kml_id = :id ORDER BY sortno, kmk_id", &lid)) {
            const int32_t hk = add(hl, k.label, k.code);
            if (keepLevel == kSection && keepCode == k.code) keep = hk;
            const Value kid(k.code);
            for (const Node& x : fetchNodes(
                     "tv_kmx", "SELECT kmx_id, kmxmc FROM kmx WHERE kmk_id = :id ORDER BY sortno, kmx_id", &kid)) {
                const int32_t hx = add(hk, x.label, x.code);
                if (keepLevel == kItem && keepCode == x.code) keep = hx;
            }
        }
    }
    tv.ExpandAll(top_);
    filling_ = false;
    // A move of the mouse over a state picture must not hold the current item.
    tv.ib_stateclick = false;
    // This must come after filling_ is cleared, because the selection event it raises is what
    // loads the list.
    tv.SelectItem(keep);
}

void w_tv_dw_link::tickedItems(int32_t handle, std::vector<String>& out) {
    auto& tv = host::nonNull(tv_1);
    // Goes down into every branch, ticked or not, but collects only ticked items of the lowest
    // level; ticks on classes and sections are not collected themselves.
    for (int32_t c = tv.FindItem(Nav::ChildTreeItem, handle); c > 0; c = tv.FindItem(Nav::NextTreeItem, c)) {
        ui::TreeViewItem item;
        tv.GetItem(c, item);
        if (item.Level == kItem && tv.of_isselected(c)) out.push_back(item.Data.toString());
        tickedItems(c, out);
    }
}

void w_tv_dw_link::branchItems(int32_t handle, std::vector<String>& out) {
    auto& tv = host::nonNull(tv_1);
    ui::TreeViewItem item;
    // A handle that names no item, as when nothing is current, adds nothing. A budget item gives
    // itself; a class or section gives all items below it.
    if (tv.GetItem(handle, item) != 1) return;
    if (item.Level == kItem) {
        out.push_back(item.Data.toString());
        return;
    }
    for (int32_t c = tv.FindItem(Nav::ChildTreeItem, handle); c > 0; c = tv.FindItem(Nav::NextTreeItem, c))
        branchItems(c, out);
}

std::vector<String> w_tv_dw_link::wf_chosenitems() {
    std::vector<String> out;
    // Before the first fill there is no top item to search from.
    if (top_ <= 0) return out;
    tickedItems(top_, out);
    // Ticks take precedence over the current item. With two items ticked those two are returned,
    // whatever is current; with none ticked and a class current, all items of that class are.
    if (out.empty()) branchItems(host::nonNull(tv_1).currentItem(), out);
    return out;
}

// --- what the list shows

void w_tv_dw_link::offerToSave() {
    auto& dw = host::nonNull(dw_1);
    // Deleted rows count as well, or a list in which rows were only deleted would be replaced
    // without a question.
    if (dw.modifiedCount() + dw.deletedCount() <= 0) return;
    // Any answer but OK goes on without saving, and the changes are lost when the caller loads
    // other rows.
    if (ui::MessageBox("提示", "数据已更改,是否保存?", ui::Icon::Question, ui::Buttons::OKCancel, 2) == 1)
        triggerEvent("ue_save");
}

void w_tv_dw_link::showLevel(int32_t handle) {
    auto& tv = host::nonNull(tv_1);
    auto& dw = host::nonNull(dw_1);
    ui::TreeViewItem item;
    if (tv.GetItem(handle, item) != 1) return;
    // Comes before mode_ and parent_ change, because ue_save goes by the mode of the list being
    // left.
    offerToSave();
    String keepRow;
    const char* object = "d_kml_cld";
    Mode mode = Mode::Classes;
    String parent;
    // The list shows the children of the selected item: the top item gives the classes and a class
    // gives its sections. A section and a budget item both give the items of that section, the
    // latter with its own row brought into view.
    if (item.Level == kClass) {
        object = "d_kmk_cld", mode = Mode::Sections, parent = item.Data.toString();
    } else if (item.Level >= kSection) {
        ui::TreeViewItem section = item;
        if (item.Level == kItem) {
            keepRow = item.Data.toString();
            // A budget item has nothing below it, so its parent section supplies the key for the
            // retrieval.
            tv.GetItem(tv.FindItem(Nav::ParentTreeItem, handle), section);
        }
        object = "d_kmx_cld", mode = Mode::Items, parent = section.Data.toString();
    }
    // Moving within one level only retrieves again. After the salary list the mode differs in any
    // case, so its generated grid is replaced by the level's object.
    if (mode != mode_ || dw.dataObject() != object) {
        dw.setDataObject(object);
        dw.setTransObject(&host::sql::sqlca());
    }
    mode_ = mode;
    // ue_append writes this key into new rows, so it must match the rows retrieved below.
    parent_ = parent;
    if (mode == Mode::Classes)
        dw.retrieve();
    else
        dw.retrieve({Value(parent)});
    // Rows outside this level are no longer a sort of this list.
    is_ordercol = String();
    is_sorttype = String("D");
    // Rows count from 1. If the item's row is not among them, the list stays where the retrieval
    // left it.
    if (!keepRow.empty())
        for (long r = 1; r <= dw.rowCount(); ++r)
            if (dw.getItem(r, host::dw::ColumnRef(std::string("kmx_id"))).toString() == keepRow) {
                dw.scrollToRow(r);
                break;
            }
}

bool w_tv_dw_link::showSalaries(const std::vector<String>& items) {
    auto& dw = host::nonNull(dw_1);
    offerToSave();
    String error;
    const String syntax = salarySyntax(items, error);
    // On failure mode_ keeps its former value and the caller gets false; it is set to Salaries
    // only after the grid has been created.
    if (syntax.empty() || dw.create(syntax, error) != 1) {
        ui::MessageBox("错误", String("不能读取工资表:") + error, ui::Icon::StopSign);
        return false;
    }
    dw.setTransObject(&host::sql::sqlca());
    dressSalaries(dw);
    dw.retrieve();
    mode_ = Mode::Salaries;
    is_ordercol = String();
    is_sorttype = String("D");
    return true;
}

// --- events

int32_t w_tv_dw_link::open() {
    // The ancestor has bound dw_1 to sqlca; the list's object comes with
    // the tree's current item.
    idw_print = Value::object(dw_1);
    // The fill ends by selecting an item, and that selection brings the first rows into the list.
    wf_filltree();
    return 0;
}

int32_t w_tv_dw_link::resize_event(host::rt::UInt, host::rt::Integer newwidth, host::rt::Integer newheight) {
    const int32_t w = newwidth.toInteger(), h = newheight.toInteger();
    // At a width of 3600 a third would be 1200, so the tree gets its limit of 900 and the list
    // starts at 960 with 3600 - 90 - 900 = 2610. At 1500 the tree gets 500 and the list starts at
    // 560 with 910. The lower bounds of 0 keep a tiny window from giving negative sizes.
    const int32_t treeWidth = std::min(kTreeWidth, std::max(0, w / 3));
    host::nonNull(tv_1).move(kMargin, kMargin);
    host::nonNull(tv_1).resize(treeWidth, std::max(0, h - 120));
    auto& dw = host::nonNull(dw_1);
    dw.move(2 * kMargin + treeWidth, kMargin);
    dw.resize(std::max(0, w - 3 * kMargin - treeWidth), std::max(0, h - 120));
    return 0;
}

int32_t w_tv_dw_link::ue_append() {
    // A salary row belongs to a person: the list of salaries takes amounts only.
    if (mode_ == Mode::Salaries) {
        ui::MessageBox("提示", "工资表中只能修改金额,不能增加或删除人员。", ui::Icon::Information);
        return 0;
    }
    callSuperEvent("w_tv_dw_link", "ue_append");
    // The ancestor has appended the row and made it current.
    auto& dw = host::nonNull(dw_1);
    const long row = dw.getRow();
    // Without a current row the append did not take place, and there is nothing to fill in.
    if (row < 1) return 0;
    // The new row gets the key of the class or section on display; otherwise the next retrieval
    // for that parent would not find it. Classes have no parent and need none.
    if (mode_ == Mode::Sections) dw.setItem(row, host::dw::ColumnRef("kml_id"), Value(parent_));
    if (mode_ == Mode::Items) dw.setItem(row, host::dw::ColumnRef("kmk_id"), Value(parent_));
    return 0;
}

int32_t w_tv_dw_link::ue_delete() {
    if (mode_ == Mode::Salaries) {
        ui::MessageBox("提示", "工资表中只能修改金额,不能增加或删除人员。", ui::Icon::Information);
        return 0;
    }
    // The ancestor's deletion is reached only through this call, after the salary list has been
    // ruled out.
    return callSuperEvent("w_tv_dw_link", "ue_delete").toLong();
}

// The tree is rebuilt only when nothing is pending, since the rebuilding selects an item, reloads
// the list and would otherwise ask to save once more. The salary list is left out because that
// selection would replace it with a level of the tree.
int32_t w_tv_dw_link::ue_save() {
    // Saved or not, the tree shows what the tables hold.
    if (mode_ != Mode::Salaries && host::nonNull(dw_1).modifiedCount() + host::nonNull(dw_1).deletedCount() == 0)
        wf_filltree();
    return 0;
}

int32_t w_tv_dw_link::ue_showinput() {
    const std::vector<String> items = wf_chosenitems();
    if (items.empty()) {
        ui::MessageBox("提示", "请先在左边选择类、款或项。", ui::Icon::Information);
        return 0;
    }
    showSalaries(items);
    return 0;
}

int32_t w_tv_dw_link::ue_print() {
    const std::vector<String> items = wf_chosenitems();
    if (items.empty()) {
        ui::MessageBox("提示", "请先在左边选择类、款或项。", ui::Icon::Information);
        return 0;
    }
    String error;
    const String syntax = salarySyntax(items, error);
    // Printing uses a store of its own, so the list on screen and its pending edits are untouched.
    // The rows come from the database, which means unsaved amounts are not printed.
    auto ds = std::make_shared<host::dw::DataStore>();
    if (syntax.empty() || ds->create(syntax, error) != 1) {
        ui::MessageBox("错误", String("不能读取工资表:") + error, ui::Icon::StopSign);
        return 0;
    }
    ds->setTransObject(&host::sql::sqlca());
    dressSalaries(*ds);
    ds->modify("DataWindow.Print.DocumentName=\"工资表\"");
    if (ds->retrieve() <= 0) {
        ui::MessageBox("提示", "所选的项下没有工资记录。", ui::Icon::Information);
        return 0;
    }
    if (ds->print() != 1) ui::MessageBox("错误", "打印工资表失败,请检查打印机。", ui::Icon::StopSign);
    return 0;
}

int32_t w_tv_dw_link::tv_1_selectionchanged(host::rt::Long, host::rt::Long newhandle) {
    // A null or zero handle means that no item is selected, and the list keeps its rows.
    if (filling_ || newhandle.isNull() || newhandle.toLong() <= 0) return 0;
    showLevel(newhandle.toLong());
    return 0;
}

int32_t w_tv_dw_link::tv_1_clicked(host::rt::Long handle) {
    // In the other modes the selection event does the work. The click matters while salaries are
    // shown, because clicking the label of the item that is already current changes no selection,
    // yet has to lead back from the salaries to its level.
    if (mode_ != Mode::Salaries || handle.isNull() || handle.toLong() < 1) return 0;
    // A click on a label chooses the item: its level is maintained again
    // (another item's label has done so already as it became current).
    if (!host::nonNull(tv_1).ib_stateclick) {
        showLevel(handle.toLong());
        return 0;
    }
    // The tree has ticked or cleared the boxes; the salary rows follow them.
    const std::vector<String> items = wf_chosenitems();
    // Clearing the last tick falls back to the items under the current one. If there are none, the
    // list stays as it is.
    if (!items.empty()) showSalaries(items);
    return 0;
}

// clang-format off
HOST_REGISTER_CLASS(w_tv_dw_link, "w_monther", [](host::ClassBuilder<w_tv_dw_link>& c) {
    using W = w_tv_dw_link;
    // Only the tree is added here; dw_1 comes from the ancestor.
    ui::controlTable(c,
        {{"Title", "类款项维护"}, {"MenuName", "m_tv_dw_link"}, {"Width", 3600}, {"Height", 1800}},
        {
            {&W::tv_1, "u_tv", "tv_1", kMargin, kMargin, kTreeWidth, 1380, 5},
        });
    // clang-format on
    c.event("open", &W::open);
    c.event("resize", &W::resize_event);
    // Append and delete replace the ancestor's scripts and call them through callSuperEvent, so
    // that they can refuse first when the salary list is shown.
    c.event("ue_append", &W::ue_append).overrides();
    c.event("ue_delete", &W::ue_delete).overrides();
    c.event("ue_save", &W::ue_save);
    c.event("ue_showinput", &W::ue_showinput);
    c.event("ue_print", &W::ue_print);
    c.control("tv_1").event("selectionchanged", &W::tv_1_selectionchanged);
    c.control("tv_1").event("clicked", &W::tv_1_clicked);
});

}  // namespace payrollapp
