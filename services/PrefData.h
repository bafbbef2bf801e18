#pragma once
// Typed preference records, each bound to one key of the stored settings. Reading a record never
// touches the store; writing one writes through at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Reflect.h"

namespace Tandrix::Managers {

// The name of a value is the stored-settings key of its record.
enum class PrefStringID : int32_t { string1 = 0 };
enum class PrefFloatID : int32_t { float1 = 0 };
enum class PrefIntID : int32_t { int1 = 0 };

// The enumerator's name; "" for a value outside the list.
std::string_view PrefIdName(PrefStringID id);
std::string_view PrefIdName(PrefFloatID id);
std::string_view PrefIdName(PrefIntID id);

class PlayerPrefsManager;

struct PrefStringData {
    std::string PrefName;
    std::string DefaultValue;

    PrefStringData() = default;
    PrefStringData(std::string name, std::string defaultValue)
        : PrefName(std::move(name)), DefaultValue(std::move(defaultValue)) {}

    void SetString(std::string v) { val(std::move(v)); }
    const std::string& GetStringValue() const { return _val; }
    void Reflect(engine::FieldVisitor& v) {
        v.Field("PrefName", PrefName);
        v.Field("DefaultValue", DefaultValue);
    }

private:
    friend class PlayerPrefsManager;
    void val(std::string v);  // writes the store as well
    std::string _val;
};

struct PrefFloatData {
    std::string PrefName;
    float DefaultValue = 0;

    PrefFloatData() = default;
    PrefFloatData(std::string name, float defaultValue)
        : PrefName(std::move(name)), DefaultValue(defaultValue) {}

    void SetFloat(float v) { val(v); }
    float GetFloatValue() const { return _val; }
    void Reflect(engine::FieldVisitor& v) {
        v.Field("PrefName", PrefName);
        v.Field("DefaultValue", DefaultValue);
    }

private:
    friend class PlayerPrefsManager;
    void val(float v);
    float _val = 0;
};

struct PrefIntData {
    std::string PrefName;
    int32_t DefaultValue = 0;

    PrefIntData() = default;
    PrefIntData(std::string name, int32_t defaultValue)
        : PrefName(std::move(name)), DefaultValue(defaultValue) {}

    void SetInt(int32_t v) { val(v); }
    int32_t GetIntValue() const { return _val; }
    void Reflect(engine::FieldVisitor& v) {
        v.Field("PrefName", PrefName);
        v.Field("DefaultValue", DefaultValue);
    }

private:
    friend class PlayerPrefsManager;
    void val(int32_t v);
    int32_t _val = 0;
};

}  // namespace Tandrix::Managers
