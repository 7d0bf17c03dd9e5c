#pragma once
// The loading scene's controller: waits 6.5 s, covers the screen, loads the chosen circuit
// asynchronously and asks for an interstitial while the load runs. The load's progress is
// written to the diagnostic log every frame and kept for a progress bar, and the race
// replaces the scene once a frame has shown the bar full.
#include <string>

#include "platform/core/SceneObject.h"

namespace lap {

class AdmobManager;

class LevelLoader : public Cloneable<LevelLoader> {
public:
    Ref<SceneObject> blackScreen;
    Ref<AdmobManager> admob;

    void onStart() override;
    void visitRefs(RefRemap& remap) override;

    void LoadLevel(int sceneIndex);
    Sequence LoadAsynchrounously(int sceneIndex);

    // The load's progress as shown, 0..1 (0 until the load starts).
    float progress() const { return progress_; }
    bool loading() const { return loading_; }

    // The load's own progress (0 to 0.9 while loading) as 0..1 for the player.
    static float shownProgress(float loadProgress);
    // The log line for a shown progress, to the hundredth: "Loading progress: 0.5".
    static std::string progressLine(float shown);

private:
    float progress_ = 0;
    bool loading_ = false;
};

}  // namespace lap
