#pragma once
// Managers that the root manager starts implement ManagedService. The root manager refers to the
// ones that live in later folders only by their registered type name, so that it does not depend
// on them: a ManagerRef accepts exactly the objects registered under that name.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace Tandrix::Managers {

class ManagedService {
public:
    virtual ~ManagedService() = default;
    virtual void Initialize() = 0;
};

template <size_t N>
struct TypeNameLiteral {
    char text[N];
    constexpr TypeNameLiteral(const char (&s)[N]) { std::copy_n(s, N, text); }
};

template <TypeNameLiteral Name, engine::RefKind Kind>
class ManagerRef {
public:
    static constexpr const char* typeName() { return Name.text; }

    engine::Object* get() const { return ref_.GetObject(); }
    template <class T>
    T* As() const {
        return dynamic_cast<T*>(get());
    }
    // The manager's start-up entry, or nullptr when the object is not a ManagedService.
    ManagedService* service() const { return dynamic_cast<ManagedService*>(get()); }
    explicit operator bool() const { return get() != nullptr; }
    bool WasAssigned() const { return ref_.WasAssigned(); }

    // Throws std::invalid_argument for an object of another type.
    void Set(const engine::Object* o) {
        if (o && !Accepts(o))
            throw std::invalid_argument(std::string("A ") + Name.text + " reference cannot hold " +
                                        o->ToString());
        ref_.Set(o);
    }
    void Reset() { ref_.Reset(); }

    void Reflect(engine::FieldVisitor& v, const char* field) { v.Reference(field, ref_, Target()); }

    static const engine::RefTarget& Target() {
        static const engine::RefTarget target{Kind, Name.text, &Accepts, &FromSceneObject};
        return target;
    }

private:
    static bool Accepts(const engine::Object* o) { return o && o->TypeName() == Name.text; }
    static engine::Object* FromSceneObject(engine::SceneObject* so) {
        return engine::FindComponentForRef(so, &Accepts);
    }

    engine::RefBase ref_;
};

}  // namespace Tandrix::Managers
