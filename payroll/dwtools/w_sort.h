#pragma once
// w_sort: the display-order editor. One tab page a level of the unit
// hierarchy (classes, sections, items, units, active persons); a parent
// chosen in ddlb_1 lists its rows in the left grid in their order, the
// person moves them one at a time into the right grid in the order wanted
// (a double click or Enter; a double click on the right grid moves one
// back), and 保存 gives each row of the right grid its position as its
// sortno.
//
// Saving runs under a savepoint of its own: the first UPDATE that fails
// stops it with the database's text and undoes this save's updates only.
// A save that succeeds stays pending in sqlca until another part of the
// program commits it. A level that could not be built leaves both grids
// and the parent list empty, and nothing can be saved until one is built.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/userobject.h"
#include "payroll/ancestor/w_sheetwithstatusbar.h"

namespace paydesk {

// The tab control of w_sort with its five pages.
class w_sort_tab : public host::ui::Tab {
public:
    std::shared_ptr<host::ui::TabPage> tabpage_1, tabpage_2, tabpage_3, tabpage_4, tabpage_5;
};

class w_sort : public ancestor::w_sheetwithstatusbar {
public:
    std::shared_ptr<host::ui::CommandButton> cb_1, cb_2;
    std::shared_ptr<w_sort_tab> tab_1;
    std::shared_ptr<host::dw::DataWindowControl> dw_2;
    std::shared_ptr<host::ui::DropDownListBox> ddlb_1;
    std::shared_ptr<host::dw::DataWindowControl> dw_1;

    int16_t ii_tab_index = 0;
    // The parent rows' ids: element i belongs to item i + 1 of ddlb_1.
    std::vector<host::String> is_id;
    host::String is_this_id;

    int16_t wf_init_dw(host::dw::DataWindowControl& as_dw, host::dw::DataWindowControl& as_dw2);
    int16_t wf_save(host::dw::DataWindowControl& adw_dw);
    // The same called by name, with DataWindow references.
    int16_t wf_init_dw_byname(host::Value as_dw, host::Value as_dw2);
    int16_t wf_save_byname(host::Value adw_dw);

    int32_t tab_1_selectionchanged(host::rt::Integer oldindex, host::rt::Integer newindex);
    int32_t ddlb_1_selectionchanged(host::rt::Integer index);
    int32_t dw_1_doubleclicked(host::rt::Integer xpos, host::rt::Integer ypos, host::rt::Long row, host::Value dwo);
    int32_t dw_1_ue_enter();
    int32_t dw_1_ue_scrolltorow(host::rt::Long row);
    int32_t dw_2_doubleclicked(host::rt::Integer xpos, host::rt::Integer ypos, host::rt::Long row, host::Value dwo);
    int32_t cb_1_clicked();
    int32_t cb_2_clicked();

    // Whether the level shown was built, so that its rows may be saved.
    bool levelBuilt() const { return built_; }

private:
    // Row `row` of `from` to the end of `to`.
    static void moveRow(host::dw::DataWindowControl& from, long row, host::dw::DataWindowControl& to);
    // After a failed build: nothing left to choose, move or save.
    int16_t failBuild();
    bool built_ = false;
};

}  // namespace paydesk
