#pragma once
// imm32: the input-method service. Fields that take Chinese text switch
// the input method on when they get the focus and off when they lose it,
// by reading the keyboard layout (GetKeyboardLayout), asking whether it is
// an input-method layout (ImmIsIME) and toggling it with a hot key
// (ImmSimulateHotKey). The service keeps the state and a record of the hot
// keys, for tests to read and for a front end to follow.
//
// Registered as external functions of "imm32" (and GetKeyboardLayout of "user32").
#include <cstdint>
#include <functional>
#include <vector>

#include "host/win32/window.h"

namespace host::win32 {

class InputMethod {
public:
    static constexpr uint32_t kChineseLayout = 0x08040804;  // Chinese (simplified), no input method
    static constexpr uint32_t kPinyinLayout = 0xE00E0804;   // the same with the pinyin input method on
    static constexpr uint32_t IME_CHOTKEY_IME_NONIME_TOGGLE = 0x10;
    static constexpr uint32_t IME_THOTKEY_IME_NONIME_TOGGLE = 0x70;

    static InputMethod& instance();

    // A machine without an input method: the layout is never an input-method one and toggles do nothing.
    void setAvailable(bool available);
    bool available() const { return available_; }
    bool isOn() const { return on_; }
    void setOn(bool on);
    uint32_t keyboardLayout() const { return on_ ? kPinyinLayout : kChineseLayout; }
    static bool isInputMethodLayout(uint32_t layout) { return (layout & 0xF0000000u) == 0xE0000000u; }
    // Carries out a hot key on a window: true when it was one that switches the input method.
    bool simulateHotKey(HWND window, uint32_t hotKey);

    struct HotKey {
        HWND window;
        uint32_t id;
        bool carriedOut;
        friend bool operator==(const HotKey&, const HotKey&) = default;
    };
    const std::vector<HotKey>& hotKeys() const { return hotKeys_; }
    // Back to the start: available, off, nothing recorded.
    void reset();
    // Told of every switch (the window the hot key went to, the new state).
    void setChangeListener(std::function<void(HWND, bool on)> listener) { listener_ = std::move(listener); }

private:
    InputMethod() = default;
    bool available_ = true;
    bool on_ = false;
    std::vector<HotKey> hotKeys_;
    std::function<void(HWND, bool)> listener_;
};

bool ImmIsIME(uint32_t keyboardLayout);
bool ImmSimulateHotKey(uint32_t window, uint32_t hotKey);

}  // namespace host::win32
