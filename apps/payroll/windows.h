#pragma once
// The payroll application's own windows.
//
//   w_yh_login       the login: user and password, checked against
//                    sys_login; a first login opens the frame, a later one
//                    (the frame's 保护) only closes the window again.
//   w_genapp_frame   the MDI frame, with the frame menu of the user's role.
//   w_tv_dw_link     the hierarchy sheet (w_tv_dw_link.h).
//   w_backup         backup and restore of the database (w_backup.h).
//   w_genapp_about   the about box (w_genapp_about.h).
//   w_standin        every other window the menus name, showing its name.
#include <cstdint>
#include <memory>

#include "apps/payroll/w_tv_dw_link.h"
#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace payrollapp {

class w_yh_login : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_user, st_password;
    std::shared_ptr<host::ui::SingleLineEdit> sle_user, sle_password;
    std::shared_ptr<host::ui::CommandButton> cb_ok, cb_cancel;
    int32_t cb_ok_clicked();
    int32_t cb_cancel_clicked();
};

class w_genapp_frame : public host::ui::Window {
public:
    int32_t create();
    int32_t open();
};

// The person sheets show the person menus (w_gz_modify m_ry, w_grxx_search
// m_ry_modi); their person switch grxx shows its state beside the name.
class w_standin : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_name;
    int32_t open();
    int32_t grxx(host::rt::String mode);
};

}  // namespace payrollapp
