#pragma once
// A representative race scene for looking at the renderer and timing it before the real
// circuits exist: undulating terrain with a stadium loop of road, kerbs, barriers, a start
// gantry, trees, a grandstand, cones and boards, five cars with body, glass and wheels
// (the right-hand wheels mirrored, as the game mirrors them), shadow blobs, a translucent
// red checkpoint box, a sun and render settings.
#include <functional>

#include "platform/core/Engine.h"

namespace lap::preview {

struct PreviewOptions {
    int cars = 5;
    int trees = 220;        // a few hundred props in all with the cones and boards
    int terrainCells = 72;  // per side
    bool moving = true;     // cars drive round the loop and the camera follows the first
    // Where the camera looks from: behind the player's car, beside it, or high above the bend.
    enum class View { Chase, Side, Aerial } view = View::Chase;
};

// Builds the scene's objects into `scene`.
void buildPreviewScene(Scene& scene, const PreviewOptions& options = {});
// Registers the preview as build index 0, named "Preview", and loads it.
void loadPreviewScene(Engine& engine, const PreviewOptions& options = {});

// Triangles of every MeshRenderer in the loaded scenes (what one frame could draw at most).
long sceneTriangles(Engine& engine);

}  // namespace lap::preview
