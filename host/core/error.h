#pragma once
// The runtime's Error object and how run-time errors are reported.
//
// A run-time error (null object reference, a function not found, an array
// boundary exceeded, …) is a RuntimeError thrown inside a script. The event
// boundary (PowerObject::triggerEvent) catches it: the event stops there,
// the Error object is filled, and the error is reported the runtime's way:
// - the application's systemerror event runs when it has a script;
// - otherwise the reporter runs (host/ui installs one that shows the
//   runtime's message box; the default writes to stderr), and the
//   application then ends, as the runtime ends it after that box.
// Every error is also recorded, for tests. Nothing of it ends the process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/object.h"

namespace host {

class Error : public PowerObject {
public:
    int16_t Number = 0;
    String Text;
    String WindowMenu;   // the window or menu in which the error occurred
    String Object;       // the object (a control's name) in which it occurred
    String ObjectEvent;  // the event that was running
    int16_t Line = 0;    // the script line, where the runtime knows it (0 otherwise)

    void reset();
};

// The application's Error object.
Error& error();
std::shared_ptr<Error> errorObject();

// One reported run-time error, as recorded.
struct RuntimeErrorRecord {
    int number = 0;
    std::string text;  // UTF-8
    std::string windowMenu, object, objectEvent;
    int line = 0;
    bool handledBySystemError = false;
};
const std::vector<RuntimeErrorRecord>& runtimeErrors();
void clearRuntimeErrors();

// Shows a run-time error when the application has no systemerror script.
// Called with the Error object filled. Empty restores the default.
using RuntimeErrorReporter = std::function<void(const Error&)>;
void setRuntimeErrorReporter(RuntimeErrorReporter reporter);

// What the event boundary calls: fills the Error object and reports.
void reportRuntimeError(const RuntimeError& e, const PowerObject* where, std::string_view event);

// The text of the runtime's box: "Error number N: text, line L in event E of object O."
std::string runtimeErrorText(const Error& e);

// Helpers for scripts that meet the runtime's errors.
template <class T>
T& nonNull(const std::shared_ptr<T>& p) {
    if (!p) throw RuntimeError::nullObjectReference();
    return *p;
}
template <class T>
T& nonNull(T* p) {
    if (!p) throw RuntimeError::nullObjectReference();
    return *p;
}
// An element of an array, numbered from 1; out of bounds is the runtime's error.
const Value& elementAt(const Value& array, long index);

}  // namespace host
