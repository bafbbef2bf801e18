/*
 * Turns a sprite name into a GL texture and remembers the result. Get looks in cache_ first; on a
 * miss it draws a shape on the CPU or decodes an image with stb_image, hands the pixels to Upload
 * and stores the handle under the name as given. When neither works the entry becomes a copy of
 * the white texture, so several entries can share one GL id. The shapes are distance functions
 * that Rasterise samples pixel by pixel. Uploading and the destructor both need a current GL
 * context.
 */
#include "engine/render/gl/detail/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::gl::detail {
namespace {

constexpr int kBuiltinSize = 128;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Coverage of a shape at pixel centre (x, y) in [-1, 1]^2, anti-aliased over about one pixel.
template <class F>
std::vector<unsigned char> Rasterise(F distance) {
    std::vector<unsigned char> px(static_cast<size_t>(kBuiltinSize) * kBuiltinSize * 4, 255);
    const float pixel = 2.0f / kBuiltinSize;
    for (int y = 0; y < kBuiltinSize; ++y)
        for (int x = 0; x < kBuiltinSize; ++x) {
            float u = (x + 0.5f) * pixel - 1.0f, v = (y + 0.5f) * pixel - 1.0f;
            float d = distance(u, v);  // negative inside
            // One pixel is 2/128 = 0.015625 wide in these units, so alpha runs from 1 at half a
            // pixel inside the outline, through 0.5 on it, to 0 at half a pixel outside.
            float a = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            px[(static_cast<size_t>(y) * kBuiltinSize + x) * 4 + 3] = static_cast<unsigned char>(a * 255.0f + 0.5f);
        }
    return px;
}

// The same with a grey level per pixel, for shapes with inner detail that an Image colour tints.
template <class F, class S>
std::vector<unsigned char> RasteriseShaded(F distance, S shade) {
    std::vector<unsigned char> px = Rasterise(distance);
    const float pixel = 2.0f / kBuiltinSize;
    for (int y = 0; y < kBuiltinSize; ++y)
        for (int x = 0; x < kBuiltinSize; ++x) {
            float u = (x + 0.5f) * pixel - 1.0f, v = (y + 0.5f) * pixel - 1.0f;
            auto g = static_cast<unsigned char>(std::clamp(shade(u, v), 0.0f, 1.0f) * 255.0f + 0.5f);
            unsigned char* p = &px[(static_cast<size_t>(y) * kBuiltinSize + x) * 4];
            p[0] = p[1] = p[2] = g;
        }
    return px;
}

// Eight rounded teeth around a ring with a hole: the settings icon.
float GearDistance(float u, float v) {
    float r = std::sqrt(u * u + v * v), a = std::atan2(v, u);
    // The clamp flattens the cosine: from 0.2 up the tooth is full and the rim lies at 0.94, from
    // -0.2 down it is a valley at 0.7, with a short slope between.
    float tooth = std::clamp(std::cos(a * 8.0f) * 2.5f + 0.5f, 0.0f, 1.0f);
    float outer = r - (0.7f + 0.24f * tooth);
    return std::max(outer * 0.8f, 0.3f - r);  // the teeth's flanks are steeper than r says
}

// A coin: a lighter face inside a darker rim and an engraved inner ring.
float CoinShade(float u, float v) {
    float r = std::sqrt(u * u + v * v);
    if (r > 0.84f) return 0.78f;
    if (r > 0.6f && r < 0.68f) return 0.82f;
    return 1.0f - 0.12f * std::max(0.0f, u + v) * 0.5f;  // a soft highlight towards the top left
}

}  // namespace

TextureCache::~TextureCache() {
    // Entries that fell back to plain white carry white_'s id; they are skipped here so that it is
    // deleted once, below.
    for (auto& [name, t] : cache_)
        if (t.id && t.id != white_.id) glDeleteTextures(1, &t.id);
    if (white_.id) glDeleteTextures(1, &white_.id);
}

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit, so a caller that had another
// one bound must bind it again.
GpuTexture TextureCache::Upload(const unsigned char* rgba, int w, int h, bool mipmaps) {
    GpuTexture t;
    t.width = w;
    t.height = h;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minification filter expects mipmaps; without this line a texture that has
        // only level 0 would be incomplete and would not sample its pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

const GpuTexture& TextureCache::White() {
    if (!white_.id) {
        const unsigned char px[4] = {255, 255, 255, 255};
        white_ = Upload(px, 1, 1, false);
    }
    return white_;
}

// The first matching word anywhere in the lower-cased name decides, so the order of the tests
// matters: a name with both "coin" and "ring" gives a coin. Without a match it returns false and
// leaves out untouched.
bool TextureCache::MakeBuiltin(const std::string& name, GpuTexture& out) {
    std::string n = Lower(name);
    std::vector<unsigned char> px;
    if (n.find("gear") != std::string::npos) {
        px = Rasterise(GearDistance);
    } else if (n.find("coin") != std::string::npos) {
        px = RasteriseShaded([](float u, float v) { return std::sqrt(u * u + v * v) - 0.98f; }, CoinShade);
    } else if (n.find("iris") != std::string::npos) {
        px = Rasterise([](float u, float v) { return 1.0f - std::sqrt(u * u + v * v); });  // a hole
    } else if (n.find("ring") != std::string::npos) {
        px = Rasterise([](float u, float v) { return std::fabs(std::sqrt(u * u + v * v) - 0.82f) - 0.16f; });
    } else if (n.find("circle") != std::string::npos || n.find("disc") != std::string::npos) {
        px = Rasterise([](float u, float v) { return std::sqrt(u * u + v * v) - 1.0f; });
    } else if (n.find("round") != std::string::npos) {
        px = Rasterise([](float u, float v) {
            const float r = 0.35f;
            // Distance to a box whose corners are rounded by r: the middle of the right edge, (1,
            // 0), gives 0.35 + 0 - 0.35 = 0, right on the outline, while the corner (1, 1) gives
            // 0.495 - 0.35 = 0.145 and stays transparent.
            float qx = std::fabs(u) - (1.0f - r), qy = std::fabs(v) - (1.0f - r);
            float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
        });
    } else {
        return false;
    }
    out = Upload(px.data(), kBuiltinSize, kBuiltinSize, true);
    return true;
}

const GpuTexture& TextureCache::Get(const std::string& name) {
    if (name.empty()) return White();
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    GpuTexture t;
    if (name.rfind("builtin/", 0) == 0) {
        if (!MakeBuiltin(name, t)) {
            Log("gl: unknown built-in sprite '" + name + "'; drawing it plain");
            t.id = 0;
        }
    } else {
        std::string path = Content::Root() + "/" + name;
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
        if (data) {
            t = Upload(data, w, h, true);
            stbi_image_free(data);
        } else {
            Log("gl: image '" + path + "' cannot be read (" + stbi_failure_reason() + "); drawing a stand-in");
            if (!MakeBuiltin(name, t)) t.id = 0;
        }
    }
    // Failures are stored too, so a bad name is tried and logged once. The returned reference
    // stays valid as the map grows, since unordered_map does not move its elements.
    auto& slot = cache_[name];
    slot = t;
    if (!slot.id) slot = White();
    return slot;
}

}  // namespace engine::gl::detail
