#pragma once
// vuo_datawindow: the data-entry DataWindow control. Enter moves on from
// field to field like Tab, every update of the database asks first, and a
// failed data or property expression is reported with the last database
// error of sqlca. The window that places it sets the DataWindow object and
// the transaction.
#include <cstdint>
#include <memory>

#include "host/dw/datawindow.h"
#include "host/ui/userobject.h"
#include "host/win32/window.h"

namespace paydesk {

class vuo_datawindow : public host::ui::DataWindowControl {
public:
    vuo_datawindow();
    ~vuo_datawindow() override;

    // The rows and the edit behind the control.
    host::dw::DataWindow& engine() { return dw_; }
    // The control's window handle: messages sent to it reach the control as keys.
    host::win32::HWND handle() const { return hwnd_; }

    // Events.
    int32_t tab_enter();
    int32_t updatestart();
    void error(uint16_t errornumber, const host::String& errortext, const host::String& errorwindowmenu,
               const host::String& errorobject, const host::String& errorscript, uint16_t errorline,
               host::Value& action, host::Value& returnvalue);

    // The control's side of the host's input.
    bool setProperty(std::string_view name, host::Value v) override;
    bool enterKey() override;
    bool tabKey(bool backwards) override;
    bool key(int vk) override;
    bool typeText(const host::String& s) override;
    host::String editText() const override { return dw_.getText(); }
    int AcceptText() override { return dw_.acceptText(); }

private:
    class Proc;
    host::dw::DataWindow dw_;
    std::unique_ptr<Proc> proc_;
    host::win32::HWND hwnd_ = 0;
};

}  // namespace paydesk
