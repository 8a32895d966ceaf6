#pragma once
// w_all_print: the summary of a month, which the sheet retrieves itself.
#include "apps/payroll/w_report_sheet.h"

namespace payrollapp {

class w_all_print : public w_report_sheet {
public:
    int32_t open();

protected:
    int16_t prepare(paydesk::uo_report& report) override;
};

}  // namespace payrollapp
