/*
 * Writes a run down as text, one line per frame, and reads it back to drive the same run again.
 * The recorder gathers a frame's input in one buffer, filled by the Note calls and by taps on the
 * input state and event system, and EndFrame turns it into a line after the step. The player
 * checks a whole file before it hands anything out; then Feed goes before each step and Check
 * after it. Both sides use StateHash, so the two runs are compared by the same measure.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Find.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/Random.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"

namespace app {
namespace {

constexpr const char* kMagic = "brick-isles replay";
// Load accepts this number alone, so raise it when the line layout or the contents of StateHash
// change; otherwise older recordings would be parsed but fail their checks.
constexpr int kFormat = 1;

// Running 64-bit hash: each byte is XORed in, then the product wraps modulo 2^64. The result
// depends on the order of the bytes.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        // Hashes the bytes as they lie in memory, so floats match only bit for bit: 0.0 and -0.0
        // differ.
        Bytes(&v, sizeof v);
    }
};

// The leading space separates the number from the token before it. %a writes the float exactly,
// for example 0.5 as 0x1p-1, and strtof in Load reads back the same value, where a short decimal
// could round.
void PutFloat(std::string& out, float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %a", static_cast<double>(f));
    out += buf;
}

}  // namespace

uint64_t StateHash(engine::World& world) {
    Fnv f;
    f.Value(engine::TimeOf(world).frameCount);
    f.Value(engine::TimeOf(world).time);
    f.Value(engine::RandomOf(world).draws());
    for (const auto& scene : engine::ScenesOf(world)) {
        f.Bytes(scene->name().data(), scene->name().size());
        scene->ForEachObject([&](engine::SceneObject* o) {
            f.Bytes(o->name.data(), o->name.size());
            f.Value(o->activeSelf());
            // The UI is laid out when it is drawn, so its placement is the window's business.
            if (o->GetComponent<engine::RectTransform>()) return;
            const engine::Transform& t = o->transform();
            engine::Vector3 p = t.localPosition();
            engine::Quaternion q = t.localRotation();
            f.Value(p.x), f.Value(p.y), f.Value(p.z);
            f.Value(q.x), f.Value(q.y), f.Value(q.z), f.Value(q.w);
        });
    }
    return f.h;
}

// ---- recording ----------------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(engine::World& world, uint64_t seed, bool autopilot, const std::string& path)
    : world_(world), path_(path) {
    // Binary mode keeps line ends from being translated, so the byte count written for the stored
    // settings matches the bytes in the file.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error_ = "cannot write the replay " + path + " (" + std::strerror(errno) + ")";
        return;
    }
    engine::PrefsStore& prefs = engine::GetSystem<engine::PrefsStore>(world);
    // One copy serves both the size and the bytes, so the two agree. The count lets the settings
    // hold line breaks of their own.
    const std::string text = prefs.Text();
    std::fprintf(file_, "%s %d\nseed %" PRIu64 "\nlevel %d\nautopilot %d\nprefs %zu\n", kMagic, kFormat, seed,
                 prefs.GetInt("Level", 0), autopilot ? 1 : 0, text.size());
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    // Both taps capture this, so the recorder must stay at its address while they are set; copying
    // is deleted and the destructor removes them. Events gather in frame_ until the next EndFrame.
    engine::GetSystem<engine::InputState>(world).SetEventTap(
        [this](const engine::InputState::RawEvent& e) { frame_.input.push_back(e); });
    engine::GetSystem<engine::EventSystem>(world).SetSampleTap(
        [this](const engine::PointerSample& s) { frame_.pointer.push_back(s); });
}

ReplayRecorder::~ReplayRecorder() {
    if (!file_) return;
    // The taps go first, as they would otherwise point at a destroyed recorder. The end line
    // follows with the frame count; a run that stops without reaching this has none, and Load
    // refuses its file.
    if (auto* in = engine::FindSystem<engine::InputState>(world_)) in->SetEventTap({});
    if (auto* ev = engine::FindSystem<engine::EventSystem>(world_)) ev->SetSampleTap({});
    std::fprintf(file_, "end %" PRId64 "\n", frames_);
    if (std::fclose(file_) != 0) std::fprintf(stderr, "brick-isles: the replay %s is incomplete\n", path_.c_str());
}

// Expects NoteFrameTime before each call, since dt is the one field of frame_ not cleared at the
// end: without it the previous frame's time would be written again.
void ReplayRecorder::EndFrame() {
    if (!file_) return;
    auto& events = engine::GetSystem<engine::EventSystem>(world_);
    // width_ and height_ start at 0, so the first frame records the resolution unless it is 0 x 0;
    // later frames do so only when it changes.
    if (events.screenWidth() != width_ || events.screenHeight() != height_) {
        width_ = frame_.width = events.screenWidth();
        height_ = frame_.height = events.screenHeight();
    }
    std::string line = "f";
    PutFloat(line, frame_.dt);
    if (frame_.steer) {
        line += " w";
        PutFloat(line, frame_.steer->x);
        PutFloat(line, frame_.steer->y);
    }
    if (frame_.stick) {
        line += " s";
        PutFloat(line, frame_.stick->x);
        PutFloat(line, frame_.stick->y);
    }
    if (frame_.width) line += " r " + std::to_string(frame_.width) + " " + std::to_string(frame_.height);
    if (frame_.focusLost) line += " l";
    for (const auto& e : frame_.input) {
        line += " i " + std::to_string(e.type) + " " + std::to_string(e.code);
        PutFloat(line, e.pos.x);
        PutFloat(line, e.pos.y);
    }
    for (const auto& p : frame_.pointer) {
        line += " p " + std::to_string(static_cast<int>(p.action));
        PutFloat(line, p.position.x);
        PutFloat(line, p.position.y);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    // The test counts from 1 while the written index counts from 0: with kHashEvery at 60, the
    // first hash line follows the 60th frame and starts with "h 59".
    if ((frames_ + 1) % kHashEvery == 0)
        std::fprintf(file_, "h %" PRId64 " %016" PRIx64 "\n", frames_, StateHash(world_));
    ++frames_;
    // Keeps the vectors' storage for the next frame.
    frame_.steer.reset();
    frame_.stick.reset();
    frame_.width = frame_.height = 0;
    frame_.focusLost = false;
    frame_.input.clear();
    frame_.pointer.clear();
}

// ---- playing ------------------------------------------------------------------------------------

std::optional<ReplayPlayer> ReplayPlayer::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the replay " + path + " (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    ReplayPlayer r;
    r.path_ = path;
    size_t at = 0;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "the replay " + path + (lineNo ? ", line " + std::to_string(lineNo) : std::string()) + ": " + why;
        return std::nullopt;
    };
    auto nextLine = [&](std::string& line) {
        if (at >= text.size()) return false;
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line.rfind(kMagic, 0) != 0) return fail("is not a brick-isles replay");
    if (line != std::string(kMagic) + " " + std::to_string(kFormat))
        return fail("has format \"" + line.substr(std::strlen(kMagic)) + "\", this build reads format " +
                    std::to_string(kFormat));

    auto number = [&](const std::string& l, const char* key, uint64_t& out) {
        const std::string prefix = std::string(key) + " ";
        if (l.rfind(prefix, 0) != 0) return false;
        const char* s = l.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        out = std::strtoull(s, &end, 10);
        // strtoull itself would skip spaces and take a sign, turning -1 into a huge value, so the
        // first character must be a digit. errno catches numbers beyond 64 bits, and the end test
        // anything after the digits.
        return *s >= '0' && *s <= '9' && errno == 0 && *end == '\0';
    };
    uint64_t value = 0, prefsSize = 0;
    if (!nextLine(line) || !number(line, "seed", r.seed_)) return fail("expected \"seed N\"");
    // Checked for form only; the next header line overwrites the value.
    if (!nextLine(line) || !number(line, "level", value)) return fail("expected \"level N\"");
    if (!nextLine(line) || !number(line, "autopilot", value) || value > 1) return fail("expected \"autopilot 0\" or \"autopilot 1\"");
    r.autopilot_ = value == 1;
    if (!nextLine(line) || !number(line, "prefs", prefsSize)) return fail("expected \"prefs BYTES\"");
    // If the prefs line was the last and had no line break, at is size + 1; the min keeps the
    // unsigned subtraction from wrapping to a huge number.
    if (prefsSize > text.size() - std::min(at, text.size())) return fail("the stored settings are cut short");
    r.prefs_ = text.substr(at, prefsSize);
    at += prefsSize;
    if (at >= text.size() || text[at] != '\n') return fail("the stored settings do not end where their size says");
    ++at;
    // Keeps later messages on the right line. After five header lines, settings of two lines with
    // one break between them are closed by another break, so lineNo goes from 5 to 7 and the next
    // line read is 8.
    lineNo += static_cast<int>(std::count(r.prefs_.begin(), r.prefs_.end(), '\n')) + 1;

    bool ended = false;
    while (nextLine(line)) {
        if (ended) return fail("text after the end line");
        std::istringstream tokens(line);
        std::string kind;
        tokens >> kind;
        auto readFloat = [&](float& out) {
            std::string t;
            if (!(tokens >> t)) return false;
            char* end = nullptr;
            out = std::strtof(t.c_str(), &end);
            // The whole token must be a number: 1.5x fails the end test, and inf, nan or an
            // overflow fails isfinite.
            return *end == '\0' && std::isfinite(out);
        };
        auto readInt = [&](long long& out, long long lo, long long hi) {
            std::string t;
            if (!(tokens >> t)) return false;
            char* end = nullptr;
            errno = 0;
            out = std::strtoll(t.c_str(), &end, 10);
            return !t.empty() && *end == '\0' && errno == 0 && out >= lo && out <= hi;
        };
        if (kind == "f") {
            ReplayFrame f;
            if (!readFloat(f.dt) || f.dt < 0 || f.dt > 1) return fail("a frame starts with its time, 0 to 1 s");
            std::string t;
            while (tokens >> t) {
                engine::Vector2 v;
                long long a = 0, b = 0;
                if (t == "w" || t == "s") {
                    if (!readFloat(v.x) || !readFloat(v.y)) return fail("\"" + t + "\" takes two numbers");
                    (t == "w" ? f.steer : f.stick) = v;
                } else if (t == "r") {
                    if (!readInt(a, 1, 1 << 16) || !readInt(b, 1, 1 << 16)) return fail("\"r\" takes a width and a height");
                    f.width = static_cast<int>(a);
                    f.height = static_cast<int>(b);
                } else if (t == "l") {
                    f.focusLost = true;
                } else if (t == "i") {
                    engine::InputState::RawEvent e;
                    if (!readInt(a, 0, 255) || !readInt(b, INT32_MIN, INT32_MAX) || !readFloat(e.pos.x) || !readFloat(e.pos.y))
                        return fail("\"i\" takes a type, a code and a position");
                    e.type = static_cast<uint8_t>(a);
                    e.code = static_cast<int32_t>(b);
                    if (!engine::InputState::IsKnown(e)) return fail("unknown input event type " + std::to_string(a));
                    f.input.push_back(e);
                } else if (t == "p") {
                    engine::PointerSample s;
                    if (!readInt(a, 0, 2) || !readFloat(s.position.x) || !readFloat(s.position.y))
                        return fail("\"p\" takes an action (0 to 2) and a position");
                    s.action = static_cast<engine::PointerAction>(a);
                    f.pointer.push_back(s);
                } else {
                    return fail("unknown frame entry \"" + t + "\"");
                }
            }
            r.frames_.push_back(std::move(f));
        } else if (kind == "h") {
            long long frame = 0;
            std::string hex;
            if (!readInt(frame, 0, INT64_MAX) || !(tokens >> hex) || hex.size() != 16 ||
                hex.find_first_not_of("0123456789abcdef") != std::string::npos)
                return fail("a hash line is \"h FRAME HASH\" with 16 hexadecimal digits");
            // A hash must belong to the latest frame: "h 59" is accepted when 60 frames have been
            // read. This also keeps hashes_ ascending, which the binary search in Check needs.
            if (frame + 1 != static_cast<long long>(r.frames_.size())) return fail("the hash is not of the frame before it");
            r.hashes_.emplace_back(frame, std::strtoull(hex.c_str(), nullptr, 16));
        } else if (kind == "end") {
            long long n = 0;
            if (!readInt(n, 0, INT64_MAX) || n != static_cast<long long>(r.frames_.size()))
                return fail("the end line does not count the frames above it");
            ended = true;
        } else {
            return fail("unknown line \"" + kind + "\"");
        }
    }
    // The file has been read to its end, so no single line is to blame: 0 drops the line number
    // from the message.
    lineNo = 0;
    if (!ended) return fail("is cut short (it has no end line)");
    return r;
}

// i must be below frameCount(), as it is not checked. The frame's dt is not applied here; the
// caller has to take it from frame(i) for the step.
void ReplayPlayer::Feed(engine::World& world, size_t i, const Handlers& handlers) const {
    const ReplayFrame& f = frames_[i];
    auto& events = engine::GetSystem<engine::EventSystem>(world);
    auto& input = engine::GetSystem<engine::InputState>(world);
    if (f.width) events.SetResolution(f.width, f.height);
    if (f.focusLost && handlers.focusLost) handlers.focusLost();
    for (const auto& e : f.input) {
        input.QueueRaw(e);
        engine::Key k = engine::InputState::KeyDownOf(e);
        if (k != engine::Key::None && handlers.keyDown) handlers.keyDown(k);
    }
    if (f.steer && handlers.steer) handlers.steer(*f.steer);
    if (f.stick)
        for (engine::FloatingJoystick* j : engine::FindObjectsOfType<engine::FloatingJoystick>(world)) j->SetExternalInput(*f.stick);
    for (const auto& s : f.pointer) events.SubmitPointer(s.action, s.position);
}

bool ReplayPlayer::Check(engine::World& world, size_t i, std::string& message) const {
    // 0 is the lowest hash, so the search lands on the entry for frame i whatever its hash. A
    // frame without an entry passes unchecked, and the walk over the scene objects in StateHash is
    // spared for it.
    auto it = std::lower_bound(hashes_.begin(), hashes_.end(), std::make_pair(static_cast<int64_t>(i), uint64_t{0}));
    if (it == hashes_.end() || it->first != static_cast<int64_t>(i)) return true;
    const uint64_t now = StateHash(world);
    if (now == it->second) return true;
    char hashes[80];
    std::snprintf(hashes, sizeof hashes, "state hash %016" PRIx64 ", recorded %016" PRIx64, now, it->second);
    message = "the replay " + path_ + " differs at frame " + std::to_string(i + 1) + ": " + hashes;
    return false;
}

}  // namespace app
