#include "platform/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <future>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/ui/UiLayout.h"

namespace lap {

namespace {

const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// The version line comes from the shared program builder.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aStyle;
layout(location = 6) in vec4 aColor2;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out vec4 vStyle;
out vec4 vColor2;
void main() {
    vUv = aUv; vColor = aColor; vLocal = aLocal; vShape = aShape; vStyle = aStyle; vColor2 = aColor2;
    gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are rounded boxes measured by their signed distance in pixels, so edges, corners,
// outlines and shadows are all smooth at any size; text reads the font's distance field.
const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in vec4 vStyle;
in vec4 vColor2;
uniform sampler2D uTex;
out vec4 fragColor;
float roundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
}
// Outline colour over the fill in a band just inside the edge.
vec4 withOutline(vec4 fill, float inside, float width) {
    if (width <= 0.0) return fill;
    float band = clamp(width + 0.5 - inside, 0.0, 1.0);
    float a = vColor2.a * band;
    float outA = a + fill.a * (1.0 - a);
    vec3 rgb = outA > 0.0 ? (vColor2.rgb * a + fill.rgb * fill.a * (1.0 - a)) / outA : fill.rgb;
    return vec4(rgb, outA);
}
void main() {
    int shade = int(vStyle.z + 0.5);
    vec4 c;
    if (shade == 0 || shade == 2) {
        float d = roundBox(vLocal, vShape.xy, vShape.z);
        float cover = clamp(0.5 - d, 0.0, 1.0);
        vec4 fill = vColor;
        if (shade == 2) fill *= texture(uTex, vUv);
        c = withOutline(fill, -d, vStyle.x);
        c.a *= cover;
    } else if (shade == 1) {
        float d = roundBox(vLocal, vShape.xy, vShape.z);
        c = vColor;
        c.a *= 1.0 - smoothstep(-vStyle.y, vStyle.y, d);
    } else {
        float field = (texture(uTex, vUv).r * 255.0 - 128.0) / vStyle.w;  // bake pixels
        float d = field * vShape.w;                                       // screen pixels
        if (shade == 3) {
            float fill = clamp(d + 0.5, 0.0, 1.0);
            float edge = clamp(d + vStyle.x + 0.5, 0.0, 1.0);
            if (vStyle.x > 0.0) {
                float a = vColor.a * fill;
                float outA = a + vColor2.a * edge * (1.0 - a);
                vec3 rgb = outA > 0.0 ? (vColor.rgb * a + vColor2.rgb * vColor2.a * edge * (1.0 - a)) / outA : vColor.rgb;
                c = vec4(rgb, outA);
            } else {
                c = vec4(vColor.rgb, vColor.a * fill);
            }
        } else {
            c = vColor;
            c.a *= smoothstep(-vStyle.y, vStyle.y, d + vStyle.x);
        }
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace

UiRenderer::UiRenderer()
    : mesh_(&bold_, &regular_, [this](const std::string& n) { return texture(n); }) {}
UiRenderer::~UiRenderer() = default;  // GL objects go in shutdown(), while a context exists

bool UiRenderer::preloadFonts() {
    auto regular = std::async(std::launch::async, [this] {
        return regular_.loaded() || regular_.load(std::string(kFontDir) + "DejaVuSans.ttf");
    });
    bool bold = bold_.loaded() || bold_.load(std::string(kFontDir) + "DejaVuSans-Bold.ttf");
    return regular.get() && bold;
}

bool UiRenderer::init() {
    if (program_) return true;
    if (!bold_.loaded() && !bold_.load(std::string(kFontDir) + "DejaVuSans-Bold.ttf")) return false;
    if (!regular_.loaded() && !regular_.load(std::string(kFontDir) + "DejaVuSans.ttf"))
        return false;
    auto program = std::make_unique<gl::Program>();
    std::string error;
    if (!program->build(kVertex, kFragment, "", &error)) {
        log::error("interface shader: " + error);
        return false;
    }
    program_ = std::move(program);
    uViewport_ = program_->uniform("uViewport");
    uTex_ = program_->uniform("uTex");

    GLint prevVao = 0, prevVbo = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevVbo);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    auto attrib = [](GLuint index, GLint n, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(UiVertex, pos));
    attrib(1, 2, offsetof(UiVertex, uv));
    attrib(2, 4, offsetof(UiVertex, color));
    attrib(3, 2, offsetof(UiVertex, local));
    attrib(4, 4, offsetof(UiVertex, shape));
    attrib(5, 4, offsetof(UiVertex, style));
    attrib(6, 4, offsetof(UiVertex, color2));
    glBindVertexArray(GLuint(prevVao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(prevVbo));

    boldTex_ = uploadFont(bold_);
    regularTex_ = uploadFont(regular_);
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

unsigned UiRenderer::uploadFont(const FontAtlas& f) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.width(), f.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 f.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Bilinear only: a distance field must not be averaged across glyphs by mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

void UiRenderer::registerTexture(const std::string& name, TexturePtr texture) {
    named_[name] = std::move(texture);
}

TexturePtr UiRenderer::texture(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
}

unsigned UiRenderer::textureFor(const UiTextureSlot& slot) {
    switch (slot.kind) {
        case UiTextureSlot::None:
            return whiteTex_;
        case UiTextureSlot::BoldFont:
            return boldTex_;
        case UiTextureSlot::RegularFont:
            return regularTex_;
        case UiTextureSlot::Image:
            break;
    }
    const Texture* t = slot.image.get();
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->rgba.size() < size_t(t->width) * size_t(t->height) * 4)
        return whiteTex_;
    GpuTexture& g = textures_[t];
    if (g.source.expired() && g.id) {
        // A new texture at the address of one that was freed: start over.
        glDeleteTextures(1, &g.id);
        g = GpuTexture{};
    }
    bool fresh = g.id == 0;
    if (fresh) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (fresh || g.revision != t->revision) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->rgba.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.revision = t->revision;
        g.source = slot.image;
        g.repeat = !t->repeat;  // forces the wrap mode below
    }
    if (g.repeat != t->repeat) {
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.repeat = t->repeat;
    }
    return g.id;
}

void UiRenderer::draw(Engine& engine, int fbWidth, int fbHeight) {
    stats_ = {};
    if (!program_ || fbWidth <= 0 || fbHeight <= 0) return;
    // Textures of destroyed images go with them.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    mesh_.build(UiLayout::build(engine, fbWidth, fbHeight));
    if (mesh_.vertices().empty()) return;

    // Save what this pass changes.
    GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
              cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint srcRgb, dstRgb, srcA, dstA, prog, vao, vbo, tex, active, viewport[4];
    GLboolean depthMask;
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
    glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &vbo);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);

    glViewport(0, 0, fbWidth, fbHeight);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    program_->use();
    glUniform2f(uViewport_, float(fbWidth), float(fbHeight));
    glUniform1i(uTex_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = mesh_.vertices().size() * sizeof(UiVertex);
    if (bytes > vboCapacity_) {
        vboCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), mesh_.vertices().data());
    for (const UiDrawCommand& cmd : mesh_.commands()) {
        glBindTexture(GL_TEXTURE_2D, textureFor(cmd.texture));
        glDrawArrays(GL_TRIANGLES, cmd.first, cmd.count);
        ++stats_.drawCalls;
    }
    stats_.quads = mesh_.quads();
    mesh_.clear();  // holds no texture past this frame: the next one frees those the game dropped

    glBindTexture(GL_TEXTURE_2D, GLuint(tex));
    glActiveTexture(GLenum(active));
    glBindVertexArray(GLuint(vao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(vbo));
    glUseProgram(GLuint(prog));
    glBlendFuncSeparate(GLenum(srcRgb), GLenum(dstRgb), GLenum(srcA), GLenum(dstA));
    if (!blend) glDisable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    glDepthMask(depthMask);
    if (cull) glEnable(GL_CULL_FACE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void UiRenderer::shutdown() {
    if (!program_) return;
    for (auto& [t, g] : textures_) glDeleteTextures(1, &g.id);
    textures_.clear();
    GLuint texs[3] = {boldTex_, regularTex_, whiteTex_};
    glDeleteTextures(3, texs);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    program_.reset();
    vao_ = vbo_ = boldTex_ = regularTex_ = whiteTex_ = 0;
    vboCapacity_ = 0;
}

}  // namespace lap
