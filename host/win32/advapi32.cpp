#include "host/win32/advapi32.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "host/core/external.h"
#include "host/win32/files.h"

namespace host::win32 {
namespace {
std::optional<String>& nameOverride() {
    static std::optional<String> n;
    return n;
}
const bool registered = (registerAdvapi32Entries(), true);
}  // namespace

String logonName() {
    if (nameOverride()) return *nameOverride();
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return String(std::string(pw->pw_name));
    for (const char* var : {"LOGNAME", "USER"})
        if (const char* v = std::getenv(var); v && *v) return String(std::string(v));
    return String();
}

void setLogonName(std::optional<String> name) {
    nameOverride() = std::move(name);
}

void registerAdvapi32Entries() {
    (void)registered;
    // GetUserNameA(lpBuffer, pcbBuffer): the size counts the terminating zero,
    // in and out; a buffer too small gets nothing and learns the size needed.
    ExternalRegistry::instance().add("advapi32", "GetUserNameA", [](Args& a) -> Value {
        a.resize(2);
        const String name = logonName();
        const auto need = static_cast<uint32_t>(name.size() + 1);
        if (name.empty()) return setLastError(ERROR_ACCESS_DENIED), Value(false);
        if (a[1].toULong() < need) {
            a[1] = Value(need);
            setLastError(ERROR_INSUFFICIENT_BUFFER);
            return Value(false);
        }
        a[0] = Value(String::fromBytes(name.bytes() + '\0'));
        a[1] = Value(need);
        return Value(true);
    });
}

}  // namespace host::win32
