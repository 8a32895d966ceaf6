#include "host/dw/library.h"

#include <map>
#include <mutex>

#include "host/core/names.h"

namespace host::dw {

namespace {

struct Entry {
    std::string name;  // as registered
    host::String source;
    std::shared_ptr<const Definition> parsed;
    std::string error;
    bool tried = false;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry> entries;  // by lower-case name
};

Registry& registry() {
    static Registry r;
    return r;
}

Entry* lookup(Registry& r, std::string_view name) {
    auto it = r.entries.find(host::lowerName(name));
    return it == r.entries.end() ? nullptr : &it->second;
}

void parseOnce(Entry& e) {
    if (e.tried) return;
    e.tried = true;
    DefinitionResult d = parseDefinition(e.source);
    if (!d.ok()) {
        e.error = e.name + ": " + (d.error ? d.error->message : std::string("cannot be read"));
        return;
    }
    d.definition->name = e.name;
    e.parsed = std::move(d.definition);
}

}  // namespace

void Library::add(std::string_view name, std::string_view utf8Source) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Entry e;
    e.name = std::string(name);
    if (utf8Source.substr(0, 3) == "\xEF\xBB\xBF") utf8Source.remove_prefix(3);  // a byte order mark
    e.source = host::String(utf8Source);
    r.entries[host::lowerName(name)] = std::move(e);
}

std::shared_ptr<const Definition> Library::find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Entry* e = lookup(r, name);
    if (!e) return nullptr;
    parseOnce(*e);
    return e->parsed;
}

host::String Library::source(std::string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Entry* e = lookup(r, name);
    return e ? e->source : host::String();
}

bool Library::contains(std::string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return lookup(r, name) != nullptr;
}

std::string Library::error(std::string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Entry* e = lookup(r, name);
    if (!e) return "no DataWindow object \"" + std::string(name) + "\"";
    parseOnce(*e);
    return e->error;
}

std::vector<std::string> Library::names() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> n;
    for (const auto& [k, e] : r.entries) n.push_back(e.name);
    return n;
}

}  // namespace host::dw
