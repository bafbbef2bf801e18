/*
 * Moves reflected fields between engine objects and JSON, and turns whatever cannot be read into a
 * ContentError that names the place. ParseJson makes the document. JsonReader and JsonWriter are
 * field visitors: an object's Reflect calls back with each field name, and the overload for the
 * field's type converts the value. Both keep a stack with one entry per open object or list, and a
 * null name means the current list element instead of a key. The reader's stack also gives the
 * field path for messages and the record of the keys asked for, so that leftover keys are refused.
 */
#include "engine/content/detail/Json.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/NumberText.h"
#include "engine/core/SceneObject.h"

namespace engine::detail {

namespace {

// Follows the reader through a document to say where it stopped: the keys and indices leading to
// the value it could not take, and the text of that value.
class Locator final : public nlohmann::json_sax<Json> {
public:
    // One open container on the way to the current value. For an array, index and any are in use;
    // for an object, key holds the key read last.
    struct Step {
        bool array;
        size_t index = 0;
        bool any = false;  // an element of the array has begun
        std::string key;
    };
    // Holds only the containers still open, since each end event pops its step. When parsing
    // stops, what is left is the way to the failing value.
    std::vector<Step> path;
    size_t position = 0;
    std::string token;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        // The object may itself be an element of an enclosing array, so it is counted before its
        // own step goes on; after the push, back() would be the new step. start_array keeps the
        // same order.
        Value();
        path.push_back(Step{false, 0, false, {}});
        return true;
    }
    bool key(string_t& k) override {
        path.back().key = k;
        return true;
    }
    bool end_object() override {
        path.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        Value();
        path.push_back(Step{true, 0, false, {}});
        return true;
    }
    bool end_array() override {
        path.pop_back();
        return true;
    }
    bool parse_error(std::size_t pos, const std::string& last, const nlohmann::detail::exception&) override {
        Value();  // the value that failed takes its place in the path
        position = pos;
        token = last;
        // False stops the parser here, so the path stays as it was at the failing value.
        return false;
    }

private:
    // Counts an element of the innermost array and does nothing inside an object. The first
    // element only sets any, later ones advance index: in [1, 2, 1e999] the calls leave index at
    // 0, 1 and then 2 for the number that failed.
    bool Value() {
        if (!path.empty() && path.back().array) {
            if (path.back().any) ++path.back().index;
            path.back().any = true;
        }
        return true;
    }
};

std::string NameOf(const Json& o) {
    auto it = o.find("name");
    return it != o.end() && it->is_string() ? it->get<std::string>() : "New Object";
}

// Object path and field of a place in a scene, template or asset document, as the readers name them.
void Describe(const Json& doc, const std::vector<Locator::Step>& path, std::string& object, std::string& field) {
    const Json* node = &doc;
    for (size_t i = 0; i < path.size() && node; ++i) {
        const Locator::Step& s = path[i];
        if (s.array) {
            if (!node->is_array() || s.index >= node->size()) return;
            field += "[" + std::to_string(s.index) + "]";
            node = &(*node)[s.index];
            continue;
        }
        if (!node->is_object() || !node->contains(s.key)) return;
        const Json& child = (*node)[s.key];
        // True when this key leads to an array and the next step picks an object in it. The
        // branches below then take both steps at once with ++i.
        const bool element = i + 1 < path.size() && path[i + 1].array && child.is_array() &&
                             path[i + 1].index < child.size() && child[path[i + 1].index].is_object();
        if (element && (s.key == "objects" || s.key == "children")) {
            node = &child[path[++i].index];
            object += (object.empty() ? "" : "/") + NameOf(*node);
            // Field names gathered so far belonged to the outer object, so the path starts afresh
            // for the child.
            field.clear();
        } else if (element && s.key == "components") {
            node = &child[path[++i].index];
            auto type = node->find("type");
            field = type != node->end() && type->is_string() ? type->get<std::string>() : "components[" + std::to_string(path[i].index) + "]";
        } else if (s.key == "root" && node == &doc && child.is_object()) {
            // Only a "root" key at the top of the document starts an object path; deeper down it
            // is an ordinary field name.
            node = &child;
            object = NameOf(child);
        } else {
            field += (field.empty() ? "" : ".") + s.key;
            node = &child;
        }
    }
}

}  // namespace

// Returns the document or throws ContentError. A syntax error leaves from the first catch, so
// everything after the try block deals with a number out of range.
Json ParseJson(const std::string& file, const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        std::string what = e.what();
        size_t at = what.find("] ");
        // Drops the library's bracketed prefix by cutting after the first "] ", and keeps the
        // whole text if there is none.
        throw ContentError(file, "", "", "JSON syntax error: " + (at == std::string::npos ? what : what.substr(at + 2)));
    } catch (const Json::exception&) {
        // A number too large for a double. The reader does not say where, so walk again to find the
        // value, then read the document with it set to 0 to name the object and field it belongs to.
    }
    Locator where;
    // The result is ignored because a failure is expected here; parse_error has stored the
    // position, the token and the path in the locator.
    Json::sax_parse(text, &where);
    std::string problem = "the number " + where.token + " is out of range";
    // The position lies at the end of the token, so a backward search from it finds the token's
    // start and not an equal number earlier in the text.
    const size_t start = where.token.empty() ? std::string::npos : text.rfind(where.token, where.position);
    if (start == std::string::npos) throw ContentError(file, "", "", problem);
    size_t line = 1, column = 1;
    for (size_t i = 0; i < start; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    problem += " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    std::string object, field;
    std::string patched = text;
    // Swapping one number for another leaves the keys and indices as they were, so where.path
    // still fits the patched document.
    patched.replace(start, where.token.size(), "0");
    Json doc = Json::parse(patched, nullptr, false);
    // Each round sets one more failing token to 0 and parses again without exceptions. The limit
    // of 64 bounds the work; a document that still does not parse is reported with line and column
    // but no object or field.
    for (int more = 0; doc.is_discarded() && more < 64; ++more) {  // further numbers out of range
        Locator next;
        Json::sax_parse(patched, &next);
        size_t at = next.token.empty() ? std::string::npos : patched.rfind(next.token, next.position);
        if (at == std::string::npos) break;
        patched.replace(at, next.token.size(), "0");
        doc = Json::parse(patched, nullptr, false);
    }
    if (!doc.is_discarded()) Describe(doc, where.path, object, field);
    throw ContentError(file, object, field, problem);
}

std::string JsonTypeName(const Json& j) {
    // Has to come before is_number, which is also true for integers.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "a boolean";
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    return "null";
}

// The demangler returns a malloc'd buffer or null. The text is copied into n before the free, and
// free accepts null; if demangling fails, the raw type name is used.
std::string RefTypeName(const RefTarget& target) {
    int status = 0;
    char* d = abi::__cxa_demangle(target.typeName, nullptr, nullptr, &status);
    std::string n = (status == 0 && d) ? d : target.typeName;
    std::free(d);
    return ShortTypeName(n);
}

std::string ShortTypeName(const std::string& name) {
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
// A list element has no name and adds nothing here, because FieldPath writes the index itself from
// the list's frame.
std::string Segment(const char* name) {
    std::string s;
    if (name) {
        s += '.';
        s += name;
    }
    return s;
}
}  // namespace

// ---- reader -------------------------------------------------------------------------------------

JsonReader::JsonReader(const ReadContext& ctx, RefResolver* refs, std::string fieldPrefix, std::vector<std::string> reserved)
    : ctx_(ctx), refs_(refs), prefix_(std::move(fieldPrefix)), reserved_(std::move(reserved)) {}

// Reflect calls back into the Value, Enum, Reference, List and Record overloads, each of which
// fetches its key from the frame entered here. Leave must come last, as only then are all the keys
// the type knows marked as seen.
void JsonReader::Read(const Json& object, Object& target) {
    if (!object.is_object()) Fail(nullptr, "expected an object of fields, got " + JsonTypeName(object));
    Enter(object, "");
    target.Reflect(*this);
    Leave(&reserved_);
}

void JsonReader::ReadRecord(const Json& object, RecordAccess& record) {
    if (!object.is_object()) Fail(nullptr, "expected an object of fields, got " + JsonTypeName(object));
    Enter(object, "");
    record.VisitFields(*this);
    Leave(&reserved_);
}

// The frame points into the document without copying it, so the document must stay alive and
// unchanged during the read.
void JsonReader::Enter(const Json& j, std::string segment) { stack_.push_back(Frame{&j, 0, {}, std::move(segment)}); }

// Closes the innermost frame after comparing its keys with the names fetched from it. Array frames
// have no keys and are just popped. The check runs before the pop so that Fail can still build the
// path to the unknown key.
void JsonReader::Leave(const std::vector<std::string>* reserved) {
    Frame& f = stack_.back();
    if (f.value->is_object()) {
        for (auto it = f.value->begin(); it != f.value->end(); ++it) {
            const std::string& key = it.key();
            bool known = false;
            for (const char* s : f.seen)
                if (key == s) known = true;
            if (reserved)
                for (auto& r : *reserved)
                    if (key == r) known = true;
            if (!known) Fail(key.c_str(), "unknown field (the type has no field of this name)");
        }
    }
    stack_.pop_back();
}

// Null means the key is absent, and callers then leave the field as it was. A key holding JSON
// null is not absent: it comes back as a value, which the typed readers refuse and Reference takes
// as "no object".
const Json* JsonReader::Fetch(const char* name) {
    Frame& f = stack_.back();
    // A null name is valid only while List has an array frame on top, with element set to the
    // current index.
    if (!name) return &(*f.value)[f.element];
    // Stores the pointer and not a copy, so field names must stay valid until Leave.
    f.seen.push_back(name);
    auto it = f.value->find(name);
    return it == f.value->end() ? nullptr : &*it;
}

// Joins the prefix, each frame's segment and the index of each array frame. With prefix "Light",
// field x of element 2 in list points gives "Light.points[2].x"; without a prefix the leading dot
// is removed.
std::string JsonReader::FieldPath(const char* name) const {
    std::string p = prefix_;
    for (const Frame& f : stack_) {
        p += f.segment;
        if (f.value->is_array()) {
            p += '[';
            p += std::to_string(f.element);
            p += ']';
        }
    }
    if (name) {
        p += '.';
        p += name;
    }
    if (!p.empty() && p[0] == '.') p.erase(0, 1);
    return p;
}

void JsonReader::Fail(const char* name, const std::string& problem) const {
    throw ContentError(ctx_.file, ctx_.objectPath, FieldPath(name), problem);
}

static bool ReadFloat(const Json& j, float& out) {
    if (j.is_number()) {
        double d = j.get<double>();
        // Refuses a finite double beyond the float range, such as 1e300, before the cast, which
        // would be undefined for it.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // JSON has no literals for these, so they travel as text, spelled exactly as
        // JsonWriter::Number writes them.
        if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else return false;
        return true;
    }
    return false;
}

// Writes only as many floats as the array holds. Callers that accept shorter arrays fill the
// buffer with defaults first, and they assign the field only after this returns, so a bad element
// leaves it untouched.
void JsonReader::Floats(const char* name, const Json& j, float* out, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) Fail(name, std::string("expected ") + what + ", got " + JsonTypeName(j));
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(j[i], out[i])) Fail(name, std::string("expected ") + what + ", element " + std::to_string(i) + " is " + JsonTypeName(j[i]));
}

void JsonReader::Value(const char* name, bool& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!j->is_boolean()) Fail(name, "expected true or false, got " + JsonTypeName(*j));
    v = j->get<bool>();
}

void JsonReader::Value(const char* name, int32_t& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!j->is_number_integer()) Fail(name, "expected an integer, got " + JsonTypeName(*j));
    // Unsigned values are compared as uint64_t, because 18446744073709551615 read as int64_t would
    // become -1 and pass the range test.
    if (j->is_number_unsigned() ? j->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                : (j->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                   j->get<int64_t>() > std::numeric_limits<int32_t>::max()))
        Fail(name, "integer out of the 32-bit range");
    v = static_cast<int32_t>(j->get<int64_t>());
}

void JsonReader::Value(const char* name, float& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!ReadFloat(*j, v)) Fail(name, "expected a number, got " + JsonTypeName(*j));
}

void JsonReader::Value(const char* name, std::string& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!j->is_string()) Fail(name, "expected a string, got " + JsonTypeName(*j));
    v = j->get<std::string>();
}

void JsonReader::Value(const char* name, Vector2& v) {
    if (const Json* j = Fetch(name)) {
        float f[2];
        Floats(name, *j, f, 2, 2, "an array of 2 numbers [x, y]");
        v = {f[0], f[1]};
    }
}

void JsonReader::Value(const char* name, Vector3& v) {
    if (const Json* j = Fetch(name)) {
        float f[3];
        Floats(name, *j, f, 3, 3, "an array of 3 numbers [x, y, z]");
        v = {f[0], f[1], f[2]};
    }
}

void JsonReader::Value(const char* name, Vector4& v) {
    if (const Json* j = Fetch(name)) {
        float f[4];
        Floats(name, *j, f, 4, 4, "an array of 4 numbers [x, y, z, w]");
        v = {f[0], f[1], f[2], f[3]};
    }
}

void JsonReader::Value(const char* name, Quaternion& v) {
    if (const Json* j = Fetch(name)) {
        float f[4];
        Floats(name, *j, f, 3, 4, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        // The element count chooses the form: three numbers are Euler degrees, four are a
        // quaternion, normalized so that hand-written values need not have unit length.
        v = j->size() == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).normalized();
    }
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void JsonReader::Value(const char* name, Color& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (j->is_string()) {
        const std::string& s = j->get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        float c[4] = {0, 0, 0, 1};
        // Takes two digits per round, with i at 0, 2, 4 and, for the long form, 6. "#FF8000" gives
        // 255/255, 128/255 and 0, and alpha keeps its default of 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        v = {c[0], c[1], c[2], c[3]};
        return;
    }
    float f[4] = {0, 0, 0, 1};
    Floats(name, *j, f, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    v = {f[0], f[1], f[2], f[3]};
}

void JsonReader::Value(const char* name, Rect& v) {
    if (const Json* j = Fetch(name)) {
        float f[4];
        Floats(name, *j, f, 4, 4, "a rectangle [x, y, width, height]");
        v = {f[0], f[1], f[2], f[3]};
    }
}

void JsonReader::Value(const char* name, LayerMask& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (j->is_number_integer()) {
        // Limits huge unsigned values to 2^33, which fits int64_t and still exceeds the 32-bit
        // maximum, so they fail the range test below and do not wrap to a negative number.
        int64_t x = j->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j->get<uint64_t>(), 1ull << 33)) : j->get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > int64_t(std::numeric_limits<uint32_t>::max()))
            Fail(name, "layer mask out of the 32-bit range");
        // Both signed and unsigned spellings are accepted: -1 and 4294967295 give the same 32
        // bits.
        v.value = static_cast<int32_t>(static_cast<uint32_t>(x));
        return;
    }
    if (!j->is_array()) Fail(name, "expected a layer mask (an integer or a list of layer numbers), got " + JsonTypeName(*j));
    int32_t mask = 0;
    for (auto& e : *j) {
        if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() > 31) Fail(name, "layer numbers go from 0 to 31");
        // Shifts in unsigned arithmetic so that layer 31 can use the top bit. The list [0, 3]
        // gives 1 | 8 = 9, a repeated layer changes nothing, and an empty list gives 0.
        mask = static_cast<int32_t>(static_cast<uint32_t>(mask) | (1u << e.get<int64_t>()));
    }
    v.value = mask;
}

void JsonReader::Value(const char* name, AnimationCurve& v) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!j->is_array()) Fail(name, "expected a curve (a list of keys [time, value, inTangent, outTangent]), got " + JsonTypeName(*j));
    std::vector<Keyframe> keys;
    keys.reserve(j->size());
    for (auto& k : *j) {
        float f[4] = {0, 0, 0, 0};
        Floats(name, k, f, 2, 4, "a curve key [time, value] or [time, value, inTangent, outTangent]");
        // Floats lets sizes 2 to 4 through, so a key with only one tangent has to be refused here.
        // With two numbers both tangents stay 0.
        if (k.size() == 3) Fail(name, "a curve key has 2 or 4 numbers");
        keys.push_back({f[0], f[1], f[2], f[3]});
    }
    v.SetKeys(std::move(keys));
}

// An enum with registered names is read by name only; the list of names is gathered for the error
// messages.
void JsonReader::Enum(const char* name, int64_t& v, const EnumInfo& info) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (info.values.empty()) {  // no names registered: plain numbers
        if (!j->is_number_integer()) Fail(name, "expected an integer, got " + JsonTypeName(*j));
        v = j->get<int64_t>();
        return;
    }
    std::string names;
    for (auto& [n, _] : info.values) names += (names.empty() ? "" : ", ") + n;
    if (!j->is_string()) Fail(name, "expected the name of a " + info.typeName + " value (" + names + "), got " + JsonTypeName(*j));
    const int64_t* x = info.ValueOf(j->get_ref<const std::string&>());
    if (!x) Fail(name, "\"" + j->get<std::string>() + "\" is not a " + info.typeName + " value (" + names + ")");
    v = *x;
}

// Works in stages: check the form, resolve the object, follow the optional path, convert between
// object and component, and check the type. The field is set only at the end, so a failure leaves
// the old reference in place.
void JsonReader::Reference(const char* name, RefBase& ref, const RefTarget& target) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (j->is_null()) {
        ref.Reset();
        return;
    }
    const std::string want = RefTypeName(target);
    if (!j->is_object() || j->size() == 0)
        Fail(name, "expected a reference to a " + want + " ({\"ref\": id}, {\"asset\": path}, {\"template\": path} or null), got " + JsonTypeName(*j));
    auto str = [&](const char* key) -> const std::string* {
        auto it = j->find(key);
        if (it == j->end()) return nullptr;
        if (!it->is_string()) Fail(name, std::string("\"") + key + "\" must be a string");
        return &it->get_ref<const std::string&>();
    };
    const std::string* local = str("ref");
    const std::string* asset = str("asset");
    const std::string* tmpl = str("template");
    const std::string* path = str("path");
    // Comparing the size with the number of known keys also refuses extra ones: {"ref": "a",
    // "path": "b/c"} has size 2 and passes, while "path" beside "asset" is refused by the last
    // condition.
    if ((local != nullptr) + (asset != nullptr) + (tmpl != nullptr) != 1 || j->size() != 1u + (path != nullptr) ||
        (path && !local && !tmpl))
        Fail(name, "a reference has exactly one of \"ref\", \"asset\" or \"template\" (and \"path\" after \"ref\" or \"template\")");
    if (!refs_) Fail(name, "references cannot be resolved here");

    Object* obj = nullptr;
    std::string what;
    try {
        if (local) {
            what = "\"" + *local + "\"";
            obj = refs_->FindLocal(*local);
            if (!obj) Fail(name, "dangling reference: no object or component with id \"" + *local + "\" in this file");
        } else if (asset) {
            what = "asset \"" + *asset + "\"";
            obj = refs_->LoadAsset(*asset);
        } else {
            what = "template \"" + *tmpl + "\"";
            obj = refs_->LoadTemplate(*tmpl);
        }
    } catch (const ContentError& e) {
        // An error with no file, or with this one, is thrown again with the object and field
        // added. That includes the dangling-reference failure raised inside this try, which keeps
        // its text.
        if (!e.file().empty() && e.file() != ctx_.file) throw;  // the error lies in the other file
        Fail(name, e.problem());
    }
    if (path) {
        SceneObject* so = dynamic_cast<SceneObject*>(obj);
        // The path starts from a scene object, so an id that names a component starts from the
        // object that owns it.
        if (auto* c = dynamic_cast<Component*>(obj)) so = &c->sceneObject();
        Transform* t = so ? so->transform().Find(*path) : nullptr;
        if (!t) Fail(name, "dangling reference: " + what + " has no descendant \"" + *path + "\"");
        obj = &t->sceneObject();
        what += " path \"" + *path + "\"";
    }
    // An id may name an object where a component is wanted, or the reverse. The first case looks
    // the component up on the object, the second takes the component's owner; accepts then checks
    // the result.
    if (target.kind == RefKind::Component) {
        if (auto* so = dynamic_cast<SceneObject*>(obj)) {
            obj = target.fromSceneObject(so);
            if (!obj) Fail(name, what + " has no component of type " + want);
        }
    } else if (target.kind == RefKind::SceneObject) {
        if (auto* c = dynamic_cast<Component*>(obj)) obj = &c->sceneObject();
    }
    if (!target.accepts(obj)) Fail(name, what + " is a " + ShortTypeName(obj->TypeName()) + ", not a " + want);
    ref.Set(obj);
}

void JsonReader::List(const char* name, ListAccess& list) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!j->is_array()) Fail(name, "expected an array, got " + JsonTypeName(*j));
    // The list takes the array's length before any element is visited, so VisitElement has a place
    // to read into, and an empty array empties the list.
    list.Resize(j->size());
    Enter(*j, Segment(name));
    for (size_t i = 0; i < j->size(); ++i) {
        // Looks the frame up again in each round, because reading a nested list or record pushes
        // onto stack_ and may move its frames.
        stack_.back().element = i;
        list.VisitElement(i, *this);
    }
    Leave(nullptr);
}

void JsonReader::Record(const char* name, RecordAccess& record) {
    const Json* j = Fetch(name);
    if (!j) return;
    if (!j->is_object()) Fail(name, "expected an object, got " + JsonTypeName(*j));
    Enter(*j, Segment(name));
    record.VisitFields(*this);
    // Reserved keys count only at the top level, so inside a nested record they are unknown fields
    // like any other.
    Leave(nullptr);
}

// ---- writer -------------------------------------------------------------------------------------

Json JsonWriter::Number(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // Whole numbers below 1e9 are written as integers, 2 and not 2.0, and minus zero becomes 0.
    // The bound keeps the cast well inside int64_t, and ReadFloat accepts integers for float
    // fields.
    if (f == std::floor(f) && std::fabs(f) < 1e9f) return static_cast<int64_t>(f);
    // The float's shortest text, kept as the double it reads as, so files show 0.1 and not
    // 0.10000000149011612.
    char buf[32];
    std::string_view text = ShortestText(f, buf);
    // A string_view promises no terminating zero, which strtod needs, hence the copy into a
    // string.
    return std::strtod(std::string(text).c_str(), nullptr);
}

Json JsonWriter::Euler(Quaternion q) {
    Vector3 e = q.eulerAngles();
    auto tidy = [](float a) {
        float r = std::round(a * 1e4f) / 1e4f;
        // Rounding can reach a full turn: 359.99997 becomes 360 and is written as 0.
        if (r >= 360.0f) r -= 360.0f;
        return Number(r == 0.0f ? 0.0f : r);
    };
    return Json::array({tidy(e.x), tidy(e.y), tidy(e.z)});
}

// Collects the fields in a fresh object on the stack and then copies them to out. Keys already in
// out stay, unless a field has the same name and replaces them.
void JsonWriter::Write(Object& source, Json& out) {
    stack_.push_back(Json::object());
    source.Reflect(*this);
    for (auto& [k, v] : stack_.back().items()) out[k] = v;
    stack_.pop_back();
}

// Adds to the innermost open container: under a key when there is a name, else at the end, which
// needs an array on top of the stack.
void JsonWriter::Put(const char* name, Json v) {
    Json& top = stack_.back();
    if (name)
        top[name] = std::move(v);
    else
        top.push_back(std::move(v));
}

void JsonWriter::Value(const char* name, Vector3& v) { Put(name, Vec3(v)); }
void JsonWriter::Value(const char* name, Vector4& v) { Put(name, Json::array({Number(v.x), Number(v.y), Number(v.z), Number(v.w)})); }
// The three numbers are what JsonReader takes for Euler degrees, so the rotation comes back
// through Quaternion::Euler.
void JsonWriter::Value(const char* name, Quaternion& v) { Put(name, Euler(v)); }
// Written as an array and not as hex text, so values outside 0 to 1, or between steps of 1/255,
// are kept.
void JsonWriter::Value(const char* name, Color& v) { Put(name, Json::array({Number(v.r), Number(v.g), Number(v.b), Number(v.a)})); }
void JsonWriter::Value(const char* name, Rect& v) {
    Put(name, Json::array({Number(v.x), Number(v.y), Number(v.width), Number(v.height)}));
}

void JsonWriter::Value(const char* name, AnimationCurve& v) {
    Json a = Json::array();
    // Writes all four numbers for each key, a form the reader accepts even when the tangents are
    // 0.
    for (auto& k : v.keys()) a.push_back(Json::array({Number(k.time), Number(k.value), Number(k.inTangent), Number(k.outTangent)}));
    Put(name, std::move(a));
}

void JsonWriter::Enum(const char* name, int64_t& v, const EnumInfo& info) {
    if (const std::string* n = info.NameOf(v))
        Put(name, *n);
    else
        Put(name, v);  // unregistered enum, or a value without a name
}

void JsonWriter::Reference(const char* name, RefBase& ref, const RefTarget&) {
    Object* o = ref.GetObject();
    // An empty reference is written as an explicit null, which the reader turns into a Reset;
    // leaving the key out would keep the field's old value on reading.
    Put(name, o ? namer_.Name(o) : Json(nullptr));
}

void JsonWriter::List(const char* name, ListAccess& list) {
    stack_.push_back(Json::array());
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
    // The finished array must be moved out and its entry popped before Put, which writes to the
    // top of the stack and so has to find the parent there. Record follows the same order.
    Json a = std::move(stack_.back());
    stack_.pop_back();
    Put(name, std::move(a));
}

void JsonWriter::Record(const char* name, RecordAccess& record) {
    stack_.push_back(Json::object());
    record.VisitFields(*this);
    Json o = std::move(stack_.back());
    stack_.pop_back();
    Put(name, std::move(o));
}

}  // namespace engine::detail
