#pragma once
// w_gzb_print: the salary table of a unit and month, of the paid or the unpaid
// rows, for the current month or a closed one (its archive, through gtran_fox).
#include "apps/payroll/w_report_sheet.h"

namespace payrollapp {

class w_gzb_print : public w_report_sheet {
public:
    std::shared_ptr<host::ui::StaticText> st_unit;
    std::shared_ptr<host::ui::DropDownListBox> ddlb_unit;
    std::shared_ptr<host::ui::CheckBox> cbx_isgive, cbx_old;
    int32_t open();

protected:
    int16_t prepare(paydesk::uo_report& report) override;
};

}  // namespace payrollapp
