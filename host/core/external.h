#pragma once
// External functions: the Windows and outside-library entry points that the
// system's classes declare. A class declares an entry under a name of its
// own (several names may alias one entry point with different argument
// types); calls are dispatched to the host's stand-ins, registered here by
// library and entry point.
//
// Calling convention of a stand-in: the arguments arrive as Values in the
// declared types. A by-reference string arrives as the caller's buffer (its
// current bytes; the length is not passed); the stand-in writes its answer
// into that Value, and the runtime then cuts it at the first NUL. A null
// string arrives as a null Value (the null pointer of the platform).
#include <string>
#include <string_view>
#include <vector>

#include "host/core/object.h"

namespace host {

using ExternalEntry = std::function<Value(Args& args)>;

class ExternalRegistry {
public:
    static ExternalRegistry& instance();
    // library without extension and case ("user32", "kernel32", "mhand"), entry point exactly as exported.
    void add(std::string_view library, std::string_view entryPoint, ExternalEntry fn);
    const ExternalEntry* find(std::string_view library, std::string_view entryPoint) const;
};

// One declaration of a class: `name` is how scripts call it.
struct ExternalDecl {
    std::string name;        // "sendmessagestring"
    std::string library;     // "user32.dll"
    std::string entryPoint;  // "SendMessageA"
    std::vector<ParamDef> params;
    Type result = Type::Any;  // Any for a subroutine
};

// Calls an external declaration: converts the arguments to the declared
// types, dispatches to the stand-in, writes by-reference arguments back (a
// string cut at its first NUL). A missing stand-in is a run-time error.
Value callExternal(const ExternalDecl& decl, Args& args);

}  // namespace host
