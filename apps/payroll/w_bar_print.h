#pragma once
// w_bar_print: the pay slips of a unit and month, for the current month or a
// closed one (whose salary table is printed in their place).
#include "apps/payroll/w_report_sheet.h"

namespace payrollapp {

class w_bar_print : public w_report_sheet {
public:
    std::shared_ptr<host::ui::StaticText> st_unit;
    std::shared_ptr<host::ui::DropDownListBox> ddlb_unit;
    std::shared_ptr<host::ui::CheckBox> cbx_isgive, cbx_old;
    int32_t open();

protected:
    int16_t prepare(paydesk::uo_report& report) override;
};

}  // namespace payrollapp
