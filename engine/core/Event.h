#pragma once
// An authored event: persistent calls set up in content (a target component, a method name looked
// up in a per-type method table, an optional argument) plus listeners added at run time.
//
// Invoke runs the persistent calls in order, then the listeners in the order they were added.
// Listeners added while it runs wait for the next Invoke; removed ones are skipped at once. A
// failing call (an exception, an empty target, an unknown method) ends the invoke and reaches the
// caller, as every failing handler does.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace engine {

enum class EventArgument { None, Bool, Int, Float, String };

struct PersistentCall {
    Ref<Component> target;
    std::string method;
    EventArgument argument = EventArgument::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    void Reflect(FieldVisitor& v);
};

using EventMethod = std::function<void(Component& target, const PersistentCall& call)>;

// Methods that content may name, per registered type name. "" holds the methods any component
// offers: "SetActive" (bool, on its scene object) and "SetEnabled" (bool, behaviours).
void RegisterEventMethod(const std::string& typeName, const std::string& method, EventMethod fn);
const EventMethod* FindEventMethod(const Component& target, const std::string& method);

class Event {
public:
    std::vector<PersistentCall> persistentCalls;

    void Reflect(FieldVisitor& v) { v.Field("calls", persistentCalls); }

    // Returns an id for RemoveListener.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    int listenerCount() const;
    void Invoke();

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
