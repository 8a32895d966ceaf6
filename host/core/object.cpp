#include "host/core/object.h"

#include <map>
#include <mutex>

#include "host/core/names.h"
#include "host/core/runtime.h"

namespace host {

MethodDef& MethodDef::boundTo(std::string notification) {
    platformEvent = lowerName(notification);
    return *this;
}

struct ClassRegistry::Impl {
    std::map<std::string, std::unique_ptr<ClassInfo>> classes;  // by lower-case name
};

ClassRegistry::ClassRegistry() : impl_(std::make_shared<Impl>()) {}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry r;
    return r;
}

ClassInfo& ClassRegistry::add(ClassInfo info) {
    auto key = lowerName(info.name);
    auto& slot = impl_->classes[key];
    if (slot)
        *slot = std::move(info);  // keep the address: objects point at it
    else
        slot = std::make_unique<ClassInfo>(std::move(info));
    return *slot;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = impl_->classes.find(lowerName(name));
    return it == impl_->classes.end() ? nullptr : it->second.get();
}

std::shared_ptr<PowerObject> ClassRegistry::create(std::string_view name) const {
    const ClassInfo* c = find(name);
    if (!c || !c->factory) return nullptr;
    auto o = c->factory();
    o->setClassInfo(c);
    o->setObjectName(c->name);
    return o;
}

std::vector<std::string> ClassRegistry::names() const {
    std::vector<std::string> r;
    for (auto& [k, v] : impl_->classes) r.push_back(v->name);
    return r;
}

const ClassInfo* ClassInfo::ancestor() const {
    if (ancestorName.empty()) return nullptr;
    return ClassRegistry::instance().find(ancestorName);
}

bool ClassInfo::isA(std::string_view className) const {
    for (const ClassInfo* c = this; c; c = c->ancestor())
        if (sameName(c->name, className)) return true;
    return false;
}

std::vector<const MethodDef*> ClassInfo::eventChain(std::string_view event) const {
    std::vector<const MethodDef*> chain;
    for (const ClassInfo* c = this; c; c = c->ancestor()) {
        const MethodDef* own = nullptr;
        for (auto& e : c->events)
            if (sameName(e.name, event)) own = &e;
        if (own) {
            if (own->script) chain.insert(chain.begin(), own);
            if (!own->extendsAncestor) break;
        }
    }
    return chain;
}

const MethodDef* ClassInfo::findEvent(std::string_view event) const {
    for (const ClassInfo* c = this; c; c = c->ancestor())
        for (auto& e : c->events)
            if (sameName(e.name, event)) return &e;
    return nullptr;
}

namespace {
// How well an argument list fits a parameter list: -1 for no fit.
int fitScore(const MethodDef& m, const Args& args) {
    if (m.params.size() != args.size()) return -1;
    int score = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        Type p = m.params[i].type, a = args[i].type();
        if (p == a || p == Type::Any)
            score += 3;
        else if (isNumericType(p) && isNumericType(a))
            score += 2;
        else if ((p == Type::String || p == Type::Char) && (a == Type::String || a == Type::Char))
            score += 2;
        else if (a == Type::Any && args[i].isNull())
            score += 1;
        else if (p == Type::Object && a == Type::Object)
            score += 3;
        else
            return -1;
    }
    return score;
}
}  // namespace

const MethodDef* ClassInfo::findFunction(std::string_view fn, const Args& args) const {
    const MethodDef* best = nullptr;
    int bestScore = -1;
    const MethodDef* byName = nullptr;
    for (const ClassInfo* c = this; c; c = c->ancestor()) {
        for (auto& f : c->functions) {
            if (!sameName(f.name, fn)) continue;
            if (!byName) byName = &f;
            int s = fitScore(f, args);
            if (s > bestScore) {  // strictly better: a descendant wins ties
                best = &f;
                bestScore = s;
            }
        }
    }
    // One function of that name takes what it is given, as the runtime's dynamic call does.
    if (!best && byName) {
        int count = 0;
        for (const ClassInfo* c = this; c; c = c->ancestor())
            for (auto& f : c->functions)
                if (sameName(f.name, fn)) ++count;
        if (count == 1) best = byName;
    }
    return best;
}

std::vector<const MethodDef*> ClassInfo::slots() const {
    std::vector<const ClassInfo*> line;
    for (const ClassInfo* c = this; c; c = c->ancestor()) line.insert(line.begin(), c);
    std::vector<const MethodDef*> r;
    for (auto* c : line) {
        for (auto& e : c->events) {
            bool seen = false;
            for (auto*& s : r)
                if (s->isEvent && sameName(s->name, e.name)) { s = &e; seen = true; }
            if (!seen) r.push_back(&e);
        }
        for (auto& f : c->functions) {
            bool seen = false;
            for (auto*& s : r)
                if (!s->isEvent && sameName(s->name, f.name) && s->params.size() == f.params.size()) { s = &f; seen = true; }
            if (!seen) r.push_back(&f);
        }
    }
    return r;
}

PowerObject::~PowerObject() = default;

std::string PowerObject::className() const {
    if (parent_ && !name_.empty()) return name_;
    return class_ ? class_->name : name_;
}

bool PowerObject::hasEvent(std::string_view event) const { return class_ && class_->findEvent(event); }

Value PowerObject::triggerEvent(std::string_view event, Args args) { return triggerEventRef(event, args); }

Value PowerObject::triggerEventRef(std::string_view event, Args& args) {
    if (!class_) return Value(int32_t{-1});
    auto chain = class_->eventChain(event);
    if (chain.empty()) return class_->findEvent(event) ? Value() : Value(int32_t{-1});
    auto keepAlive = weak_from_this().lock();
    EventQueue::ChainGuard guard;
    Value result;
    Value savedAncestor = ancestorReturnValue;
    for (const MethodDef* m : chain) {
        ancestorReturnValue = result;
        result = m->script(*this, args);
    }
    ancestorReturnValue = savedAncestor;
    return result;
}

Value PowerObject::triggerEvent(std::string_view event, uint32_t word, int32_t lparam) {
    Args args{Value(word), Value(lparam)};
    return triggerEventRef(event, args);
}

int PowerObject::postEvent(std::string_view event, Args args) {
    if (!hasEvent(event)) return -1;
    std::weak_ptr<PowerObject> self = weak_from_this();
    EventQueue::instance().post([self, name = std::string(event), args = std::move(args)]() mutable {
        if (auto o = self.lock()) o->triggerEventRef(name, args);
    });
    return 1;
}

int PowerObject::postEvent(std::string_view event, uint32_t word, int32_t lparam) {
    return postEvent(event, Args{Value(word), Value(lparam)});
}

Value PowerObject::call(std::string_view fn, Args& args) {
    const MethodDef* m = class_ ? class_->findFunction(fn, args) : nullptr;
    if (!m || !m->script)
        throw RuntimeError(17, "Error calling external object function " + std::string(fn) + " at line 1");
    return m->script(*this, args);
}

Value PowerObject::callSlot(int slot, Args& args) {
    if (!class_) throw RuntimeError(17, "Error calling function by slot");
    auto all = class_->slots();
    if (slot < 1 || slot > static_cast<int>(all.size()) || !all[static_cast<std::size_t>(slot - 1)]->script)
        throw RuntimeError(17, "Error calling function by slot " + std::to_string(slot));
    const MethodDef* m = all[static_cast<std::size_t>(slot - 1)];
    if (m->isEvent) return triggerEventRef(m->name, args);
    return m->script(*this, args);
}

Value* PowerObject::variable(std::string_view name) {
    for (auto& [n, v] : variables_)
        if (sameName(n, name)) return &v;
    return nullptr;
}

void PowerObject::setVariable(std::string_view name, Value v) {
    if (Value* p = variable(name))
        *p = std::move(v);
    else
        variables_.emplace_back(std::string(name), std::move(v));
}

}  // namespace host
