/*
 * Builds short mono effects and a music loop from oscillators and filtered noise. Each recipe
 * makes a Buffer of fixed length, adds tones and noise bursts into it at given start times, then
 * hands it to Finish, which scales the sum to a chosen peak. Layers are summed, so an amplitude
 * matters only relative to the others in its recipe. Make picks a recipe by name and runs it
 * afresh on each call.
 */
#include "engine/audio/Synth.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace engine::Synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Triangle, Square };

struct Buffer {
    std::vector<float> s;
    // Rounds to the nearest frame, so 0.14 s gives 6174 samples even if the product lands just
    // below a whole number.
    explicit Buffer(double seconds) : s(static_cast<size_t>(seconds * kSampleRate + 0.5), 0.0f) {}
};

// Deterministic noise: the same clip every run.
struct Noise {
    // The seed must not be zero: shifts and XORs of zero would give zero for ever.
    uint32_t state = 0x9e3779b9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Phase counts cycles, not radians, and only its fraction is used. The triangle starts at its peak
// (p = 0 gives 1, p = 0.5 gives -1), so it relies on the envelope's attack to start without a
// click.
double Osc(Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * p);
        case Wave::Triangle:
            return 4.0 * std::fabs(p - 0.5) - 1.0;
        case Wave::Square:
            return p < 0.5 ? 0.6 : -0.6;
    }
    return 0;
}

// A short linear attack, then an exponential decay with time constant `decay`; a final 5 ms
// fade puts the note at exactly zero at its end so clips start and stop without clicks.
double Envelope(double t, double length, double attack, double decay) {
    if (t < 0 || t >= length) return 0;
    double a = attack > 0 && t < attack ? t / attack : 1.0;
    // The exponent stays 0 during the attack, so the decay starts from full level. With attack
    // 0.004 and decay 0.05, the level is down to about 0.37 at t = 0.054.
    double d = std::exp(-(t - std::min(t, attack)) / decay);
    double tail = std::min(1.0, (length - t) / 0.005);
    return a * d * tail;
}

// Adds a tone whose frequency glides exponentially from f0 to f1 over its length.
void AddTone(Buffer& b, double start, double length, double f0, double f1, double amp, Wave w, double attack,
             double decay) {
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    // Whatever runs past the end of the buffer is dropped, not wrapped to the start.
    for (size_t i = 0; i < count && first + i < b.s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Equal times give equal pitch ratios: 880 to 1760 Hz passes about 1245 Hz halfway. Both
        // frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, t / length);
        b.s[first + i] += static_cast<float>(amp * Envelope(t, length, attack, decay) * Osc(w, phase));
        // Phase is summed sample by sample because f changes; computing it as f * t would give the
        // wrong pitch during a glide.
        phase += f / kSampleRate;
    }
}

// Adds noise through a one-pole low-pass whose cutoff glides from c0 to c1 Hz.
void AddNoise(Buffer& b, Noise& n, double start, double length, double c0, double c1, double amp,
              double attack, double decay) {
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    double y = 0;
    for (size_t i = 0; i < count && first + i < b.s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double c = c0 * std::pow(c1 / c0, t / length);
        // Turns the cutoff into the share of the gap to the new noise value that y closes per
        // sample: about 0.04 at 300 Hz and 0.43 at 4000 Hz, so a higher cutoff follows the noise
        // faster and sounds brighter.
        double k = 1.0 - std::exp(-kTwoPi * c / kSampleRate);
        y += k * (n.Next() - y);
        b.s[first + i] += static_cast<float>(amp * Envelope(t, length, attack, decay) * y);
    }
}

// Equal temperament: 0 is 440 Hz, 12 steps double it, and 3 gives about 523 Hz.
double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Scales the loudest sample to `peak` and moves the samples out, so the buffer is spent
// afterwards. An all-zero buffer skips the scaling, which would divide by zero.
AudioClipData Finish(Buffer& b, float peak) {
    float m = 0;
    for (float x : b.s) m = std::max(m, std::fabs(x));
    if (m > 0)
        for (float& x : b.s) x *= peak / m;
    AudioClipData d;
    d.sampleRate = kSampleRate;
    d.channels = 1;
    d.samples = std::move(b.s);
    return d;
}

}  // namespace

AudioClipData CollectBlip() {
    Buffer b(0.14);
    AddTone(b, 0.0, 0.14, 880, 1760, 1.0, Wave::Triangle, 0.004, 0.05);
    AddTone(b, 0.0, 0.14, 1760, 3520, 0.25, Wave::Sine, 0.004, 0.03);
    return Finish(b, 0.7f);
}

AudioClipData PutThud() {
    Buffer b(0.18);
    Noise n;
    AddTone(b, 0.0, 0.18, 180, 70, 1.0, Wave::Sine, 0.002, 0.05);
    AddNoise(b, n, 0.0, 0.05, 2500, 400, 0.5, 0.001, 0.012);
    return Finish(b, 0.8f);
}

AudioClipData ThrowWhoosh() {
    Buffer b(0.35);
    Noise n;
    AddNoise(b, n, 0.0, 0.35, 300, 4000, 1.0, 0.12, 0.12);
    return Finish(b, 0.6f);
}

AudioClipData HealChime() {
    Buffer b(0.7);
    for (auto [at, semis] : {std::pair{0.0, 3}, std::pair{0.12, 10}}) {  // C5 then G5
        double f = Note(semis);
        AddTone(b, at, 0.58, f, f, 1.0, Wave::Sine, 0.003, 0.18);
        // Decays three times as fast as the fundamental, so the strike is bright and the ring is
        // plain.
        AddTone(b, at, 0.58, f * 2.76, f * 2.76, 0.3, Wave::Sine, 0.002, 0.06);  // bell partial
    }
    return Finish(b, 0.6f);
}

AudioClipData WinJingle() {
    Buffer b(1.3);
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        // Notes start 0.15 s apart but last 0.22 s, so neighbours overlap. The last one rings
        // until 1.15 s, inside the 1.3 s buffer.
        double len = i == 3 ? 0.7 : 0.22;
        AddTone(b, 0.15 * i, len, Note(notes[i]), Note(notes[i]), 1.0, Wave::Triangle, 0.005,
                i == 3 ? 0.3 : 0.12);
        AddTone(b, 0.15 * i, len, Note(notes[i] + 12), Note(notes[i] + 12), 0.2, Wave::Sine, 0.005, 0.08);
    }
    return Finish(b, 0.7f);
}

AudioClipData FailTone() {
    Buffer b(1.0);
    AddTone(b, 0.0, 0.35, Note(-2), Note(-3), 1.0, Wave::Square, 0.01, 0.25);  // G4
    // Enters 0.05 s before the first tone ends, so there is no gap between them.
    AddTone(b, 0.3, 0.7, Note(-6), Note(-8), 1.0, Wave::Square, 0.01, 0.35);   // Eb4 sagging
    return Finish(b, 0.5f);
}

AudioClipData ButtonClick() {
    Buffer b(0.03);
    Noise n;
    AddTone(b, 0.0, 0.03, 2000, 1200, 1.0, Wave::Sine, 0.0005, 0.006);
    AddNoise(b, n, 0.0, 0.012, 6000, 3000, 0.4, 0.0005, 0.003);
    return Finish(b, 0.5f);
}

AudioClipData MusicLoop() {
    // 120 bpm, 8 bars of 4/4: C - Am - F - G, two bars each. Every note ends inside the loop, so
    // the end joins the start without a seam.
    constexpr double beat = 0.5;
    Buffer b(16.0);
    // One generator serves the whole track, so its state runs on and each hat gets different
    // noise.
    Noise n;
    const int roots[4] = {-21, -24, -28, -26};  // C3, A2, F2, G2
    const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
    for (int bar = 0; bar < 8; ++bar) {
        int c = bar / 2;
        for (int q = 0; q < 4; ++q) {
            double t = (bar * 4 + q) * beat;
            double bass = Note(roots[c]);
            AddTone(b, t, 0.42, bass, bass, 0.55, Wave::Triangle, 0.01, 0.25);
            if (q == 0 || q == 2) AddTone(b, t, 0.16, 120, 45, 0.7, Wave::Sine, 0.001, 0.05);  // kick
            AddNoise(b, n, t + beat / 2, 0.04, 7000, 5000, 0.12, 0.001, 0.01);                 // hat
            for (int e = 0; e < 2; ++e) {
                // Walks the three chord tones in eighth notes: a bar plays indices 0, 1, 2, 0, 1,
                // 2, 0, 1, then the next bar starts again at 0.
                int tone = chords[c][(q * 2 + e) % 3];
                double f = Note(tone);
                // The last of these starts at 15.75 s and ends at 15.97 s. A longer note here
                // would be cut at 16 s and click at the loop point.
                AddTone(b, t + e * beat / 2, 0.22, f, f, 0.28, Wave::Sine, 0.004, 0.12);
            }
        }
    }
    return Finish(b, 0.55f);
}

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names{"Collect", "Put",  "Throw", "Heal",
                                                "Win",     "Fail", "Click", "Music"};
    return names;
}

// Matching is exact, including case. The names list only feeds the error text here, so a new clip
// needs both a branch here and an entry there.
AudioClipData Make(const std::string& name) {
    if (name == "Collect") return CollectBlip();
    if (name == "Put") return PutThud();
    if (name == "Throw") return ThrowWhoosh();
    if (name == "Heal") return HealChime();
    if (name == "Win") return WinJingle();
    if (name == "Fail") return FailTone();
    if (name == "Click") return ButtonClick();
    if (name == "Music") return MusicLoop();
    std::string known;
    for (auto& k : Names()) known += (known.empty() ? "" : ", ") + k;
    throw std::invalid_argument("no built-in clip named \"" + name + "\" (known: " + known + ")");
}

}  // namespace engine::Synth
