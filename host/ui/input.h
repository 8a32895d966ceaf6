#pragma once
// A person's input: mouse presses and releases, keys, typing, list choices.
//
// Each function here is one input and runs at once; the front end and the
// test driver queue them with host::EventQueue::postInput, so that posted
// events run between two inputs (between a press and its release, too).
// While an input runs, the keyboard state tells KeyDown which keys are down.
#include <cstdint>
#include <memory>

#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace host::ui {

// Virtual-key codes, as the runtime's key codes compare with them.
namespace key {
constexpr int LButton = 1, RButton = 2, Back = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27,
              Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
              Insert = 45, Delete = 46, F1 = 112;
}

// The runtime's KeyDown(keycode): true while that key is held.
bool KeyDown(int vk);
void setKeyState(int vk, bool down);
void clearKeyboard();

// The control under a point of the window (layout units, window
// coordinates): the first visible and enabled control in creation order
// whose rectangle holds the point, those brought to the top (BringToTop)
// before the others, searched into containers; nullptr for none.
Control* controlAt(Window& w, int32_t x, int32_t y);

// Mouse. A press moves the focus (losefocus, modified, getfocus) and raises
// the control's pbm_lbuttondown events; a DataWindow's clicked fires on the
// press. The release raises pbm_lbuttonup and a button's clicked (when the
// pointer is still over the pressed button).
void pressMouse(Window& w, int32_t x, int32_t y);
void releaseMouse(Window& w, int32_t x, int32_t y);
// The second press of a double click, between the first click and the last
// release: pbm_lbuttondown, then the control's double click (a DataWindow's
// doubleclicked; a press again for the others).
void doubleClickMouse(Window& w, int32_t x, int32_t y);
void pressMouse(Control& c);  // at the control's centre
void releaseMouse(Control& c);
void moveMouse(Window& w, int32_t x, int32_t y);  // pbm_mousemove of the control under it
// The right button: its press raises rbuttondown (flags, xpos, ypos; a
// DataWindow's with xpos, ypos, row, dwo) and pbm_rbuttondown, its release
// pbm_rbuttonup. The focus does not move.
void pressRightMouse(Window& w, int32_t x, int32_t y);
void releaseRightMouse(Window& w, int32_t x, int32_t y);

// The arguments of a mouse notification: flags (1 left button, 2 right
// button; a move adds 4 for Shift and 8 for Control), xpos, ypos.
Args mouseArgs(uint32_t flags, int32_t x, int32_t y);

// Keys to the control with the focus (or to the window when none has it).
void keyDown(Window& w, int vk);
void keyUp(Window& w, int vk);
// Typed characters into the control with the focus (one input each in
// the driver); a character outside A-Z, 0-9 and blank raises no key event.
void typeChar(Window& w, const String& ch);
// Alt + letter: the control whose caption carries "&letter". A button is
// clicked, a check box or radio button clicked, anything else takes the focus.
bool accelerator(Window& w, char letter);
// A person's choice of item `index` of a list whose list is open.
void chooseItem(ListControl& list, int index);

// Message boxes take the focus away from the control that has it (its
// losefocus and modified fire) and give it back afterwards (getfocus).
std::weak_ptr<Control> suspendFocus();
void restoreFocus(const std::weak_ptr<Control>& c);

}  // namespace host::ui
