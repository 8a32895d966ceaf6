#pragma once
// The trend chart page: one year's twelve monthly figures (rentals or
// income) computed into tongji and shown as a column graph.
#include <memory>

#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/userobject.h"

namespace inquiry {

class tabpage_zoushitu : public host::ui::TabPage {
public:
    std::shared_ptr<host::dw::DataWindowControl> dw_zoushitu;
    std::shared_ptr<host::ui::CommandButton> cb_4;
    std::shared_ptr<host::ui::DropDownListBox> ddlb_year, ddlb_qingkuang;

    int32_t constructor();
    int32_t cb_4_clicked();
};

}  // namespace inquiry
