#include "apps/payroll/w_all_print.h"

#include <string>

#include "payroll/report/uo_report.h"

namespace payrollapp {

using host::String;
using host::Value;

int32_t w_all_print::open() {
    setProperty("Title", Value(String("汇总表打印")));
    return 0;
}

int16_t w_all_print::prepare(paydesk::uo_report& report) {
    using S = host::rt::String;
    paydesk::uo_report::DW target(Value::object(std::static_pointer_cast<host::PowerObject>(dw_report)));
    const String year = em_year->text(), month = em_month->text();
    if (report.of_print_all(target, S(year), S(month)) != 1) return -1;
    // The summary is retrieved here, by the year and month as numbers.
    const long rows = dw_report->retrieve(
        {Value(static_cast<int32_t>(std::stol(year.bytes()))), Value(static_cast<int32_t>(std::stol(month.bytes())))});
    return rows < 0 ? int16_t{-1} : int16_t{1};
}

HOST_REGISTER_CLASS(w_all_print, "w_report_sheet",
                    [](host::ClassBuilder<w_all_print>& c) { c.event("open", &w_all_print::open); });

}  // namespace payrollapp
