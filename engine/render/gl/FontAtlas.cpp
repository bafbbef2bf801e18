/*
 * Bakes two TrueType faces into one coverage bitmap, then answers glyph lookups and text widths
 * from it. Load reads the font files, opens one stb pack context and runs BakeFace for each face,
 * so both share the bitmap and the range table made from kRanges. Find turns a code point into a
 * glyph index through that table, and MeasureLine decodes UTF-8 with NextCodepoint and adds up the
 * advances Find returns. Until a Load succeeds, lookups give nullptr and widths are zero.
 */
#include "engine/render/gl/FontAtlas.h"

#include <fstream>
#include <iterator>

#include "engine/content/Content.h"
#include "engine/core/Log.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine::gl {
namespace {

// Latin-1 plus the few symbols the menus use (bullet, ellipsis, arrows, star, check mark).
struct BakeRange {
    uint32_t first;
    int count;
};
// Each face stores these ranges back to back, 199 glyphs in all, so Load and BakeFace must walk
// the table in the same order. The offsets come out as 0, 95, 191, 192, 193, 197 and 198.
constexpr BakeRange kRanges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2026, 1}, {0x2190, 4}, {0x2605, 1}, {0x2713, 1}};

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so BakeFace gets at least one byte to parse.
    return !out.empty();
}

}  // namespace

std::string FontAtlas::DefaultFontPath(Face face) {
    const char* name = face == Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // The faces travel with the content (a browser has no font folder to read); an older
    // content folder without them still finds the system's copy.
    std::string shipped = std::string("fonts/") + name;
    // A content lookup that throws counts as not found. The system path below is returned without
    // checking that it exists.
    try {
        if (Content::Exists(shipped)) return Content::FullPath(shipped);
    } catch (const ContentError&) {
    }
    return std::string("/usr/share/fonts/truetype/dejavu/") + name;
}

bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath) {
    // Cleared first, so after a failed reload Find returns nullptr rather than glyphs that no
    // longer match pixels_.
    loaded_ = false;
    std::vector<uint8_t> regular, bold;
    if (!ReadFile(regularPath, regular)) {
        LogError("ui: font file '" + regularPath + "' is missing or unreadable; labels will not be drawn");
        return false;
    }
    bool haveBold = ReadFile(boldPath, bold);
    if (!haveBold) Log("ui: bold font '" + boldPath + "' is missing; bold labels use the regular face");

    ranges_.clear();
    int offset = 0;
    for (const BakeRange& r : kRanges) {
        ranges_.push_back({r.first, r.count, offset});
        offset += r.count;
    }
    pixels_.assign(static_cast<size_t>(kSize) * kSize, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels_.data(), kSize, kSize, 0, 1, nullptr)) {
        LogError("ui: cannot start baking the font atlas");
        return false;
    }
    stbtt_PackSetOversampling(&pc, 2, 2);
    // Both faces go through the same open context, which keeps their glyphs from overlapping in
    // the bitmap.
    bool ok = BakeFace(Regular, regular, &pc) && BakeFace(Bold, haveBold ? bold : regular, &pc);
    stbtt_PackEnd(&pc);
    if (!ok) {
        LogError("ui: font file '" + regularPath + "' could not be baked (not a TrueType font?)");
        return false;
    }
    loaded_ = true;
    return true;
}

bool FontAtlas::BakeFace(Face face, const std::vector<uint8_t>& ttf, void* packContext) {
    auto* pc = static_cast<stbtt_pack_context*>(packContext);
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    ascent_[face] = asc * scale;
    // desc is normally negative (below the baseline), so subtracting it adds. The scale maps asc -
    // desc to kBakeSize, which makes this 48 pixels plus the scaled gap.
    lineHeight_[face] = (asc - desc + gap) * scale;

    int total = 0;
    for (const BakeRange& r : kRanges) total += r.count;
    // Zero-filled, so a glyph that finds no room ends up with an empty quad and no advance.
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(total));
    std::vector<stbtt_pack_range> ranges;
    int at = 0;
    for (const BakeRange& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = kBakeSize;
        pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        pr.num_chars = r.count;
        pr.chardata_for_range = packed.data() + at;
        ranges.push_back(pr);
        at += r.count;
    }
    // Packing fails only when the atlas is full; glyphs that did fit are still usable.
    stbtt_PackFontRanges(pc, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size()));

    glyphs_[face].assign(static_cast<size_t>(total), Glyph{});
    for (int i = 0; i < total; ++i) {
        // The pen starts at the origin for each glyph because the call moves x; the quad is then
        // relative to the baseline.
        float x = 0, y = 0;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), kSize, kSize, i, &x, &y, &q, 0);
        Glyph& g = glyphs_[face][static_cast<size_t>(i)];
        g = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, packed[static_cast<size_t>(i)].xadvance};
    }
    return true;
}

const FontAtlas::Glyph* FontAtlas::Find(Face face, uint32_t cp) const {
    if (!loaded_) return nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Range& r : ranges_)
            if (cp >= r.first && cp < r.first + static_cast<uint32_t>(r.count))
                return &glyphs_[face][static_cast<size_t>(r.offset) + (cp - r.first)];
        // The second pass looks up '?' instead, which the first range holds at index 63 - 32 = 31.
        cp = '?';
    }
    return nullptr;
}

float FontAtlas::MeasureLine(Face face, std::string_view s, float pixelSize) const {
    float w = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') break;
        if (const Glyph* g = Find(face, cp)) w += g->advance;
    }
    // Advances are in bake pixels: a sum of 96 at pixel size 16 gives 96 * 16 / 48 = 32.
    return w * pixelSize / kBakeSize;
}

// Needs i < s.size(). Bad input moves i by one byte only, so decoding resumes at the next byte and
// a loop over the text still ends.
uint32_t FontAtlas::NextCodepoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x1F, leaving 3, and (3 << 6)
    // | 0x29 gives 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t n = b(i + static_cast<size_t>(k));
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace engine::gl
