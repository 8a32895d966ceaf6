#include "host/ui/input.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "host/ui/menu.h"
#include "host/ui/userobject.h"

namespace host::ui {

namespace {
struct InputState {
    std::set<int> down;
    std::weak_ptr<Control> pressed;    // the control the left button went down on
    std::weak_ptr<Control> spaceDown;  // the button the space bar went down on
};
InputState& state() {
    static InputState s;
    return s;
}

uint32_t keyFlags() {
    return (KeyDown(key::Shift) ? 1u : 0u) | (KeyDown(key::Control) ? 2u : 0u);
}

bool contains(const Control& c, int32_t x, int32_t y) {
    int32_t cx = c.windowX(), cy = c.windowY();
    return x >= cx && y >= cy && x < cx + c.width() && y < cy + c.mouseHeight();
}

// Disabled controls are passed over, as the mouse passes through them.
Control* hit(const GraphicObject& parent, int32_t x, int32_t y) {
    // Controls brought to the top lie over the others.
    for (bool top : {true, false})
        for (auto& c : parent.controls()) {
            if (c->property("BringToTop").toBoolean() != top) continue;
            if (!c->visible() || !c->enabled() || !contains(*c, x, y)) continue;
            if (const GraphicObject* area = c->mouseArea())
                if (auto* inner = hit(*area, x, y)) return inner;
            return c.get();
        }
    return nullptr;
}

// The window's default or cancel button (`flag` names which).
Control* findButton(Window& w, const char* flag) {
    Control* found = nullptr;
    w.forEachControl([&](Control& c) {
        if (!found && c.keyAccess() == Control::KeyAccess::Click && c.property(flag).toBoolean() &&
            c.effectivelyEnabled() && c.effectivelyVisible())
            found = &c;
    });
    return found;
}

void focusBy(Window& w, Control* c, bool byTab) {
    if (!c) return;
    moveFocus(w, c);
    if (w.focusedControl() == c) c->focusTaken(byTab);
}

Args keyArgs(int vk) {
    return {Value(static_cast<int32_t>(vk)), Value(keyFlags())};
}

// The key event of the control with the focus; true when the control is still focused afterwards.
bool raiseKeyDown(Window& w, Control* target, int vk) {
    if (!target) {
        fire(w, "key", keyArgs(vk));
        return false;
    }
    auto keep = target->weak_from_this().lock();
    fireNotification(*target, target->keyNotification(), keyArgs(vk));
    return !w.isDestroyed() && w.focusedControl() == target;
}
}  // namespace

Args mouseArgs(uint32_t flags, int32_t x, int32_t y) {
    return {Value(flags), Value(static_cast<int16_t>(x)), Value(static_cast<int16_t>(y))};
}

// A plain control's mouse.
void Control::mouseClicked(int32_t x, int32_t y) {
    (void)x, (void)y;
    fire(*this, "clicked");
}

void Control::rightPressed(int32_t x, int32_t y) {
    fire(*this, "rbuttondown", mouseArgs(2, x, y));
}

bool KeyDown(int vk) {
    return state().down.count(vk) > 0;
}
void setKeyState(int vk, bool down) {
    if (down)
        state().down.insert(vk);
    else
        state().down.erase(vk);
}
void clearKeyboard() {
    state().down.clear();
    state().pressed.reset();
    state().spaceDown.reset();
}

Control* controlAt(Window& w, int32_t x, int32_t y) {
    return hit(w, x, y);
}

void pressMouse(Window& w, int32_t x, int32_t y) {
    auto keepW = w.weak_from_this().lock();
    w.setPointer(x, y);
    setKeyState(key::LButton, true);
    Control* c = controlAt(w, x, y);
    state().pressed.reset();
    if (!c || !c->effectivelyEnabled()) {
        BusyGuard busy(&w);
        fire(w, "clicked", mouseArgs(1, x, y));
        return;
    }
    auto keep = std::static_pointer_cast<Control>(c->shared_from_this());
    state().pressed = keep;
    BusyGuard busy(&w);
    if (c->takesFocus() && w.focusedControl() != c) focusBy(w, c, false);
    if (w.isDestroyed() || c->window() != &w) return;
    int32_t lx = x - c->windowX(), ly = y - c->windowY();
    fireNotification(*c, "pbm_lbuttondown", mouseArgs(1, lx, ly));
    c->leftPressed(lx, ly);
}

void doubleClickMouse(Window& w, int32_t x, int32_t y) {
    auto keepW = w.weak_from_this().lock();
    w.setPointer(x, y);
    setKeyState(key::LButton, true);
    Control* c = controlAt(w, x, y);
    // Only a DataWindow tells a double click from a press.
    if (!c || !c->effectivelyEnabled() || !dynamic_cast<DataWindowControl*>(c)) return pressMouse(w, x, y);
    state().pressed.reset();
    auto keep = std::static_pointer_cast<Control>(c->shared_from_this());
    state().pressed = keep;
    BusyGuard busy(&w);
    int32_t lx = x - c->windowX(), ly = y - c->windowY();
    fireNotification(*c, "pbm_lbuttondown", mouseArgs(1, lx, ly));
    if (w.isDestroyed() || c->window() != &w) return;
    c->leftDoubleClicked(lx, ly);
}

void pressRightMouse(Window& w, int32_t x, int32_t y) {
    auto keepW = w.weak_from_this().lock();
    w.setPointer(x, y);
    setKeyState(key::RButton, true);
    BusyGuard busy(&w);
    Control* c = controlAt(w, x, y);
    if (!c) {
        fire(w, "rbuttondown", mouseArgs(2, x, y));
        return;
    }
    auto keep = c->weak_from_this().lock();
    int32_t lx = x - c->windowX(), ly = y - c->windowY();
    c->rightPressed(lx, ly);
    if (c->window() == &w) fireNotification(*c, "pbm_rbuttondown", mouseArgs(2, lx, ly));
}

void releaseRightMouse(Window& w, int32_t x, int32_t y) {
    auto keepW = w.weak_from_this().lock();
    w.setPointer(x, y);
    setKeyState(key::RButton, false);
    BusyGuard busy(&w);
    if (Control* c = controlAt(w, x, y)) {
        auto keep = c->weak_from_this().lock();
        fireNotification(*c, "pbm_rbuttonup", mouseArgs(0, x - c->windowX(), y - c->windowY()));
    }
}

void releaseMouse(Window& w, int32_t x, int32_t y) {
    auto keepW = w.weak_from_this().lock();
    w.setPointer(x, y);
    setKeyState(key::LButton, false);
    auto pressed = state().pressed.lock();
    state().pressed.reset();
    if (!pressed || pressed->window() != &w) return;
    BusyGuard busy(&w);
    int32_t lx = x - pressed->windowX(), ly = y - pressed->windowY();
    fireNotification(*pressed, "pbm_lbuttonup", mouseArgs(0, lx, ly));
    if (pressed->window() != &w) return;
    pressed->leftReleased(lx, ly);
    if (pressed->window() != &w || controlAt(w, x, y) != pressed.get() || !pressed->effectivelyEnabled()) return;
    pressed->mouseClicked(lx, ly);
}

void pressMouse(Control& c) {
    if (Window* w = c.window()) pressMouse(*w, c.windowX() + c.width() / 2, c.windowY() + c.mouseHeight() / 2);
}

void releaseMouse(Control& c) {
    if (Window* w = c.window()) releaseMouse(*w, c.windowX() + c.width() / 2, c.windowY() + c.mouseHeight() / 2);
}

void moveMouse(Window& w, int32_t x, int32_t y) {
    auto keepW = w.weak_from_this().lock();
    w.setPointer(x, y);
    BusyGuard busy(&w);
    // The buttons and keys held, as the platform's mouse-move flags give them.
    uint32_t flags = (KeyDown(key::LButton) ? 1u : 0u) | (KeyDown(key::RButton) ? 2u : 0u) |
                     (KeyDown(key::Shift) ? 4u : 0u) | (KeyDown(key::Control) ? 8u : 0u);
    Control* c = controlAt(w, x, y);
    if (!c) {
        fireNotification(w, "pbm_mousemove", mouseArgs(flags, x, y));
        return;
    }
    // While the left button is held, the pressed control has the mouse.
    if (auto pressed = state().pressed.lock(); pressed && (flags & 1u)) c = pressed.get();
    auto keep = c->weak_from_this().lock();
    int32_t lx = x - c->windowX(), ly = y - c->windowY();
    fireNotification(*c, "pbm_mousemove", mouseArgs(flags, lx, ly));
    c->mouseMoved(flags, lx, ly);
}

void keyDown(Window& w, int vk) {
    auto keepW = w.weak_from_this().lock();
    setKeyState(vk, true);
    // Alt and what is pressed with it are system keys: no key event.
    if (vk == key::Alt) return;
    // A key combination goes to the menu the window shows, unless the
    // focused control takes it first; then the control has no key event.
    if (vk != key::Shift && vk != key::Control) {
        int code = vk + (KeyDown(key::Control) ? shortcut::Ctrl : 0) + (KeyDown(key::Alt) ? shortcut::Alt : 0) +
                   (KeyDown(key::Shift) ? shortcut::Shift : 0);
        Control* f = w.focusedControl();
        if (!(f && f->takesKeyCombination(code)) && pressShortcut(w, code)) return;
    }
    if (KeyDown(key::Alt)) {
        if (std::isalnum(vk)) accelerator(w, static_cast<char>(vk));
        return;
    }
    BusyGuard busy(&w);
    Control* target = w.focusedControl();
    auto keep = target ? target->weak_from_this().lock() : nullptr;
    if (!raiseKeyDown(w, target, vk)) return;
    const bool back = KeyDown(key::Shift);
    // A button or check box clicks when Space comes up on it.
    if (vk == key::Space && target->keyAccess() == Control::KeyAccess::Click) {
        state().spaceDown = std::static_pointer_cast<Control>(target->shared_from_this());
        return;
    }
    if (target->keyPressed(vk)) return;
    switch (vk) {
        case key::Tab:
            focusBy(w, w.nextInTabOrder(target, back), true);
            return;
        case key::Enter:
            // What the control did with Enter may have moved the focus or closed the window.
            if (w.isDestroyed() || w.focusedControl() != target) return;
            // The default button is clicked where the focus is: it does not move.
            if (Control* def = findButton(w, "Default")) def->keyClick();
            return;
        case key::Escape:
            if (Control* cancel = findButton(w, "Cancel")) cancel->keyClick();
            return;
        default:
            return;
    }
}

void keyUp(Window& w, int vk) {
    auto keepW = w.weak_from_this().lock();
    setKeyState(vk, false);
    if (vk == key::Alt || KeyDown(key::Alt)) return;
    BusyGuard busy(&w);
    Control* target = w.focusedControl();
    if (target) {
        auto keep = target->weak_from_this().lock();
        fireNotification(*target, "pbm_keyup", keyArgs(vk));
    }
    if (vk != key::Space) return;
    auto down = state().spaceDown.lock();
    state().spaceDown.reset();
    if (!down || down.get() != w.focusedControl()) return;
    down->keyClick();
}

void typeChar(Window& w, const String& ch) {
    auto keepW = w.weak_from_this().lock();
    BusyGuard busy(&w);
    Control* target = w.focusedControl();
    if (!target) return;
    auto keep = target->weak_from_this().lock();
    int vk = 0;
    if (ch.size() == 1) {
        unsigned char c = static_cast<unsigned char>(ch.bytes()[0]);
        if (std::isalnum(c) || c == ' ') vk = std::toupper(c);
    }
    if (vk) {
        setKeyState(vk, true);
        bool still = raiseKeyDown(w, target, vk);
        if (!still) {
            setKeyState(vk, false);
            return;
        }
    }
    target->typeText(ch);
    if (vk) {
        setKeyState(vk, false);
        if (w.focusedControl() == target) fireNotification(*target, "pbm_keyup", keyArgs(vk));
    }
}

bool accelerator(Window& w, char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    Control* found = nullptr;
    std::vector<Control*> order;
    w.forEachControl([&](Control& c) {
        order.push_back(&c);
        if (!found && c.accelerator() == letter && c.effectivelyEnabled() && c.effectivelyVisible()) found = &c;
    });
    if (!found) return false;
    auto keepW = w.weak_from_this().lock();
    BusyGuard busy(&w);
    if (found->keyAccess() == Control::KeyAccess::Click) {
        focusBy(w, found, false);
        found->keyClick();
    } else if (found->keyAccess() == Control::KeyAccess::FocusNext) {
        // A label hands the focus to the next control that takes it.
        auto seq = w.tabSequence();
        bool after = false;
        for (Control* c : order) {
            if (c == found)
                after = true;
            else if (after && std::find(seq.begin(), seq.end(), c) != seq.end()) {
                focusBy(w, c, true);
                break;
            }
        }
    } else {
        focusBy(w, found, true);
    }
    return true;
}

void chooseItem(ListControl& list, int index) {
    Window* w = list.window();
    BusyGuard busy(w);
    list.choose(index);
}

std::weak_ptr<Control> suspendFocus() {
    Window* w = activeWindow();
    if (!w) return {};
    Control* c = w->focusedControl();
    if (!c) return {};
    auto weak = std::weak_ptr<Control>(std::static_pointer_cast<Control>(c->shared_from_this()));
    moveFocus(*w, nullptr);
    return weak;
}

void restoreFocus(const std::weak_ptr<Control>& weak) {
    auto c = weak.lock();
    if (!c) return;
    Window* w = c->window();
    if (!w || !w->isOpen() || w->focusedControl()) return;
    if (c->effectivelyEnabled() && c->effectivelyVisible()) moveFocus(*w, c.get());
}

}  // namespace host::ui
