#include "platform/render/gl/SkyDome.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/gl/ShaderSources.h"

namespace lap::gl {

namespace {

constexpr float kPi = 3.14159265f;
// Where the hills' strips start, below the horizon: the ground covers what lies lower.
constexpr float kHillFoot = -0.06f;
constexpr float kShadeFoot = -0.25f;  // where the hills' shading starts

// Elevation (as the y of a unit direction) of a ridge line at azimuth `az`.
float ridge(float az, float base, float b, float c) {
    return base + 0.030f * std::sin(az * 2.0f + b) + 0.018f * std::sin(az * 5.0f + c) +
           0.008f * std::sin(az * 13.0f + b * 2.0f);
}

struct HillVertex {
    float pos[3];
    uint8_t color[4];
};

}  // namespace

namespace {

std::string skyPrefix() {
    return "precision highp float;\n" + std::string(kFrameBlock);
}

}  // namespace

void SkyDome::startPrograms() {
    // Clear skies get their own program: the cloud layer is a texture read on half the
    // screen. A level draws with one of the two, so each is built when first drawn with.
    hills_.start(kHillsVertex, kHillsFragment, skyPrefix());
}

bool SkyDome::create(std::string* error) {
    if (!hills_.valid() && !hills_.finish(error)) return false;
    hills_.bindBlock("Frame", 0);
    buildDome();
    buildHills();
    return true;
}

Program* SkyDome::skyProgram(bool clouds) {
    Program& p = clouds ? cloudySky_ : sky_;
    if (p.valid()) return &p;
    bool& refused = clouds ? cloudyRefused_ : clearRefused_;
    if (refused) return nullptr;
    std::string error;
    if (!p.build(kSkyVertex, kSkyFragment,
                 clouds ? "#define CLOUDS 1\n" + skyPrefix() : skyPrefix(), &error)) {
        log::error("renderer: sky shader: " + error);
        refused = true;
        return nullptr;
    }
    p.bindBlock("Frame", 0);
    return &p;
}

void SkyDome::buildDome() {
    // A sphere of directions, finer near the horizon where the colours change fastest.
    const int az = 32, el = 24;
    std::vector<Vec3> pos;
    std::vector<uint32_t> idx;
    std::vector<float> rings = {kFloor};
    for (int j = 0; j <= el; ++j) {
        float t = float(j) / float(el) * 2.0f - 1.0f;  // -1 .. 1
        float y = t * std::abs(t);                     // bunch rings near y = 0
        if (y > kFloor + 0.02f) rings.push_back(y);
    }
    int ringCount = int(rings.size()) - 1;
    for (int j = 0; j <= ringCount; ++j) {
        float y = rings[size_t(j)];
        float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        for (int i = 0; i <= az; ++i) {
            float a = 2.0f * kPi * float(i) / float(az);
            pos.push_back({r * std::sin(a), y, r * std::cos(a)});
        }
    }
    for (int j = 0; j < ringCount; ++j)
        for (int i = 0; i < az; ++i) {
            uint32_t a = uint32_t(j * (az + 1) + i), b = a + 1, c = a + uint32_t(az + 1), d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    skyIndices_ = GLsizei(idx.size());
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glGenBuffers(1, &skyIbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pos.size() * sizeof(Vec3)), pos.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
}

void SkyDome::buildHills() {
    // For each ring, a strip from just below the horizon (the ground hides the rest) up to
    // its ridge line.
    std::vector<HillVertex> hv;
    const int segments = 160;
    for (int ring = 0; ring < 2; ++ring) {
        float base = ring == 0 ? 0.030f : 0.012f, b = ring == 0 ? 1.7f : 4.1f,
              c = ring == 0 ? 0.3f : 2.6f;
        float shift = ring == 0 ? 0.0f : 1.1f;
        auto dirAt = [](float a, float y) {
            float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
            return Vec3(r * std::sin(a), y, r * std::cos(a));
        };
        auto put = [&](const Vec3& d, float top) {
            hv.push_back({{d.x, d.y, d.z}, {uint8_t(ring * 255), uint8_t(top * 255), 0, 255}});
        };
        for (int i = 0; i < segments; ++i) {
            float a0 = 2.0f * kPi * float(i) / float(segments),
                  a1 = 2.0f * kPi * float(i + 1) / float(segments);
            float h0 = ridge(a0 + shift, base, b, c), h1 = ridge(a1 + shift, base, b, c);
            Vec3 f0 = dirAt(a0, kHillFoot), f1 = dirAt(a1, kHillFoot), t0 = dirAt(a0, h0),
                 t1 = dirAt(a1, h1);
            // The shading runs from the old foot well below the horizon, as it always did.
            float g0 = (kHillFoot - kShadeFoot) / (h0 - kShadeFoot),
                  g1 = (kHillFoot - kShadeFoot) / (h1 - kShadeFoot);
            // Seen from the centre (the camera) both triangles face inwards; culling is off.
            put(f0, g0), put(t0, 1), put(t1, 1);
            put(f0, g0), put(t1, 1), put(f1, g1);
        }
    }
    hillVertices_ = GLsizei(hv.size());
    glGenVertexArrays(1, &hillVao_);
    glGenBuffers(1, &hillVbo_);
    glBindVertexArray(hillVao_);
    glBindBuffer(GL_ARRAY_BUFFER, hillVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(hv.size() * sizeof(HillVertex)), hv.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(HillVertex),
                          reinterpret_cast<void*>(offsetof(HillVertex, pos)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(HillVertex),
                          reinterpret_cast<void*>(offsetof(HillVertex, color)));
    glBindVertexArray(0);
}

void SkyDome::release() {
    clearRefused_ = cloudyRefused_ = false;
    sky_.release();
    cloudySky_.release();
    hills_.release();
    GLuint vaos[] = {skyVao_, hillVao_};
    GLuint bufs[] = {skyVbo_, skyIbo_, hillVbo_};
    for (GLuint v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
    for (GLuint b : bufs)
        if (b) glDeleteBuffers(1, &b);
    skyVao_ = hillVao_ = skyVbo_ = skyIbo_ = hillVbo_ = 0;
}

void SkyDome::draw(const Mat4& skyViewProj, float cloudAmount, const Vec3& cloudColor, bool hills,
                   int cloudUnit) {
    if (!hills_.valid()) return;
    Program* sky = skyProgram(cloudAmount > 0.0f);
    if (!sky) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    if (hills) {
        // Hills first, writing depth just short of the far plane, so the sky skips them.
        hills_.use();
        glUniformMatrix4fv(hills_.uniform("uSkyViewProj"), 1, GL_FALSE,
                           glm::value_ptr(skyViewProj));
        glDepthMask(GL_TRUE);
        glBindVertexArray(hillVao_);
        glDrawArrays(GL_TRIANGLES, 0, hillVertices_);
        glDepthMask(GL_FALSE);
    }
    sky->use();
    glUniformMatrix4fv(sky->uniform("uSkyViewProj"), 1, GL_FALSE, glm::value_ptr(skyViewProj));
    if (cloudAmount > 0.0f) {
        glUniform1i(sky->uniform("uClouds"), cloudUnit);
        glUniform4f(sky->uniform("uCloudColor"), cloudColor.x, cloudColor.y, cloudColor.z,
                    cloudAmount);
    }
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(skyVao_);
    glDrawElements(GL_TRIANGLES, skyIndices_, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace lap::gl
