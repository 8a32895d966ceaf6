#include "host/core/pointer.h"

namespace host {
namespace {
Pointer& shown() {
    static Pointer p = Pointer::Arrow;
    return p;
}
std::function<void(Pointer)>& listener() {
    static std::function<void(Pointer)> l;
    return l;
}
}  // namespace

Pointer SetPointer(Pointer p) {
    Pointer before = shown();
    shown() = p;
    if (listener() && before != p) listener()(p);
    return before;
}

Pointer currentPointer() {
    return shown();
}

void setPointerListener(std::function<void(Pointer)> l) {
    listener() = std::move(l);
}

void resetPointerAfterChain() {
    if (shown() != Pointer::Arrow) SetPointer(Pointer::Arrow);
}

const char* pointerName(Pointer p) {
    switch (p) {
        case Pointer::Arrow:
            return "Arrow!";
        case Pointer::Cross:
            return "Cross!";
        case Pointer::Beam:
            return "Beam!";
        case Pointer::HourGlass:
            return "HourGlass!";
        case Pointer::SizeNS:
            return "SizeNS!";
        case Pointer::SizeWE:
            return "SizeWE!";
        case Pointer::SizeNESW:
            return "SizeNESW!";
        case Pointer::SizeNWSE:
            return "SizeNWSE!";
        case Pointer::UpArrow:
            return "UpArrow!";
        case Pointer::Hand:
            return "Hand!";
        case Pointer::Help:
            return "Help!";
        case Pointer::Icon:
            return "Icon!";
        case Pointer::Size:
            return "Size!";
        case Pointer::AppStarting:
            return "AppStarting!";
    }
    return "Arrow!";
}

}  // namespace host
