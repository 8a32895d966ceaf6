#include "host/win32/imm32.h"

#include "host/core/external.h"

namespace host::win32 {

namespace {
const bool registered = [] {
    auto& r = ExternalRegistry::instance();
    r.add("imm32", "ImmIsIME", [](Args& a) { return Value(ImmIsIME(a.at(0).toULong())); });
    r.add("imm32", "ImmSimulateHotKey",
          [](Args& a) { return Value(ImmSimulateHotKey(a.at(0).toULong(), a.at(1).toULong())); });
    return true;
}();
}  // namespace

InputMethod& InputMethod::instance() {
    static InputMethod m;
    return m;
}

void InputMethod::setAvailable(bool available) {
    available_ = available;
    if (!available_) on_ = false;
}

void InputMethod::setOn(bool on) {
    on_ = available_ && on;
}

bool InputMethod::simulateHotKey(HWND window, uint32_t hotKey) {
    bool toggle = available_ && (hotKey == IME_THOTKEY_IME_NONIME_TOGGLE || hotKey == IME_CHOTKEY_IME_NONIME_TOGGLE);
    hotKeys_.push_back({window, hotKey, toggle});
    if (toggle) {
        on_ = !on_;
        if (listener_) listener_(window, on_);
    }
    return toggle;
}

void InputMethod::reset() {
    available_ = true;
    on_ = false;
    hotKeys_.clear();
}

bool ImmIsIME(uint32_t keyboardLayout) {
    return InputMethod::instance().available() && InputMethod::isInputMethodLayout(keyboardLayout);
}

bool ImmSimulateHotKey(uint32_t window, uint32_t hotKey) {
    return InputMethod::instance().simulateHotKey(window, hotKey);
}

}  // namespace host::win32
