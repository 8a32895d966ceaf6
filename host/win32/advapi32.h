#pragma once
// advapi32's GetUserNameA as the host's stand-in, registered in
// host::ExternalRegistry under "advapi32" when the library loads: the logon
// name is the name of the Linux user that runs the program.
#include <optional>

#include "host/core/string.h"

namespace host::win32 {

// The logon name: the real user's account name, in code page 936.
String logonName();
// For tests: a name in place of the real user's; nullopt restores the real one.
void setLogonName(std::optional<String> name);

void registerAdvapi32Entries();

}  // namespace host::win32
