#include "host/win32/window.h"

#include <map>

#include "host/core/names.h"

namespace host::win32 {
namespace {
struct Tables {
    std::map<HWND, WindowProc*> windows;
    std::map<std::string, WindowClassFactory> classes;
    HWND next = 0x100;
};
Tables& tables() {
    static Tables t;
    return t;
}
}  // namespace

HWND registerWindow(WindowProc* proc) {
    auto& t = tables();
    HWND h = t.next;
    t.next += 2;
    t.windows[h] = proc;
    return h;
}

void unregisterWindow(HWND h) { tables().windows.erase(h); }

WindowProc* windowProc(HWND h) {
    auto& w = tables().windows;
    auto it = w.find(h);
    return it == w.end() ? nullptr : it->second;
}

int32_t sendMessage(HWND h, uint32_t msg, uint32_t wParam, Value& lParam) {
    WindowProc* p = windowProc(h);
    return p ? p->message(msg, wParam, lParam) : 0;
}

void registerWindowClass(std::string_view className, WindowClassFactory factory) {
    tables().classes[lowerName(className)] = std::move(factory);
}

std::unique_ptr<WindowProc> createWindowOfClass(std::string_view className) {
    auto& c = tables().classes;
    auto it = c.find(lowerName(className));
    return it == c.end() ? nullptr : it->second();
}

}  // namespace host::win32
