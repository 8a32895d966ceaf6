#pragma once
// The mouse pointer that SetPointer chooses. It goes back to the arrow
// when the outermost event chain has returned, as the runtime resets its
// hourglass when the script that set it ends.
#include <functional>

namespace host {

enum class Pointer {
    Arrow,
    Cross,
    Beam,
    HourGlass,
    SizeNS,
    SizeWE,
    SizeNESW,
    SizeNWSE,
    UpArrow,
    Hand,
    Help,
    Icon,
    Size,
    AppStarting
};

// SetPointer(HourGlass!): returns the pointer shown before.
Pointer SetPointer(Pointer p);
Pointer currentPointer();
// The front end shows the pointer; told of every change.
void setPointerListener(std::function<void(Pointer)> listener);
// Called by the event queue when the outermost chain has returned.
void resetPointerAfterChain();

const char* pointerName(Pointer p);  // "HourGlass!"

}  // namespace host
