#pragma once
// Private to the GL back end: image files under the content folder loaded once by path, and the
// built-in procedural sprites ("builtin/Circle", "builtin/Ring", "builtin/Iris",
// "builtin/RoundedRect", "builtin/Gear", "builtin/Coin") that content can name before it has image
// files of its own. All are 128 texels square, white (the coin shaded grey inside) with the shape
// in alpha, so an Image colour tints them; RoundedRect's corners span 23 texels for nine-slicing.

#include "engine/render/gl/detail/GlApi.h"

#include <string>
#include <unordered_map>

namespace engine::gl::detail {

struct GpuTexture {
    GLuint id = 0;
    int width = 1, height = 1;
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for a content path or built-in name. A file that cannot be read logs one line
    // and gets a stand-in (a ring or disc when its name says so, else plain white).
    const GpuTexture& Get(const std::string& name);
    const GpuTexture& White();

private:
    GpuTexture Upload(const unsigned char* rgba, int w, int h, bool mipmaps);
    bool MakeBuiltin(const std::string& name, GpuTexture& out);

    std::unordered_map<std::string, GpuTexture> cache_;
    GpuTexture white_;
};

}  // namespace engine::gl::detail
