#pragma once
// user32: finding and activating windows, messages to the host's own
// control models, synthetic keys, the pointer and the keyboard layout.
//
// Another running copy of the program is found by its main window's title.
// Each process publishes its top-level windows in a per-user runtime folder
// (see xdg.h: mode 0700) and listens on a unix socket there; a finder reads
// the lists and asks the owner, over its socket, to bring a window to the
// top or show it. An entry whose process is gone is ignored and removed.
// Only processes of the same user are answered.
//
// Registered as external functions of "user32".
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "host/core/string.h"
#include "host/core/value.h"
#include "host/win32/window.h"

namespace host::win32 {

// ---- Top-level windows, as the ui layer opens and closes them.
void publishTopLevelWindow(HWND window, const String& title, std::string_view className = {});
void setTopLevelWindowTitle(HWND window, const String& title);
void withdrawTopLevelWindow(HWND window);

// What a caller asked of one of this process's windows: BringWindowToTop,
// or ShowWindow with its command (SW_SHOW is 5).
struct ActivationRequest {
    enum Kind { BringToTop, Show };
    HWND window = 0;
    Kind kind = BringToTop;
    int showCommand = 0;
    friend bool operator==(const ActivationRequest&, const ActivationRequest&) = default;
};
// The ui layer's hook that activates its window; it runs on the
// user-interface thread: at once for a request of this process, from
// dispatchActivationRequests() for another process's.
void setActivationHook(std::function<void(const ActivationRequest&)> hook);
// Becomes readable when another process's requests wait (for a front end's event loop).
int activationWakeFd();
// Runs the hook for every waiting request; the number of requests.
int dispatchActivationRequests();

// ---- Entry points.
// `className` and `title` are strings, or a null string or the number 0 for
// "any"; both are matched without regard to case. This process's windows
// come first. 0 when nothing matches.
int32_t FindWindowA(const Value& className, const Value& title);
// Nonzero when the window exists and was asked.
uint32_t BringWindowToTop(HWND window);
uint32_t ShowWindow(HWND window, int showCommand);
// To the window's model (window.h); 0 for an unknown window or another process's.
int32_t SendMessageA(HWND window, uint32_t msg, uint32_t wParam, Value& lParam);
// The runtime's Send(handle, message, word, long), routed the same way.
int32_t Send(HWND window, uint32_t msg, uint32_t word, Value& lParam);

// keybd_event queues a key press or release as input (host::EventQueue): it
// runs after the posted events, as a key from the keyboard would.
struct KeyInput {
    uint8_t virtualKey = 0;  // 9 Tab, 16 Shift, …
    uint8_t scanCode = 0;
    bool keyUp = false;     // KEYEVENTF_KEYUP (2)
    bool extended = false;  // KEYEVENTF_EXTENDEDKEY (1)
    uint32_t extraInfo = 0;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};
void keybd_event(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t extraInfo);
// The ui layer's receiver of synthetic keys, called when the input runs.
void setKeyInputHook(std::function<void(const KeyInput&)> hook);

// The pointer in screen pixels, as the front end last reported it.
void setCursorPosition(int x, int y);
std::pair<int, int> cursorPosition();
// Fills a point (a structure of two longs, x then y, or an array of two); false for neither.
bool GetCursorPos(Value& point);

// The keyboard layout of the thread (all threads are one here): Chinese
// (simplified), 0x08040804, or its input-method layout while the input method is on.
uint32_t GetKeyboardLayout(uint32_t threadId);

}  // namespace host::win32
