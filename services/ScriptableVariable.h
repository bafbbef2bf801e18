#pragma once
// Named, typed tuning values authored as data assets. Each kind can refresh itself from a remote
// configuration source; no source is wired in yet, so the refresh leaves the authored default.

#include <cstdint>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace Tandrix::Variables {

class ScriptableVariable : public engine::Asset {
public:
    // The variable's name (the asset's own name is the file name, Object::name).
    std::string name;

    void Reflect(engine::FieldVisitor& v) override { v.Field("name", name); }
    virtual void GetFromRemote() {}
};

class BoolVariable : public ScriptableVariable {
public:
    bool value = false;

    void Reflect(engine::FieldVisitor& v) override {
        ScriptableVariable::Reflect(v);
        v.Field("value", value);
    }
    void GetFromRemote() override {}
};

class FloatVariable : public ScriptableVariable {
public:
    float value = 0;

    void Reflect(engine::FieldVisitor& v) override {
        ScriptableVariable::Reflect(v);
        v.Field("value", value);
    }
    void GetFromRemote() override {}
};

class IntVariable : public ScriptableVariable {
public:
    // The integer kind declares a name of its own beside the inherited one. Both are authored by
    // the one "name" key of the file, so they always agree.
    std::string name;
    int32_t value = 0;

    void Reflect(engine::FieldVisitor& v) override {
        ScriptableVariable::Reflect(v);
        v.Field("name", name);
        v.Field("value", value);
    }
    void GetFromRemote() override {}
};

}  // namespace Tandrix::Variables
