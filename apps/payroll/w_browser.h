#pragma once
// w_browser: 某月工资查询, the salary rows of the month with each person's
// name and unit, under the browse menu m_browser. Paging and query mode
// come from w_monther; 检索数据 (ue_retrieve) opens the criteria query
// window over the list and retrieves with the statement it gives back,
// 重设 (ue_reset) retrieves with the list's own statement again.
#include <cstdint>

#include "payroll/ancestor/w_monther.h"

namespace payrollapp {

class w_browser : public ancestor::w_monther {
public:
    int32_t create();
    int32_t ue_retrieve();
    int32_t ue_reset();

private:
    host::String original_;  // the list's own statement
};

}  // namespace payrollapp
