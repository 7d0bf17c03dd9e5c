/*
 * Queues closures that replay the scene's passes with tiny geometry, so each program meets its
 * draw states and targets before they matter. plan() makes the shared triangle and layer texture
 * through create(), then adds the steps in order: shadow map, meshes per target, blobs with sky
 * and copy per target, and last the mirror. Nothing is drawn while planning. The steps hold this
 * object's address and a copy of the ScenePieces pointers, so both this object and the pieces must
 * outlive them, and release() must wait until they have run.
 */
#include "platform/render/gl/SceneWarmUp.h"

#include "platform/render/gl/DrawBatches.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/MeshCache.h"
#include "platform/render/gl/RearViewTarget.h"
#include "platform/render/gl/RenderTargets.h"
#include "platform/render/gl/SkyDome.h"
#include "platform/render/gl/SurfaceTextures.h"

namespace lap::gl {

// Calling this again is harmless: a non-zero vao_ means everything below exists already. All 27
// floats are zero (3 corners of 9 floats), so the three corners coincide and the triangle covers
// no area.
void SceneWarmUp::create() {
    if (vao_) return;
    // Three corners in the vertex layout every mesh has (36 bytes each), and one instance.
    const float vertices[27] = {};
    const GLuint indices[3] = {0, 1, 2};
    const Instance instance{Mat4(1.0f), Vec4(1.0f)};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    setVertexLayout();
    // An attribute pointer captures whichever array buffer is bound when it is set, so instances_
    // is bound only after setVertexLayout() has run against vbo_.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, sizeof instance, &instance, GL_STATIC_DRAW);
    // A matrix attribute takes one slot per column, 16 bytes each: offsets 0, 16, 32 and 48. The
    // vector after it therefore starts at byte 64, in the fifth slot.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(uintptr_t(c * 16)));
    glVertexAttribPointer(kFirstInstanceAttribute + 4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(uintptr_t(64)));
    // The vertex array remembers its index buffer, which is why ibo_ is left bound until the array
    // itself is unbound.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const uint8_t clear[6 * 6 * 4] = {};
    glGenTextures(1, &layer_);
    glBindTexture(GL_TEXTURE_2D, layer_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 6, 6, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only level 0 is uploaded, so the level range is cut to match.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The destructor does not call this, so the owner must, with the context current. Zeroing the
// names lets create() build everything again.
void SceneWarmUp::release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    GLuint buffers[3] = {vbo_, ibo_, instances_};
    if (vbo_) glDeleteBuffers(3, buffers);
    if (layer_) glDeleteTextures(1, &layer_);
    vao_ = vbo_ = ibo_ = instances_ = layer_ = 0;
}

void SceneWarmUp::drawMesh(Program& program) const {
    program.use();
    glBindVertexArray(vao_);
    // The null pointer is a byte offset of 0 into the index buffer that vao_ holds.
    glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
}

void SceneWarmUp::plan(WarmUpSteps& steps, const ScenePieces& p, const QualityProfile& q, int taps,
                       int fbW, int fbH, const std::vector<std::function<void()>>& targets) {
    create();
    // Runs inside the steps, so the cloud texture is looked up at draw time. It leaves cloudUnit
    // active; a caller binding another texture must select its unit first.
    auto bindFrame = [p] {
        glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(p.frameBinding), p.frameUbo);
        glActiveTexture(GLenum(GL_TEXTURE0 + p.cloudUnit));
        glBindTexture(GL_TEXTURE_2D, p.textures->clouds());
    };
    const bool shadows = taps > 0 && p.shadow->texture() != 0;
    if (shadows)
        steps.add([this, p] {
            // Lives until the step returns, so it spans every draw in it.
            UnseenDraws unseen;
            p.shadow->bindForWriting();
            DrawState caster;
            caster.polygonOffset = true;
            applyState(caster);
            drawMesh(*p.depth);
        });

    // The meshes: opaque and see-through, one-sided and two-sided, with the surfaces'
    // textures and the live mirror's picture, with and without the shadow lookup.
    const GLuint surfaces = p.textures->texture(SurfaceKind::Plain);
    const GLuint mirror = p.rearView && q.rearViewHeight > 0 ? p.rearView->texture() : 0;
    // With 4 taps and a shadow map this becomes {4, 0}; with 0 taps it stays {0}, so no program is
    // listed twice. Two targets, two programs and a mirror picture give 2 x 2 x 2 = 8 steps of
    // four draws each.
    std::vector<int> programs = {taps};
    if (shadows) programs.push_back(0);
    for (const std::function<void()>& useTarget : targets)
        for (int t : programs)
            for (GLuint albedo : {surfaces, mirror}) {
                if (!albedo) continue;
                steps.add([this, p, t, albedo, shadows, bindFrame, useTarget] {
                    UnseenDraws unseen;
                    // Asked for inside the step, so a first-use build happens when the step runs,
                    // not during planning. A null program skips the step before any target is
                    // touched.
                    Program* program = p.meshProgram(t);
                    if (!program) return;
                    // Must come before bind(), since it makes the target that is then bound.
                    useTarget();
                    p.target->bind();
                    bindFrame();
                    glActiveTexture(GLenum(GL_TEXTURE0 + p.shadowUnit));
                    glBindTexture(GL_TEXTURE_2D, shadows ? p.shadow->texture() : 0);
                    glActiveTexture(GLenum(GL_TEXTURE0 + p.albedoUnit));
                    glBindTexture(GL_TEXTURE_2D, albedo);
                    for (bool seeThrough : {false, true})
                        for (bool cull : {true, false}) {
                            DrawState s;
                            s.blend = seeThrough;
                            s.depthWrite = !seeThrough;
                            s.cull = cull;
                            applyState(s);
                            drawMesh(*program);
                        }
                });
            }

    // Ground shadows under the cars, the sun's disc, then the sky and the hills; and the
    // copy of a scaled or multisampled scene to the window, alone and with the interface's
    // layer laid over it in the same pass.
    for (const std::function<void()>& useTarget : targets)
        steps.add([this, p, q, bindFrame, useTarget, fbW, fbH] {
            UnseenDraws unseen;
            useTarget();
            p.target->bind();
            bindFrame();
            DrawState blob;
            blob.blend = true;
            blob.depthWrite = false;
            blob.polygonOffset = true;
            // Keeps the blob's blending and disabled depth writes, but drops the offset and also
            // accepts a depth equal to the stored one.
            DrawState sun = blob;
            sun.polygonOffset = false;
            sun.depthFunc = GL_LEQUAL;
            p.softQuad->use();
            glBindVertexArray(p.softQuadVao);
            for (const DrawState& s : {blob, sun}) {
                applyState(s);
                glDrawArrays(GL_TRIANGLES, 0, 6);
            }
            // Back to default state, so the sky does not inherit the sun's blending and depth
            // settings.
            applyState(DrawState{});
            // When the profile has no clouds both values are 0, and the sky is drawn twice the
            // same way.
            for (float clouds : {0.0f, q.clouds ? 0.5f : 0.0f})
                p.sky->draw(Mat4(1.0f), clouds, Vec3(1.0f), true, p.cloudUnit);
            // A direct target has no copy to the window to warm up.
            if (p.target->direct()) return;
            applyState({.depthTest = false});
            p.target->keepScissor(true);
            p.target->present(fbW, fbH);
            // The last pass draws where the interface covers the scene and where it does not
            // with a program each.
            const LayerRects both{std::vector<float>(12, 0.0f), std::vector<float>(12, 0.0f)};
            p.target->present(fbW, fbH, layer_, &both);
            p.target->keepScissor(false);
        });

    // Added once, not per entry in targets, because it draws into the mirror's own picture. It
    // uses the mesh program without shadow taps, and opaque states only.
    if (mirror)
        steps.add([this, p, bindFrame] {
            UnseenDraws unseen;
            Program* program = p.meshProgram(0);
            if (!program) return;
            p.rearView->bind();
            bindFrame();
            glActiveTexture(GLenum(GL_TEXTURE0 + p.albedoUnit));
            // The plain surface is sampled here, not the mirror's picture: a texture must not be
            // read while it is being drawn into.
            glBindTexture(GL_TEXTURE_2D, p.textures->texture(SurfaceKind::Plain));
            for (bool cull : {true, false}) {
                DrawState s;
                s.cull = cull;
                applyState(s);
                drawMesh(*program);
            }
            for (float clouds : {0.0f, 0.5f})
                p.sky->draw(Mat4(1.0f), clouds, Vec3(1.0f), true, p.cloudUnit);
        });
}

}  // namespace lap::gl
