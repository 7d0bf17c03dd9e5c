#pragma once
#include "../support/LogCapture.h"
// A tiny run of the game for the screen and HUD tests: the persistent game state on
// "GAMEMANAGER" (with its music source and the exit confirmation's covers) in a start
// scene, the services (an in-memory store, the recording ads SDK, input), and whatever
// scenes a test registers. Every scene gets its own "AdmobManager", as the game's do.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdmobManager.h"
#include "platform/ads/RecordingAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap::screentest {

// A store that also remembers the order of writes and how often it was saved.
class CountingStore : public MemoryStore {
public:
    std::vector<std::string> writes;
    int saves = 0;
    void setInt(const std::string& k, int v) override {
        writes.push_back(k);
        MemoryStore::setInt(k, v);
    }
    void setFloat(const std::string& k, float v) override {
        writes.push_back(k);
        MemoryStore::setFloat(k, v);
    }

protected:
    bool persist(const std::vector<Change>&) override {
        ++saves;
        return true;
    }
};

inline AudioClipPtr makeClip(const char* name, float seconds = 30) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(size_t(seconds * float(c->sampleRate)), 0);
    return c;
}

using lap::test::LogCapture;

struct Game {
    Engine engine;
    HeadlessHost host{engine};
    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
    std::shared_ptr<Input> input = std::make_shared<Input>();
    AudioClipPtr mainMusic = makeClip("menu music");
    AudioClipPtr gameMusic = makeClip("race music");

    // Settings of the game-state object, read when the start scene is assembled.
    int showAds = 0;
    bool promotionRequestDone = true;
    bool overCover = true;
    // More content for the start scene (the GAMEMANAGER object is passed along).
    std::function<void(Scene&, SceneObject&)> startExtras;

    Game() {
        GameManager::GM.reset();  // each test is a fresh run of the game
        engine.setService<SettingsStore>(store);
        engine.setService<AdsSdk>(ads);
        engine.setService<Input>(input);
    }

    // Registers a scene of the build list (before boot()). It gets its ad manager first,
    // so the builder can hand `sceneAdmob` to its controllers.
    void scene(int index, std::string_view name, std::function<void(Scene&)> build) {
        engine.registerScene({index,
                              std::string(name),
                              [this, build](Scene& s) {
                                  addAdmobManager(s);
                                  sceneAdmob = s.objects().back()->getComponent<AdmobManager>();
                                  if (build) build(s);
                              },
                              {}});
    }
    Ref<AdmobManager> sceneAdmob;

    // Registers the start scene, opens it and runs its first frame.
    void boot() {
        engine.registerScene({contract::kStartSceneIndex,
                              std::string(contract::kStartScene),
                              [this](Scene& s) { assembleStart(s); },
                              {}});
        engine.loadSceneNow(contract::kStartSceneIndex);
        host.frame();
    }

    GameManager& gm() { return *GameManager::GM; }
    AdmobManager& admob() {
        return *require(engine.find(contract::kAdmobManagerObject), "AdmobManager")
                    ->getComponent<AdmobManager>();
    }
    // Lets the current scene's interstitial finish loading, so showing it shows it.
    void interstitialReady() {
        ASSERT_FALSE(ads->interstitials.empty()) << "no interstitial was requested";
        ads->interstitials.back()->loaded = true;
    }
    // How many times an interstitial was asked to show (and was loaded, so it did).
    int interstitialsShown() const { return callsLike("interstitial", ".show"); }
    int callsLike(std::string_view prefix, std::string_view suffix) const {
        int n = 0;
        for (auto& c : ads->calls)
            if (c.rfind(prefix, 0) == 0 && c.size() >= suffix.size() &&
                c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++n;
        return n;
    }
    // One frame in which the back key goes down.
    void pressBack() {
        input->backDown = true;
        host.frame();
        input->backDown = false;
    }
    void seconds(double s) { host.runSeconds(s); }
    const std::string& sceneName() { return engine.activeSceneName(); }

private:
    void assembleStart(Scene& s) {
        SceneObject& holder = s.create(std::string(contract::kGameManagerObject));
        holder.addComponent<AudioSource>().loop = true;
        SceneObject& panel = s.create("ExitConfirmation", &holder);
        panel.setActive(false);
        GameManager& gm = holder.addComponent<GameManager>();
        gm.blackScreenMain = &panel;
        if (overCover) {
            SceneObject& over = s.create("ExitCover", &holder);
            over.setActive(false);
            gm.blackScreenMainOver = &over;
        }
        gm.showAds = showAds;
        gm.callHasbeenMade = promotionRequestDone;
        gm.mainMusic = mainMusic;
        gm.gameMusic = gameMusic;
        if (startExtras) startExtras(s, holder);
        addAdmobManager(s);
    }
};

}  // namespace lap::screentest
