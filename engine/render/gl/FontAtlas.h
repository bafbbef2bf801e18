#pragma once
// Glyphs of the UI's two faces (regular and bold) baked once into one 8-bit coverage atlas.
// CPU only: the UI drawer uploads pixels() as a texture. Labels are drawn by scaling the baked
// size, so one atlas serves every font size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

class FontAtlas {
public:
    static constexpr float kBakeSize = 48.0f;  // pixel height the glyphs are baked at
    static constexpr int kSize = 2048;         // atlas width and height

    enum Face { Regular = 0, Bold = 1, kFaces = 2 };

    // One glyph at the bake size: the quad relative to the pen on the baseline (y down, as in
    // the font), its atlas coordinates and how far the pen moves.
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };

    // The DejaVu faces shipped in the content (fonts/), else the system font folder's.
    static std::string DefaultFontPath(Face face);

    // Bakes both faces. A missing or unreadable font logs one line naming the file and returns
    // false; a missing bold face falls back to the regular one.
    bool Load(const std::string& regularPath, const std::string& boldPath);
    bool LoadDefault() { return Load(DefaultFontPath(Regular), DefaultFontPath(Bold)); }
    bool loaded() const { return loaded_; }

    // The glyph of a code point, the replacement '?' when it was not baked, nullptr before Load.
    const Glyph* Find(Face face, uint32_t codepoint) const;
    // Baseline-to-baseline distance and the ascent, at the bake size.
    float lineHeight(Face face) const { return lineHeight_[face]; }
    float ascent(Face face) const { return ascent_[face]; }
    // Width of one line of UTF-8 text at a pixel size (no wrapping).
    float MeasureLine(Face face, std::string_view utf8, float pixelSize) const;

    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Decodes one UTF-8 code point at s[i], advancing i; malformed bytes read as U+FFFD.
    static uint32_t NextCodepoint(std::string_view s, size_t& i);

private:
    struct Range {
        uint32_t first;
        int count;
        int offset;  // index of its first glyph in glyphs_
    };
    bool BakeFace(Face face, const std::vector<uint8_t>& ttf, void* packContext);

    std::vector<uint8_t> pixels_;
    std::vector<Glyph> glyphs_[kFaces];
    std::vector<Range> ranges_;
    float lineHeight_[kFaces] = {kBakeSize * 1.2f, kBakeSize * 1.2f};
    float ascent_[kFaces] = {kBakeSize * 0.8f, kBakeSize * 0.8f};
    bool loaded_ = false;
};

}  // namespace engine::gl
