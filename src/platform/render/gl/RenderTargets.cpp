#include "platform/render/gl/RenderTargets.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace lap::gl {

namespace {

GLuint renderbuffer(GLenum format, int w, int h, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return rb;
}

bool complete(const char* what) {
    GLenum s = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (s != GL_FRAMEBUFFER_COMPLETE) {
        log::error(std::string("renderer: ") + what + " framebuffer incomplete (" +
                   std::to_string(s) + ")");
        return false;
    }
    return true;
}

}  // namespace

void SceneTarget::ensure(int w, int h, int samples, bool direct) {
    if (samples > 0) {
        if (maxSamples_ < 0) {  // the driver's limit never changes: asked once
            GLint limit = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &limit);
            maxSamples_ = limit;
        }
        samples = std::min(samples, maxSamples_);
    }
    if (w == width_ && h == height_ && samples == samples_ && direct == direct_ && (direct || fbo_))
        return;
    release();
    width_ = w;
    height_ = h;
    samples_ = samples;
    direct_ = direct;
    if (direct) return;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    color_ = renderbuffer(GL_RGBA8, w, h, samples);
    depth_ = renderbuffer(GL_DEPTH24_STENCIL8, w, h, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = complete("scene");
    if (ok && samples > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        resolveColor_ = renderbuffer(GL_RGBA8, w, h, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor_);
        ok = complete("resolve");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        // Draw straight into the window rather than into a broken target.
        release();
        direct_ = true;
    }
}

void SceneTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    fbo_ = color_ = depth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = samples_ = 0;
}

void SceneTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void SceneTarget::present(int fbWidth, int fbHeight) const {
    if (!fbo_) return;
    GLuint src = fbo_;
    if (samples_ > 0 && (width_ != fbWidth || height_ != fbHeight)) {
        // A multisampled picture resolves only at its own size; scale in a second copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        src = resolveFbo_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool same = width_ == fbWidth && height_ == fbHeight;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, fbWidth, fbHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::ensure(int size) {
    if (size == size_ && texture_) return;
    release();
    if (size <= 0) return;
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Hardware comparison with linear filtering: each tap is already a 2x2 soft test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (!complete("shadow")) release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = 0;
}

void ShadowMap::bindForWriting() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
}

}  // namespace lap::gl
