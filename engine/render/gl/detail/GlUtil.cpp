/*
 * Builds GL programs from source text and streams changing data into buffers. BuildProgram runs
 * both stages through Compile and links them; on failure it logs the driver's message, frees what
 * it created and returns 0. The functions that call GL need a current context.
 */
#include "engine/render/gl/detail/GlUtil.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::gl::detail {
namespace {

GLuint Compile(const char* name, GLenum stage, const char* source, const std::string& defines) {
    GLuint s = glCreateShader(stage);
    // GLSL wants #version before everything else, so the header goes first and the defines follow
    // it.
    const char* parts[3] = {ShaderHeader(), defines.c_str(), source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so an empty log still reads as a terminated string.
        std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, msg.data());
        LogError(std::string("gl: shader '") + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 ") does not compile: " + msg.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const char* ShaderHeader() {
#if defined(BRICK_GLES)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
    return "#version 330 core\n";
#endif
}

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, const std::string& defines) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource, defines);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
    // Tested after both compiles, so errors in either stage are logged in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, msg.data());
        LogError(std::string("gl: shader '") + name + "' does not link: " + msg.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// capacity must be the one kept for this buffer. The buffer stays bound afterwards.
void UploadDynamic(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // Doubles from 4096, so 10000 bytes get 16384 and slow growth rarely reallocates.
        GLsizeiptr c = capacity > 0 ? capacity : 4096;
        while (c < bytes) c *= 2;
        capacity = c;
        glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, bytes, data);
}

}  // namespace engine::gl::detail
