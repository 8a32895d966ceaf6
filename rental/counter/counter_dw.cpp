#include "rental/counter/counter_dw.h"

#include "host/core/builtins_date.h"
#include "host/core/builtins_string.h"
#include "host/ui/input.h"

using host::String;
using host::Value;

namespace rental {

CounterDw::CounterDw() {
    dw_.setEventTarget(this);
}

int CounterDw::setDataObject(std::string_view name) {
    setProperty("DataObject", Value(String(std::string(name))));
    values_.clear();
    return dw_.setDataObject(name);
}

void CounterDw::press(int32_t x, int32_t y) {
    dw_.setViewSize(width(), height());
    dw_.pointerPress(x, y);
}

void CounterDw::release(int32_t x, int32_t y) {
    dw_.pointerRelease(x, y);
}

bool CounterDw::enterKey() {
    dw_.keyEnter();
    return true;
}

bool CounterDw::tabKey(bool backwards) {
    dw_.keyTab(backwards);
    return true;
}

bool CounterDw::key(int vk) {
    if (vk == host::ui::key::Down) {
        dw_.keyDown();
        return true;
    }
    if (vk == host::ui::key::Up) {
        dw_.keyUp();
        return true;
    }
    return false;
}

bool CounterDw::typeText(const String& s) {
    if (dw_.getRow() < 1) return false;
    dw_.setEditText(dw_.getText() + s);
    return true;
}

String todayText() {
    return host::StringOf(Value(host::Today()), "yyyy/mm/dd");
}

String expressionLiteral(const String& text) {
    std::string out = "'";
    for (char ch : text.bytes()) {
        if (ch == '~' || ch == '\'' || ch == '"') out += '~';
        out += ch;
    }
    out += '\'';
    return String::fromBytes(out);
}

bool isNumberText(const String& text) {
    return host::IsNumber(text);
}

}  // namespace rental
