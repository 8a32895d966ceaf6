#include "host/core/paths.h"

#include <mutex>

namespace host {
namespace {
std::mutex resolverMutex;
PathResolver& current() {
    static PathResolver r;
    return r;
}
}  // namespace

void setPathResolver(PathResolver resolver) {
    std::lock_guard lock(resolverMutex);
    current() = std::move(resolver);
}

std::filesystem::path defaultResolvePath(const String& name) {
    std::string utf8 = name.toUtf8();
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return std::filesystem::path(utf8);
}

std::filesystem::path resolvePath(const String& name) {
    PathResolver r;
    {
        std::lock_guard lock(resolverMutex);
        r = current();
    }
    return r ? r(name) : defaultResolvePath(name);
}

}  // namespace host
