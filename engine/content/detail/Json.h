#pragma once
// Private to engine/content sources: the JSON visitors over reflected fields.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Reflect.h"

namespace engine::detail {

using Json = nlohmann::json;

// Parses text; a syntax error becomes a ContentError naming the file, line and column.
Json ParseJson(const std::string& file, const std::string& text);

// Where a reader is, for error messages.
struct ReadContext {
    std::string file;
    std::string objectPath;
};

// Turns the reference forms of a file into objects. Each call throws ContentError (with the
// problem text only; the reader adds file, object and field) or returns a non-null object.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // nullptr when no object or component of the file has this id.
    virtual Object* FindLocal(const std::string& id) = 0;
    virtual Object* LoadAsset(const std::string& path) = 0;
    virtual Object* LoadTemplate(const std::string& path) = 0;
};

// Reads the fields of one object from a JSON object: absent fields keep their values, a key the
// type does not list is an error, and so is a value of the wrong JSON type.
class JsonReader final : public FieldVisitor {
public:
    // fieldPrefix (e.g. the component type) starts the field path of messages; reserved keys
    // belong to the caller and are not fields.
    JsonReader(const ReadContext& ctx, RefResolver* refs, std::string fieldPrefix, std::vector<std::string> reserved = {});
    void Read(const Json& object, Object& target);
    void ReadRecord(const Json& object, RecordAccess& record);

    void Value(const char* name, bool& v) override;
    void Value(const char* name, int32_t& v) override;
    void Value(const char* name, float& v) override;
    void Value(const char* name, std::string& v) override;
    void Value(const char* name, Vector2& v) override;
    void Value(const char* name, Vector3& v) override;
    void Value(const char* name, Vector4& v) override;
    void Value(const char* name, Quaternion& v) override;
    void Value(const char* name, Color& v) override;
    void Value(const char* name, Rect& v) override;
    void Value(const char* name, LayerMask& v) override;
    void Value(const char* name, AnimationCurve& v) override;
    void Enum(const char* name, int64_t& v, const EnumInfo& info) override;
    void Reference(const char* name, RefBase& ref, const RefTarget& target) override;
    void List(const char* name, ListAccess& list) override;
    void Record(const char* name, RecordAccess& record) override;

    [[noreturn]] void Fail(const char* name, const std::string& problem) const;

private:
    struct Frame {
        const Json* value;
        size_t element = 0;
        std::vector<const char*> seen;
        std::string segment;  // ".name" or "[i]" that led here
    };
    const Json* Fetch(const char* name);
    void Enter(const Json& j, std::string segment);
    void Leave(const std::vector<std::string>* reserved);
    std::string FieldPath(const char* name) const;
    void Floats(const char* name, const Json& j, float* out, size_t minN, size_t maxN, const char* what);

    const ReadContext& ctx_;
    RefResolver* refs_;
    std::string prefix_;
    std::vector<std::string> reserved_;
    std::vector<Frame> stack_;
};

// Names reference targets for the writer.
class RefNamer {
public:
    virtual ~RefNamer() = default;
    virtual Json Name(const Object* target) = 0;
};

// Writes the fields of one object into a JSON object.
class JsonWriter final : public FieldVisitor {
public:
    explicit JsonWriter(RefNamer& namer) : namer_(namer) {}
    // Fields are added to `out`, which must be a JSON object.
    void Write(Object& source, Json& out);

    void Value(const char* name, bool& v) override { Put(name, v); }
    void Value(const char* name, int32_t& v) override { Put(name, v); }
    void Value(const char* name, float& v) override { Put(name, Number(v)); }
    void Value(const char* name, std::string& v) override { Put(name, v); }
    void Value(const char* name, Vector2& v) override { Put(name, Json::array({Number(v.x), Number(v.y)})); }
    void Value(const char* name, Vector3& v) override;
    void Value(const char* name, Vector4& v) override;
    void Value(const char* name, Quaternion& v) override;
    void Value(const char* name, Color& v) override;
    void Value(const char* name, Rect& v) override;
    void Value(const char* name, LayerMask& v) override { Put(name, v.value); }
    void Value(const char* name, AnimationCurve& v) override;
    void Enum(const char* name, int64_t& v, const EnumInfo& info) override;
    void Reference(const char* name, RefBase& ref, const RefTarget& target) override;
    void List(const char* name, ListAccess& list) override;
    void Record(const char* name, RecordAccess& record) override;

    // A float as the shortest decimal that reads back the same; non-finite values as text.
    static Json Number(float f);
    static Json Vec3(Vector3 v) { return Json::array({Number(v.x), Number(v.y), Number(v.z)}); }
    // Euler degrees, rounded so that 90 prints as 90 and not 89.99999.
    static Json Euler(Quaternion q);

private:
    void Put(const char* name, Json v);
    RefNamer& namer_;
    std::vector<Json> stack_;
};

// Collects every reference target of an object's fields.
class RefCollector final : public FieldVisitor {
public:
    std::vector<const Object*> targets;
    void Value(const char*, bool&) override {}
    void Value(const char*, int32_t&) override {}
    void Value(const char*, float&) override {}
    void Value(const char*, std::string&) override {}
    void Value(const char*, Vector2&) override {}
    void Value(const char*, Vector3&) override {}
    void Value(const char*, Vector4&) override {}
    void Value(const char*, Quaternion&) override {}
    void Value(const char*, Color&) override {}
    void Value(const char*, Rect&) override {}
    void Value(const char*, LayerMask&) override {}
    void Value(const char*, AnimationCurve&) override {}
    void Enum(const char*, int64_t&, const EnumInfo&) override {}
    void Reference(const char*, RefBase& ref, const RefTarget&) override {
        if (Object* o = ref.GetObject()) targets.push_back(o);
    }
    void List(const char*, ListAccess& list) override {
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
    }
    void Record(const char*, RecordAccess& record) override { record.VisitFields(*this); }
};

// A readable type name for messages: the registered name, else the demangled one.
std::string RefTypeName(const RefTarget& target);
// "engine::SceneObject" -> "SceneObject".
std::string ShortTypeName(const std::string& name);
std::string JsonTypeName(const Json& j);

}  // namespace engine::detail
