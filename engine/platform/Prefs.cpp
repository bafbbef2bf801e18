/*
 * Keeps settings in memory as int, float or string values and mirrors them to a JSON file in a
 * folder, with a backup copy beside it. Construction loads the file, or the backup when the main
 * file is missing or damaged. Setters and deletes touch only the map and raise dirty_ when
 * something really changed; the end of a frame, quitting and destruction then call Save. Save
 * writes a temporary file, turns the current file into the backup and renames the new one into
 * place, so an interruption leaves a complete file to load. File access goes through one
 * replaceable table of calls shared by every store.
 */
#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/platform/Profile.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// File layout, one entry per line:
//   {"format":1,"entries":[
//   {"key":"Level","int":5},
//   {"key":"Speed","float":2.5},
//   {"key":"LevelList","string":"{\"levels\":[0,1]}"}
//   ]}
// Keys and strings that are not valid UTF-8 cannot be JSON strings; they are kept byte for byte
// as base64 under "key64" / "string64". Non-finite floats are written as "nan", "inf", "-inf".
constexpr int kFormat = 1;

// Walks one sequence at a time: the lead byte gives the length and the first bits, and each
// continuation byte adds six more. For C3 A9 the lead gives 3, then (3 << 6) | 0x29 = 0xE9, which
// is accepted. Empty text is valid. AppendText relies on this to choose between plain text and
// base64.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07;
        else
            return false;
        // A sequence cut off by the end of the text is invalid; checking here keeps the loop below
        // from reading past the view.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are rejected by JSON readers too.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// The position of a character is its six-bit value, so the order must agree with the ranges in
// DecodeBase64.
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits them as four six-bit characters. The casts to uint8_t
// matter: a plain char may be signed, and a byte of 0x80 or more would spread its sign over the
// other bits.
void AppendBase64(std::string& out, std::string_view in) {
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One or two bytes are left over, padded with '=' to a full group of four. A single FF gives v
    // = 0xFF0000, whose indexes are 63 and 48, so the output is "/w==".
    if (size_t rest = in.size() - i) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (rest == 2) v |= uint8_t(in[i + 1]) << 8;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += rest == 2 ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Strict inverse of AppendBase64: a length that is not a multiple of four, a foreign character or
// misplaced padding gives nullopt. Empty input decodes to an empty string, which is a success, so
// callers must test the optional and not the text.
std::optional<std::string> DecodeBase64(std::string_view in) {
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < in.size(); i += 4) {
        // The third character counts as padding only when the fourth does too. With "ab=c" pad is
        // therefore 0, and the '=' is then refused by val as a foreign character.
        int pad = (in[i + 3] == '=') + (in[i + 2] == '=' && in[i + 3] == '=');
        // Padding may stand only in the last group.
        if (pad && i + 4 != in.size()) return std::nullopt;
        uint32_t v = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            int d = val(in[i + k]);
            if (d < 0) return std::nullopt;
            // The four characters land at bits 18, 12, 6 and 0. For "/w==" that is 63 << 18 | 48
            // << 12 = 0xFF0000, and the top byte gives back FF.
            v |= uint32_t(d) << (18 - 6 * k);
        }
        out += char(v >> 16);
        if (pad < 2) out += char((v >> 8) & 0xFF);
        if (pad < 1) out += char(v & 0xFF);
    }
    return out;
}

// Expects valid UTF-8, which AppendText has checked: bytes of 0x80 and up are copied as they are.
void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        // The comparison with 0x20 below needs an unsigned value, or bytes of 0x80 and up could
        // look like control characters where char is signed.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// A key or string value: plain when it is valid UTF-8, base64 otherwise.
void AppendText(std::string& out, std::string_view field, std::string_view text) {
    out += '"';
    out += field;
    if (IsValidUtf8(text)) {
        out += "\":";
        AppendJsonString(out, text);
    } else {
        // The suffix completes the field name, so "key" becomes "key64" and "string" becomes
        // "string64", the names ParseFile looks for.
        out += "64\":\"";
        AppendBase64(out, text);
        out += '"';
    }
}

// JSON has no literal for NaN or the infinities, so they go out as quoted words that ParseFile
// matches exactly. The sign and payload of a NaN are not kept.
void AppendFloat(std::string& out, float f) {
    if (std::isnan(f)) {
        out += "\"nan\"";
        return;
    }
    if (std::isinf(f)) {
        out += f > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    // The shortest text of the widened double reads back to exactly the same float.
    char buf[32];
    std::string_view text = ShortestText(static_cast<double>(f), buf);
    out += text;
    // "-0" would read back as the integer 0 and lose its sign.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Lambdas give each call the plain signature the table needs; open, for one, is variadic, and its
// mode is passed on even when no file is created.
const PrefsFileCalls kSystemCalls = {
    [](const char* p, int f, mode_t m) { return ::open(p, f, m); },
    [](int fd, void* b, size_t n) { return ::read(fd, b, n); },
    [](int fd, const void* b, size_t n) { return ::write(fd, b, n); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char* a, const char* b) { return ::link(a, b); },
    [](const char* a, const char* b) { return ::rename(a, b); },
    [](const char* p) { return ::unlink(p); },
};
// Not owned: a table passed to Use must stay alive for as long as it is in use.
const PrefsFileCalls* g_calls = &kSystemCalls;
const PrefsFileCalls& Sys() { return *g_calls; }

// Exactly one case holds after ParseFile: ok, missing, unreadable with a problem, or a problem
// alone, which means the content is damaged. Load treats each differently, so a new failure must
// be put in the right one.
struct LoadResult {
    bool ok = false;
    bool missing = false;
    bool unreadable = false;  // the file is there but could not be read: not damage
    std::string problem;
};

// Returns the bytes and reports trouble through r. After a read error the data may be partial, so
// the caller must look at r before using it.
std::string ReadWhole(const std::string& path, LoadResult& r) {
    std::string data;
    int fd = Sys().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        // A profile "folder" that is a file holds no settings either; writing will say so.
        if (errno == ENOENT || errno == ENOTDIR) {
            r.missing = true;
        } else {
            r.unreadable = true;
            r.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        }
        return data;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = Sys().read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before any data came; that is no error, so it is tried
            // again.
            if (errno == EINTR) continue;
            r.unreadable = true;
            r.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            break;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    Sys().close(fd);
    return data;
}

// Parses a whole file into `out`. On failure `out` is untouched and r.problem says why.
template <class Map>
LoadResult ParseFile(const std::string& path, Map& out) {
    LoadResult r;
    std::string text = ReadWhole(path, r);
    // Missing and unreadable files stop here, before the emptiness check, which would otherwise
    // report them as damaged.
    if (r.missing || !r.problem.empty()) return r;
    if (text.empty()) {
        r.problem = "is empty";
        return r;
    }
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        // Syntax errors and numbers too large for a double (out_of_range) alike.
        r.problem = std::string("is not valid JSON (") + e.what() + ")";
        return r;
    }
    auto fail = [&](std::string why) {
        r.problem = std::move(why);
        return r;
    };
    if (!doc.is_object()) return fail("is not a JSON object");
    // The format is checked before the entries, so a file in another layout is refused with a
    // message about its format, not about some entry.
    auto fmt = doc.find("format");
    if (fmt == doc.end() || !fmt->is_number_integer()) return fail("has no \"format\" number");
    if (fmt->get<long long>() != kFormat)
        return fail("has format " + fmt->dump() + ", this build reads format " + std::to_string(kFormat));
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_array()) return fail("has no \"entries\" array");

    // Entries gather in a local map and move to `out` only after the last one passed. One bad
    // entry thus rejects the whole file and no half-read settings escape.
    Map values;
    size_t index = 0;
    for (const Json& e : *entries) {
        std::string where = "entry " + std::to_string(index++);
        if (!e.is_object()) return fail(where + " is not an object");
        std::string key;
        if (auto k = e.find("key"); k != e.end() && k->is_string()) {
            key = k->get<std::string>();
        } else if (auto k64 = e.find("key64"); k64 != e.end() && k64->is_string()) {
            auto decoded = DecodeBase64(k64->get<std::string>());
            if (!decoded) return fail(where + " has a bad \"key64\"");
            key = std::move(*decoded);
        } else {
            return fail(where + " has no \"key\" string");
        }
        where += " (\"" + key + "\")";
        // Exactly two members: with a key present, this rules out two values in one entry as well
        // as unknown extra fields.
        if (e.size() != 2) return fail(where + " must hold a key and exactly one value");

        typename Map::mapped_type value;
        if (auto vi = e.find("int"); vi != e.end()) {
            if (!vi->is_number_integer()) return fail(where + ": \"int\" is not an integer");
            // Values above INT32_MAX held as unsigned are replaced by INT64_MAX so the range check
            // below catches them. Converted directly, 18446744073709551615 would turn into -1 and
            // pass as a valid int.
            long long i = vi->is_number_unsigned() && vi->get<unsigned long long>() > INT32_MAX
                              ? INT64_MAX
                              : vi->get<long long>();
            if (i < INT32_MIN || i > INT32_MAX) return fail(where + ": \"int\" is out of range");
            value = static_cast<int>(i);
        } else if (auto vf = e.find("float"); vf != e.end()) {
            // Takes integers too, so a hand-written "float":2 is read as 2.0.
            if (vf->is_number()) {
                value = static_cast<float>(vf->get<double>());
            } else if (vf->is_string() && *vf == "nan") {
                value = std::nanf("");
            } else if (vf->is_string() && *vf == "inf") {
                value = INFINITY;
            } else if (vf->is_string() && *vf == "-inf") {
                value = -INFINITY;
            } else {
                return fail(where + ": \"float\" is not a number");
            }
        } else if (auto vs = e.find("string"); vs != e.end()) {
            if (!vs->is_string()) return fail(where + ": \"string\" is not a string");
            value = vs->get<std::string>();
        } else if (auto vb = e.find("string64"); vb != e.end()) {
            auto decoded = vb->is_string() ? DecodeBase64(vb->get<std::string>()) : std::nullopt;
            if (!decoded) return fail(where + " has a bad \"string64\"");
            value = std::move(*decoded);
        } else {
            return fail(where + " has no int, float or string value");
        }
        // A repeated key is damage, as there is no telling which value was meant. This also
        // catches one key given once as "key" and once as "key64". Moving the key is fine here
        // because `where` already has its own copy for the message.
        if (!values.emplace(std::move(key), std::move(value)).second) return fail(where + " appears twice");
    }
    out = std::move(values);
    r.ok = true;
    return r;
}

// write may take only part of the data: with 10 bytes left and a return of 4, the loop goes on
// with the remaining 6. On failure errno is left for the caller to report.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = Sys().write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Syncing a file does not cover its name in the folder. This makes the renames in Save durable, so
// a power loss does not bring the old names back.
bool SyncFolder(const std::string& folder) {
    int fd = Sys().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = Sys().fsync(fd) == 0;
    Sys().close(fd);
    return ok;
}

}  // namespace

const PrefsFileCalls& PrefsFileCalls::System() { return kSystemCalls; }
// Null puts the real system calls back. The table is global, so a change affects every store,
// including those already open.
void PrefsFileCalls::Use(const PrefsFileCalls* calls) { g_calls = calls ? calls : &kSystemCalls; }

PrefsStore::PrefsStore(World&) : PrefsStore(Profile::Folder()) {}

// The other paths are built from path_ by adding suffixes, so it must be set first, and Load must
// come last because it uses them. All of them lie in the same folder, which rename and link need,
// as neither works across file systems.
PrefsStore::PrefsStore(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = ".";
    path_ = folder_ + "/" + std::string(kFileName);
    backupPath_ = path_ + ".bak";
    tempPath_ = path_ + ".tmp";
    damagedPath_ = path_ + ".damaged";
    backupDamagedPath_ = backupPath_ + ".damaged";
    backupTempPath_ = backupPath_ + ".tmp";
    Load();
}

// Last chance to write changes made after the final frame or quit. A failure here can only be
// logged.
PrefsStore::~PrefsStore() {
    if (dirty_) Save();
}

// Tries the main file, then the backup, and settles on one of four outcomes: loaded, first run,
// out of reach, or damaged. ParseFile leaves values_ alone on failure, so trying the backup after
// a failed main file starts from a clean map.
void PrefsStore::Load() {
    const std::string prefix = "Stored settings: ";
    LoadResult main = ParseFile(path_, values_);
    if (main.ok) return;
    // With an unreadable main file the backup is not even tried: playing from older settings and
    // then saving them would replace newer ones.
    LoadResult backup = main.unreadable ? LoadResult{} : ParseFile(backupPath_, values_);
    if (main.missing && backup.missing) return;  // a first run
    if (main.unreadable || (!backup.ok && backup.unreadable)) {
        // Not damage: the state is there but out of reach. Writing would replace it (or rotate
        // the backup away), so this run keeps to memory and both files stay as they are.
        values_.clear();
        // Save refuses from now on, while dirty_ may still be set by changes in memory.
        readOnly_ = true;
        const LoadResult& bad = main.unreadable ? main : backup;
        LogError(prefix + (main.unreadable ? path_ : backupPath_) + " " + bad.problem +
                 "; playing on defaults, and nothing is saved this run");
        return;
    }

    // Damaged files are moved aside rather than overwritten, so they can still be looked at;
    // the good backup is then not rotated away by the next write.
    auto moveAside = [](const std::string& from, const std::string& to) {
        return Sys().rename(from.c_str(), to.c_str()) == 0 ? "moved to " + to : "left in place";
    };
    std::string line = prefix;
    if (main.missing)
        line += path_ + " is missing";
    else
        line += path_ + " " + main.problem + "; " + moveAside(path_, damagedPath_);
    if (backup.ok) {
        line += "; restored from the backup " + backupPath_;
        dirty_ = true;  // puts the main file back at the next write
        if (main.missing)
            Log(line);  // an interrupted write, nothing was damaged
        else
            LogError(line);
        return;
    }
    if (backup.missing)
        line += "; no backup " + backupPath_;
    else
        line += "; the backup " + backupPath_ + " " + backup.problem + ", " +
                moveAside(backupPath_, backupDamagedPath_);
    line += "; starting with empty settings";
    // dirty_ stays false here, so no new file appears until a setting is really changed.
    LogError(line);
}

// Shared by the three setters. A new key or a real change marks the store dirty; setting the same
// value again does not, so code may set a value every frame without causing a write each time.
template <class T>
void PrefsStore::Set(std::string_view key, T value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::move(value)));
        dirty_ = true;
        return;
    }
    // Null when the key holds another type. The comparison is then skipped and the new value
    // replaces both the old value and its type.
    if (const T* old = std::get_if<T>(&it->second)) {
        if constexpr (std::is_same_v<T, float>) {
            // Bitwise, so that -0 over 0 and NaN over NaN are both handled sensibly.
            if (std::memcmp(old, &value, sizeof(float)) == 0) return;
        } else {
            if (*old == value) return;
        }
    }
    it->second = std::move(value);
    dirty_ = true;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Set<int>(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Set<float>(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set<std::string>(key, std::string(value));
}

// A value of another type counts as absent: a key holding the float 2.5 gives defaultValue, not 2.
// GetFloat and GetString follow the same rule.
int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

// Reads an int and repairs the stored value when it does not fit. With a range of 0 to 9 a stored
// 12 is logged, stored as 9 and returned as 9. Needs min <= max, as std::clamp does. A missing key
// returns defaultValue as it is, without storing or logging it.
int PrefsStore::GetIntInRange(std::string_view key, int defaultValue, int min, int max) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    int fixed = v ? std::clamp(*v, min, max) : defaultValue;
    if (v && fixed == *v) return fixed;
    std::string was;
    if (v)
        was = std::to_string(*v) + ", outside " + std::to_string(min) + " to " + std::to_string(max);
    else
        was = std::holds_alternative<float>(it->second) ? "a float" : "a string";
    LogError("Stored settings: \"" + std::string(key) + "\" was " + was + "; using " + std::to_string(fixed));
    // Storing the repaired value means the next read finds it in order and does not log again. It
    // also turns a float or string entry into an int.
    SetInt(key, fixed);
    return fixed;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

PrefType PrefsStore::TypeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return PrefType::None;
    // The case numbers are positions in the variant behind Value, so reordering its alternatives
    // would change the answers here without a compile error.
    switch (it->second.index()) {
        case 0:
            return PrefType::Int;
        case 1:
            return PrefType::Float;
        default:
            return PrefType::String;
    }
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key changes nothing and so causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefsStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// Builds the whole file text in buffer_, which is kept between calls so its memory can be reused.
// Must stay in step with ParseFile: a new kind of value needs a branch in both.
void PrefsStore::Serialize() {
    buffer_.clear();
    buffer_ += "{\"format\":";
    buffer_ += std::to_string(kFormat);
    buffer_ += ",\"entries\":[";
    bool first = true;
    for (auto& [key, value] : values_) {
        // The comma goes before each entry but the first, since JSON allows none after the last.
        // An empty store gives an empty array, which loads as a valid file.
        buffer_ += first ? "\n{" : ",\n{";
        first = false;
        AppendText(buffer_, "key", key);
        if (const int* i = std::get_if<int>(&value)) {
            buffer_ += ",\"int\":";
            // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out
            // of room and its error code needs no check.
            char buf[16];
            auto res = std::to_chars(buf, buf + sizeof buf, *i);
            buffer_.append(buf, res.ptr);
        } else if (const float* f = std::get_if<float>(&value)) {
            buffer_ += ",\"float\":";
            AppendFloat(buffer_, *f);
        } else {
            buffer_ += ',';
            AppendText(buffer_, "string", std::get<std::string>(value));
        }
        buffer_ += '}';
    }
    buffer_ += "\n]}\n";
}

// Shows the current values in memory, whether saved or not, and overwrites buffer_ on the way.
std::string PrefsStore::Text() {
    Serialize();
    return buffer_;
}

// True means nothing is left to write. On failure dirty_ stays set, so the next end of frame tries
// again.
bool PrefsStore::Save() {
    if (!dirty_) return true;
    if (readOnly_) return false;  // said once when loading
    auto fail = [&](const std::string& what) {
        // Taken before the logging, whose own calls could change errno.
        int err = errno;
        if (!failing_)
            LogError("Stored settings: could not write " + path_ + ": " + what + " (" + std::strerror(err) +
                     ")");
        // Silences repeats while each frame retries; a successful write clears it, so a later
        // failure is logged anew.
        failing_ = true;
        return false;
    };
    if (!folderReady_) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        if (ec) {
            // create_directories reports through ec, while fail reads errno, so the code is handed
            // over.
            errno = ec.value();
            return fail("cannot create the folder " + folder_);
        }
        folderReady_ = true;
    }
    Serialize();

    // O_TRUNC clears what an interrupted write may have left under this name.
    int fd = Sys().open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tempPath_);
    // The data must reach the disk before the renames below. Otherwise a power loss could leave
    // the new name on a file with missing content.
    if (!WriteAll(fd, buffer_) || Sys().fsync(fd) != 0) {
        // close and unlink may overwrite errno, so the cause of the failed write is kept aside for
        // the message.
        int err = errno;
        Sys().close(fd);
        Sys().unlink(tempPath_.c_str());
        errno = err;
        return fail("cannot write " + tempPath_);
    }
    if (Sys().close(fd) != 0) return fail("cannot write " + tempPath_);

    // The current file becomes the backup. A hard link keeps "prefs.json" present throughout;
    // where links are not supported, a rename leaves a short gap that loading covers from the
    // backup.
    // With no current file (a first write, or one moved aside as damaged) the backup stays.
    Sys().unlink(backupTempPath_.c_str());
    // link fails if its target exists, so the link gets a temporary name, cleared just before, and
    // rename then replaces the backup in one step. The old backup stays in place until that
    // moment.
    if (Sys().link(path_.c_str(), backupTempPath_.c_str()) == 0) {
        if (Sys().rename(backupTempPath_.c_str(), backupPath_.c_str()) != 0)
            return fail("cannot keep the backup " + backupPath_);
    } else if (errno != ENOENT) {
        // Reached when linking failed for a reason other than an absent file. ENOENT is accepted
        // here as well: with no current file there is nothing to back up.
        if (Sys().rename(path_.c_str(), backupPath_.c_str()) != 0 && errno != ENOENT)
            return fail("cannot keep the backup " + backupPath_);
    }
    // Replaces the file in one step, so a reader sees the old content or the new, not a mixture.
    // If it fails after the fallback rename above, the previous settings are still in the backup.
    if (Sys().rename(tempPath_.c_str(), path_.c_str()) != 0) return fail("cannot replace the file");
    if (!SyncFolder(folder_)) return fail("cannot sync the folder " + folder_);

    // Cleared only once every step has succeeded; an early return above leaves the changes marked
    // as unsaved.
    dirty_ = false;
    failing_ = false;
    ++writeCount_;
#ifdef __EMSCRIPTEN__
    // In a browser the folder is in memory; the page mirrors it to IndexedDB (IDBFS), so the
    // progress survives a reload.
    EM_ASM({
        if (Module["brickSyncProfile"]) Module["brickSyncProfile"]();
    });
#endif
    return true;
}

void PrefsStore::OnEndOfFrame() {
    // Saving here rather than in the setters gathers all changes of a frame into one write.
    if (dirty_) Save();
}

void PrefsStore::OnQuit() {
    // Covers changes made after the last end of frame. When this save succeeds, the destructor
    // finds dirty_ false and does not write again.
    if (dirty_) Save();
}

}  // namespace engine
