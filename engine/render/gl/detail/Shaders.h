#pragma once
// Private to the GL back end: the scene's shader sources.

namespace engine::gl::detail {

// Per-vertex: position, normal, uv, colour. Per-instance: model matrix, colour, the named
// material values (fill, player, enemy, selected), flags (kind bits, mesh floor, mesh height),
// the two pole colours.
inline const char* kLitVertex = R"(#version 330 core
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
layout(location = 11) in vec4 iPlayerColor;
layout(location = 12) in vec4 iEnemyColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vParams;
flat out int vKind;
out float vHeight;
out vec4 vLight;
out vec3 vPlayerColor;
out vec3 vEnemyColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(transpose(inverse(mat3(model))) * aNormal);
    vColor = iColor * aColor;
    vParams = iParams;
    vKind = int(iFlags.x + 0.5);
    vHeight = iFlags.z > 0.0 ? (aPos.y - iFlags.y) / iFlags.z : 0.0;
    vLight = uLightViewProj * world;
    vPlayerColor = iPlayerColor.rgb;
    vEnemyColor = iEnemyColor.rgb;
    gl_Position = uViewProj * world;
}
)";

inline const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
flat in int vKind;
in float vHeight;
in vec4 vLight;
in vec3 vPlayerColor;
in vec3 vEnemyColor;
uniform vec3 uLightDir;      // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPos;
uniform float uTime;
uniform int uShadows;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float Shadow(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - abs(dot(n, uLightDir));
    p.z -= 0.0015 + 0.004 * slope;
    // Four bilinear comparisons: a soft 3x3-texel penumbra for the price of four taps.
    vec2 o = vec2(uShadowTexel * 0.75);
    float s = texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z));
    return s * 0.25;
}

void main() {
    vec4 base = vColor;
    vec3 n = normalize(vNormal);
    if ((vKind & 1) != 0 && vHeight > vParams.x + 0.0005) {
        // Lost castle health: drained to a dark stone grey.
        float grey = dot(base.rgb, vec3(0.299, 0.587, 0.114));
        base.rgb = mix(vec3(grey), base.rgb, 0.15) * 0.45;
    }
    if ((vKind & 2) != 0) {
        if (vHeight < vParams.y) base.rgb = vPlayerColor;
        else if (vHeight > vParams.z) base.rgb = vEnemyColor;
    }
    if ((vKind & 4) != 0) {
        // Water: two travelling ripples bend the normal and move a sparkle over the surface.
        vec2 q = vWorld.xz;
        float w1 = sin(q.x * 0.9 + uTime * 1.3) * cos(q.y * 0.7 - uTime * 0.9);
        float w2 = sin((q.x - q.y) * 1.9 - uTime * 1.7);
        n = normalize(n + vec3(w1 * 0.05 + w2 * 0.025, 0.0, w2 * 0.05 - w1 * 0.02));
        vec3 v = normalize(uCameraPos - vWorld);
        float spec = pow(max(dot(reflect(uLightDir, n), v), 0.0), 24.0);
        base.rgb = base.rgb * (0.94 + 0.06 * w1 + 0.03 * w2) + vec3(spec * 0.35);
    }
    vec3 lit;
    if ((vKind & 8) != 0) {
        lit = base.rgb;
    } else {
        float ndl = dot(n, -uLightDir);
        float diffuse = max(ndl, 0.0);
        float wrap = clamp(ndl * 0.5 + 0.5, 0.0, 1.0);  // soft terminator
        vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
        float shadow = Shadow(n);
        lit = base.rgb * (ambient * (0.75 + 0.25 * wrap) + uSunColor * diffuse * shadow);
    }
    if ((vKind & 16) != 0) lit *= mix(0.35, 1.0, clamp(vParams.w, 0.0, 1.0));
    fragColor = vec4(lit, base.a);
}
)";

inline const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 10) in vec4 iFlags;
uniform mat4 uLightViewProj;
void main() {
    if ((int(iFlags.x + 0.5) & 32) != 0) { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); return; }
    gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
}
)";

inline const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// See-through silhouettes: flagged instances again, only where something nearer hides them
// (the depth test is inverted), as a flat wash of their colour with a brighter rim.
inline const char* kSilhouetteVertex = R"(#version 330 core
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

inline const char* kSilhouetteFragment = R"(#version 330 core
in vec3 vColor;
in float vRim;
out vec4 fragColor;
void main() {
    vec3 c = mix(vColor, vec3(1.0), 0.35 + 0.4 * vRim);
    fragColor = vec4(c, 0.55 + 0.3 * vRim);
}
)";

// A full-screen triangle with a vertical gradient.
inline const char* kBackgroundVertex = R"(#version 330 core
out float vT;
void main() {
    vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
    vT = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kBackgroundFragment = R"(#version 330 core
in float vT;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uBottom, uTop, clamp(vT, 0.0, 1.0)), 1.0); }
)";

// Camera-facing soft discs, one instance per particle.
inline const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1) * 2.0 - 1.0;
    vColor = iColor;
    vec3 p = iPosSize.xyz + (uRight * vCorner.x + uUp * vCorner.y) * (iPosSize.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

inline const char* kParticleFragment = R"(#version 330 core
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
inline const char* kSpriteVertex = R"(#version 330 core
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec4 uRect;  // x0, y0, x1, y1 in object units
uniform vec4 uUv;    // u0, v0, u1, v1
out vec2 vUv;
void main() {
    vec2 c = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
    vUv = mix(uUv.xy, uUv.zw, c);
    gl_Position = uViewProj * (uModel * vec4(mix(uRect.xy, uRect.zw, c), 0.0, 1.0));
}
)";

inline const char* kSpriteFragment = R"(#version 330 core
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
