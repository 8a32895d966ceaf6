#pragma once
// w_genapp_about: the about box of the payroll program, a window of its own
// (not a sheet): the program's name, its version, a line on what it does,
// and 确定, which closes it.
#include <cstdint>
#include <memory>

#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace payrollapp {

// The version the about box shows.
inline constexpr const char* kPayrollVersion = "1.0";

class w_genapp_about : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_name, st_version, st_what;
    std::shared_ptr<host::ui::CommandButton> cb_ok;
    int32_t open();
    int32_t cb_ok_clicked();
};

}  // namespace payrollapp
