#pragma once
// The 3D scene's part of the shader warm-up (see ShaderWarmUp.h): every program the scene
// renderer draws with at a quality level, in each state and into each target it uses there
// (the shadow map, the scene target or the window, the mirror's picture), drawn unseen.
#include <epoxy/gl.h>

#include <functional>
#include <vector>

#include "platform/render/QualityProfile.h"
#include "platform/render/gl/ShaderWarmUp.h"
#include "platform/render/gl/UnseenDraws.h"

namespace lap::gl {

class Program;
class RearViewTarget;
class SceneTarget;
class ShadowMap;
class SkyDome;
class SurfaceTextures;

// What the scene renderer draws with, as the warm-up needs it.
struct ScenePieces {
    Program* depth = nullptr;
    Program* softQuad = nullptr;
    SkyDome* sky = nullptr;
    // The mesh program with this many shadow taps (0: none), built on first use.
    std::function<Program*(int taps)> meshProgram;
    const SurfaceTextures* textures = nullptr;
    SceneTarget* target = nullptr;
    const ShadowMap* shadow = nullptr;
    const RearViewTarget* rearView = nullptr;  // live mirrors: made at its size already
    GLuint frameUbo = 0, softQuadVao = 0;
    int frameBinding = 0, albedoUnit = 0, shadowUnit = 1, cloudUnit = 2;
};

class SceneWarmUp {
public:
    ~SceneWarmUp() = default;
    // A triangle in the mesh vertex layout with one instance (needs the context).
    void create();
    void release();
    // Adds the steps for a profile whose mesh program has `taps` shadow taps (0: none).
    // The shadow map and the mirror's picture must already be made for it; each of
    // `targets` makes the scene target as one of the ways the level may draw its scene
    // (the window itself, or a target of its own), and the scene passes are drawn in each.
    void plan(WarmUpSteps& steps, const ScenePieces& pieces, const QualityProfile& profile,
              int taps, int fbWidth, int fbHeight,
              const std::vector<std::function<void()>>& targets);

private:
    void drawMesh(Program& program) const;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instances_ = 0;
    GLuint layer_ = 0;  // a stand-in for the interface's layer, in its formats
};

}  // namespace lap::gl
