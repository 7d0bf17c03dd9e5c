/*
 * Lets draws reach the driver without changing a pixel or the caller's GL state. The constructor
 * records the state and closes the scissor box, target() switches framebuffers in between,
 * applyState() sets up each kind of draw, and the destructor puts the recorded state back. The
 * same context must be current from construction to destruction, and state the constructor does
 * not read is the drawing code's own to restore.
 */
#include "platform/render/gl/UnseenDraws.h"

namespace lap::gl {

UnseenDraws::UnseenDraws() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &uniformBuffer_);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_);
    // GL reports the 2D binding of the active unit only, so each unit is activated in turn; the
    // caller's active unit had to be read before this loop.
    for (int u = 0; u < kUnits; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[u]);
    }
    glActiveTexture(GLenum(active_));
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_[3]);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc_);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace_);
    glGetIntegerv(GL_FRONT_FACE, &frontFace_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offsetFactor_);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offsetUnits_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
    blendOn_ = glIsEnabled(GL_BLEND);
    depthOn_ = glIsEnabled(GL_DEPTH_TEST);
    cullOn_ = glIsEnabled(GL_CULL_FACE);
    offsetOn_ = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    scissorOn_ = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    // With an empty box the scissor test rejects every fragment, and clears are limited by it too.
    glScissor(0, 0, 0, 0);
}

UnseenDraws::~UnseenDraws() {
    auto set = [](GLenum cap, GLboolean on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    };
    glUseProgram(GLuint(program_));
    // The index buffer binding belongs to the vertex array and returns with it; the array buffer
    // binding does not, so it is restored separately.
    glBindVertexArray(GLuint(vao_));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer_));
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(uniformBuffer_));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo_));
    for (int u = 0; u < kUnits; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glBindTexture(GL_TEXTURE_2D, GLuint(textures_[u]));
    }
    glActiveTexture(GLenum(active_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    glBlendFuncSeparate(GLenum(blend_[0]), GLenum(blend_[1]), GLenum(blend_[2]), GLenum(blend_[3]));
    glDepthFunc(GLenum(depthFunc_));
    glCullFace(GLenum(cullFace_));
    glFrontFace(GLenum(frontFace_));
    glDepthMask(depthMask_);
    glPolygonOffset(offsetFactor_, offsetUnits_);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    set(GL_BLEND, blendOn_);
    set(GL_DEPTH_TEST, depthOn_);
    set(GL_CULL_FACE, cullOn_);
    set(GL_POLYGON_OFFSET_FILL, offsetOn_);
    set(GL_SCISSOR_TEST, scissorOn_);
}

void UnseenDraws::target(GLuint framebuffer) {
    // This target sets both the draw and the read binding, which is why the constructor keeps the
    // two apart.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
}

// Sets each switch outright, on or off, so the result does not depend on the draw before. The
// polygon offset amounts are left to the caller, and the blend factors stay as they were when
// blending is off.
void applyState(const DrawState& s) {
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (s.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(s.depthFunc);
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    glCullFace(GL_BACK);
    if (s.cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (s.polygonOffset)
        glEnable(GL_POLYGON_OFFSET_FILL);
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace lap::gl
