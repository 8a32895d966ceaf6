#pragma once
// The statistics page: rentals, income and card sales over a date range
// beside the stock and card figures of the moment, and the discs out.
#include <memory>

#include "host/core/value.h"
#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/userobject.h"

namespace inquiry {

class tabpage_tongji : public host::ui::TabPage {
public:
    std::shared_ptr<host::ui::SingleLineEdit> sle_predate, sle_nextdate;
    std::shared_ptr<host::ui::StaticText> st_10, st_11, st_12, st_13;
    std::shared_ptr<host::ui::CommandButton> cb_tongji;
    std::shared_ptr<host::ui::SingleLineEdit> sle_income;
    std::shared_ptr<host::ui::StaticText> st_14;
    std::shared_ptr<host::ui::SingleLineEdit> sle_renttotal;
    std::shared_ptr<host::ui::StaticText> st_15, st_16;
    std::shared_ptr<host::ui::SingleLineEdit> sle_zongshu;
    std::shared_ptr<host::ui::StaticText> st_17;
    std::shared_ptr<host::ui::SingleLineEdit> sle_rent, sle_remain;
    std::shared_ptr<host::ui::StaticText> st_18;
    std::shared_ptr<host::ui::SingleLineEdit> sle_zhangshu;
    std::shared_ptr<host::ui::StaticText> st_19, st_20, st_21, st_22, st_23, st_24;
    std::shared_ptr<host::ui::SingleLineEdit> sle_cardnumber;
    std::shared_ptr<host::ui::StaticText> st_25, st_26;
    std::shared_ptr<host::ui::SingleLineEdit> sle_cardtotal;
    std::shared_ptr<host::ui::StaticText> st_27;
    std::shared_ptr<host::ui::SingleLineEdit> sle_cardincome;
    std::shared_ptr<host::ui::StaticText> st_28;
    std::shared_ptr<host::dw::DataWindowControl> dw_1;
    std::shared_ptr<host::ui::StaticText> st_34;

    int32_t sle_predate_constructor();
    int32_t sle_nextdate_constructor();
    int32_t sle_nextdate_losefocus();
    int32_t sle_predate_rbuttondown(host::rt::ULong flags, host::rt::Integer xpos, host::rt::Integer ypos);
    int32_t sle_nextdate_rbuttondown(host::rt::ULong flags, host::rt::Integer xpos, host::rt::Integer ypos);
    int32_t cb_tongji_clicked();
    int32_t dw_1_clicked(host::rt::Integer xpos, host::rt::Integer ypos, host::rt::Long row, host::Value dwo);
};

// The condition "`column` within the statistics' date range", both ends
// included: the range's first and last dates are bound as :s and :e, and
// again as :s2 and :e2. The trend chart's months are ranges of the same kind.
host::String inDateRange(const char* column);

}  // namespace inquiry
