#pragma once
// The counter windows' DataWindow controls: the window side of a control
// (focus, presses, keys, typing) handed to one DataWindow engine, whose
// events are raised on the control itself. Also the small helpers the two
// windows share.
#include <string_view>

#include "host/core/object.h"
#include "host/dw/codetable.h"
#include "host/dw/datawindow.h"
#include "host/ui/userobject.h"
#include "host/ui/window.h"

namespace rental {

class CounterDw : public host::ui::DataWindowControl {
public:
    CounterDw();
    host::dw::DataWindow& dw() { return dw_; }
    const host::dw::DataWindow& dw() const { return dw_; }
    // DataObject: the engine takes the registered object of that name.
    int setDataObject(std::string_view name);

    // The choice list of a column's edit (ClearValues / SetValue).
    host::dw::CodeTable& values() { return values_; }
    const host::dw::CodeTable& values() const { return values_; }

    void press(int32_t x, int32_t y) override;
    void release(int32_t x, int32_t y) override;
    bool enterKey() override;
    bool tabKey(bool backwards) override;
    bool key(int vk) override;
    bool typeText(const host::String& s) override;
    host::String editText() const override { return dw_.getText(); }
    int AcceptText() override { return dw_.acceptText(); }

private:
    host::dw::DataWindow dw_;
    host::dw::CodeTable values_;
};

// A control event whose script is a member function of its window.
template <class W, int32_t (W::*Fn)()>
host::Value onWindow(host::PowerObject& self, host::Args&) {
    auto* c = dynamic_cast<host::ui::Control*>(&self);
    auto* w = c ? dynamic_cast<W*>(c->window()) : nullptr;
    if (!w) return host::Value(int32_t{0});
    return host::Value((w->*Fn)());
}

// The window's date field text: "yyyy/mm/dd" of today.
host::String todayText();
// A text as a string literal of the DataWindow expression language.
host::String expressionLiteral(const host::String& text);
// The runtime's IsNumber.
bool isNumberText(const host::String& text);

}  // namespace rental
