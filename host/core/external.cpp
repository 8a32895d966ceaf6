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

bool isText(Type t) {
    return t == Type::String || t == Type::Char;
}

// An argument in the declared type; array elements too.
Value toDeclared(const Value& v, const ParamDef& p) {
    Value out = v.convertedTo(p.type);
    if (p.type == Type::Array && p.elementType != Type::Any && !out.isNull()) {
        const ArrayData* a = out.arrayData();
        if (a && a->elementType != p.elementType) {
            std::vector<Value> items;
            for (auto& item : a->items) items.push_back(item.convertedTo(p.elementType));
            out = Value::array(p.elementType, std::move(items));
        }
    }
    return out;
}

// A by-reference string back from the platform: what lies before the NUL,
// within the room the caller gave.
Value cutBuffer(const Value& out, std::size_t room) {
    if (!isText(out.type()) || out.isNull()) return out;
    std::string b = out.toString().bytes();
    if (b.size() > room) b.resize(room);
    if (auto nul = b.find('\0'); nul != std::string::npos) b.resize(nul);
    Value r = Value(String::fromBytes(std::move(b)));
    return out.type() == Type::Char ? Value::character(r.toString()) : r;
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

bool ExternalRegistry::hasLibrary(std::string_view library) const {
    std::string prefix = libraryKey(library) + "!";
    auto it = table().lower_bound(prefix);
    return it != table().end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool writeBuffer(Value& buffer, const std::string& bytes) {
    // A null string is a null pointer: there is nowhere to write.
    if (buffer.isNull()) return false;
    std::string b = bytes;
    b.push_back('\0');
    // What the buffer held past the NUL stays there, as in memory.
    if (isText(buffer.type())) {
        const std::string old = buffer.toString().bytes();
        if (old.size() > b.size()) b += old.substr(b.size());
    }
    buffer = Value(String::fromBytes(std::move(b)));
    return true;
}

Value callExternal(const ExternalDecl& decl, Args& args) {
    const ExternalEntry* fn = ExternalRegistry::instance().find(decl.library, decl.entryPoint);
    if (!fn) {
        if (!ExternalRegistry::instance().hasLibrary(decl.library))
            throw RuntimeError(14, "Error opening DLL library " + decl.library + " for external function " + decl.name);
        throw RuntimeError(9, "DLL function " + decl.entryPoint + " not found in " + decl.library);
    }
    Args converted;
    converted.reserve(decl.params.size());
    std::vector<std::size_t> room(decl.params.size(), 0);
    for (std::size_t i = 0; i < decl.params.size(); ++i) {
        Value v = i < args.size() ? args[i] : Value::null(decl.params[i].type);
        converted.push_back(toDeclared(v, decl.params[i]));
        if (isText(converted.back().type()) && !converted.back().isNull()) room[i] = converted.back().toString().size();
    }
    Value r = (*fn)(converted);
    for (std::size_t i = 0; i < decl.params.size() && i < args.size(); ++i) {
        if (!decl.params[i].byRef) continue;
        Value out = cutBuffer(converted[i], room[i]);
        args[i] = out.convertedTo(args[i].type());
    }
    return decl.result == Type::Any ? Value() : r.convertedTo(decl.result);
}

Value callExternalMethod(const MethodDef& m, Args& args) {
    ExternalDecl d{m.name, m.library, m.entryPoint, m.params, m.result};
    return callExternal(d, args);
}

}  // namespace host
