#pragma once
// The build list of the game: the five scenes with their build indices and assembly.
namespace lap {
class AdmobManager;
class Engine;
class Scene;

void registerGameScenes(Engine& engine);
// Reads every data file the scenes are built from (both car lists, both circuits), so a
// missing or bad file stops a run before it starts; throws AssetError or DataFileError.
void readGameData();

// Every scene carries its own ad manager on an object named "AdmobManager".
AdmobManager& addAdmobManager(Scene& scene);
}  // namespace lap
