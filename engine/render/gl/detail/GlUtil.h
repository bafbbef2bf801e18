#pragma once
// Private to the GL back end: shader building and small buffer helpers over libepoxy.

#include <epoxy/gl.h>

#include <string>

namespace engine::gl::detail {

// Compiles and links a program; on failure logs the stage and the driver's message and returns 0.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Grows a dynamic buffer to hold at least `bytes` (doubling, so steady frames never reallocate)
// and uploads the data.
void UploadDynamic(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);

}  // namespace engine::gl::detail
