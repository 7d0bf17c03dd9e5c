/*
 * Draws a frame of the 3D scene from the engine's components. render() settles the quality level,
 * sizes the target, works out the view and uniform block, draws the mirror picture, gathers
 * batches and runs the passes: shadow map, opaque meshes, blobs, sky and sun, translucent meshes,
 * debug lines. Mirror and main view share the batch list, instance buffer and uniform buffer, so
 * one is drawn before the other is gathered. init() must succeed first, and shutdown() needs the
 * GL context. With presenting deferred, the scene waits in its target until present() is called.
 */
#include "platform/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RearView.h"
#include "platform/render/RenderMath.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowBlob.h"
#include "platform/render/gl/DebugLines.h"
#include "platform/render/gl/DrawBatches.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/MeshCache.h"
#include "platform/render/gl/RearViewTarget.h"
#include "platform/render/gl/RenderTargets.h"
#include "platform/render/gl/SceneWarmUp.h"
#include "platform/render/gl/ShaderSources.h"
#include "platform/render/gl/SkyDome.h"
#include "platform/render/gl/SurfaceTextures.h"

namespace lap {

using namespace gl;

namespace {

// The per-frame uniform block, laid out as std140 (matrices and vec4s only).
struct FrameBlock {
    // The order must match the block text that prefix() puts into the shaders. The size check
    // below notices a missing member but not two swapped ones.
    Mat4 viewProj;
    Mat4 shadowMatrix;
    Vec4 cameraPos;
    Vec4 sunDir;
    Vec4 sunColor;
    Vec4 skyAmbient;
    Vec4 groundAmbient;
    Vec4 fogColor;
    Vec4 fogParams;
    Vec4 skyZenith;
    Vec4 skyHorizon;
    Vec4 groundHaze;
    Vec4 hillColor;
    Vec4 shadowParams;
};
// Two matrices of 64 bytes and twelve vectors of 16 make 320 bytes, leaving no room for padding.
static_assert(sizeof(FrameBlock) == 2 * 64 + 12 * 16);

Vec4 rgb(const Color& c, float scale = 1.0f, float w = 1.0f) {
    Color k = Material{c}.clampedColor();
    return {k.r * scale, k.g * scale, k.b * scale, w};
}

// Uniform locations of a mesh program, looked up once.
struct MeshProgram {
    Program program;
    // -1 until meshProgram() has finished the program; GL ignores uniform writes to location -1.
    GLint surface = -1, uvParams = -1;
};

constexpr int kFrameBinding = 0;
// The shadow and cloud textures are bound once per view, while drawBatches() changes the albedo
// unit as materials change.
constexpr int kUnitAlbedo = 0, kUnitShadow = 1, kUnitClouds = 2;

// The mesh program variant a profile draws with: its shadow taps, or 0 without a shadow map.
int meshTaps(const QualityProfile& q) {
    // The result is also the key into meshPrograms. A profile with a map but 0 taps gets 1, since
    // 0 would pick the shadowless variant.
    return q.shadowMapSize > 0 ? std::max(q.shadowTaps, 1) : 0;
}

std::string prefix(int taps = 0) {
    // The precision line comes first so that it covers the uniform block after it. Four taps add
    // SHADOWS 1 and SHADOW_TAPS 4; 0 taps leave both undefined.
    std::string d = "precision highp float;\n";
    if (taps > 0) d += "#define SHADOWS 1\n#define SHADOW_TAPS " + std::to_string(taps) + "\n";
    return d + std::string(kFrameBlock);
}

// Starts an opaque pass in the bound target: cleared to the ground haze (what shows below the
// sky dome's lowest ring), depth tested and written, no blending.
void clearForOpaque(const Vec4& haze) {
    // glClear obeys the depth mask, so writing must be on before the clear or the old depth would
    // stay.
    glDepthMask(GL_TRUE);
    glClearColor(haze.x, haze.y, haze.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

}  // namespace

struct SceneRenderer::Impl {
    bool ready = false;
    bool debug = false;
    // A null entry marks a variant that failed to build, which keeps it from being tried again
    // until shutdown().
    std::map<int, std::unique_ptr<MeshProgram>> meshPrograms;  // by shadow taps (0: none)
    Program depth, softQuad;
    MeshCache meshes;
    SurfaceTextures textures;
    SceneTarget target;
    ShadowMap shadow;
    RearViewTarget rearView;
    GLuint liveMirror = 0;  // what Mirror surfaces show this frame (0: their still picture)
    // Used for comparing addresses. The component may be gone by the next frame, so do not read
    // through it.
    const RearView* mirrorCamera = nullptr;  // whose picture the mirror target holds
    int64_t mirrorDrawnAt = -1;              // the frame it was drawn in
    SkyDome sky;
    DebugLines lines;
    bool linesReady = false, linesRefused = false;
    DebugDraw componentLines;
    DrawBatches batches;
    GLuint frameUbo = 0, instanceVbo = 0;
    // In bytes, as last given to glBufferData.
    size_t instanceCapacity = 0;
    // A unit quad in the xz plane with uvs, for the soft quads (its own VAO: no instances).
    GLuint quadVao = 0, quadVbo = 0;
    // Half the diagonal of a unit square is 0.70711, rounded up so the corners stay inside.
    BoundingSphere quadBounds{Vec3(0), 0.7072f};
    QualityProfile profile = qualityProfile(2, true);
    // -1 makes the next applyQuality() take effect; -2 marks an overriding profile.
    int appliedLevel = -1;
    bool overridden = false;
    QualityProfile overrideWith;
    bool passTiming = false;
    std::chrono::steady_clock::time_point passStart;
    RenderStats stats;
    Engine* followed = nullptr;
    // Shared so that the callback left in the engine's quality settings can hold a weak reference
    // to it.
    std::shared_ptr<std::atomic<bool>> qualityNotice = std::make_shared<std::atomic<bool>>(false);
    int64_t frames = 0;
    bool warnedNoCamera = false;
    bool software = false;  // Mesa's CPU rasterisers
    // The shader warm-up: what is left to draw, and the levels already warmed.
    SceneWarmUp warmUp;
    WarmUpSteps warmUpSteps{"renderer"};
    int warmUpSeen = 0;
    std::set<int> warmedLevels;
    bool deferPresent = false;
    bool scenePending = false;  // drawn into the target, not yet in the window
    // The frame-time-driven scale below "ULTRA", and what it last saw.
    bool dynamic = false;
    DynamicScale dynamicScale;
    std::chrono::steady_clock::time_point lastFrame;
    // A level of -1 makes frameScale() start measuring afresh.
    int dynamicLevel = -1, dynamicWidth = 0;
    // The scale this frame draws at: the level's own, or lower while frames run long.
    float frameScale(int fbW);

    bool init(std::string* error);
    void shutdown();
    void startMeshProgram(int taps);
    MeshProgram* meshProgram(int taps);
    void follow(Engine& e);
    void applyQuality(int level);
    // What the camera sees this frame, worked out once for every pass.
    struct View {
        // Settings and sun point into the scene or at the defaults in placeView(), so a View is
        // kept no longer than its frame.
        const RenderSettings* settings = nullptr;
        const DirectionalLight* sun = nullptr;
        Vec3 eye{0}, forward{0}, toSun{0};
        Quat rotation{1, 0, 0, 0};
        float drawDistance = 0, farClip = 0;
        Mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
        bool shadowsOn = false;
    };
    void render(Engine& e, int fbW, int fbH);
    // The main camera, or none: then the frame is cleared for the interface alone.
    Camera* findCamera(Engine& e, int fbW, int fbH);
    View placeView(Engine& e, const Camera& cam, int rw, int rh);
    FrameBlock frameBlock(const View& v, float time);
    // Places the shadow map around the near part of the view; returns its light matrix.
    Mat4 placeShadows(const View& v, FrameBlock& fb);
    void drawPasses(Engine& e, const View& v, const FrameBlock& fb, const Mat4& lightViewProj,
                    int fbW, int fbH);
    void uploadInstances();
    void pointInstances(size_t first);
    void shadowPass(const Mat4& lightViewProj);
    void drawBatches(MeshProgram& shadowed, MeshProgram* pastShadows,
                     const std::vector<Batch>& list);
    void drawBlobs(Engine& e, const Frustum& view, bool shadowMapOn);
    void drawSun(const Vec3& eye, const Quat& camRot, const Vec3& toSun, float distance,
                 const Vec4& color);
    void drawRearView(Engine& e, FrameBlock fb, const RenderSettings& set);
    void leaveForOverlays(int fbW, int fbH);
    void warmUpIfAsked(Engine& e, int fbW, int fbH);
    void planWarmUp(int fbW, int fbH);
    void clearForInterface(int fbW, int fbH);
    // With pass timing on, waits for the GPU and returns the milliseconds since the last mark.
    double mark();
};

// glFinish makes the elapsed time include the GPU's work, at the price of a stall. With timing off
// it returns 0 and does not wait.
double SceneRenderer::Impl::mark() {
    if (!passTiming) return 0;
    glFinish();
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - passStart).count();
    passStart = now;
    return ms;
}

bool SceneRenderer::Impl::init(std::string* error) {
    std::string err;
    // Every program goes to the driver first, so it can build them side by side while the
    // textures are painted; then each is waited for.
    Program::allowParallelCompile();
    depth.start(kDepthVertex, kDepthFragment, prefix());
    softQuad.start(kSoftQuadVertex, kSoftQuadFragment, prefix());
    sky.startPrograms();
    // The shadowless mesh program serves every level (the cheapest level, and what lies past
    // the shadows at the others); a shadowed one is built when a level first draws with it,
    // and the debug lines' program when they are first shown. A program the driver has built
    // holds about a megabyte on software GL whether it draws or not.
    startMeshProgram(0);
    target.startProgram();
    textures.create();
    // The chain stops at the first failure, so err holds that program's message.
    if (!depth.finish(&err) || !softQuad.finish(&err) || !sky.create(&err) ||
        !target.finishProgram(&err)) {
        if (error) *error = "renderer shaders: " + err;
        // ready is still false here, so the public shutdown() would do nothing; calling this one
        // directly frees what has been made so far.
        shutdown();
        return false;
    }
    softQuad.bindBlock("Frame", kFrameBinding);
    glGenBuffers(1, &frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    // Storage without contents; the mirror view and the main view each write a whole FrameBlock
    // into it before drawing.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glGenBuffers(1, &instanceVbo);
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, from which a std::string must not be built.
    std::string renderer = name ? name : "";
    // The flag goes to qualityProfile(), so a level can mean something different on a CPU
    // rasteriser.
    software = renderer.find("llvmpipe") != std::string::npos ||
               renderer.find("softpipe") != std::string::npos ||
               renderer.find("swrast") != std::string::npos;

    // Each row is a position and a uv. Six corners make two triangles, so no index buffer is
    // needed.
    const float quad[6][5] = {{-0.5f, 0, -0.5f, 0, 0}, {0.5f, 0, -0.5f, 1, 0},
                              {0.5f, 0, 0.5f, 1, 1},   {-0.5f, 0, -0.5f, 0, 0},
                              {0.5f, 0, 0.5f, 1, 1},   {-0.5f, 0, 0.5f, 0, 1}};
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    // The uvs go to attribute 2, starting 12 bytes into each 20-byte row.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    // The first frame's mesh program is the one of the level the game starts at.
    ready = true;
    return true;
}

// Needs the context current, as it deletes GL objects. It also puts the bookkeeping back to its
// starting values, so init() can run again.
void SceneRenderer::Impl::shutdown() {
    meshPrograms.clear();
    depth.release();
    softQuad.release();
    sky.release();
    lines.release();
    warmUp.release();
    warmUpSteps.clear();
    warmedLevels.clear();
    // A debug line program that was refused gets another try after the next init().
    linesReady = linesRefused = false;
    meshes.clear();
    textures.release();
    target.release();
    target.releaseProgram();
    scenePending = false;
    rearView.release();
    shadow.release();
    if (frameUbo) glDeleteBuffers(1, &frameUbo);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    frameUbo = instanceVbo = 0;
    instanceCapacity = 0;
    if (quadVao) glDeleteVertexArrays(1, &quadVao);
    if (quadVbo) glDeleteBuffers(1, &quadVbo);
    quadVao = quadVbo = 0;
    // The shadow map is gone, so the level must count as not applied; otherwise applyQuality()
    // could return early and leave no map.
    appliedLevel = -1;
    ready = false;
}

// Hands the variant to the driver without waiting for it. An existing entry is left alone, even a
// null one.
void SceneRenderer::Impl::startMeshProgram(int taps) {
    if (meshPrograms.count(taps)) return;
    auto p = std::make_unique<MeshProgram>();
    p->program.start(kMeshVertex, kMeshFragment, prefix(taps));
    meshPrograms[taps] = std::move(p);
}

// Returns a variant ready to draw with, or null if it failed. The first call for a variant waits
// for the driver; later calls find it valid and return straight away.
MeshProgram* SceneRenderer::Impl::meshProgram(int taps) {
    startMeshProgram(taps);
    MeshProgram* p = meshPrograms[taps].get();
    if (!p || p->program.valid()) return p;
    std::string err;
    if (!p->program.finish(&err)) {
        log::error("renderer: mesh shader: " + err);
        // The empty entry stays in the map, so the failure is logged once and not repeated each
        // frame.
        meshPrograms[taps] = nullptr;
        return nullptr;
    }
    // Block and sampler bindings belong to the linked program, so they can be set just after
    // finish() succeeds and then hold for its lifetime.
    p->program.bindBlock("Frame", kFrameBinding);
    p->program.bindSampler("uAlbedo", kUnitAlbedo);
    p->program.bindSampler("uShadowMap", kUnitShadow);
    p->surface = p->program.uniform("uSurface");
    p->uvParams = p->program.uniform("uUvParams");
    return p;
}

// Hooks into the engine's quality changes once per engine; a repeated call with the same one
// returns, or the chain of callbacks would grow each frame.
void SceneRenderer::Impl::follow(Engine& e) {
    if (followed == &e) return;
    followed = &e;
    // The menu switches the level live; chain onto whoever listens already.
    std::weak_ptr<std::atomic<bool>> notice = qualityNotice;
    auto previous = e.quality().onChange;
    // The handler just raises a flag, and the GL work waits for applyQuality(). With a weak
    // reference it does nothing once the renderer is gone.
    e.quality().onChange = [previous, notice](int level) {
        if (previous) previous(level);
        if (auto n = notice.lock()) n->store(true);
    };
}

void SceneRenderer::Impl::applyQuality(int level) {
    // Read and cleared in one step, so one notice causes one refresh. It forces the profile to be
    // fetched again even when the level number is the same.
    bool noticed = qualityNotice->exchange(false);
    if (overridden) {
        profile = overrideWith;
        appliedLevel = -2;
    } else {
        if (level == appliedLevel && !noticed) return;
        profile = qualityProfile(level, software);
        appliedLevel = profile.level;
    }
    // Returns quickly when the size is unchanged; a size of 0 frees the map.
    shadow.ensure(profile.shadowMapSize);
}

// Copies the instances of the current batches to the start of the buffer. The previous view's
// instances are overwritten, so its draws must have been issued by then.
void SceneRenderer::Impl::uploadInstances() {
    const auto& inst = batches.instances();
    if (inst.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = inst.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
        // At least doubles, so slow growth does not reallocate each frame: with room for 8000
        // bytes and 8080 needed, it becomes 16000.
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), inst.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Points the bound VAO's instance attributes at instance number first, so a batch draws from its
// own stretch of the shared buffer. The VAO must be bound before the call.
void SceneRenderer::Impl::pointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const char* base = reinterpret_cast<const char*>(first * sizeof(Instance));
    // The matrix columns lie at bytes 0, 16, 32 and 48 of an instance; the tint follows at 64.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              base + c * 16);
    glVertexAttribPointer(kFirstInstanceAttribute + 4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          base + 64);
}

void SceneRenderer::Impl::shadowPass(const Mat4& lightViewProj) {
    shadow.bindForWriting();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // open meshes (signs, single-sided walls) cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so a lit surface does not
    // shadow itself.
    glPolygonOffset(1.5f, 3.0f);
    depth.use();
    glUniformMatrix4fv(depth.uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (const Batch& b : batches.casters()) {
        glBindVertexArray(b.mesh->vao);
        // VAOs belong to meshes and remember their pointers, which are therefore set again for
        // each batch.
        pointInstances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.count));
        ++stats.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Draws the list in its given order and skips GL state changes that would repeat the previous
// batch's. Blending and depth writing are the caller's to set, so opaque and translucent lists
// share this code.
void SceneRenderer::Impl::drawBatches(MeshProgram& shadowed, MeshProgram* pastShadows,
                                      const std::vector<Batch>& list) {
    // The starting values below match no real state, so the first batch sets program, texture,
    // culling and winding.
    MeshProgram* current = nullptr;
    GLuint boundTexture = ~0u;
    int cull = -1, front = -1;
    for (const Batch& b : list) {
        MeshProgram& p = b.pastShadows && pastShadows ? *pastShadows : shadowed;
        if (&p != current) {
            p.program.use();
            current = &p;
        }
        const Material& m = b.material;
        int wantCull = m.doubleSided ? 0 : 1;
        if (wantCull != cull) {
            if (wantCull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            cull = wantCull;
        }
        // Front faces turn clockwise on screen (see Mesh.h); a mirroring transform turns them.
        int wantFront = b.mirrored ? 1 : 0;
        if (wantFront != front) {
            glFrontFace(wantFront ? GL_CCW : GL_CW);
            front = wantFront;
        }
        // A mirror shows the live picture when there is one this frame, otherwise its still
        // texture.
        GLuint tex = m.surface == SurfaceKind::Mirror && liveMirror ? liveMirror
                                                                    : textures.texture(m.surface);
        if (tex != boundTexture) {
            glActiveTexture(GL_TEXTURE0 + kUnitAlbedo);
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTexture = tex;
        }
        SurfaceShading s = surfaceShading(m.surface);
        // A plain translucent tint (the checkpoints') mostly gives its own light, so it reads
        // the same from the sunny side and the shaded one.
        if (m.surface == SurfaceKind::Plain && m.transparent())
            s.emission = std::max(s.emission, 0.65f);
        // Texture repeats per unit: a scale of 4 gives 0.25, while 0 or a negative scale falls
        // back to 1 instead of dividing by it.
        float repeat = m.textureScale > 1e-4f ? 1.0f / m.textureScale : 1.0f;
        // These uniforms belong to the program in use, so they are set for each batch even when
        // the material repeats.
        glUniform4f(p.surface, s.specular, s.shininess, s.reflectivity, s.emission);
        glUniform4f(p.uvParams, repeat, b.mesh->hasUvs ? 0.0f : 1.0f, m.doubleSided ? 1.0f : 0.0f,
                    0);
        glBindVertexArray(b.mesh->vao);
        pointInstances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.count));
        ++stats.drawCalls;
        // Three indices make a triangle: 36 indices drawn for 10 instances count as 120.
        stats.triangles += long(b.mesh->indexCount / 3) * long(b.count);
    }
    // Back to GL's default winding, which the passes after this one rely on. Culling stays as the
    // last batch left it.
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Draws the soft dark quads under objects, one draw call each. State is set at the first visible
// blob and restored at the end, so a scene without blobs costs no state changes.
void SceneRenderer::Impl::drawBlobs(Engine& e, const Frustum& view, bool shadowMapOn) {
    bool started = false;
    GLint model = -1, opacity = -1;
    e.forEach<ShadowBlob>([&](ShadowBlob& b) {
        if (!b.isActiveAndEnabled() || b.opacity <= 0) return;
        // The quad is sized and then lifted by height in the object's own space, so it follows the
        // object's rotation and scale.
        Mat4 m = b.transform().localToWorld() * glm::translate(Mat4(1.0f), Vec3(0, b.height, 0)) *
                 glm::scale(Mat4(1.0f), Vec3(b.size.x, 1.0f, b.size.y));
        if (!view.intersects(transformBounds(quadBounds, m))) return;
        if (!started) {
            softQuad.use();
            model = softQuad.uniform("uModel");
            opacity = softQuad.uniform("uColor");
            glUniform2f(softQuad.uniform("uShape"), 0.35f, 0.0f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);  // sits on the ground without fighting it
            glBindVertexArray(quadVao);
            started = true;
        }
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(m));
        // Black with the blob's opacity, halved when the shadow map already darkens the ground:
        // 0.6 becomes 0.3.
        glUniform4f(opacity, 0, 0, 0,
                    std::clamp(b.opacity, 0.0f, 1.0f) * (shadowMapOn ? 0.5f : 1.0f));
        glDrawArrays(GL_TRIANGLES, 0, 6);
    });
    if (started) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
}

void SceneRenderer::Impl::drawSun(const Vec3& eye, const Quat& camRot, const Vec3& toSun,
                                  float distance, const Vec4& color) {
    // toSun has length 1, so this skips the disc once the sun is about 3 degrees below the
    // horizon.
    if (toSun.y < -0.05f) return;
    // A disc facing the camera, far away along the sun's direction (about 1.5 degrees wide).
    float size = distance * 0.026f;
    Vec3 right = camRot * kRight, up = camRot * kUp, fwd = camRot * kForward;
    // The quad lies in its local xz plane, so x becomes the camera's right, z its up, and the flat
    // axis points back at the viewer. At distance 1000 the disc is 26 wide.
    Mat4 m(Vec4(right * size, 0), Vec4(-fwd, 0), Vec4(up * size, 0),
           Vec4(eye + toSun * distance, 1));
    softQuad.use();
    glUniformMatrix4fv(softQuad.uniform("uModel"), 1, GL_FALSE, glm::value_ptr(m));
    glUniform4f(softQuad.uniform("uColor"), std::min(color.x * 1.6f, 1.0f),
                std::min(color.y * 1.6f, 1.0f), std::min(color.z * 1.5f, 1.0f), 1.0f);
    glUniform2f(softQuad.uniform("uShape"), 0.75f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Depth is tested but not written: nearer meshes hide the sun, and the disc hides nothing
    // drawn later.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

// The live picture of the first active rear-view camera, drawn before the frame: opaque
// meshes and the sky from the mirror, without shadows, within the camera's short range and
// the level's mirror range, every frame or every few frames as the level says.
void SceneRenderer::Impl::drawRearView(Engine& e, FrameBlock fb, const RenderSettings& set) {
    // Stays 0 when no picture can be shown, and mirrors then use their still texture.
    liveMirror = 0;
    const RearView* camera = nullptr;
    if (profile.rearViewHeight > 0)
        e.forEach<RearView>([&](RearView& r) {
            if (!camera && r.isActiveAndEnabled()) camera = &r;
        });
    if (!camera) {
        mirrorCamera = nullptr;
        return;
    }
    // The width follows the mirror's shape: height 128 at aspect 3.2 gives 410. At least 1, as a
    // texture needs some width.
    const int h = profile.rearViewHeight, w = std::max(1, int(std::lround(h * camera->aspect)));
    // Between refreshes the mirror keeps the picture of the frame before: the same camera,
    // drawn at this size within the last few frames.
    const bool fresh = camera == mirrorCamera && rearView.width() == w && rearView.height() == h &&
                       mirrorDrawnAt >= 0 &&
                       frames - mirrorDrawnAt < std::max(profile.rearViewEvery, 1);
    // With a picture every 3 frames, one drawn in frame 10 serves 11 and 12 and is replaced in 13.
    // After shutdown() the stored size is 0, so an old picture cannot pass as fresh.
    if (fresh && rearView.texture()) {
        liveMirror = rearView.texture();
        return;
    }
    // Forgotten before ensure(), so a failure does not leave a record of a picture that no longer
    // exists.
    mirrorCamera = nullptr;
    if (!rearView.ensure(w, h)) return;
    const Transform& t = camera->transform();
    const Vec3 eye = t.position();
    const float nearClip = std::max(camera->nearClip, 0.05f);
    // The shortest of the three ranges wins: 300, 120 and 400 give 120. Keeping it at twice the
    // near distance or more avoids an empty depth range.
    const float far = std::max(
        std::min({camera->farClip, profile.rearViewRange, profile.drawDistance}), nearClip * 2);
    const Mat4 view = viewMatrix(eye, t.rotation());
    const Mat4 proj = projectionMatrix(camera->fieldOfView, float(w) / float(h), nearClip, far);
    fb.viewProj = proj * view;
    // fb is a copy, so these changes do not reach the main view. The w value, the time, is kept.
    fb.cameraPos = Vec4(eye, fb.cameraPos.w);
    // The second and third values keep the main view's proportions: with a range of 120 they are
    // 86.4 and 120. The shadow distance becomes 0.
    fb.fogParams = Vec4(fb.fogParams.x, far * 0.72f, far, 0);
    fb.shadowParams = Vec4(eye, 0);
    // No light matrix is passed, as this view draws without shadows.
    batches.gather(e, meshes, Frustum(fb.viewProj), eye, far, nullptr);
    uploadInstances();
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fb, &fb);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameUbo);
    rearView.bind();
    clearForOpaque(fb.groundHaze);
    glActiveTexture(GL_TEXTURE0 + kUnitClouds);
    glBindTexture(GL_TEXTURE_2D, textures.clouds());
    const int drawn = stats.drawCalls;
    if (MeshProgram* program = meshProgram(0)) drawBatches(*program, nullptr, batches.opaque());
    // The mirror's calls are moved to their own counter, so drawCalls covers the main view.
    stats.rearViewDrawCalls = stats.drawCalls - drawn;
    stats.drawCalls = drawn;
    const Vec3 cloudColor =
        glm::mix(Vec3(fb.skyHorizon), Vec3(1.0f), 0.7f) + Vec3(fb.sunColor) * 0.08f;
    sky.draw(proj * Mat4(glm::mat3(view)),
             profile.clouds ? std::clamp(set.cloudCover * 2.0f, 0.0f, 1.0f) : 0.0f, cloudColor,
             set.distantHills, kUnitClouds);
    // Recorded after the drawing, so the next frames can judge whether this picture is still
    // fresh.
    liveMirror = rearView.texture();
    mirrorCamera = camera;
    mirrorDrawnAt = frames;
}

// Stands in for the scene when there is no camera: a dark window, with GL left as the interface
// would find it after a normal frame.
void SceneRenderer::Impl::clearForInterface(int fbW, int fbH) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fbW, fbH);
    glClearColor(0.05f, 0.06f, 0.08f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    leaveForOverlays(fbW, fbH);
}

// Puts GL into one known state whichever passes ran, so code drawing over the scene need not know
// what was on. Depth writing goes back on as well, since a later depth clear depends on it.
void SceneRenderer::Impl::leaveForOverlays(int fbW, int fbH) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fbW, fbH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::Impl::warmUpIfAsked(Engine& e, int fbW, int fbH) {
    ShaderWarmUp* asked = e.service<ShaderWarmUp>();
    if (!asked) return;
    // A request plans work once per level; a level already in the set is not warmed again until
    // shutdown().
    if (asked->takeRequest(warmUpSeen) && warmedLevels.insert(profile.level).second)
        planWarmUp(fbW, fbH);
    // Runs within the given budget and leaves the rest for later frames, so this is reached even
    // when no new request came.
    if (!warmUpSteps.empty()) warmUpSteps.run(asked->budget());
}

void SceneRenderer::Impl::planWarmUp(int fbW, int fbH) {
    UnseenDraws unseen;
    // The ways this level draws its scene, made as the frame would make them: at the level's
    // own scale, and where the scale follows the frame time, at the smallest it goes to (a
    // scene drawn straight into the window then moves into a target of its own). The level's
    // own comes last, so the frame finds it made.
    std::vector<std::function<void()>> targets;
    auto at = [this, fbW, fbH](float scale) {
        QualityProfile sized = profile;
        sized.renderScale = scale;
        int rw = 0, rh = 0;
        scaledRenderSize(sized, fbW, fbH, rw, rh);
        return [this, rw, rh, fbW, fbH] {
            target.ensure(rw, rh, profile.msaaSamples,
                          rw == fbW && rh == fbH && profile.msaaSamples == 0);
        };
    };
    // Follows the conditions in frameScale(): without them the scale does not move, and the
    // smallest size need not be prepared.
    if (dynamic && !overridden && profile.level < 2 && profile.renderScale > DynamicScale::kFloor)
        targets.push_back(at(DynamicScale::kFloor));
    targets.push_back(at(profile.renderScale));
    // A live mirror's picture at the usual shape of its glass: a real one is made again at
    // its own size, in the same formats.
    const int mirrorH = profile.rearViewHeight;
    // A default RearView supplies the aspect, since the scene's own mirror may not exist yet.
    if (mirrorH > 0) rearView.ensure(int(std::lround(mirrorH * RearView().aspect)), mirrorH);
    ScenePieces p;
    p.depth = &depth;
    p.softQuad = &softQuad;
    p.sky = &sky;
    // Goes through meshProgram(), so a variant built during warm-up is the same one the frame
    // later finds in the map.
    p.meshProgram = [this](int taps) {
        MeshProgram* m = meshProgram(taps);
        return m ? &m->program : nullptr;
    };
    p.textures = &textures;
    p.target = &target;
    p.shadow = &shadow;
    p.rearView = &rearView;
    p.frameUbo = frameUbo;
    p.softQuadVao = quadVao;
    p.frameBinding = kFrameBinding;
    p.albedoUnit = kUnitAlbedo;
    p.shadowUnit = kUnitShadow;
    p.cloudUnit = kUnitClouds;
    warmUp.plan(warmUpSteps, p, profile, meshTaps(profile), fbW, fbH, targets);
}

Camera* SceneRenderer::Impl::findCamera(Engine& e, int fbW, int fbH) {
    SceneObject* camObject = e.mainCamera();
    Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
    if (!cam) {
        // Logged once each time the camera goes missing; finding one again re-arms the message.
        if (!warnedNoCamera)
            log::debug(
                "renderer: no active main camera with a Camera: only the interface is drawn");
        warnedNoCamera = true;
        clearForInterface(fbW, fbH);
        return nullptr;
    }
    warnedNoCamera = false;
    stats.cameraFound = true;
    return cam;
}

SceneRenderer::Impl::View SceneRenderer::Impl::placeView(Engine& e, const Camera& cam, int rw,
                                                         int rh) {
    View v;
    static const RenderSettings kDefaultSettings;
    static const DirectionalLight kDefaultSun;
    const RenderSettings* rs = e.findFirst<RenderSettings>();
    v.settings = rs ? rs : &kDefaultSettings;
    const DirectionalLight* light = e.findFirst<DirectionalLight>();
    v.sun = light ? light : &kDefaultSun;
    Vec3 toSun = light ? -light->transform().forward() : Vec3(-0.45f, 0.75f, -0.5f);
    toSun = normalizedOrZero(toSun);
    // A direction too short to be a unit vector falls back to straight up, so later steps can rely
    // on length 1.
    v.toSun = glm::length(toSun) < 0.5f ? kUp : toSun;

    const Transform& ct = cam.transform();
    v.eye = ct.position();
    v.forward = ct.forward();
    v.rotation = ct.rotation();
    v.drawDistance = std::min(profile.drawDistance, cam.farClip);
    float nearClip = std::max(cam.nearClip, 0.01f);
    // The far plane lies 2% past the draw distance, 510 for 500, so meshes at the limit are not
    // cut by it. The near distance sets a floor, so far stays beyond near.
    v.farClip = std::max(v.drawDistance * 1.02f, nearClip * 2.0f);
    v.view = viewMatrix(v.eye, v.rotation);
    v.proj = projectionMatrix(cam.fieldOfView, float(rw) / float(rh), nearClip, v.farClip);
    v.viewProj = v.proj * v.view;
    // The texture is checked as well as the profile, because creating the map can fail.
    v.shadowsOn = profile.shadowMapSize > 0 && shadow.texture() != 0;
    return v;
}

// Fills the uniform block for a frame without shadows; placeShadows() then replaces the shadow
// values when a map is in use.
FrameBlock SceneRenderer::Impl::frameBlock(const View& v, float time) {
    const RenderSettings& set = *v.settings;
    FrameBlock fb{};
    fb.viewProj = v.viewProj;
    fb.cameraPos = Vec4(v.eye, time);
    fb.sunColor = rgb(v.sun->color, std::max(v.sun->intensity, 0.0f));
    fb.skyAmbient = rgb(v.sun->ambient);
    // Light bounced off the ground: the ambient, darker and a little warmer.
    fb.groundAmbient =
        Vec4(fb.skyAmbient.x * 0.62f, fb.skyAmbient.y * 0.58f, fb.skyAmbient.z * 0.50f, 1);
    fb.fogColor = rgb(set.fogColor);
    // Density, then a start at 72% of the draw distance and an end at all of it: 360 and 500 for
    // 500. Shadow distance travels in w.
    fb.fogParams = Vec4(std::max(set.fogDensity, 0.0f), v.drawDistance * 0.72f, v.drawDistance,
                        profile.shadowDistance);
    fb.skyZenith = rgb(set.skyZenith);
    fb.skyHorizon = rgb(set.skyHorizon);
    fb.groundHaze = rgb(set.groundHaze);
    // w tells the shaders whether the hills are wanted: 1 or 0.
    fb.hillColor = rgb(set.hillColor, 1.0f, set.distantHills ? 1.0f : 0.0f);
    fb.sunDir = Vec4(v.toSun, 0);
    fb.shadowParams = Vec4(v.eye, 0);
    return fb;
}

Mat4 SceneRenderer::Impl::placeShadows(const View& v, FrameBlock& fb) {
    // A sphere over the near part of the view, its centre snapped to whole shadow
    // texels so the edges do not crawl as the camera moves.
    float d = profile.shadowDistance;
    // Pitch is dropped, so looking up or down does not slide the shadowed area along the ground.
    Vec3 flatForward = normalizedOrZero(Vec3(v.forward.x, 0, v.forward.z));
    // For a shadow distance of 100 the sphere has radius 85 and its centre 30 ahead of the eye, so
    // it reaches 115 in front and 55 behind. More of the map is spent where the camera looks.
    Vec3 centre = v.eye + flatForward * (0.3f * d);
    float radius = 0.85f * d;
    // With the sun within about 8 degrees of vertical, up is nearly parallel to the light and
    // gives no stable rotation, so forward takes its place.
    Quat lightRot = lookRotation(-v.toSun, std::abs(v.toSun.y) > 0.99f ? kForward : kUp);
    // Placed at the origin rather than at the camera, so the texel grid stays fixed in the world
    // while the sun holds still.
    Mat4 lightView = viewMatrix(Vec3(0), lightRot);
    float texel = 2.0f * radius / float(shadow.size());
    Vec3 lc = Vec3(lightView * Vec4(centre, 1));
    // With a texel of 0.1, a centre at 10.37 snaps to 10.3, and the map moves in whole texels.
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // The depth range extends past the sphere, by 150 at one end and 20 at the other, so casters
    // outside it can still reach the map.
    Mat4 lightProj = orthoMatrix(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                 lc.z - radius - 150.0f, lc.z + radius + 20.0f);
    Mat4 lightViewProj = lightProj * lightView;
    // Maps clip space from -1..1 to the 0..1 of texture coordinates and depth: halved first, then
    // moved by 0.5.
    Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    fb.shadowMatrix = bias * lightViewProj;
    // 1.2 texels measured in texture coordinates, whereas the 1.5 texels below are in world units.
    fb.sunDir.w = 1.2f / float(shadow.size());
    fb.shadowParams = Vec4(centre, 1.5f * texel);
    stats.shadowMapSize = shadow.size();
    return lightViewProj;
}

void SceneRenderer::Impl::drawPasses(Engine& e, const View& v, const FrameBlock& fb,
                                     const Mat4& lightViewProj, int fbW, int fbH) {
    const Frustum frustum(v.viewProj);
    // The result is dropped: this call just restarts the clock, so shadowMs does not include the
    // preparation before it.
    mark();
    if (v.shadowsOn) shadowPass(lightViewProj);
    stats.shadowMs = mark();

    // Null if the shader failed to build. Meshes are then left out, while blobs, sky and sun are
    // still drawn.
    MeshProgram* program = meshProgram(v.shadowsOn ? meshTaps(profile) : 0);
    // What lies wholly past the shadowed distance skips the shadow lookup: the map's
    // shadows have faded out there, so only the cost changes.
    MeshProgram* pastShadows = v.shadowsOn ? meshProgram(0) : nullptr;
    target.bind();
    // A direct target can also be the result of a failed creation, whose stored size is 0 by 0, so
    // the window's size is set here.
    if (target.direct()) glViewport(0, 0, fbW, fbH);
    clearForOpaque(fb.groundHaze);
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D, v.shadowsOn ? shadow.texture() : 0);
    glActiveTexture(GL_TEXTURE0 + kUnitClouds);
    glBindTexture(GL_TEXTURE_2D, textures.clouds());

    if (program) drawBatches(*program, pastShadows, batches.opaque());
    drawBlobs(e, frustum, v.shadowsOn);
    stats.opaqueMs = mark();
    // The sky only turns with the camera: its matrix has no translation.
    Mat4 skyViewProj = v.proj * Mat4(glm::mat3(v.view));
    Vec3 cloudColor = glm::mix(Vec3(fb.skyHorizon), Vec3(1.0f), 0.7f) + Vec3(fb.sunColor) * 0.08f;
    const RenderSettings& set = *v.settings;
    sky.draw(skyViewProj, profile.clouds ? std::clamp(set.cloudCover * 2.0f, 0.0f, 1.0f) : 0.0f,
             cloudColor, set.distantHills, kUnitClouds);
    drawSun(v.eye, v.rotation, v.toSun, v.farClip * 0.9f, fb.sunColor);
    stats.skyMs = mark();
    if (program && !batches.transparent().empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent surfaces are still hidden by nearer opaque ones, but do not block each other
        // in the depth buffer.
        glDepthMask(GL_FALSE);
        drawBatches(*program, pastShadows, batches.transparent());
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Built when first shown; a refusal is remembered, so the error is not logged each frame.
    if (debug && !linesReady && !linesRefused) {
        std::string err;
        lines.startProgram();
        linesReady = lines.create(&err);
        if (!linesReady) {
            log::error("renderer: debug line shader: " + err);
            linesRefused = true;
        }
    }
    if (debug && linesReady) {
        // Two sources go into one draw: lines the game queued, then those its components draw into
        // a list emptied for this frame.
        lines.gather(e.debugLines());
        componentLines.setEnabled(true);
        componentLines.clear();
        e.drawDebug(componentLines);
        lines.gather(componentLines);
        stats.debugVertices = int(lines.vertexCount());
        lines.draw();
    }
    stats.transparentMs = mark();
}

// Call it once per frame, since it measures the time since its last call. From level 2 up, with an
// overriding profile or with the feature off, the profile's own scale is returned.
float SceneRenderer::Impl::frameScale(int fbW) {
    if (!dynamic || overridden || profile.level >= 2) {
        dynamicLevel = -1;
        return profile.renderScale;
    }
    auto now = std::chrono::steady_clock::now();
    float scale = 0;
    // A new level or width makes earlier timings meaningless, so the first frame after the change
    // is not judged by its duration.
    if (dynamicLevel != profile.level || dynamicWidth != fbW) {
        dynamicScale.reset();
        dynamicLevel = profile.level;
        dynamicWidth = fbW;
        scale = dynamicScale.scale(profile.renderScale);
    } else {
        double ms = std::chrono::duration<double, std::milli>(now - lastFrame).count();
        float was = dynamicScale.scale(profile.renderScale);
        scale = dynamicScale.next(ms, profile.renderScale);
        if (scale != was)
            log::debug("renderer: the scene's scale goes from " + std::to_string(was) + " to " +
                       std::to_string(scale) + " after frame " + std::to_string(frames));
    }
    lastFrame = now;
    return scale;
}

// The order matters: the level decides the shadow map and target size, the target's size decides
// the projection, and the uniform block must be complete before the passes read it.
void SceneRenderer::Impl::render(Engine& e, int fbW, int fbH) {
    stats = RenderStats{};
    scenePending = false;
    stats.framebufferWidth = fbW;
    stats.framebufferHeight = fbH;
    // stats are already cleared, so a skipped frame reports zeros instead of the last frame's
    // numbers.
    if (!ready || fbW <= 0 || fbH <= 0) return;
    passStart = std::chrono::steady_clock::now();
    follow(e);
    applyQuality(e.quality().level());
    stats.qualityLevel = profile.level;
    // Comes before the camera search, so shaders can be warmed while the interface alone is shown.
    warmUpIfAsked(e, fbW, fbH);
    Camera* cam = findCamera(e, fbW, fbH);
    if (!cam) return;

    int rw = 0, rh = 0;
    // A copy takes the lowered scale, so the profile keeps the level's own value as the starting
    // point for the next frame.
    QualityProfile sized = profile;
    sized.renderScale = frameScale(fbW);
    scaledRenderSize(sized, fbW, fbH, rw, rh);
    target.ensure(rw, rh, profile.msaaSamples, rw == fbW && rh == fbH && profile.msaaSamples == 0);
    stats.renderWidth = target.direct() ? fbW : target.width();
    stats.renderHeight = target.direct() ? fbH : target.height();
    stats.msaaSamples = target.direct() ? 0 : target.samples();

    View v = placeView(e, *cam, rw, rh);
    FrameBlock fb = frameBlock(v, e.time().time());
    Mat4 lightViewProj(1.0f);
    if (v.shadowsOn) lightViewProj = placeShadows(v, fb);
    // Must finish before the gathering below: it fills the same batches, instances and uniform
    // buffer for its own view.
    drawRearView(e, fb, *v.settings);

    batches.gather(e, meshes, Frustum(v.viewProj), v.eye, v.drawDistance,
                   v.shadowsOn ? &lightViewProj : nullptr, profile.shadowDistance);
    stats.culled = batches.culled();
    uploadInstances();

    // Written after the mirror's values, which the mirror's draws have already used.
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fb, &fb);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameUbo);

    drawPasses(e, v, fb, lightViewProj, fbW, fbH);
    // A direct scene is in the window already, so there is nothing to hold back.
    if (deferPresent && !target.direct())
        scenePending = true;
    else
        target.present(fbW, fbH);
    stats.presentMs = mark();
    leaveForOverlays(fbW, fbH);
    // Once in 120 drawn frames is enough to free meshes the game has dropped, without searching
    // the cache each time.
    if (++frames % 120 == 0) meshes.collect();
}

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Frees GL objects if that has not been done, so destroy the renderer while its context is current
// or call shutdown() earlier.
SceneRenderer::~SceneRenderer() {
    shutdown();
}

bool SceneRenderer::init(std::string* error) {
    if (impl_->ready) return true;
    return impl_->init(error);
}
void SceneRenderer::shutdown() {
    if (impl_->ready) impl_->shutdown();
}
bool SceneRenderer::initialized() const {
    return impl_->ready;
}
void SceneRenderer::render(Engine& engine, int fbWidth, int fbHeight) {
    impl_->render(engine, fbWidth, fbHeight);
}
// Also drops a scene still waiting to be presented, so a later present() does not bring an old
// picture back.
void SceneRenderer::clearForInterface(int fbWidth, int fbHeight) {
    impl_->stats = RenderStats{};
    impl_->scenePending = false;
    if (impl_->ready && fbWidth > 0 && fbHeight > 0) impl_->clearForInterface(fbWidth, fbHeight);
}
// The profile is copied, so the caller's may go away. Null returns to the engine's level, and the
// reset level makes the next frame apply it.
void SceneRenderer::overrideProfile(const QualityProfile* p) {
    impl_->overridden = p != nullptr;
    if (p) impl_->overrideWith = *p;
    impl_->appliedLevel = -1;
}
void SceneRenderer::deferPresent(bool on) {
    impl_->deferPresent = on;
}
// Returns false when no scene is waiting, because it is already in the window or none was drawn. A
// waiting scene is handed over once; a second call returns false.
bool SceneRenderer::present(int fbWidth, int fbHeight, unsigned layer, const LayerRects* rects) {
    if (!impl_->scenePending) return false;
    impl_->scenePending = false;
    impl_->target.present(fbWidth, fbHeight, layer, rects);
    impl_->leaveForOverlays(fbWidth, fbHeight);
    return true;
}
// Resetting the level starts the measuring afresh, so time spent while it was off does not count
// as one long frame.
void SceneRenderer::setDynamicScale(bool on) {
    impl_->dynamic = on;
    impl_->dynamicLevel = -1;
}
void SceneRenderer::setPassTiming(bool on) {
    impl_->passTiming = on;
}
// Does the whole warm-up for the current level in one call, without a time limit. The level is
// marked as warmed, so a later request through the engine does not repeat it.
void SceneRenderer::warmUp(Engine& engine, int fbWidth, int fbHeight) {
    if (!impl_->ready || fbWidth <= 0 || fbHeight <= 0) return;
    UnseenDraws unseen;  // making the targets and programs binds them too
    impl_->follow(engine);
    impl_->applyQuality(engine.quality().level());
    impl_->warmedLevels.insert(impl_->profile.level);
    impl_->planWarmUp(fbWidth, fbHeight);
    impl_->warmUpSteps.run(ShaderWarmUp::kNoLimit);
}
void SceneRenderer::setDebugDraw(bool on) {
    impl_->debug = on;
}
bool SceneRenderer::debugDraw() const {
    return impl_->debug;
}
const RenderStats& SceneRenderer::stats() const {
    return impl_->stats;
}
const QualityProfile& SceneRenderer::profile() const {
    return impl_->profile;
}

// Returns the window's picture, or an empty image when the size has no pixels. The read
// framebuffer is left at 0.
RgbaImage readFramebuffer(int width, int height) {
    RgbaImage img(width, height);
    if (img.empty()) return img;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows of 4-byte pixels are multiples of 4 at any width, so GL adds no padding and the row
    // size below is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> raw(img.pixels.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    size_t row = size_t(width) * 4;
    // GL counts rows from the bottom; pictures from the top.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + size_t(height - 1 - y) * row, row,
                    img.pixels.data() + size_t(y) * row);
    // Alpha is the fourth byte of each pixel; it is made opaque because the window's own alpha
    // says nothing about the picture.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

}  // namespace lap
