/*
 * Helps tests prove that a render pass leaves GL state as it found it. A test can set the odd
 * state, take a snapshot, run the pass, take another and compare the two; a failed comparison can
 * print both as lists of numbers. All of it works on the context that is current on the calling
 * thread. The last helper returns what the odd state changed to the usual values.
 */
#pragma once
// The GL state a pass may change and must put back, read at one moment, for comparing.
#include <epoxy/gl.h>

#include <array>
#include <ostream>

namespace lap::test {

struct GlStateSnapshot {
    // take() fills 35 of these in a fixed order and the rest stay zero. A new query must fit
    // within the 40, since operator[] does not check its index.
    std::array<GLint, 40> values{};

    static GlStateSnapshot take() {
        GlStateSnapshot s;
        int i = 0;
        auto get = [&](GLenum what) {
            // glGetIntegerv writes as many values as the state has, so the buffer has room for
            // four even though one is kept.
            GLint v[4] = {};
            glGetIntegerv(what, v);
            s.values[size_t(i++)] = v[0];
        };
        auto four = [&](GLenum what) {
            GLint v[4] = {};
            glGetIntegerv(what, v);
            for (GLint x : v) s.values[size_t(i++)] = x;
        };
        auto on = [&](GLenum cap) { s.values[size_t(i++)] = glIsEnabled(cap); };
        get(GL_CURRENT_PROGRAM);
        get(GL_VERTEX_ARRAY_BINDING);
        get(GL_ARRAY_BUFFER_BINDING);
        get(GL_UNIFORM_BUFFER_BINDING);
        get(GL_DRAW_FRAMEBUFFER_BINDING);
        get(GL_READ_FRAMEBUFFER_BINDING);
        get(GL_ACTIVE_TEXTURE);
        // Texture bindings are read for the active unit, so the loop has to switch units. The old
        // one is put back afterwards, or taking a snapshot would itself change the state being
        // compared.
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (int u = 0; u < 3; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            get(GL_TEXTURE_BINDING_2D);
        }
        glActiveTexture(GLenum(active));
        four(GL_VIEWPORT);
        four(GL_SCISSOR_BOX);
        get(GL_BLEND_SRC_RGB);
        get(GL_BLEND_DST_RGB);
        get(GL_BLEND_SRC_ALPHA);
        get(GL_BLEND_DST_ALPHA);
        get(GL_DEPTH_FUNC);
        get(GL_CULL_FACE_MODE);
        get(GL_FRONT_FACE);
        get(GL_DEPTH_WRITEMASK);
        on(GL_BLEND);
        on(GL_DEPTH_TEST);
        on(GL_CULL_FACE);
        on(GL_SCISSOR_TEST);
        on(GL_POLYGON_OFFSET_FILL);
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // Kept as whole thousandths, so 0.25 becomes 250 and smaller differences are not seen.
        for (GLfloat c : clear) s.values[size_t(i++)] = GLint(c * 1000);
        return s;
    }
    bool operator==(const GlStateSnapshot& o) const { return values == o.values; }
};

inline std::ostream& operator<<(std::ostream& out, const GlStateSnapshot& s) {
    // Prints the values in the order take() stored them, which is how a differing number is traced
    // to its state.
    for (GLint v : s.values) out << v << ' ';
    return out;
}

// Sets a state unlike any a pass leaves behind, so a pass that forgets to put one back
// shows up.
inline void setUnusualGlState(int width, int height) {
    glEnable(GL_SCISSOR_TEST);
    // The size must be greater than 7 by 9: GL rejects a negative width or height and would keep
    // the old box. The scissor box and the viewport differ in every value, so mixing them up
    // shows.
    glScissor(3, 4, width - 7, height - 9);
    glViewport(1, 2, width - 3, height - 5);
    glEnable(GL_BLEND);
    // Four different factors, so a pass that restores colour and alpha with a single glBlendFunc
    // call is caught.
    glBlendFuncSeparate(GL_ONE, GL_DST_COLOR, GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glActiveTexture(GL_TEXTURE1);
}

// GL's own starting state for what setUnusualGlState changes (as a frame finds it).
inline void setUsualGlState(int width, int height) {
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // Sets the colour and alpha factors together, which undoes the separate ones above.
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glClearColor(0, 0, 0, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace lap::test
