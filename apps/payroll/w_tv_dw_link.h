#pragma once
// w_tv_dw_link: the hierarchy sheet of the budget classes, sections and
// items (kml, kmk, kmx). A check-box tree (u_tv) of the hierarchy lies
// beside the maintenance list dw_1 (a w_monther), under one top item for
// the whole hierarchy. The current item of the tree decides what the list
// maintains:
//
//     the top item   the classes          (d_kml_cld)
//     a class        its sections         (d_kmk_cld)
//     a section      its items            (d_kmx_cld)
//     an item        its section's items, with that item's row current
//
// A new row takes the parent's code. The boxes choose the budget items
// whose persons the salary commands work on: 编辑人员工资 (ue_showinput)
// shows their salary rows in the list for editing, and while it does, a
// change of the boxes shows the new choice; 打印工资表 (ue_print) prints
// them through the DataWindow's print; the salary list takes amounts only,
// no new or deleted rows. With no box ticked the commands
// take the current item's branch. Before the list shows something else,
// unsaved changes are offered for saving; after a save the tree is read
// again.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/string.h"
#include "payroll/ancestor/w_monther.h"
#include "payroll/common/u_tv.h"

namespace payrollapp {

class w_tv_dw_link : public ancestor::w_monther {
public:
    std::shared_ptr<paydesk::u_tv> tv_1;

    // What dw_1 shows.
    enum class Mode { Classes, Sections, Items, Salaries };
    Mode mode() const { return mode_; }

    int32_t open();
    int32_t resize_event(host::rt::UInt sizetype, host::rt::Integer newwidth, host::rt::Integer newheight);
    int32_t ue_append();
    int32_t ue_delete();
    int32_t ue_save();
    int32_t ue_showinput();
    int32_t ue_print();
    int32_t tv_1_selectionchanged(host::rt::Long oldhandle, host::rt::Long newhandle);
    int32_t tv_1_clicked(host::rt::Long handle);

    // Fills the tree from the tables; the item of the same level and code
    // as the current one stays current (the top item otherwise).
    void wf_filltree();
    // The codes of the budget items the salary commands take: the ticked
    // ones, else those of the current item's branch.
    std::vector<host::String> wf_chosenitems();
    // The top item of the tree.
    int32_t topItem() const { return top_; }

private:
    // dw_1 shows the level below tree item `handle`.
    void showLevel(int32_t handle);
    // dw_1 shows the salary rows of the persons of `items`; false when
    // the list could not be built (told to the person).
    bool showSalaries(const std::vector<host::String>& items);
    // Unsaved changes of dw_1 are offered for saving before it shows
    // something else.
    void offerToSave();
    // The codes of the ticked items below `handle` at tree level 4 (the budget items).
    void tickedItems(int32_t handle, std::vector<host::String>& out);
    void branchItems(int32_t handle, std::vector<host::String>& out);

    Mode mode_ = Mode::Classes;
    int32_t top_ = 0;
    host::String parent_;  // the parent code of the rows shown (sections, items)
    bool filling_ = false;
};

}  // namespace payrollapp
