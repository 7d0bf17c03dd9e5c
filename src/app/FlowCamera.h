#pragma once
// Pictures of a headless run: a hidden window with the game's 3D renderer and interface
// renderer draws the engine's current state into a PNG, as the player's window would.
#include <memory>
#include <string>

namespace lap {

class Engine;
class GlContext;
class SceneRenderer;
class UiRenderer;

class FlowCamera {
public:
    FlowCamera();
    ~FlowCamera();
    // False (with the reason) when no GL context can be made here.
    bool shoot(Engine& engine, const std::string& path, std::string& error, bool debugDraw = false);

private:
    bool open(std::string& error);
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
};

}  // namespace lap
