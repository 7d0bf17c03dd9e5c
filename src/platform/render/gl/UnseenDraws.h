#pragma once
// What the shader warm-up draws with (see ShaderWarmUp.h): draws that reach no pixel, with
// the GL state put back afterwards, and the fixed-function states the scene draws in.
#include <epoxy/gl.h>

namespace lap::gl {

// While it lives, draws reach no pixel: the scissor test is on with an empty box. It saves
// the GL state a warm-up changes and puts it all back when it goes.
class UnseenDraws {
public:
    UnseenDraws();
    ~UnseenDraws();
    UnseenDraws(const UnseenDraws&) = delete;
    UnseenDraws& operator=(const UnseenDraws&) = delete;
    // Binds a framebuffer for drawing, keeping the empty scissor box.
    static void target(GLuint framebuffer);
    // The framebuffer bound for drawing when it was made.
    GLint drawFramebuffer() const { return drawFbo_; }

private:
    static constexpr int kUnits = 4;
    GLint program_ = 0, vao_ = 0, arrayBuffer_ = 0, uniformBuffer_ = 0, drawFbo_ = 0, readFbo_ = 0,
          active_ = 0, textures_[kUnits] = {}, viewport_[4] = {}, scissorBox_[4] = {},
          blend_[4] = {}, depthFunc_ = 0, cullFace_ = 0, frontFace_ = 0;
    GLboolean blendOn_ = GL_FALSE, depthOn_ = GL_FALSE, depthMask_ = GL_TRUE, cullOn_ = GL_FALSE,
              offsetOn_ = GL_FALSE, scissorOn_ = GL_FALSE;
    GLfloat offsetFactor_ = 0, offsetUnits_ = 0, clearColor_[4] = {};
};

// The fixed-function states a program is drawn with.
struct DrawState {
    bool blend = false;  // straight alpha (source alpha, one minus source alpha)
    bool depthTest = true;
    GLenum depthFunc = GL_LESS;
    bool depthWrite = true;
    bool cull = false;  // back faces
    bool polygonOffset = false;
};
void applyState(const DrawState& s);

}  // namespace lap::gl
