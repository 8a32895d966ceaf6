#pragma once
// Every file name a script gives goes through one resolver before it
// reaches the file system. The default turns the code page 936 name into
// UTF-8 and backslashes into slashes; the Windows stand-in layer installs
// one that also maps drive letters and matches names without regard to case.
#include <filesystem>
#include <functional>

#include "host/core/string.h"

namespace host {

using PathResolver = std::function<std::filesystem::path(const String&)>;

// An empty function puts the default back.
void setPathResolver(PathResolver resolver);
std::filesystem::path resolvePath(const String& name);
std::filesystem::path defaultResolvePath(const String& name);

}  // namespace host
