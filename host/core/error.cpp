#include "host/core/error.h"

#include <cstdio>

#include "host/core/application.h"

namespace host {

void Error::reset() {
    Number = 0;
    Text = String();
    WindowMenu = String();
    Object = String();
    ObjectEvent = String();
    Line = 0;
}

HOST_REGISTER_CLASS_AS(Error, "error", "nonvisualobject", [](ClassBuilder<Error>& c) {
    c.variable("number", &Error::Number);
    c.variable("text", &Error::Text);
    c.variable("windowmenu", &Error::WindowMenu);
    c.variable("object", &Error::Object);
    c.variable("objectevent", &Error::ObjectEvent);
    c.variable("line", &Error::Line);
});

std::shared_ptr<Error> errorObject() {
    static std::shared_ptr<Error> e = [] {
        auto o = std::static_pointer_cast<Error>(ClassRegistry::instance().create("error"));
        return o ? o : std::make_shared<Error>();
    }();
    // Registered after first use during start-up: take the class when it is there.
    if (!e->classInfo()) e->setClassInfo(ClassRegistry::instance().find("error"));
    return e;
}

Error& error() {
    return *errorObject();
}

namespace {
std::vector<RuntimeErrorRecord>& records() {
    static std::vector<RuntimeErrorRecord> r;
    return r;
}
RuntimeErrorReporter& reporter() {
    static RuntimeErrorReporter r;
    return r;
}
bool inSystemError = false;

// The window or menu that holds an object: its own class when it is one.
const PowerObject* windowOrMenu(const PowerObject* o) {
    for (const PowerObject* p = o; p; p = p->parentObject())
        if (p->isA("window") || p->isA("menu")) return p;
    return nullptr;
}
}  // namespace

const std::vector<RuntimeErrorRecord>& runtimeErrors() {
    return records();
}
void clearRuntimeErrors() {
    records().clear();
}
void setRuntimeErrorReporter(RuntimeErrorReporter r) {
    reporter() = std::move(r);
}

std::string runtimeErrorText(const Error& e) {
    return "Error number " + std::to_string(e.Number) + ": " + e.Text.toUtf8() + ", at line " + std::to_string(e.Line) +
           " in " + e.ObjectEvent.toUtf8() + " event of object " + e.Object.toUtf8() + " of " + e.WindowMenu.toUtf8() +
           ".";
}

void reportRuntimeError(const RuntimeError& x, const PowerObject* where, std::string_view event) {
    Error& e = error();
    e.Number = static_cast<int16_t>(x.number());
    e.Text = String(x.what());
    const PowerObject* wm = windowOrMenu(where);
    std::string objectName = where ? (where->objectName().empty() ? where->className() : where->objectName()) : "";
    e.Object = String(objectName);
    e.WindowMenu = String(wm ? wm->className() : objectName);
    e.ObjectEvent = String(std::string(event));
    e.Line = 0;

    RuntimeErrorRecord rec{e.Number, x.what(), e.WindowMenu.toUtf8(), e.Object.toUtf8(), std::string(event), 0, false};
    Application* app = Application::current();
    if (app && app->running() && app->hasScript("systemerror") && !inSystemError) {
        rec.handledBySystemError = true;
        records().push_back(rec);
        inSystemError = true;
        struct Leave {
            ~Leave() { inSystemError = false; }
        } leave;
        app->triggerEvent("systemerror");
        return;
    }
    records().push_back(rec);
    if (reporter())
        reporter()(e);
    else
        std::fprintf(stderr, "%s\n", runtimeErrorText(e).c_str());
    // The runtime ends the application after its box.
    if (app && app->running()) app->Halt();
}

const Value& elementAt(const Value& array, long index) {
    const Value* v = array.element(index);
    if (!v) throw RuntimeError::arrayBoundary();
    return *v;
}

}  // namespace host
