/*
 * Turns the level order into compact JSON and back, and keeps it in the preferences. Load checks
 * that the key exists and holds text, then hands the text to Parse, which runs one Reader over it.
 * The Reader's methods share a cursor, i_, and the first error met; on success each parsing method
 * leaves the cursor just past what it accepted, on failure it returns false. A failure at any
 * depth thus travels up through its callers to Document, which turns it into nullopt and a
 * message.
 */
#include "levels/LevelList.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/platform/Prefs.h"

namespace {

// A strict little JSON reader: enough to validate any document and pull out the "levels" array.
// The stored text is outside input (it may be damaged), so it never throws and never recurses
// without bound.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Accepts one object with optional white space around it and nothing else: {"levels":[1]} x
    // fails at offset 15, where the x stands.
    std::optional<LevelList> Document(std::string& problem) {
        SkipSpace();
        if (Peek() != '{') return Fail(problem, "the text is not a JSON object");
        LevelList list;
        // Kept apart from the list because an empty array is valid while a missing key is not;
        // both leave list.levels empty.
        bool haveLevels = false;
        if (!Object(0, &list, &haveLevels)) return Fail(problem, error_);
        SkipSpace();
        if (i_ != s_.size())
            return Fail(problem, "unexpected text after the JSON object at offset " + std::to_string(i_));
        if (!haveLevels) return Fail(problem, "there is no \"levels\" array");
        return list;
    }

private:
    // The top object has depth 0 and each value inside a container is one deeper. Depth 64 still
    // passes and 65 is refused, which bounds the recursion on hostile nesting.
    static constexpr int kMaxDepth = 64;

    std::optional<LevelList> Fail(std::string& problem, std::string what) {
        problem = std::move(what);
        return std::nullopt;
    }
    // The innermost method fails first, so its message and offset are kept and later calls cannot
    // replace them.
    bool Error(std::string what) {
        if (error_.empty()) error_ = std::move(what) + " at offset " + std::to_string(i_);
        return false;
    }
    // Yields '\0' at the end of the text. None of the characters the parser looks for equals it,
    // so callers need no bounds check of their own.
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void SkipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool Expect(char c) {
        SkipSpace();
        if (Peek() != c) return Error(std::string("expected '") + c + "'");
        ++i_;
        return true;
    }

    // The top object; at the top level (list != nullptr) "levels" is read into the list.
    bool Object(int depth, LevelList* list, bool* haveLevels) {
        if (depth > kMaxDepth) return Error("the JSON is nested too deeply");
        if (!Expect('{')) return false;
        SkipSpace();
        if (Peek() == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::string key;
            // A key is demanded again after each comma, so {"a":1,} is refused.
            if (!String(&key)) return false;
            if (!Expect(':')) return false;
            SkipSpace();
            if (list && key == "levels") {
                // With a repeated key the last array wins: {"levels":[1],"levels":[2]} gives just
                // 2, not both.
                list->levels.clear();
                if (!Levels(list->levels)) return false;
                *haveLevels = true;
            } else if (!Value(depth + 1)) {
                return false;
            }
            SkipSpace();
            if (Peek() == ',') {
                ++i_;
                continue;
            }
            return Expect('}');
        }
    }

    bool Levels(std::vector<int32_t>& out) {
        if (Peek() != '[') return Error("\"levels\" is not an array");
        ++i_;
        SkipSpace();
        if (Peek() == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            SkipSpace();
            size_t start = i_;
            // Number only checks the grammar and moves the cursor; the token is then cut from the
            // text between start and i_. 1e2 is refused below although it equals 100.
            if (!Number()) return false;
            std::string_view tok = s_.substr(start, i_ - start);
            if (tok.find_first_of(".eE") != std::string_view::npos)
                return Error("\"levels\" holds " + std::string(tok) + ", which is not a whole number");
            int64_t v = 0;
            // Reading into 64 bits lets 2147483648 be seen as too large for an entry instead of
            // wrapping; longer digit runs come back as an error code.
            auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
            if (ec != std::errc() || p != tok.data() + tok.size() ||
                v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
                return Error("\"levels\" holds " + std::string(tok) + ", which is out of range");
            // Tests the value and not the sign, so -0 passes and is stored as 0.
            if (v < 0) return Error("\"levels\" holds the negative entry " + std::string(tok));
            out.push_back(static_cast<int32_t>(v));
            SkipSpace();
            if (Peek() == ',') {
                ++i_;
                continue;
            }
            return Expect(']');
        }
    }

    bool Value(int depth) {
        if (depth > kMaxDepth) return Error("the JSON is nested too deeply");
        SkipSpace();
        char c = Peek();
        // Without a list the nested object is only validated, so a "levels" key deeper down is not
        // collected.
        if (c == '{') return Object(depth, nullptr, nullptr);
        if (c == '[') {
            ++i_;
            SkipSpace();
            if (Peek() == ']') {
                ++i_;
                return true;
            }
            for (;;) {
                if (!Value(depth + 1)) return false;
                SkipSpace();
                if (Peek() == ',') {
                    ++i_;
                    continue;
                }
                return Expect(']');
            }
        }
        if (c == '"') return String(nullptr);
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        for (std::string_view word :
             {std::string_view("true"), std::string_view("false"), std::string_view("null")})
            if (s_.substr(i_, word.size()) == word) {
                i_ += word.size();
                return true;
            }
        return Error("invalid JSON value");
    }

    // Starts on the opening quote and ends past the closing one. A null out means validate only,
    // as for string values.
    bool String(std::string* out) {
        if (Peek() != '"') return Error("expected a string");
        ++i_;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Error("control character in a string");
            if (c == '\\') {
                char e = Peek();
                ++i_;
                switch (e) {
                    case '"':
                    case '\\':
                    case '/':
                        if (out) *out += e;
                        break;
                    case 'b':
                    case 'f':
                    case 'n':
                    case 'r':
                    case 't':
                        // A space will do, since the decoded text is used only to compare a key
                        // with "levels".
                        if (out) *out += ' ';
                        break;
                    case 'u':
                        // If the text ends inside the escape, Peek gives '\0', which is not a hex
                        // digit, so the loop stops there.
                        for (int k = 0; k < 4; ++k, ++i_)
                            if (!std::isxdigit(static_cast<unsigned char>(Peek())))
                                return Error("bad \\u escape");
                        if (out) *out += '?';  // keys we look for are plain ASCII
                        break;
                    default:
                        return Error("bad escape in a string");
                }
                continue;
            }
            if (out) *out += c;
        }
        return Error("unterminated string");
    }

    // JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool Number() {
        auto digit = [&] { return Peek() >= '0' && Peek() <= '9'; };
        if (Peek() == '-') ++i_;
        // A leading zero ends the integer part: for 012 the token is 0, and the caller then fails
        // on the 1.
        if (Peek() == '0') {
            ++i_;
        } else if (digit()) {
            while (digit()) ++i_;
        } else {
            return Error("expected a number");
        }
        if (Peek() == '.') {
            ++i_;
            if (!digit()) return Error("expected a digit after '.'");
            while (digit()) ++i_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++i_;
            if (Peek() == '+' || Peek() == '-') ++i_;
            if (!digit()) return Error("expected an exponent");
            while (digit()) ++i_;
        }
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
    std::string error_;
};

}  // namespace

// An empty list gives {"levels":[]}, which Parse accepts again.
std::string LevelList::ToJson() const {
    std::string out = "{\"levels\":[";
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(levels[i]);
    }
    out += "]}";
    return out;
}

std::optional<LevelList> LevelList::Parse(std::string_view text, std::string* problem) {
    std::string why;
    std::optional<LevelList> list = Reader(text).Document(why);
    if (problem) *problem = list ? std::string() : why;
    return list;
}

std::optional<LevelList> LevelList::Load(std::string* problem) {
    // Cleared first so that nullopt with an empty problem means an absent key;
    // LevelManager::Initialize relies on this to log only damaged values.
    if (problem) problem->clear();
    if (!engine::Prefs::HasKey(kPrefsKey)) return std::nullopt;
    if (engine::Prefs::Store().TypeOf(kPrefsKey) != engine::PrefType::String) {
        if (problem) *problem = "the stored value is not text";
        return std::nullopt;
    }
    return Parse(engine::Prefs::GetString(kPrefsKey), problem);
}

void LevelList::Save() const {
    engine::Prefs::SetString(kPrefsKey, ToJson());
}
