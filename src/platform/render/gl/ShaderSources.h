/*
 * Keeps each program as text halves with no version line, to be completed by a prefix when the
 * program is built: SkyDome, for one, puts a precision line and kFrameBlock in front, and a CLOUDS
 * define for its cloudy sky. SHADOWS and CLOUDS switch varyings as well as code, so both halves of
 * a program must see the same defines. Meshes, sky and hills get their light and haze per vertex,
 * through fogColorToward and skyColor, which leaves their pixel halves to combine interpolated
 * values. An output's name and type must therefore change in both halves together.
 */
#pragma once
// The renderer's GLSL, kept to what GLSL ES 3.00 also offers (a phone build changes only
// the version line). Everything shares the per-frame block `Frame`.
#include <string_view>

namespace lap::gl {

// Rectangles given in window pixels (the last pass over the window and the interface layer's
// composite): uViewport is the window's size.
inline constexpr std::string_view kWindowRectVertex = R"(
layout(location = 0) in vec2 aPos;
uniform vec2 uViewport;
void main() { gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0); }
)";

// Under std140 the two matrices take 64 bytes each and the twelve vec4 16 each, 320 in all with no
// padding, so the code that fills the buffer must keep this exact order: uCameraPos starts at byte
// 128, uShadowParams at 304. Both functions expect a unit direction. Straight at the sun,
// fogColorToward goes half way to its glowing colour; at a cosine of 0.5 the cube leaves only
// about 6 percent. In skyColor both branches give uSkyHorizon at y = 0, so no seam shows there,
// and the ground haze is complete from y = -0.2 down.
inline constexpr std::string_view kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uShadowMatrix;   // world to shadow-map texture space (0..1)
    vec4 uCameraPos;      // xyz; w = seconds of game time
    vec4 uSunDir;         // towards the sun; w = shadow filter radius in map units
    vec4 uSunColor;       // colour times intensity
    vec4 uSkyAmbient;
    vec4 uGroundAmbient;
    vec4 uFogColor;
    vec4 uFogParams;      // density, fade start, draw distance, shadow distance
    vec4 uSkyZenith;
    vec4 uSkyHorizon;
    vec4 uGroundHaze;
    vec4 uHillColor;      // rgb; a = 1 when the horizon has hills
    vec4 uShadowParams;   // xyz = centre of the shadowed area; w = normal offset in metres
};

vec3 fogColorToward(vec3 dir) {
    // The air glows a little towards the sun.
    float s = max(dot(dir, uSunDir.xyz), 0.0);
    return mix(uFogColor.rgb, uFogColor.rgb * 0.6 + uSunColor.rgb * 0.45, s * s * s * 0.5);
}

vec3 skyColor(vec3 dir) {
    float y = dir.y;
    vec3 up = mix(uSkyHorizon.rgb, uSkyZenith.rgb, pow(clamp(y, 0.0, 1.0), 0.55));
    vec3 down = mix(uSkyHorizon.rgb, uGroundHaze.rgb, clamp(-y * 5.0, 0.0, 1.0));
    return y >= 0.0 ? up : down;
}
)";

// Scene meshes, drawn instanced: each instance brings its model matrix and its tint.
// Lighting is worked out per vertex (the low-poly faces are flat anyway), so a pixel costs
// one texture read, the shadow test where there are shadows, and a few multiply-adds:
// software GL spends most of a frame in the pixel shader.
inline constexpr std::string_view kMeshVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
in vec4 aTint;
uniform vec4 uSurface;   // specular, shininess, reflectivity, emission
uniform vec4 uUvParams;  // x = repeats per metre, y = 1 to map by world position, z = 1 double-sided
// The pixel's colour is texture * vA + vB, plus sunlight * (texture * vC + vD) where the
// shadow map says the sun reaches; the fog is already folded into all four.
out vec2 vUv;
out vec4 vA;  // a: alpha
out vec3 vB;
#ifdef SHADOWS
out vec3 vC;
out vec3 vD;
out vec4 vShadowPos;  // xyz in the shadow map; w: how much the map counts (fades out far away)
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 wp = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation times a scale (mirrors included) without an inverse.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    vec3 toCam = uCameraPos.xyz - wp.xyz;
    float dist = length(toCam);
    vec3 v = toCam / max(dist, 0.0001);
    if (uUvParams.z > 0.5 && dot(n, v) < 0.0) n = -n;

    vec4 tint = clamp(aColor, 0.0, 1.0) * aTint;
    vec3 l = uSunDir.xyz;
    float ndl = dot(n, l);
    vec3 ambient = mix(uGroundAmbient.rgb, uSkyAmbient.rgb, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float shine = ndl > 0.0 ? uSurface.x * pow(max(dot(n, h), 0.0), uSurface.y) : 0.0;
    vec3 amb = tint.rgb * ambient;
    vec3 sun = tint.rgb * uSunColor.rgb * max(ndl, 0.0);  // multiplies the texture
    vec3 sp = uSunColor.rgb * shine;                       // adds
    vec3 env = vec3(0.0);
    if (uSurface.z > 0.0) {
        float f = 1.0 - max(dot(n, v), 0.0);
        float k = uSurface.z * (0.25 + 0.75 * f * f * f);
        vec3 sky = skyColor(reflect(-v, n));
        amb *= 1.0 - k;
        sun *= 1.0 - k;
        env = sky * (k * 0.55);
        sp += sky * (k * 0.45);
    }
    amb = mix(amb, tint.rgb, uSurface.w);
    sun *= 1.0 - uSurface.w;
    sp *= 1.0 - uSurface.w;
    float fd = uFogParams.x * dist;
    float fog = max(1.0 - exp(-fd * fd), smoothstep(uFogParams.y, uFogParams.z, dist));
    float clear = 1.0 - fog;
    vec3 fogc = fogColorToward(-v) * fog;
#ifdef SHADOWS
    vA = vec4(amb * clear, tint.a);
    vB = env * clear + fogc;
    vC = sun * clear;
    vD = sp * clear;
    float fade = clamp((uFogParams.w - dist) / (0.25 * uFogParams.w), 0.0, 1.0);
    vShadowPos = vec4((uShadowMatrix * vec4(wp.xyz + n * uShadowParams.w, 1.0)).xyz, fade);
#else
    vA = vec4((amb + sun) * clear, tint.a);
    vB = (env + sp) * clear + fogc;
#endif
    vec3 an = abs(n);
    vec2 worldUv = an.y >= max(an.x, an.z) ? wp.xz : (an.x >= an.z ? wp.zy : wp.xy);
    vUv = mix(aUv, worldUv, uUvParams.y) * uUvParams.x;
    gl_Position = uViewProj * wp;
}
)";

inline constexpr std::string_view kMeshFragment = R"(
in vec2 vUv;
in vec4 vA;
in vec3 vB;
#ifdef SHADOWS
in vec3 vC;
in vec3 vD;
in vec4 vShadowPos;
uniform highp sampler2DShadow uShadowMap;
#endif
uniform sampler2D uAlbedo;
out vec4 oColor;

void main() {
    vec4 t = texture(uAlbedo, vUv);
    vec3 c = t.rgb * vA.rgb + vB;
#ifdef SHADOWS
    float lit = 1.0;
    vec3 p = vShadowPos.xyz;
    if (vShadowPos.w > 0.0 && all(lessThan(abs(p.xy - 0.5), vec2(0.5)))) {
        float r = uSunDir.w;
#if SHADOW_TAPS >= 4
        float s = texture(uShadowMap, vec3(p.xy + vec2(-r, -0.4 * r), p.z));
        s += texture(uShadowMap, vec3(p.xy + vec2(r, 0.4 * r), p.z));
        s += texture(uShadowMap, vec3(p.xy + vec2(-0.4 * r, r), p.z));
        s += texture(uShadowMap, vec3(p.xy + vec2(0.4 * r, -r), p.z));
        s *= 0.25;
#elif SHADOW_TAPS >= 2
        float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5 * r, 0.25 * r), p.z));
        s += texture(uShadowMap, vec3(p.xy + vec2(0.5 * r, -0.25 * r), p.z));
        s *= 0.5;
#else
        float s = texture(uShadowMap, p);
#endif
        lit = mix(1.0, s, vShadowPos.w);
    }
    c += (t.rgb * vC + vD) * lit;
#endif
    oColor = vec4(c, t.a * vA.a);
}
)";

// Takes the same per-instance matrix columns as kMeshVertex but needs nothing from the frame
// block. A shadow map drawn with it lines up with the lookup in kMeshFragment only if
// uLightViewProj is the transform behind uShadowMatrix, before the latter's move to 0..1. The
// normal offset is applied at lookup, not here.
inline constexpr std::string_view kDepthVertex = R"(
in vec3 aPosition;
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)); }
)";

// Depth is written from gl_Position without any help from the shader, so the body can stay empty;
// GLSL ES still wants a fragment shader in the program. No texture is read, so a see-through texel
// counts as solid in the depth.
inline constexpr std::string_view kDepthFragment = R"(
void main() {}
)";

// The sky: a dome of directions around the camera, coloured per vertex; drawn after the
// opaque scene on the far plane, so only uncovered pixels pay for it.
inline constexpr std::string_view kSkyVertex = R"(
in vec3 aPosition;
uniform mat4 uSkyViewProj;  // the camera's turn and lens, no position
out vec3 vColor;
#ifdef CLOUDS
out vec3 vCloudUv;  // xy: texture position, z: cloud strength
#endif
void main() {
    vec3 dir = normalize(aPosition);
    vec3 c = skyColor(dir);
    float sd = max(dot(dir, uSunDir.xyz), 0.0);
    float sd2 = sd * sd;
    float sd4 = sd2 * sd2;
    c += uSunColor.rgb * (sd4 * sd4 * sd4 * 0.22);
    // Haze on the horizon, the same colour the far landscape fades into.
    c = mix(c, fogColorToward(dir), exp(-abs(dir.y) * 14.0) * 0.85);
    // The dome's lowest ring meets the plain haze the frame was cleared to.
    vColor = aPosition.y < -0.29 ? uGroundHaze.rgb : c;
#ifdef CLOUDS
    vCloudUv = vec3(dir.xz / (max(dir.y, 0.0) + 0.06) * 0.16 + vec2(uCameraPos.w * 0.003, 0.0),
                    smoothstep(0.0, 0.15, dir.y));
#endif
    gl_Position = (uSkyViewProj * vec4(dir, 1.0)).xyww;
}
)";

// Cloud strength falls to 0 at the horizon, and the threshold saves the texture read where no
// cloud could be seen. The blend weight is the product of three factors: cloud alpha 0.5 at full
// strength with uCloudColor.a = 0.6 gives 0.3. The clear variant has neither cloud uniform, which
// is why SkyDome sets them only when the cloud amount is above 0.
inline constexpr std::string_view kSkyFragment = R"(
in vec3 vColor;
#ifdef CLOUDS
in vec3 vCloudUv;
uniform sampler2D uClouds;
uniform vec4 uCloudColor;  // rgb; a: how much of the sky the clouds may cover
#endif
out vec4 oColor;
void main() {
    vec3 c = vColor;
#ifdef CLOUDS
    if (vCloudUv.z > 0.002) {
        vec4 cl = texture(uClouds, vCloudUv.xy);
        c = mix(c, uCloudColor.rgb * cl.rgb, cl.a * vCloudUv.z * uCloudColor.a);
    }
#endif
    oColor = vec4(c, 1.0);
}
)";

// Two rings of low hills on the horizon, in the sky's space: just in front of the far
// plane, so the sky drawn after them skips their pixels.
inline constexpr std::string_view kHillsVertex = R"(
in vec3 aPosition;
in vec4 aColor;  // r: 1 for the nearer ring; g: 0 at the foot, 1 on the ridge
uniform mat4 uSkyViewProj;
out vec3 vColor;
void main() {
    vec3 dir = normalize(aPosition);
    vec3 fogc = fogColorToward(dir);
    vec3 hill = uHillColor.rgb * mix(1.0, 0.82, aColor.r) * mix(0.92, 1.05, aColor.g);
    vColor = mix(hill, fogc, mix(0.72, 0.48, aColor.r));
    vec4 p = uSkyViewProj * vec4(dir, 1.0);
    gl_Position = vec4(p.xy, p.w * 0.99999, p.w);
}
)";

// The hills are opaque because their haze is already mixed in per vertex: 72 percent fog colour
// for the farther ring, 48 percent for the nearer one.
inline constexpr std::string_view kHillsFragment = R"(
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// A soft-edged quad: the shadow blobs under the cars (a rounded rectangle) and the sun
// (a disc with a glow).
inline constexpr std::string_view kSoftQuadVertex = R"(
in vec3 aPosition;
in vec2 aUv;
uniform mat4 uModel;
out vec2 vUv;
void main() {
    vUv = aUv * 2.0 - 1.0;
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

// The distance d reaches 1 where the shape ends, and alpha falls from full at uShape.x to nothing
// there. For the rounded rectangle that is at about 0.89 along an axis but 0.79 in both x and y on
// the diagonal, where a circle of radius 0.89 would stop at 0.63; this is what keeps the corners
// fairly square. The disc uses the plain length, so it touches the middle of each side and leaves
// the corners clear. uShape.x must stay below 1, as smoothstep is undefined when its edges meet.
inline constexpr std::string_view kSoftQuadFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform vec2 uShape;  // x: edge softness start (0..1); y: 1 for a disc, 0 for a rounded rectangle
out vec4 oColor;
void main() {
    vec2 q = vUv;
    float box = length(q * q * q * q + q * q) * 0.7;
    float d = mix(box, length(q), uShape.y);
    oColor = vec4(uColor.rgb, uColor.a * (1.0 - smoothstep(uShape.x, 1.0, d)));
}
)";

// Positions are already in world space, so there is no model matrix; uViewProj comes from the
// frame block, which must be in the prefix.
inline constexpr std::string_view kLineVertex = R"(
in vec3 aPosition;
in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// uAlpha fades a whole batch without touching its vertices: a vertex alpha of 0.5 with uAlpha =
// 0.5 gives 0.25. The colour is not multiplied by alpha, so it suits GL_SRC_ALPHA blending and the
// fade shows only with blending on.
inline constexpr std::string_view kLineFragment = R"(
in vec4 vColor;
uniform float uAlpha;
out vec4 oColor;
void main() { oColor = vec4(vColor.rgb, vColor.a * uAlpha); }
)";

}  // namespace lap::gl
