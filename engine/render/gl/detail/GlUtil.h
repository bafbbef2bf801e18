#pragma once
// Private to the GL back end: shader building and small buffer helpers over libepoxy.

#include "engine/render/gl/detail/GlApi.h"

#include <string>

namespace engine::gl::detail {

// The version and precision lines every shader source is compiled with: sources carry none, so
// the same text builds for desktop GL 3.3 and for OpenGL ES 3.0 / WebGL2 (BRICK_GLES).
const char* ShaderHeader();

// Compiles and links a program from sources without a #version line; `defines` (lines such as
// "#define FILL\n") go between the header and the source. On failure logs the stage and the
// driver's message and returns 0.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, const std::string& defines = {});

// Grows a dynamic buffer to hold at least `bytes` (doubling, so steady frames never reallocate)
// and uploads the data.
void UploadDynamic(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);

}  // namespace engine::gl::detail
