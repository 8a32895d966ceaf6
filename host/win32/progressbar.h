#pragma once
// The window class "msctls_progress32": the common-controls progress bar as
// a model that answers the progress bar's messages with the native
// control's replies (defaults: range 0 to 100, position 0, step 10). A
// front end reads range, position and colours from it and is told of every
// change. Whoever creates the window registers its handle (registerWindow).
#include <cstdint>
#include <functional>

#include "host/win32/window.h"

namespace host::win32 {

inline constexpr uint32_t WM_USER = 0x400;
inline constexpr uint32_t PBM_SETRANGE = WM_USER + 1;
inline constexpr uint32_t PBM_SETPOS = WM_USER + 2;
inline constexpr uint32_t PBM_DELTAPOS = WM_USER + 3;
inline constexpr uint32_t PBM_SETSTEP = WM_USER + 4;
inline constexpr uint32_t PBM_STEPIT = WM_USER + 5;
inline constexpr uint32_t PBM_SETRANGE32 = WM_USER + 6;
inline constexpr uint32_t PBM_GETRANGE = WM_USER + 7;
inline constexpr uint32_t PBM_GETPOS = WM_USER + 8;
inline constexpr uint32_t PBM_SETBARCOLOR = WM_USER + 9;
inline constexpr uint32_t PBM_SETMARQUEE = WM_USER + 10;
inline constexpr uint32_t PBM_GETSTEP = WM_USER + 13;
inline constexpr uint32_t PBM_GETBKCOLOR = WM_USER + 14;
inline constexpr uint32_t PBM_GETBARCOLOR = WM_USER + 15;
inline constexpr uint32_t PBM_SETSTATE = WM_USER + 16;
inline constexpr uint32_t PBM_GETSTATE = WM_USER + 17;
inline constexpr uint32_t CCM_SETBKCOLOR = 0x2001;
inline constexpr uint32_t PBM_SETBKCOLOR = CCM_SETBKCOLOR;
inline constexpr uint32_t CLR_DEFAULT = 0xFF000000u;
inline constexpr int32_t PBST_NORMAL = 1;

inline constexpr const char* kProgressBarClass = "msctls_progress32";

class ProgressBarWindow : public WindowProc {
public:
    ProgressBarWindow();
    ~ProgressBarWindow() override;
    int32_t message(uint32_t msg, uint32_t wParam, Value& lParam) override;

    int32_t low() const { return low_; }
    int32_t high() const { return high_; }
    int32_t position() const { return pos_; }
    int32_t step() const { return step_; }
    uint32_t barColor() const { return barColor_; }
    uint32_t backColor() const { return backColor_; }
    // Called after every change of what the bar shows.
    std::function<void()> onChange;

private:
    void setPos(int64_t p);
    void changed() {
        if (onChange) onChange();
    }
    int32_t low_ = 0, high_ = 100, pos_ = 0, step_ = 10;
    uint32_t barColor_ = CLR_DEFAULT, backColor_ = CLR_DEFAULT;
    int32_t state_ = PBST_NORMAL;
    bool marquee_ = false;
};

// Registers the class with registerWindowClass (done at load time).
void registerProgressBarClass();

}  // namespace host::win32
