#include "host/ui/graphic.h"

#include <algorithm>

#include "host/core/names.h"
#include "host/ui/window.h"

namespace host::ui {

GraphicObject::GraphicObject() {
    declare("Visible", Value(true));
    declare("Enabled", Value(true));
    declare("Tag", Value(String()));
    declare("PointerName", Value(String("Arrow!")));
}

GraphicObject::~GraphicObject() {
    if (hwnd_) win32::unregisterWindow(hwnd_);
    notifyDestroyed();
}

namespace {
constexpr uint32_t kSetText = 0x000C, kGetText = 0x000D, kGetTextLength = 0x000E, kClose = 0x0010;

// Answers the messages that reach a model through its handle.
class ModelProc : public win32::WindowProc {
public:
    explicit ModelProc(GraphicObject& o) : o_(o) {}
    int32_t message(uint32_t msg, uint32_t wParam, Value& lParam) override {
        const char* textProp = dynamic_cast<Window*>(&o_) ? "Title" : "Text";
        switch (msg) {
            case kSetText:
                if (!o_.hasProperty(textProp)) return 0;
                o_.setProperty(textProp, Value(lParam.toString()));
                return 1;
            case kGetText: {
                if (wParam == 0) return 0;
                std::string t = o_.property(textProp).toString().bytes();
                if (t.size() > wParam - 1) t.resize(wParam - 1);
                lParam = Value(String::fromBytes(t));
                return static_cast<int32_t>(t.size());
            }
            case kGetTextLength:
                return static_cast<int32_t>(o_.property(textProp).toString().size());
            case kClose:
                if (auto* w = dynamic_cast<Window*>(&o_)) Close(*w);
                return 0;
            default:
                return 0;
        }
    }

private:
    GraphicObject& o_;
};
}  // namespace

win32::HWND GraphicObject::handle() {
    if (!hwnd_) {
        modelProc_ = std::make_unique<ModelProc>(*this);
        hwnd_ = win32::registerWindow(modelProc_.get());
    }
    return hwnd_;
}

void GraphicObject::declare(std::string name, Value initial) {
    for (auto& [n, v] : props_)
        if (sameName(n, name)) {
            v = std::move(initial);
            return;
        }
    props_.emplace_back(std::move(name), std::move(initial));
}

void GraphicObject::declareFont() {
    declare("FaceName", Value(String("Arial")));
    declare("TextSize", Value(int16_t{-9}));  // negative: points, as the runtime stores them
    declare("Weight", Value(int16_t{400}));
    declare("Italic", Value(false));
    declare("Underline", Value(false));
    declare("CharSet", Value(int16_t{134}));  // GB2312
    declare("FontFamily", Value(int16_t{0}));
    declare("FontPitch", Value(int16_t{0}));
}

Value GraphicObject::property(std::string_view name) const {
    for (auto& [n, v] : props_)
        if (sameName(n, name)) return v;
    // A class's own instance variables (ClassBuilder::variable) by name too.
    if (PowerObject::hasProperty(name)) return PowerObject::property(name);
    return Value();
}

bool GraphicObject::hasProperty(std::string_view name) const {
    for (auto& [n, v] : props_)
        if (sameName(n, name)) return true;
    return PowerObject::hasProperty(name);
}

bool GraphicObject::setProperty(std::string_view name, Value v) {
    for (auto& [n, cur] : props_)
        if (sameName(n, name)) return store(name, std::move(v));
    if (PowerObject::hasProperty(name)) return PowerObject::setProperty(name, v);
    return false;
}

bool GraphicObject::store(std::string_view name, Value v) {
    for (auto& [n, cur] : props_) {
        if (!sameName(n, name)) continue;
        Value next = cur.type() == Type::Any ? std::move(v) : v.convertedTo(cur.type());
        if (next.identical(cur)) return true;
        cur = std::move(next);
        notify(n);
        return true;
    }
    return false;
}

void GraphicObject::move(int32_t x, int32_t y) {
    setProperty("X", Value(x));
    setProperty("Y", Value(y));
}

void GraphicObject::resize(int32_t w, int32_t h) {
    setProperty("Width", Value(w));
    setProperty("Height", Value(h));
}

void GraphicObject::addObserver(PropertyObserver* o) {
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void GraphicObject::removeObserver(PropertyObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void GraphicObject::notify(std::string_view name) {
    auto copy = observers_;  // an observer may detach itself
    for (auto* o : copy) o->propertyChanged(*this, name);
}

void GraphicObject::notifyDestroyed() {
    auto copy = observers_;
    observers_.clear();
    for (auto* o : copy) o->objectDestroyed(*this);
}

Window* GraphicObject::window() {
    for (PowerObject* p = parentObject(); p; p = p->parentObject())
        if (auto* w = dynamic_cast<Window*>(p)) return w;
    return nullptr;
}

void GraphicObject::addControl(const std::shared_ptr<Control>& c) {
    c->setParentObject(this);
    controls_.push_back(c);
    controlAdded(*c);
    auto copy = observers_;
    for (auto* o : copy) o->controlAdded(*this, *c);
}

Control* GraphicObject::findControl(std::string_view name) const {
    for (auto& c : controls_) {
        if (sameName(c->objectName(), name)) return c.get();
        if (auto* inner = c->findControl(name)) return inner;
    }
    return nullptr;
}

void GraphicObject::forEachControl(const std::function<void(Control&)>& f) const {
    for (auto& c : controls_) {
        f(*c);
        c->forEachControl(f);
    }
}

Control::Control() {
    declare("X", Value(int32_t{0}));
    declare("Y", Value(int32_t{0}));
    declare("Width", Value(int32_t{0}));
    declare("Height", Value(int32_t{0}));
    declare("TabOrder", Value(int16_t{0}));
    declare("BackColor", Value(int32_t{67108864}));  // button face
    declare("TextColor", Value(int32_t{33554432}));  // window text
    declare("Border", Value(false));
    declare("BorderStyle", Value(int16_t{0}));
    declare("DragAuto", Value(false));
    declare("DragIcon", Value(String()));
    // Set at design time: the control lies over its parent's other controls.
    declare("BringToTop", Value(false));
}

bool Control::effectivelyEnabled() const {
    for (const GraphicObject* g = this; g; g = g->parentGraphic())
        if (!g->enabled()) return false;
    return true;
}

bool Control::effectivelyVisible() const {
    for (const GraphicObject* g = this; g; g = g->parentGraphic())
        if (!g->visible()) return false;
    return true;
}

int32_t Control::windowX() const {
    int32_t x = this->x();
    for (const GraphicObject* g = parentGraphic(); g && !dynamic_cast<const Window*>(g); g = g->parentGraphic())
        x += g->x();
    return x;
}

int32_t Control::windowY() const {
    int32_t y = this->y();
    for (const GraphicObject* g = parentGraphic(); g && !dynamic_cast<const Window*>(g); g = g->parentGraphic())
        y += g->y();
    return y;
}

bool Control::hasFocus() const {
    auto* self = const_cast<Control*>(this);
    Window* w = self->window();
    return w && w->focusedControl() == this;
}

char Control::accelerator() const {
    const std::string t = text().bytes();
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (isLeadByte(c)) {
            ++i;  // never read a trail byte as "&"
            continue;
        }
        if (c == '&') {
            if (t[i + 1] == '&') {
                ++i;  // "&&" is a literal ampersand
                continue;
            }
            return static_cast<char>(std::toupper(static_cast<unsigned char>(t[i + 1])));
        }
    }
    return 0;
}

std::string runtimeKindOf(const PowerObject& o) {
    const ClassInfo* last = nullptr;
    for (const ClassInfo* c = o.classInfo(); c; c = c->ancestor()) {
        if (sameName(c->name, "graphicobject") || sameName(c->name, "windowobject") || sameName(c->name, "dragobject"))
            break;
        last = c;
    }
    return last ? lowerName(last->name) : std::string();
}

Value fire(GraphicObject& o, std::string_view event, Args args) {
    auto keep = o.weak_from_this().lock();
    BusyGuard busy(o.window());
    return o.triggerEventRef(event, args);
}

namespace {
std::vector<std::string> boundEvents(const GraphicObject& o, std::string_view notification) {
    std::vector<std::string> names;
    std::string key = lowerName(notification);
    for (const ClassInfo* c = o.classInfo(); c; c = c->ancestor())
        for (auto& e : c->events)
            if (e.platformEvent == key &&
                std::none_of(names.begin(), names.end(), [&](auto& n) { return sameName(n, e.name); }))
                names.push_back(e.name);
    return names;
}
}  // namespace

bool boundToNotification(const GraphicObject& o, std::string_view notification) {
    return !boundEvents(o, notification).empty();
}

Value fireNotification(GraphicObject& o, std::string_view notification, Args args) {
    Value last;
    for (auto& name : boundEvents(o, notification)) {
        Args a = args;
        last = fire(o, name, std::move(a));
    }
    return last;
}

}  // namespace host::ui
