#pragma once
// The ancestor of the payroll program's three printing sheets (w_gzb_print,
// w_bar_print, w_all_print). Each prepares its report in dw_report through
// the report service uo_report on 预览 and shows it in the print preview;
// 打印 prints what is shown. The year and month start as the current pay
// month of "salary.ini".
#include <cstdint>
#include <memory>

#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace paydesk {
class uo_report;
}

namespace payrollapp {

// What the three sheets share: the month fields, the buttons, the report.
class w_report_sheet : public host::ui::Window {
public:
    w_report_sheet();
    ~w_report_sheet() override;

    std::shared_ptr<host::ui::StaticText> st_year, st_month;
    std::shared_ptr<host::ui::EditMask> em_year, em_month;
    std::shared_ptr<host::ui::CommandButton> cb_preview, cb_print, cb_close;
    std::shared_ptr<host::dw::DataWindowControl> dw_report;

    int32_t open();
    int32_t close();
    int32_t cb_preview_clicked();
    int32_t cb_print_clicked();
    int32_t cb_close_clicked();

protected:
    // Prepares the report in dw_report: 1 when it is ready.
    virtual int16_t prepare(paydesk::uo_report& report);
    // The unit chosen in `list` ("" when none), as its item starts.
    static host::String unitOf(const host::ui::DropDownListBox& list);
    // The active units, "dw_id dwmc" each.
    static void fillUnits(host::ui::DropDownListBox& list);

private:
    std::shared_ptr<paydesk::uo_report> report_;
};

}  // namespace payrollapp
