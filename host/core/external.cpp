#include "host/core/external.h"

#include <map>

#include "host/core/names.h"

namespace host {
namespace {
std::string libraryKey(std::string_view library) {
    std::string l = lowerName(library);
    if (auto slash = l.find_last_of("\\/"); slash != std::string::npos) l = l.substr(slash + 1);
    for (const char* ext : {".dll", ".ocx", ".exe", ".drv"}) {
        std::string e = ext;
        if (l.size() > e.size() && l.compare(l.size() - e.size(), e.size(), e) == 0) l.resize(l.size() - e.size());
    }
    return l;
}
std::map<std::string, ExternalEntry>& table() {
    static std::map<std::string, ExternalEntry> t;
    return t;
}
}  // namespace

ExternalRegistry& ExternalRegistry::instance() {
    static ExternalRegistry r;
    return r;
}

void ExternalRegistry::add(std::string_view library, std::string_view entryPoint, ExternalEntry fn) {
    table()[libraryKey(library) + "!" + std::string(entryPoint)] = std::move(fn);
}

const ExternalEntry* ExternalRegistry::find(std::string_view library, std::string_view entryPoint) const {
    auto it = table().find(libraryKey(library) + "!" + std::string(entryPoint));
    return it == table().end() ? nullptr : &it->second;
}

Value callExternal(const ExternalDecl& decl, Args& args) {
    const ExternalEntry* fn = ExternalRegistry::instance().find(decl.library, decl.entryPoint);
    if (!fn)
        throw RuntimeError(24, "Error opening DLL library " + decl.library + " for external function " + decl.name);
    Args converted;
    converted.reserve(decl.params.size());
    for (std::size_t i = 0; i < decl.params.size(); ++i) {
        Value v = i < args.size() ? args[i] : Value::null(decl.params[i].type);
        converted.push_back(v.convertedTo(decl.params[i].type));
    }
    Value r = (*fn)(converted);
    for (std::size_t i = 0; i < decl.params.size() && i < args.size(); ++i) {
        if (!decl.params[i].byRef) continue;
        Value out = converted[i];
        if ((out.type() == Type::String || out.type() == Type::Char) && !out.isNull()) {
            const std::string b = out.toString().bytes();
            auto nul = b.find('\0');
            if (nul != std::string::npos) out = Value(String::fromBytes(b.substr(0, nul)));
        }
        args[i] = out.convertedTo(args[i].type());
    }
    return decl.result == Type::Any ? r : r.convertedTo(decl.result);
}

}  // namespace host
