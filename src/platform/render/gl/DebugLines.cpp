/*
 * Turns recorded debug lines and spheres into one list of line vertices and draws that list as a
 * single batch. startProgram() begins the shader build, and create() completes it and sets up the
 * buffers. After that gather() fills verts_, and draw() uploads it, draws it twice and empties it.
 */
#include "platform/render/gl/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/ShaderSources.h"

namespace lap::gl {

void DebugLines::startProgram() {
    program_.start(kLineVertex, kLineFragment,
                   "precision highp float;\n" + std::string(kFrameBlock));
}

// A program that is already linked is kept. Otherwise finish() waits for the one startProgram()
// began, and a failure there returns before any GL buffer is made.
bool DebugLines::create(std::string* error) {
    if (!program_.valid() && !program_.finish(error)) return false;
    program_.bindBlock("Frame", 0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Slots 0 and 3 are the ones Program::start() gives to aPosition and aColor.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return true;
}

void DebugLines::release() {
    program_.release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    vao_ = vbo_ = 0;
    capacity_ = 0;
    verts_.clear();
}

void DebugLines::push(const Vec3& p, const Color& c) {
    // NaN becomes 0 first, since clamp would let it through. Adding 0.5 rounds to nearest: 0.5
    // gives 128, and 1 gives 255.5, cut to 255.
    auto u = [](float v) {
        return uint8_t(std::clamp(v != v ? 0.0f : v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    verts_.push_back({{p.x, p.y, p.z}, {u(c.r), u(c.g), u(c.b), u(c.a)}});
}

void DebugLines::gather(const DebugDraw& d) {
    for (const DebugLine& l : d.lines()) {
        push(l.from, l.color);
        push(l.to, l.color);
    }
    // One sphere adds 3 circles of 24 segments with 2 ends each, 144 vertices.
    constexpr int kSegments = 24;
    for (const DebugSphere& s : d.spheres()) {
        // Three great circles, one per axis plane.
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < kSegments; ++i) {
                auto at = [&](int k) {
                    float a = 6.2831853f * float(k) / float(kSegments);
                    float c = std::cos(a) * s.radius, n = std::sin(a) * s.radius;
                    Vec3 o = axis == 0 ? Vec3(0, c, n) : axis == 1 ? Vec3(c, 0, n) : Vec3(c, n, 0);
                    return s.center + o;
                };
                push(at(i), s.color);
                // For the last segment this is at(24), a full turn, which closes the circle.
                push(at(i + 1), s.color);
            }
    }
}

void DebugLines::draw() {
    if (verts_.empty() || !program_.valid()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = verts_.size() * sizeof(Vertex);
    // Doubling keeps reallocation rare: with 2304 bytes held and 2560 needed, the buffer grows to
    // 4608.
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts_.data());
    program_.use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lines test against the scene's depth but leave it unchanged, so they do not hide one
    // another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Hidden parts first, faint; then the visible parts at full strength.
    glDisable(GL_DEPTH_TEST);
    glUniform1f(program_.uniform("uAlpha"), 0.3f);
    glDrawArrays(GL_LINES, 0, GLsizei(verts_.size()));
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a line lying exactly on a surface pass.
    glDepthFunc(GL_LEQUAL);
    glUniform1f(program_.uniform("uAlpha"), 1.0f);
    glDrawArrays(GL_LINES, 0, GLsizei(verts_.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    verts_.clear();
}

}  // namespace lap::gl
