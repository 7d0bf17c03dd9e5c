/*
 * Owns the framebuffers the scene and the sun's shadow are drawn into, and the step that brings
 * the scene to the window. For the scene, ensure() picks the window itself, a texture-backed
 * target or a multisampled one with a resolve texture; bind() precedes drawing and present()
 * follows it. present() either copies the picture across or, given a layer, combines the two with
 * shader programs that startProgram() and finishProgram() must have built. The shadow map is a
 * depth texture with its own framebuffer, written first and sampled later.
 */
#include "platform/render/gl/RenderTargets.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/gl/ShaderSources.h"

namespace lap::gl {

namespace {

// With samples at 0 this makes ordinary storage. Attachments of one framebuffer must agree on
// their sample count, so colour and depth are made with the same value.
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

// A texture the last pass reads with bilinear filtering.
GLuint filteredTexture(int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Null reserves the storage without filling it; the contents are undefined until something is
    // drawn or resolved into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // There is just level 0, and saying so keeps the texture complete whatever the minifying
    // filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// Each window pixel takes the layer over the scene, which the filtered
// read scales up. The layer's colours are already multiplied by its alpha. Where the layer
// is clear only the scene is read.
const char* kSceneOnlyFragment = R"(
uniform sampler2D uScene;
uniform vec2 uToScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, gl_FragCoord.xy * uToScene).rgb, 1.0); }
)";
// The layer has the window's size, so it is fetched pixel for pixel without filtering. A layer
// pixel of (0.5, 0, 0) with alpha 0.5 over a green scene (0, 1, 0) gives (0.5, 0.5, 0).
const char* kComposeFragment = R"(
uniform sampler2D uScene;
uniform sampler2D uLayer;
uniform vec2 uToScene;
out vec4 fragColor;
void main() {
    vec4 top = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0);
    vec3 scene = texture(uScene, gl_FragCoord.xy * uToScene).rgb;
    fragColor = vec4(top.rgb + scene * (1.0 - top.a), 1.0);
}
)";

// Checks the framebuffer bound at the moment, so the caller binds and attaches first and does its
// own cleanup on false.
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

// Does nothing when size, samples and mode are unchanged, so it can be called each frame.
// Otherwise the old buffers go before new ones are made, and framebuffer 0 is left bound.
void SceneTarget::ensure(int w, int h, int samples, bool direct) {
    if (samples > 0) {
        if (maxSamples_ < 0) {  // the driver's limit never changes: asked once
            GLint limit = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &limit);
            maxSamples_ = limit;
        }
        // Clamped before the comparison below: with 8 asked and a limit of 4, the stored 4 would
        // otherwise differ from 8 and the buffers would be rebuilt at each call.
        samples = std::min(samples, maxSamples_);
    }
    // A direct target has no framebuffer of its own, so fbo_ is required just for the other kind.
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
    if (samples > 0) {
        color_ = renderbuffer(GL_RGBA8, w, h, samples);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    } else {
        colorTexture_ = filteredTexture(w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_,
                               0);
    }
    depth_ = renderbuffer(GL_DEPTH24_STENCIL8, w, h, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = complete("scene");
    // Multisampled colour sits in a renderbuffer, which a shader cannot sample, so a second
    // framebuffer with a plain texture receives the resolved picture.
    if (ok && samples > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        resolveColor_ = filteredTexture(w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_,
                               0);
        ok = complete("resolve");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        // Draw straight into the window rather than into a broken target.
        release();
        direct_ = true;
    }
}

// Keeps the compose programs and their vertex buffer, which do not depend on the target's size;
// releaseProgram() frees those.
void SceneTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteTextures(1, &resolveColor_);
    fbo_ = color_ = colorTexture_ = depth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = samples_ = 0;
}

void SceneTarget::startProgram() {
    if (!compose_.valid()) compose_.start(kWindowRectVertex, kComposeFragment, "");
    if (!sceneOnly_.valid()) sceneOnly_.start(kWindowRectVertex, kSceneOnlyFragment, "");
}

// Waits for both programs. Sampler units are set here once: the scene on unit 0 and the layer on
// unit 1, as present() binds them.
bool SceneTarget::finishProgram(std::string* error) {
    if (!compose_.finish(error) || !sceneOnly_.finish(error)) return false;
    compose_.bindSampler("uScene", 0);
    compose_.bindSampler("uLayer", 1);
    sceneOnly_.bindSampler("uScene", 0);
    if (!composeVao_) {
        glGenVertexArrays(1, &composeVao_);
        glGenBuffers(1, &composeVbo_);
        glBindVertexArray(composeVao_);
        glBindBuffer(GL_ARRAY_BUFFER, composeVbo_);
        glEnableVertexAttribArray(0);
        // Two floats per corner, in window pixels. The buffer is filled in present(), since the
        // rectangles can differ from call to call.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return true;
}

void SceneTarget::releaseProgram() {
    compose_.release();
    sceneOnly_.release();
    if (composeVao_) glDeleteVertexArrays(1, &composeVao_);
    if (composeVbo_) glDeleteBuffers(1, &composeVbo_);
    composeVao_ = composeVbo_ = 0;
}

void SceneTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

// Returns at once for a direct target, whose scene is already in the window. Without a layer, or
// without a built compose program, it falls through to plain blits.
void SceneTarget::present(int fbWidth, int fbHeight, GLuint layer, const LayerRects* rects) {
    if (!fbo_) return;
    if (layer && compose_.valid()) {
        GLuint scene = colorTexture_;
        // The resolve keeps the scene's own size; scaling to the window happens in the filtered
        // texture read.
        if (samples_ > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            scene = resolveColor_;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fbWidth, fbHeight);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        if (!keepScissor_) glDisable(GL_SCISSOR_TEST);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, layer);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene);
        glBindVertexArray(composeVao_);
        glBindBuffer(GL_ARRAY_BUFFER, composeVbo_);
        const float w = float(fbWidth), h = float(fbHeight);
        // Without rects, two triangles cover the window: 12 floats, or 6 corners.
        const std::vector<float> whole = {0, 0, w, 0, w, h, 0, 0, w, h, 0, h};
        const std::vector<float>& over = rects ? rects->covered : whole;
        // Both lists share one buffer, covered corners first. With 24 floats covered and 12 clear,
        // 144 bytes are reserved; the compose program draws corners 0 to 11 and the scene-only
        // program corners 12 to 17.
        const size_t bytes = (over.size() + (rects ? rects->clear.size() : 0)) * sizeof(float);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(over.size() * sizeof(float)), over.data());
        if (rects)
            glBufferSubData(GL_ARRAY_BUFFER, GLsizeiptr(over.size() * sizeof(float)),
                            GLsizeiptr(rects->clear.size() * sizeof(float)), rects->clear.data());
        for (Program* p : {&compose_, &sceneOnly_}) {
            const bool layered = p == &compose_;
            const GLsizei first = layered ? 0 : GLsizei(over.size() / 2);
            const GLsizei count =
                GLsizei((layered ? over.size() : bytes / sizeof(float) - over.size()) / 2);
            // An empty part is skipped; without rects that is the scene-only draw.
            if (count == 0) continue;
            p->use();
            glUniform2f(p->uniform("uViewport"), w, h);
            // Dividing a pixel position by the window's size gives a 0 to 1 texture coordinate, so
            // the scene's own resolution is not needed here.
            glUniform2f(p->uniform("uToScene"), 1.0f / w, 1.0f / h);
            glDrawArrays(GL_TRIANGLES, first, count);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        return;
    }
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
    // Equal sizes copy exactly; otherwise linear filtering smooths the scaling. Multisampled
    // sources reach this line either at equal size or already resolved.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, fbWidth, fbHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A size of 0 or less frees the map and leaves texture() at 0, which the renderer takes as no
// shadows.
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
    // A lookup passes where the compared depth is no greater than the stored one, meaning nothing
    // nearer to the light was drawn there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // On failure the names return to 0, so the frame goes on without a shadow map.
    if (!complete("shadow")) release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = 0;
}

// Sets the viewport to the whole map; whoever draws next must set its own.
void ShadowMap::bindForWriting() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
}

}  // namespace lap::gl
