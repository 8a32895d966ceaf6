#pragma once
// The payroll application: the main library that the payroll libraries run
// in. Its object holds the globals they read (sqlca, gtran_fox, the signed-in
// user), connects sqlca to "payroll.db" in the working folder, points
// gtran_fox at the month archives in its folder "old" and opens the login
// window; the login opens the frame w_genapp_frame with the menu of the
// user's role.
#include <cstdint>
#include <memory>

#include "host/core/application.h"
#include "host/core/value.h"
#include "payroll/common/structures.h"

class genapp : public host::Application {
public:
    host::Value gtran_fox = host::Value::null(host::Type::Object);
    // The archives' transaction itself: gtran_fox only refers to it.
    std::shared_ptr<host::PowerObject> fox_;
    paydesk::s_login gs_login;

    int32_t create();
    int32_t open(host::rt::String commandline);
    int32_t destroy();
};

namespace payrollapp {
// The running payroll application (nullptr when none runs).
genapp* app();
// The frame menu of a role ('1' full, '2' operator, '3' guest); the guest's
// for any other value, the least that can be given.
const char* frameMenuFor(const host::String& userLevel);
// Whether `password` is the login of user `uid` in sys_login; the role
// into `level`.
bool checkLogin(const host::String& uid, const host::String& password, host::String& level);
}  // namespace payrollapp
