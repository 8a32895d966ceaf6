#pragma once
// vuo_datawindow: the data-entry DataWindow control. Enter moves on from
// field to field like Tab, every update of the database asks first, and a
// failed data or property expression is reported with the last database
// error of sqlca. The window that places it sets the DataWindow object and
// the transaction.
#include <cstdint>

#include "host/dw/control.h"

namespace paydesk {

class vuo_datawindow : public host::dw::DataWindowControl {
public:
    vuo_datawindow();

    // The rows and the edit behind the control.
    host::dw::DataWindow& engine() { return *this; }

    // Events.
    int32_t tab_enter();
    int32_t updatestart();
    void error(uint16_t errornumber, const host::String& errortext, const host::String& errorwindowmenu,
               const host::String& errorobject, const host::String& errorscript, uint16_t errorline,
               host::Value& action, host::Value& returnvalue);
};

}  // namespace paydesk
