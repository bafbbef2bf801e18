/*
 * Runs the calls authored in content, then the listeners added by code. An authored call finds its
 * function by type and method name in one shared table, which RegisterEventMethod extends.
 * Removing a listener clears its function, and depth_ counts the running listener loops so that
 * the list shrinks only when none is walking it.
 */
#include "engine/core/Event.h"

#include <map>
#include <stdexcept>

#include "engine/core/Behaviour.h"

namespace engine {

void PersistentCall::Reflect(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
    v.Field("argument", argument);
    v.Field("boolValue", boolValue);
    v.Field("intValue", intValue);
    v.Field("floatValue", floatValue);
    v.Field("stringValue", stringValue);
}

namespace {
using Table = std::map<std::string, std::map<std::string, EventMethod>>;
Table& Methods() {
    // Built on first use, so a registration made during static initialisation already finds the
    // table and its shared "" row.
    static Table t = [] {
        Table init;
        init[""]["SetActive"] = [](Component& c, const PersistentCall& call) {
            c.sceneObject().SetActive(call.boolValue);
        };
        init[""]["SetEnabled"] = [](Component& c, const PersistentCall& call) {
            auto* b = dynamic_cast<Behaviour*>(&c);
            if (!b) throw std::invalid_argument("SetEnabled: " + c.ToString() + " is not a behaviour");
            b->SetEnabled(call.boolValue);
        };
        RegisterEnum<EventArgument>("EventArgument", {{"None", EventArgument::None},
                                                      {"Bool", EventArgument::Bool},
                                                      {"Int", EventArgument::Int},
                                                      {"Float", EventArgument::Float},
                                                      {"String", EventArgument::String}});
        return init;
    }();
    return t;
}
}  // namespace

void RegisterEventMethod(const std::string& typeName, const std::string& method, EventMethod fn) {
    Methods()[typeName][method] = std::move(fn);
}

const EventMethod* FindEventMethod(const Component& target, const std::string& method) {
    Table& t = Methods();
    const TypeInfo* info = target.typeInfo();
    // A method registered for the exact type name wins over the shared row; base types are not
    // searched. The returned pointer survives later registrations, since map nodes don't move, but
    // registering the same name again replaces the function behind it.
    if (info && !info->name.empty())
        if (auto it = t.find(info->name); it != t.end())
            if (auto m = it->second.find(method); m != it->second.end()) return &m->second;
    auto& any = t[""];
    auto m = any.find(method);
    return m == any.end() ? nullptr : &m->second;
}

int Event::AddListener(std::function<void()> fn) {
    // Ids count up and are not reused after a removal, so an old id doesn't hit a newer listener.
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

void Event::RemoveListener(int id) {
    for (auto& l : listeners_)
        if (l.id == id) l.fn = nullptr;  // compacted once no invoke is running
    if (depth_ == 0) std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
}

void Event::RemoveAllListeners() {
    for (auto& l : listeners_) l.fn = nullptr;
    if (depth_ == 0) listeners_.clear();
}

int Event::listenerCount() const {
    int n = 0;
    // Cleared entries can linger while an invoke runs and are not counted.
    for (auto& l : listeners_) n += l.fn ? 1 : 0;
    return n;
}

void Event::Invoke() {
    // An exception in this loop means that no listener is called.
    for (auto& call : persistentCalls) {
        Component* target = call.target.get();
        if (!target)
            throw MissingReference("Event: the target of persistent call '" + call.method + "' is missing");
        const EventMethod* fn = FindEventMethod(*target, call.method);
        if (!fn)
            throw std::invalid_argument("Event: " + target->ToString() + " has no method '" + call.method +
                                        "'");
        (*fn)(*target, call);
    }
    struct Depth {
        Event& e;
        explicit Depth(Event& x) : e(x) { ++e.depth_; }
        // Also runs when a listener throws, so depth_ can't stay raised. In nested invokes only
        // the outermost one compacts.
        ~Depth() {
            if (--e.depth_ == 0) std::erase_if(e.listeners_, [](const Listener& l) { return !l.fn; });
        }
    } guard(*this);
    size_t n = listeners_.size();  // late additions wait for the next invoke
    // Goes by index because a listener may add others and move the vector's storage. Entries below
    // n stay in place, as removal only clears them while depth_ is above 0.
    for (size_t i = 0; i < n; ++i)
        if (auto& fn = listeners_[i].fn) {
            auto copy = fn;  // the listener may remove itself
            copy();
        }
}

}  // namespace engine
