/*
 * Keeps one offscreen framebuffer with a colour texture and a depth buffer. ensure() comes first
 * and must return true; bind() then directs drawing into it, and the texture can be sampled
 * afterwards. The stored size doubles as the record of the last attempt, which is how both a
 * finished target and a refused one are recognised.
 */
#include "platform/render/gl/RearViewTarget.h"

#include "platform/core/Log.h"

namespace lap::gl {

bool RearViewTarget::ensure(int width, int height) {
    // After a refusal the size is kept while fbo_ is 0, so asking for the same size again returns
    // false without touching GL.
    if (width == width_ && height == height_) return fbo_ != 0;
    release();
    width_ = width;
    height_ = height;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One level only: a mipmapped filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        if (!failed_) log::warning("renderer: no framebuffer for the rear-view mirror");
        failed_ = true;
        // release() zeroes the size, so it is saved across the call.
        int w = width_, h = height_;
        release();
        width_ = w;  // not tried again at this size
        height_ = h;
        return false;
    }
    return true;
}

// Zeroing the names makes a second call harmless and the next ensure() build afresh.
void RearViewTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = texture_ = depth_ = 0;
    width_ = height_ = 0;
}

void RearViewTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

}  // namespace lap::gl
