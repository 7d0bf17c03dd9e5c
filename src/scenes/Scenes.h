#pragma once
// The build list of the game: the five scenes with their build indices and assembly.
namespace lap {
class AdmobManager;
class Engine;
class Scene;

void registerGameScenes(Engine& engine);

// Every scene carries its own ad manager on an object named "AdmobManager".
AdmobManager& addAdmobManager(Scene& scene);
}  // namespace lap
