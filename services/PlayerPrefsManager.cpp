/*
 * Keeps typed preference records in memory and mirrors them into the engine's settings store. An
 * identifier is turned into a name, and the name picks the record out of the authored list, so
 * identifiers, names and records have to agree. Initialize fills the records' values from the
 * store or from their defaults; the getters then answer from memory, and the setters reach the
 * store through the record.
 */
#include "services/PlayerPrefsManager.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace Tandrix::Managers {

// An identifier without a name gives an empty view, which FindIn takes as no record at all.
std::string_view PrefIdName(PrefStringID id) {
    return id == PrefStringID::string1 ? "string1" : "";
}
std::string_view PrefIdName(PrefFloatID id) {
    return id == PrefFloatID::float1 ? "float1" : "";
}
std::string_view PrefIdName(PrefIntID id) {
    return id == PrefIntID::int1 ? "int1" : "";
}

// Memory and store are set together; going through val is what keeps them equal.
void PrefStringData::val(std::string v) {
    _val = std::move(v);
    engine::Prefs::SetString(PrefName, _val);
}
void PrefFloatData::val(float v) {
    _val = v;
    engine::Prefs::SetFloat(PrefName, _val);
}
void PrefIntData::val(int32_t v) {
    _val = v;
    engine::Prefs::SetInt(PrefName, _val);
}

void PlayerPrefsManager::Reflect(engine::FieldVisitor& v) {
    v.Field("StringPrefs", StringPrefs);
    v.Field("FloatPrefs", FloatPrefs);
    v.Field("IntPrefs", IntPrefs);
}

namespace {

const char* TypeText(engine::PrefType t) {
    switch (t) {
        case engine::PrefType::Int:
            return "an integer";
        case engine::PrefType::Float:
            return "a float";
        case engine::PrefType::String:
            return "a string";
        case engine::PrefType::None:
            break;
    }
    return "nothing";
}

// True when the stored key holds a value of the record's type. A value of another type cannot be
// read by the record: it says so once and the record's default takes the key over.
bool Readable(const engine::PrefsStore& store, const std::string& key, engine::PrefType want) {
    // None means the store has no value under the key, as on a first run, so the default is used
    // without a log line.
    engine::PrefType have = store.TypeOf(key);
    if (have == want) return true;
    if (have != engine::PrefType::None)
        engine::Log("PlayerPrefsManager: the stored \"" + key + "\" holds " + TypeText(have) + ", not " +
                    TypeText(want) + "; the record's default replaces it");
    return false;
}

}  // namespace

void PlayerPrefsManager::Initialize() {
    // The first manager initialized stays the instance; a later one loads its records without
    // replacing it.
    if (!instance_) instance_ = this;
    engine::PrefsStore& store = engine::Prefs::Store();
    for (PrefStringData& r : StringPrefs)
        r.val(Readable(store, r.PrefName, engine::PrefType::String) ? store.GetString(r.PrefName)
                                                                    : r.DefaultValue);
    // Each value goes through val, so it is written back even when just read. That replaces a
    // value of the wrong type: an integer 3 stored for a float record with default 0.5 is logged
    // once, becomes 0.5, and reads back as a float next time.
    for (PrefFloatData& r : FloatPrefs)
        r.val(Readable(store, r.PrefName, engine::PrefType::Float) ? store.GetFloat(r.PrefName)
                                                                   : r.DefaultValue);
    for (PrefIntData& r : IntPrefs)
        r.val(Readable(store, r.PrefName, engine::PrefType::Int) ? store.GetInt(r.PrefName) : r.DefaultValue);
}

namespace {
template <class Record, class Id>
Record& FindIn(std::vector<Record>& list, Id id, const char* kind) {
    const std::string_view name = PrefIdName(id);
    // Without this test an unnamed identifier would match a record whose PrefName is empty.
    if (!name.empty())
        for (Record& r : list)
            if (r.PrefName == name) return r;
    throw std::out_of_range(std::string("PlayerPrefsManager: no ") + kind + " record named \"" +
                            std::string(name) + "\" (identifier " + std::to_string(static_cast<int32_t>(id)) +
                            ")");
}
}  // namespace

PrefStringData& PlayerPrefsManager::Find(PrefStringID id) {
    return FindIn(StringPrefs, id, "string");
}
PrefFloatData& PlayerPrefsManager::Find(PrefFloatID id) {
    return FindIn(FloatPrefs, id, "float");
}
PrefIntData& PlayerPrefsManager::Find(PrefIntID id) {
    return FindIn(IntPrefs, id, "integer");
}

void PlayerPrefsManager::SetString(PrefStringID prefID, std::string val) {
    Find(prefID).SetString(std::move(val));
}
void PlayerPrefsManager::SetFloat(PrefFloatID prefID, float val) {
    Find(prefID).SetFloat(val);
}
void PlayerPrefsManager::SetInt(PrefIntID prefID, int32_t val) {
    Find(prefID).SetInt(val);
}
const std::string& PlayerPrefsManager::GetString(PrefStringID prefID) const {
    return Find(prefID).GetStringValue();
}
float PlayerPrefsManager::GetFloat(PrefFloatID prefID) const {
    return Find(prefID).GetFloatValue();
}
int32_t PlayerPrefsManager::GetInt(PrefIntID prefID) const {
    return Find(prefID).GetIntValue();
}

}  // namespace Tandrix::Managers
