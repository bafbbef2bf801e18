#pragma once
// Preference records by identifier. Initialize loads every record from the stored settings (or
// its default, which is then stored); Set* write through, Get* read memory only.

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "services/PrefData.h"

namespace Tandrix::Managers {

class PlayerPrefsManager : public engine::Asset {
public:
    // The manager in use, set by Initialize; nullptr before.
    static PlayerPrefsManager* Instance() { return instance_.get(); }

    std::vector<PrefStringData> StringPrefs;
    std::vector<PrefFloatData> FloatPrefs;
    std::vector<PrefIntData> IntPrefs;

    void Reflect(engine::FieldVisitor& v) override;

    void Initialize();

    // Each throws std::out_of_range naming the identifier when no record carries its name.
    void SetString(PrefStringID prefID, std::string val);
    void SetFloat(PrefFloatID prefID, float val);
    void SetInt(PrefIntID prefID, int32_t val);
    const std::string& GetString(PrefStringID prefID) const;
    float GetFloat(PrefFloatID prefID) const;
    int32_t GetInt(PrefIntID prefID) const;

private:
    PrefStringData& Find(PrefStringID id);
    PrefFloatData& Find(PrefFloatID id);
    PrefIntData& Find(PrefIntID id);
    const PrefStringData& Find(PrefStringID id) const {
        return const_cast<PlayerPrefsManager*>(this)->Find(id);
    }
    const PrefFloatData& Find(PrefFloatID id) const {
        return const_cast<PlayerPrefsManager*>(this)->Find(id);
    }
    const PrefIntData& Find(PrefIntID id) const { return const_cast<PlayerPrefsManager*>(this)->Find(id); }

    static inline engine::Ref<PlayerPrefsManager> instance_;
};

}  // namespace Tandrix::Managers
