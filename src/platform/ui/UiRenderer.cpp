/*
 * Draws the interface by keeping it in an off-screen layer and redrawing only what changed. draw
 * builds the mesh, digests each quad, compares the digests with those last shown, redraws the
 * differing boxes, and then lays the covered tiles over the scene or hands layer and tiles to a
 * presenter that combines them itself. If the layer cannot be made, the quads go straight to the
 * screen. Until init has succeeded, draw and warmUp do no drawing, and shutdown needs the GL
 * context still alive.
 */
#include "platform/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <future>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/ShaderSources.h"
#include "platform/render/gl/ShaderWarmUp.h"
#include "platform/render/gl/SurfaceTextures.h"
#include "platform/render/gl/UnseenDraws.h"
#include "platform/ui/UiLayout.h"

namespace lap {

namespace {

// File names are joined straight onto this, so the trailing slash is needed.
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

// Lays the kept interface layer over the screen: its colours are already multiplied by
// their alpha, so it goes on with (1, 1 - alpha).
const char* kShowFragment = R"(
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

// What the interface pass changes, saved before it and put back after.
struct GlState {
    // These flags and the values below are read on construction, so the object must exist before
    // the pass changes anything.
    GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
              cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint srcRgb = 0, dstRgb = 0, srcA = 0, dstA = 0, prog = 0, vao = 0, vbo = 0, tex = 0,
          active = 0, drawFbo = 0, viewport[4] = {}, scissorBox[4] = {};
    GLfloat clearColor[4] = {};
    GLboolean depthMask = GL_TRUE;

    GlState() {
        glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
        glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &vbo);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        // The pass binds its textures on unit 0, so that unit's binding is the one to save; the
        // caller's active unit has been noted just before. Unit 0 stays active, and the drawing
        // code counts on it.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    }
    void restore() const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
        // Must come while unit 0 is still active: after the next call the texture would land on
        // the caller's unit instead.
        glBindTexture(GL_TEXTURE_2D, GLuint(tex));
        glActiveTexture(GLenum(active));
        glBindVertexArray(GLuint(vao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(vbo));
        glUseProgram(GLuint(prog));
        glBlendFuncSeparate(GLenum(srcRgb), GLenum(dstRgb), GLenum(srcA), GLenum(dstA));
        // The pass turns blending on and the other three tests off, so each needs undoing in one
        // direction only.
        if (!blend) glDisable(GL_BLEND);
        if (depth) glEnable(GL_DEPTH_TEST);
        glDepthMask(depthMask);
        if (cull) glEnable(GL_CULL_FACE);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
};

constexpr int kTile = 16;  // the layer is laid over whole tiles of this many pixels

// Folds bytes into a running digest, eight at a time, then the rest singly: 20 bytes are two words
// and four bytes. The shift brings high bits down, since multiplying only carries changes upwards.
// memcpy reads each word whatever the alignment of the data.
uint64_t mixWords(uint64_t h, const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (size_t i = bytes & ~size_t(7); i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace

// The mesh builder holds the addresses of both fonts and a lookup bound to this object, so a
// renderer must stay where it was made.
UiRenderer::UiRenderer()
    : mesh_(&bold_, &regular_, [this](const std::string& n) { return texture(n); }) {}
UiRenderer::~UiRenderer() = default;  // GL objects go in shutdown(), while a context exists

// Loads the two fonts side by side, regular on another thread and bold on this one, each into its
// own atlas. An atlas already loaded is left as it is.
bool UiRenderer::preloadFonts() {
    auto regular = std::async(std::launch::async, [this] {
        return regular_.loaded() ||
               regular_.load(std::string(kFontDir) + "DejaVuSans.ttf", 1024, fontCacheDir_);
    });
    bool bold = bold_.loaded() ||
                bold_.load(std::string(kFontDir) + "DejaVuSans-Bold.ttf", 1024, fontCacheDir_);
    // get() is evaluated first and waits, so the other thread is done with its atlas whatever
    // became of the bold font.
    return regular.get() && bold;
}

// program_ marks a finished start: it is set only once both fonts have pixels and the shader has
// built. A failure before that leaves it empty, so init can be called again.
bool UiRenderer::init() {
    if (program_) return true;
    // The pixels are gone once uploaded: a renderer started again reads them again.
    if (!bold_.hasPixels() &&
        !bold_.load(std::string(kFontDir) + "DejaVuSans-Bold.ttf", 1024, fontCacheDir_))
        return false;
    if (!regular_.hasPixels() &&
        !regular_.load(std::string(kFontDir) + "DejaVuSans.ttf", 1024, fontCacheDir_))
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
    // Each attribute call records the buffer bound at that moment in the vertex array, so vbo_ has
    // to be bound before the layout is described.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Indices must match the locations in the vertex shader and counts the widths of the UiVertex
    // fields; a field added to one needs adding to the others.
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
    // Text is laid out from the metrics alone; the driver holds its own copy of the fields.
    bold_.dropPixels();
    regular_.dropPixels();
    // Bound for commands that sample nothing and for images without usable pixels: multiplying by
    // white leaves the vertex colour as it is.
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
    // Rows are one byte per pixel, while GL by default expects each row to start on a multiple of
    // 4 bytes: an atlas 1022 wide would be read two bytes further off with each row. The default
    // is put back after the upload.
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

// A name registered again takes the new texture. Images look their names up on each build, so the
// change shows in the next frame.
void UiRenderer::registerTexture(const std::string& name, TexturePtr texture) {
    named_[name] = std::move(texture);
}

TexturePtr UiRenderer::texture(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
}

// Gives the GL texture for a slot, uploading an image on first use and again when its revision
// changes. Images are bound on the active unit along the way, so callers bind the returned id
// themselves afterwards.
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
    // A pixel array shorter than its size claims is drawn white and never read past its end: 4 by
    // 4 needs 64 bytes.
    const Texture* t = slot.image.get();
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->rgba.size() < size_t(t->width) * size_t(t->height) * 4)
        return whiteTex_;
    // Entries are keyed by address, which does not keep a texture alive; the source beside the id
    // tells whether the address still means the same one. A newly made entry has an empty source,
    // which also counts as expired, so the id is tested too.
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
        // The mipmaps are made from a copy, which leaves the game's own pixels untouched.
        RgbaImage picture(t->width, t->height);
        std::copy_n(t->rgba.begin(), picture.pixels.size(), picture.pixels.begin());
        const std::vector<RgbaImage> levels = gl::withMipmaps(std::move(picture));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t i = 0; i < levels.size(); ++i)
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, levels[i].width, levels[i].height, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, levels[i].pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Names the last level uploaded. With a mipmap filter, GL treats a texture that lacks
        // levels within its range as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size() - 1));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.revision = t->revision;
        g.source = slot.image;
        g.repeat = !t->repeat;  // forces the wrap mode below
    }
    // Tested apart from the pixels, so a changed repeat flag takes effect without a new revision.
    if (g.repeat != t->repeat) {
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.repeat = t->repeat;
    }
    return g.id;
}

// The order is fixed: expired textures are dropped, pending warm-up steps run, the mesh is built,
// and only then is GL state saved and the pass drawn. Without init, or with an empty framebuffer,
// just the figures are reset.
void UiRenderer::draw(Engine& engine, int fbWidth, int fbHeight,
                      const ScenePresenter& presentScene) {
    stats_ = {};
    if (!program_ || fbWidth <= 0 || fbHeight <= 0) return;
    // Textures of destroyed images go with them; a new one may take a freed one's address,
    // so the layer starts over.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
            layerStale_ = true;
        } else {
            ++it;
        }
    }
    // warmed_ keeps a repeated request from planning the steps again. Steps already planned are
    // worked off frame by frame, each time under the service's budget.
    if (auto* asked = engine.service<gl::ShaderWarmUp>()) {
        if (asked->takeRequest(warmUpSeen_) && !warmed_) planWarmUp(fbWidth, fbHeight);
        if (!warmUpSteps_.empty()) warmUpSteps_.run(asked->budget());
    }
    mesh_.build(UiLayout::build(engine, fbWidth, fbHeight));
    // presentScene is not called on this path, so a caller with nothing on its interface has to
    // show the scene itself.
    if (mesh_.vertices().empty()) {
        // Nothing shows; whatever the layer held is cleared when something comes back.
        layerStale_ = true;
        shownMarks_.clear();
        return;
    }

    GlState saved;
    glViewport(0, 0, fbWidth, fbHeight);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // Needs the finished mesh, and must come before changedBoxes and markTiles, which both read
    // marks_.
    markQuads(fbWidth, fbHeight);
    if (ensureLayer(fbWidth, fbHeight)) {
        std::vector<Box> boxes = changedBoxes(fbWidth, fbHeight);
        // An unchanged interface costs no redraw. The empty list must not be passed on: to
        // redrawLayer it means drawing straight to the bound framebuffer.
        if (!boxes.empty()) redrawLayer(boxes, fbWidth, fbHeight);
        // Making or redrawing the layer leaves its framebuffer bound; what follows belongs on the
        // caller's.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved.drawFbo));
        markTiles(fbWidth, fbHeight);
        // Each tile falls into exactly one of the two lists: covered tiles need the interface over
        // the scene, clear ones show the scene alone.
        const int64_t covered = tileRuns(fbWidth, fbHeight, true, rects_.covered);
        tileRuns(fbWidth, fbHeight, false, rects_.clear);
        // True means the presenter has put scene and layer on the screen together; otherwise the
        // layer is blended over what the framebuffer already holds.
        if (presentScene && presentScene(layerTex_, &rects_)) {
            stats_.withScene = true;
            stats_.shownPixels = covered;
        } else {
            showLayer(fbWidth, fbHeight);
        }
        // The layer now holds this frame's quads, so their marks become the ones to compare with
        // next time. Swapping keeps the memory of both lists in use.
        shownMarks_.swap(marks_);
        layerStale_ = false;
    } else {
        // No layer to keep (the driver refused one): every quad straight to the screen,
        // over the scene.
        if (presentScene && presentScene(0, nullptr)) glEnable(GL_BLEND);
        // Presenting the scene may have bound another framebuffer, and the quads must go to the
        // caller's.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved.drawFbo));
        redrawLayer({}, fbWidth, fbHeight);
        // Nothing was kept in a layer, so there is nothing to compare the next frame with.
        shownMarks_.clear();
    }
    stats_.quads = mesh_.quads();
    mesh_.clear();  // holds no texture past this frame: the next one frees those the game dropped

    saved.restore();
}

// Makes the layer, or remakes it at a new size, and tells whether it can be used. A refusal is
// remembered until shutdown, so a driver that cannot provide it is not asked again every frame.
bool UiRenderer::ensureLayer(int w, int h) {
    if (layerFbo_ && layerW_ == w && layerH_ == h) return true;
    if (layerRefused_) return false;
    // The program and vertex array that show the layer do not depend on its size, so they are made
    // once and survive a resize.
    if (!show_) {
        auto program = std::make_unique<gl::Program>();
        std::string error;
        if (!program->build(gl::kWindowRectVertex, kShowFragment, "", &error)) {
            log::error("interface layer shader: " + error);
            layerRefused_ = true;
            return false;
        }
        show_ = std::move(program);
        uLayer_ = show_->uniform("uLayer");
        uShowViewport_ = show_->uniform("uViewport");
        glGenVertexArrays(1, &showVao_);
        glGenBuffers(1, &showVbo_);
        glBindVertexArray(showVao_);
        glBindBuffer(GL_ARRAY_BUFFER, showVbo_);
        glEnableVertexAttribArray(0);
        // Two floats to a vertex, the pixel corners that tileRuns writes.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    }
    if (!layerTex_) glGenTextures(1, &layerTex_);
    glBindTexture(GL_TEXTURE_2D, layerTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (!layerFbo_) glGenFramebuffers(1, &layerFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layerFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTex_, 0);
    bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        log::error("interface layer: the framebuffer is not complete");
        // Deleting the bound framebuffer leaves binding 0 in its place; draw binds the caller's
        // again before it draws the quads.
        glDeleteFramebuffers(1, &layerFbo_);
        layerFbo_ = 0;
        layerRefused_ = true;
        return false;
    }
    layerW_ = w;
    layerH_ = h;
    // The new storage has undefined contents. Marking it stale makes changedBoxes answer with the
    // whole layer, which is then cleared and drawn in full.
    layerStale_ = true;
    return true;
}

// Gives each quad a digest of what decides its pixels, and the box of pixels it can touch. Marks
// are kept in painting order, on which the comparison in changedBoxes depends.
void UiRenderer::markQuads(int w, int h) {
    marks_.clear();
    const std::vector<UiVertex>& v = mesh_.vertices();
    for (const UiDrawCommand& cmd : mesh_.commands()) {
        // What the command samples decides the pixels as much as the vertices do.
        uint64_t base = 0xcbf29ce484222325ull ^ uint64_t(cmd.texture.kind);
        if (const Texture* t = cmd.texture.image.get()) {
            uintptr_t ptr = reinterpret_cast<uintptr_t>(t);
            // The address tells textures apart and the revision catches new pixels in the same
            // texture. Repeat joins in below because it changes what coordinates outside 0 to 1
            // sample.
            base = mixWords(base, &ptr, sizeof ptr);
            base = mixWords(base, &t->revision, sizeof t->revision);
            base ^= t->repeat ? 0x9e3779b97f4a7c15ull : 0;
        }
        for (int q = cmd.first; q + 6 <= cmd.first + cmd.count; q += 6) {
            QuadMark m;
            // Hashes the raw bytes of six vertices, so a change in position, colour or style
            // counts as a new quad. UiVertex has to stay free of padding, whose stray bytes would
            // look like changes.
            m.digest = mixWords(base, &v[size_t(q)], 6 * sizeof(UiVertex));
            float x0 = v[size_t(q)].pos.x, x1 = x0, y0 = v[size_t(q)].pos.y, y1 = y0;
            for (int i = 1; i < 6; ++i) {
                const Vec2& p = v[size_t(q + i)].pos;
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            // A pixel of room: a pixel is drawn where the quad covers its centre.
            m.x0 = std::clamp(int(std::floor(x0)) - 1, 0, w);
            m.y0 = std::clamp(int(std::floor(y0)) - 1, 0, h);
            // Upper bounds are exclusive: a quad from 10.3 to 20.6 gives 9 and 22, so pixels 9 to
            // 21. One wholly off the screen clamps to an empty box.
            m.x1 = std::clamp(int(std::ceil(x1)) + 1, 0, w);
            m.y1 = std::clamp(int(std::ceil(y1)) + 1, 0, h);
            marks_.push_back(m);
        }
    }
}

// Lists the parts of the layer that no longer match: where a differing quad was and where it is
// now. An empty list means nothing changed; a stale layer gives one box of full size.
std::vector<UiRenderer::Box> UiRenderer::changedBoxes(int w, int h) const {
    const std::vector<Box> whole = {{0, 0, w, h}};
    if (layerStale_) return whole;
    std::vector<Box> boxes;
    auto add = [&](const QuadMark& m) {
        // Empty boxes belong to quads off the screen and would only add passes.
        if (m.x1 > m.x0 && m.y1 > m.y0) boxes.push_back({m.x0, m.y0, m.x1, m.y1});
    };
    const std::vector<QuadMark>& was = shownMarks_;
    // With equal counts the quads are paired by place in the list, so two that swap order show as
    // two changes though neither moved. That is needed, since order decides which covers the
    // other.
    if (was.size() == marks_.size()) {
        for (size_t i = 0; i < marks_.size(); ++i)
            if (was[i].digest != marks_[i].digest || was[i].x0 != marks_[i].x0 ||
                was[i].y0 != marks_[i].y0 || was[i].x1 != marks_[i].x1 ||
                was[i].y1 != marks_[i].y1) {
                // The old place is redrawn as well, or the quad would leave its former picture
                // behind.
                add(was[i]);
                add(marks_[i]);
            }
    } else {
        // Quads came or went (a readout gained a digit): what lies between the unchanged
        // start and the unchanged end is drawn again, then and now.
        size_t n = std::min(was.size(), marks_.size()), head = 0, tail = 0;
        while (head < n && was[head].digest == marks_[head].digest) ++head;
        // tail is held to n - head so that no quad is counted at both ends: going from A A to A A
        // A gives head 2, tail 0 and one quad to draw.
        while (tail < n - head &&
               was[was.size() - 1 - tail].digest == marks_[marks_.size() - 1 - tail].digest)
            ++tail;
        for (size_t i = head; i < was.size() - tail; ++i) add(was[i]);
        for (size_t i = head; i < marks_.size() - tail; ++i) add(marks_[i]);
    }
    // Overlapping boxes become one, so no pixel is drawn twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                Box& a = boxes[i];
                const Box& b = boxes[j];
                // Boxes that merely touch are joined too: 0 to 10 and 10 to 20 become 0 to 20.
                if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
                a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                     std::max(a.y1, b.y1)};
                // The grown box may now reach ones already passed over, so the search starts again
                // from the first. It ends because each merge removes a box.
                boxes.erase(boxes.begin() + long(j));
                merged = true;
                break;
            }
    }
    int64_t area = 0;
    for (const Box& b : boxes) area += int64_t(b.x1 - b.x0) * (b.y1 - b.y0);
    // Every box costs a draw of the whole mesh under the scissor, so many boxes, or more than half
    // the area, give way to a single full pass. On a 1000 by 800 layer that happens above 400,000
    // pixels.
    if (boxes.size() > 32 || area * 2 > int64_t(w) * h) return whole;
    return boxes;
}

// Uploads the mesh once and draws all of it for each box, the scissor limiting what changes. With
// no boxes it draws once, without clearing, into whatever framebuffer is bound.
void UiRenderer::redrawLayer(const std::vector<Box>& boxes, int w, int h) {
    bool direct = boxes.empty();
    if (!direct) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layerFbo_);
        glClearColor(0, 0, 0, 0);
    }
    // Straight alpha in; the layer keeps colours multiplied by their alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_->use();
    glUniform2f(uViewport_, float(w), float(h));
    glUniform1i(uTex_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = mesh_.vertices().size() * sizeof(UiVertex);
    // Grows to twice the need, so a slowly growing mesh does not change the size each time: 10,000
    // bytes ask for 20,000, and a later 15,000 still fit.
    if (bytes > vboCapacity_) vboCapacity_ = bytes * 2;
    // New storage on each call spares the driver from waiting for draws that still read the old
    // one. It also means the small buffer a warm-up step leaves in vbo_ does not matter here.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), mesh_.vertices().data());
    // Commands must go in list order, as later quads are blended over earlier ones.
    auto drawAll = [&] {
        for (const UiDrawCommand& cmd : mesh_.commands()) {
            glBindTexture(GL_TEXTURE_2D, textureFor(cmd.texture));
            glDrawArrays(GL_TRIANGLES, cmd.first, cmd.count);
            ++stats_.drawCalls;
        }
    };
    if (direct) {
        drawAll();
        return;
    }
    // A box of full size goes without the scissor, so its clear is a full one.
    bool whole = boxes.size() == 1 && boxes[0].x0 == 0 && boxes[0].y0 == 0 && boxes[0].x1 == w &&
                 boxes[0].y1 == h;
    for (const Box& b : boxes) {
        if (whole) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        }
        // The clear obeys the scissor and wipes this box alone. Quads that did not change are
        // drawn again inside it too, because the clear removed them as well.
        glClear(GL_COLOR_BUFFER_BIT);
        drawAll();
        stats_.redrawnPixels += int64_t(b.x1 - b.x0) * (b.y1 - b.y0);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Flags each tile that a quad's box touches. Sizes are rounded up to take in a last partial tile:
// a width of 100 makes 7 tiles.
void UiRenderer::markTiles(int w, int h) {
    int tx = (w + kTile - 1) / kTile, ty = (h + kTile - 1) / kTile;
    tiles_.assign(size_t(tx) * size_t(ty), 0);
    for (const QuadMark& m : marks_) {
        // Empty boxes have to be skipped: one clamped to x = 96 on a layer 96 wide would start in
        // tile 6, where the row has only 0 to 5.
        if (m.x1 <= m.x0 || m.y1 <= m.y0) continue;
        // The last pixel is one below the exclusive bound: a box from 9 to 32 ends at pixel 31 and
        // touches tiles 0 and 1, not 2.
        for (int y = m.y0 / kTile; y <= (m.y1 - 1) / kTile; ++y)
            std::fill_n(tiles_.begin() + long(y) * tx + m.x0 / kTile,
                        (m.x1 - 1) / kTile - m.x0 / kTile + 1, uint8_t(1));
    }
}

// Writes two triangles, in pixels, for each horizontal run of tiles whose flag matches covered,
// and returns the number of pixels they span. It reads tiles_, so markTiles must have run for the
// same size.
int64_t UiRenderer::tileRuns(int w, int h, bool covered, std::vector<float>& out) const {
    // One quad per run of tiles in a row: no pixel is drawn twice.
    const int tx = (w + kTile - 1) / kTile, ty = (h + kTile - 1) / kTile;
    const uint8_t want = covered ? 1 : 0;
    int64_t pixels = 0;
    out.clear();
    for (int y = 0; y < ty; ++y)
        for (int x = 0; x < tx;) {
            if (tiles_[size_t(y) * size_t(tx) + size_t(x)] != want) {
                ++x;
                continue;
            }
            int end = x;
            while (end < tx && tiles_[size_t(y) * size_t(tx) + size_t(end)] == want) ++end;
            // The last tile is cut at the layer's edge: at width 100, a run of tiles 5 and 6 spans
            // 80 to 100, not 112.
            float x0 = float(x * kTile), x1 = float(std::min(end * kTile, w));
            float y0 = float(y * kTile), y1 = float(std::min((y + 1) * kTile, h));
            out.insert(out.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
            pixels += int64_t(x1 - x0) * int64_t(y1 - y0);
            x = end;
        }
    return pixels;
}

void UiRenderer::showLayer(int w, int h) {
    stats_.shownPixels = tileRuns(w, h, true, showVertices_);
    // Happens when all the quads lie off the screen and no tile was flagged.
    if (showVertices_.empty()) return;
    // Red at half alpha is kept in the layer as (0.5, 0, 0, 0.5) and is added here to half of what
    // lies beneath. Multiplying by alpha once more would darken it.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    show_->use();
    glUniform2f(uShowViewport_, float(w), float(h));
    glUniform1i(uLayer_, 0);
    glBindTexture(GL_TEXTURE_2D, layerTex_);
    glBindVertexArray(showVao_);
    glBindBuffer(GL_ARRAY_BUFFER, showVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(showVertices_.size() * sizeof(float)),
                 showVertices_.data(), GL_STREAM_DRAW);
    // Two floats to a corner: a run's 12 numbers are 6 vertices.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(showVertices_.size() / 2));
}

// Runs the whole plan in one go, where a request met in draw is worked off under a budget. The
// plan sets warmed_, so a later request does not plan it again.
void UiRenderer::warmUp(int fbWidth, int fbHeight) {
    if (!program_ || fbWidth <= 0 || fbHeight <= 0) return;
    planWarmUp(fbWidth, fbHeight);
    warmUpSteps_.run(gl::ShaderWarmUp::kNoLimit);
}

// Queues a draw for each kind of texture the interface samples, then one for laying the layer over
// the screen, so the driver does its first-use work ahead of time. Nothing is planned without a
// layer, since the steps draw into it.
void UiRenderer::planWarmUp(int w, int h) {
    gl::UnseenDraws unseen;  // making the layer binds it
    if (!ensureLayer(w, h)) return;
    warmed_ = true;
    // Images come in every shape: sides of powers of two or not, repeating or not, each with
    // its mipmaps (which a software driver makes by drawing, with code for each shape).
    std::vector<UiTextureSlot> slots = {{UiTextureSlot::None, nullptr},
                                        {UiTextureSlot::BoldFont, nullptr}};
    for (bool repeat : {false, true})
        for (int size : {0x44, 0x66, 0x46, 0x64}) {
            auto t = std::make_shared<Texture>();
            // One number packs both sides: 0x46 is 4 wide and 6 high. The four values give 4 by 4,
            // 6 by 6, 4 by 6 and 6 by 4, each with and without repeat.
            t->width = size >> 4;
            t->height = size & 15;
            t->repeat = repeat;
            t->revision = 1;
            // Has to be full size: textureFor answers a shorter array with the white texture, and
            // this shape would go without its warm-up.
            t->rgba.assign(size_t(t->width * t->height * 4), 0);
            slots.push_back({UiTextureSlot::Image, std::move(t)});
        }
    for (const UiTextureSlot& slot : slots)
        warmUpSteps_.add([this, slot] {
            // The step's own copy of slot shares the texture, which would otherwise be gone with
            // the local list by the time the step runs.
            gl::UnseenDraws unseen;
            gl::UnseenDraws::target(layerFbo_);
            gl::applyState({.blend = true, .depthTest = false});
            // The same blending as in redrawLayer, as a driver may prepare separate code for each
            // blend state.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glActiveTexture(GL_TEXTURE0);
            program_->use();
            glUniform1i(uTex_, 0);
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            // Six identical vertices span no area, so the driver handles a real draw while no quad
            // appears in the layer.
            const std::vector<UiVertex> corners(6);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(UiVertex)),
                         corners.data(), GL_STREAM_DRAW);
            glBindTexture(GL_TEXTURE_2D, textureFor(slot));
            glDrawArrays(GL_TRIANGLES, 0, 6);
        });
    warmUpSteps_.add([this] {
        gl::UnseenDraws unseen;
        // A redrawn part of the layer is cleared first: a partial clear is drawn as a quad.
        // The pixel it clears is drawn again with the whole layer.
        gl::UnseenDraws::target(layerFbo_);
        glScissor(0, 0, 1, 1);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        layerStale_ = true;
        // Laying the layer over the screen.
        gl::UnseenDraws::target(GLuint(unseen.drawFramebuffer()));
        gl::applyState({.blend = true, .depthTest = false});
        // Matches the blending in showLayer; change the two together.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        show_->use();
        glUniform1i(uLayer_, 0);
        glBindTexture(GL_TEXTURE_2D, layerTex_);
        glBindVertexArray(showVao_);
        glBindBuffer(GL_ARRAY_BUFFER, showVbo_);
        // Twelve zeros are six corners at the same point, so nothing shows on the screen.
        const float square[12] = {};
        glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    });
}

// Frees the GL objects and returns the members to their state before init, so the renderer can be
// started again. An empty program_ means init never got as far as making the rest.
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
    if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
    if (layerTex_) glDeleteTextures(1, &layerTex_);
    if (showVbo_) glDeleteBuffers(1, &showVbo_);
    if (showVao_) glDeleteVertexArrays(1, &showVao_);
    show_.reset();
    // ensureLayer decides by these ids and by show_ what it has to make, so they must be empty for
    // it to start afresh.
    layerFbo_ = layerTex_ = showVbo_ = showVao_ = 0;
    // Steps still queued refer to the program, buffers and layer deleted above and must not run
    // after this.
    warmUpSteps_.clear();
    warmed_ = false;
    layerW_ = layerH_ = 0;
    layerStale_ = true;
    // A later start may meet another context, so the layer is tried again.
    layerRefused_ = false;
    marks_.clear();
    shownMarks_.clear();
}

}  // namespace lap
