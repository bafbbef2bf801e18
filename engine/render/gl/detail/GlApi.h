#pragma once
// Private to the GL back end: the one switch between the desktop's OpenGL 3.3 core (through
// libepoxy) and OpenGL ES 3.0 (WebGL 2 in a browser). The renderer uses only calls both have;
// shaders get their version and precision lines from ShaderHeader (GlUtil.h).

#if BRICK_GLES
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
