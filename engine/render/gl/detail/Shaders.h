#pragma once
// Private to the GL back end: the scene's shader sources. They carry no #version line: the
// header of GlUtil's BuildProgram goes first, so the same text builds for GL 3.3 and GLES 3.0.
//
// The lit shader is built in variants: each material pays only for the features its shader has
// (FILL, BALANCE, RIPPLE, UNLIT, DIM), FLAT lights flat-faced meshes per vertex and SHADOWS
// samples the shadow map.

namespace engine::gl::detail {

// Per-vertex: position, normal, uv, colour. Per-instance: model matrix, colour, the feature
// values (fill, low amount, high amount, dim), flags (unused, mesh floor, mesh height), the low
// and high balance colours.
//
// A software rasteriser pays for every pixel, so the pixel shader does as little as each variant
// allows: FLAT (meshes whose faces are flat, where the light is the same over a whole face) lights
// per vertex and leaves the pixel shader the shadow lookup; the shadow coordinates and their bias
// are worked out per vertex (the light's projection is orthographic, so they interpolate exactly);
// only the outputs a variant reads are passed on.
inline const char* kLitVertex = R"(
#if defined(FLAT) && !defined(UNLIT) && !defined(RIPPLE)
#define LIGHT_PER_VERTEX  // the water's ripples bend its normal per pixel
#endif
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iParams;
layout(location = 10) in vec4 iFlags;
layout(location = 11) in vec4 iLowColor;
layout(location = 12) in vec4 iHighColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uLightDir;      // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uTime;
out vec4 vColor;
#if defined(FILL) || defined(BALANCE) || defined(DIM)
out vec4 vParams;
#endif
#if defined(FILL) || defined(BALANCE)
out float vHeight;
#endif
#ifdef BALANCE
out vec3 vLowColor;
out vec3 vHighColor;
#endif
#ifdef LIGHT_PER_VERTEX
out vec3 vAmbient;
out vec3 vSun;
#else
out vec3 vNormal;
#endif
#ifdef RIPPLE
out vec3 vWorld;
out vec3 vPhase;
#endif
#if defined(SHADOWS) && !defined(UNLIT)
out vec3 vShadowCoord;
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    // The inverse transpose of the model's 3x3 part, as its cofactors: exact for any scale and
    // much cheaper per vertex than inverse() on a software rasteriser.
    vec3 c0 = iModel0.xyz, c1 = iModel1.xyz, c2 = iModel2.xyz;
    vec3 x12 = cross(c1, c2);
    float side = dot(c0, x12) < 0.0 ? -1.0 : 1.0;
    vec3 n = normalize(mat3(x12, cross(c2, c0), cross(c0, c1)) * aNormal * side);
    vColor = iColor * aColor;
#if defined(FILL) || defined(BALANCE) || defined(DIM)
    vParams = iParams;
#endif
#if defined(FILL) || defined(BALANCE)
    vHeight = iFlags.z > 0.0 ? (aPos.y - iFlags.y) / iFlags.z : 0.0;
#endif
#ifdef BALANCE
    vLowColor = iLowColor.rgb;
    vHighColor = iHighColor.rgb;
#endif
#ifdef LIGHT_PER_VERTEX
    float ndl = dot(n, -uLightDir);
    float wrap = clamp(ndl * 0.5 + 0.5, 0.0, 1.0);  // soft terminator
    vAmbient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * (0.75 + 0.25 * wrap);
    vSun = uSunColor * max(ndl, 0.0);
#else
    vNormal = n;
#endif
#ifdef RIPPLE
    vWorld = world.xyz;
    // The ripples' phases in turns: affine in the position, so they interpolate exactly.
    const float turn = 0.15915494;
    vPhase = vec3(world.x * 0.9 + uTime * 1.3, world.z * 0.7 - uTime * 0.9 + 1.5707963,
                  (world.x - world.z) * 1.9 - uTime * 1.7) * turn;
#endif
#if defined(SHADOWS) && !defined(UNLIT)
    vec3 p = (uLightViewProj * world).xyz * 0.5 + 0.5;
    float slope = 1.0 - abs(dot(n, uLightDir));
    p.z -= 0.0015 + 0.004 * slope;
    vShadowCoord = p;
#endif
    gl_Position = uViewProj * world;
}
)";

inline const char* kLitFragment = R"(
#if defined(FLAT) && !defined(UNLIT) && !defined(RIPPLE)
#define LIGHT_PER_VERTEX  // the water's ripples bend its normal per pixel
#endif
in vec4 vColor;
#if defined(FILL) || defined(BALANCE) || defined(DIM)
in vec4 vParams;
#endif
#if defined(FILL) || defined(BALANCE)
in float vHeight;
#endif
#ifdef BALANCE
in vec3 vLowColor;
in vec3 vHighColor;
#endif
#ifdef LIGHT_PER_VERTEX
in vec3 vAmbient;
in vec3 vSun;
#else
in vec3 vNormal;
#endif
#ifdef RIPPLE
in vec3 vWorld;
in vec3 vPhase;
#endif
#if defined(SHADOWS) && !defined(UNLIT)
in vec3 vShadowCoord;
#endif
uniform vec3 uLightDir;      // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPos;
uniform highp sampler2DShadow uShadowMap;
out vec4 fragColor;

#if defined(SHADOWS) && !defined(UNLIT)
float Shadow() {
    vec3 p = vShadowCoord;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One linearly filtered comparison: the sampler weighs four texels (a soft edge a texel wide).
    return texture(uShadowMap, p);
}
#endif

#ifdef RIPPLE
// sin of an angle given in turns, within 0.001: a parabola through its zeros and peaks, refined
// once. Far cheaper per pixel than sin() on a software rasteriser.
float SinTurns(float x) {
    x -= floor(x + 0.5);
    float y = 8.0 * x - 16.0 * x * abs(x);
    return y + 0.225 * y * (abs(y) - 1.0);
}
#endif

void main() {
    vec4 base = vColor;
#ifdef FILL
    if (vHeight > vParams.x + 0.0005) {
        // Above the fill level: drained to a dark stone grey.
        float grey = dot(base.rgb, vec3(0.299, 0.587, 0.114));
        base.rgb = mix(vec3(grey), base.rgb, 0.15) * 0.45;
    }
#endif
#ifdef BALANCE
    if (vHeight < vParams.y) base.rgb = vLowColor;
    else if (vHeight > vParams.z) base.rgb = vHighColor;
#endif
#ifndef LIGHT_PER_VERTEX
    vec3 n = normalize(vNormal);
#endif
#ifdef RIPPLE
    // Two travelling ripples bend the normal and move a sparkle over the surface.
    float w1 = SinTurns(vPhase.x) * SinTurns(vPhase.y);
    float w2 = SinTurns(vPhase.z);
    n = normalize(n + vec3(w1 * 0.05 + w2 * 0.025, 0.0, w2 * 0.05 - w1 * 0.02));
    vec3 v = normalize(uCameraPos - vWorld);
    float r = max(dot(reflect(uLightDir, n), v), 0.0);
    float r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    float spec = r8 * r8 * r8;  // r to the 24th
    base.rgb = base.rgb * (0.94 + 0.06 * w1 + 0.03 * w2) + vec3(spec * 0.35);
#endif
#if defined(SHADOWS) && !defined(UNLIT)
    float shadow = Shadow();
#else
    float shadow = 1.0;
#endif
#ifdef UNLIT
    vec3 lit = base.rgb;
#elif defined(LIGHT_PER_VERTEX)
    vec3 lit = base.rgb * (vAmbient + vSun * shadow);
#else
    float ndl = dot(n, -uLightDir);
    float diffuse = max(ndl, 0.0);
    float wrap = clamp(ndl * 0.5 + 0.5, 0.0, 1.0);  // soft terminator
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 lit = base.rgb * (ambient * (0.75 + 0.25 * wrap) + uSunColor * diffuse * shadow);
#endif
#ifdef DIM
    lit *= mix(0.35, 1.0, clamp(vParams.w, 0.0, 1.0));
#endif
    fragColor = vec4(lit, base.a);
}
)";

inline const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
}
)";

inline const char* kShadowFragment = R"(
void main() {}
)";

// See-through silhouettes: flagged instances again, only where something nearer hides them
// (the depth test is inverted), as a flat wash of their colour with a brighter rim.
inline const char* kSilhouetteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec3 vColor;
out float vRim;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(model) * aNormal);
    vRim = 1.0 - abs(dot(n, normalize(uCameraPos - world.xyz)));
    vColor = iColor.rgb;
    gl_Position = uViewProj * world;
}
)";

inline const char* kSilhouetteFragment = R"(
in vec3 vColor;
in float vRim;
out vec4 fragColor;
void main() {
    vec3 c = mix(vColor, vec3(1.0), 0.35 + 0.4 * vRim);
    fragColor = vec4(c, 0.55 + 0.3 * vRim);
}
)";

// A full-screen triangle with a vertical gradient.
inline const char* kBackgroundVertex = R"(
out float vT;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1) * 4.0 - 1.0, float(gl_VertexID & 2) * 2.0 - 1.0);
    vT = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kBackgroundFragment = R"(
in float vT;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uBottom, uTop, clamp(vT, 0.0, 1.0)), 1.0); }
)";

// Camera-facing soft discs, one instance per particle.
inline const char* kParticleVertex = R"(
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vColor = iColor;
    vec3 p = iPosSize.xyz + (uRight * vCorner.x + uUp * vCorner.y) * (iPosSize.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

inline const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb * (1.05 - 0.2 * r), a);
}
)";

// A textured quad in the object's XY plane (sprite renderers).
inline const char* kSpriteVertex = R"(
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec4 uRect;  // x0, y0, x1, y1 in object units
uniform vec4 uUv;    // u0, v0, u1, v1
out vec2 vUv;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = mix(uUv.xy, uUv.zw, c);
    gl_Position = uViewProj * (uModel * vec4(mix(uRect.xy, uRect.zw, c), 0.0, 1.0));
}
)";

inline const char* kSpriteFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec4 c = uColor * texture(uTexture, vUv);
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

}  // namespace engine::gl::detail
