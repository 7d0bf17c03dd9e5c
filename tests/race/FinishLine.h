#pragma once
// The race fixture's circuit with everything the finish line reaches, for the finish-line
// tests and the record checks that need a finished race without driving one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "ads/AdmobManager.h"
#include "platform/ads/RecordingAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/SettingsStore.h"
#include "race/Goal.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ShowTimer.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"

namespace lap::test {

using Strings = std::vector<std::string>;

// Remembers every write and every save, in order.
class JournalStore : public MemoryStore {
public:
    Strings journal;
    void setInt(const std::string& k, int v) override {
        journal.push_back(k);
        MemoryStore::setInt(k, v);
    }
    void setFloat(const std::string& k, float v) override {
        journal.push_back(k);
        MemoryStore::setFloat(k, v);
    }

protected:
    bool persist(const std::vector<Change>&) override {
        journal.emplace_back("save");
        return true;
    }
};

struct Race {
    int cars = 3;
    int circuit = contract::kCircuit01;
    float laps = 3;
    int showAds = 0;
};

// The race fixture's circuit with everything the finish line reaches: the game state, the
// clocks and the final-time display, the in-race menu (only its panels; it does not run)
// and the finish line itself on the last gate. The cars race from a standing start.
struct FinishLine : test::RaceScene {
    std::shared_ptr<JournalStore> store = std::make_shared<JournalStore>();
    std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
    GameManager* gm = nullptr;
    AdmobManager* admob = nullptr;
    PlayMenuManager* menu = nullptr;
    Goal* goal = nullptr;
    RaceTimer* race = nullptr;
    LapTimer* lap = nullptr;
    ShowTimer* shown = nullptr;
    std::vector<SceneObject*> cars;  // by slot - 1

    // `earlierRuns` fills the store before the game state reads it. With `onDisk` the
    // game keeps its records there instead of the journal store.
    explicit FinishLine(Race r = {}, const std::function<void(SettingsStore&)>& earlierRuns = {},
                        std::shared_ptr<SettingsStore> onDisk = nullptr) {
        GameManager::GM.reset();
        if (earlierRuns) earlierRuns(*store);
        if (onDisk)
            engine.setService<SettingsStore>(onDisk);
        else
            engine.setService<SettingsStore>(store);
        engine.setService<AdsSdk>(ads);
        SceneObject& holder = engine.createObject(std::string(contract::kGameManagerObject));
        holder.addComponent<AudioSource>();
        SceneObject& exitPanel = engine.createObject("ExitPanel", &holder);
        gm = &holder.addComponent<GameManager>();
        gm->blackScreenMain = &exitPanel;
        gm->showAds = r.showAds;
        gm->callHasbeenMade = true;
        admob = &engine.createObject(std::string(contract::kAdmobManagerObject))
                     .addComponent<AdmobManager>();

        spm->countdownText = &text("Countdown");
        spm->winOrLoseText = &text("WinOrLose");
        spm->finalPositionText = &text("FinalPosition");
        spm->retryOrRestartText = &text("RetryOrRestart");
        spm->lapNumber = r.laps;
        race = &clock<RaceTimer>(contract::kTimerTotal);
        lap = &clock<LapTimer>(contract::kTimerLap);
        shown = &clock<ShowTimer>(contract::kTimerFinal);

        SceneObject& canvas = engine.createObject(std::string(contract::kCanvas));
        menu = &canvas.addComponent<PlayMenuManager>();
        menu->setEnabled(false);
        menu->gameMenu = &engine.createObject("GameMenu", &canvas).addComponent<CanvasGroup>();
        menu->finishMenu = &engine.createObject("FinishMenu", &canvas).addComponent<CanvasGroup>();
        menu->finishMenu->alpha = 0;
        enableButton(*menu->finishMenu, false);
        menu->blackScreen = &engine.createObject("BlackScreen", &canvas);
        menu->blackScreen->setActive(false);
        menu->admob = admob;
        menu->introEnd = true;  // racing

        goal = &checkpoints.back()->addComponent<Goal>();
        goal->menuManager = menu;
        for (int slot = 1; slot <= r.cars; ++slot)
            cars.push_back(&car(slot, Vec3(3.0f * float(slot), 0, 0)));
        frame();  // the game state reads the store
        gm->circuitSelected = r.circuit;
        store->journal.clear();
    }

    Text& text(const char* name) { return engine.createObject(name).addComponent<Text>(); }
    template <class Clock>
    Clock& clock(std::string_view name) {
        auto& c = engine.createObject(std::string(name)).addComponent<Clock>();
        c.minutesText = &text("m");
        c.secondsText = &text("s");
        c.millisecondsText = &text("h");
        return c;
    }

    // The car of a slot drives into a gate with each of its colliders, front to back.
    void enter(int slot, SceneObject& gate) {
        for (Collider* c : cars[size_t(slot - 1)]->getComponentsInChildren<Collider>())
            engine.dispatchTriggerEnter(gate, *c);
    }
    // Through the first `n` checkpoints, then over the finish line.
    void lapThrough(int slot, int n) {
        for (int i = 0; i < n; ++i) enter(slot, *checkpoints[size_t(i)]);
        enter(slot, *checkpoints.back());
    }
    // A whole lap: every checkpoint in order, then the line.
    void driveLap(int slot) { lapThrough(slot, int(checkpoints.size()) - 1); }
    // The clock's reading of the last frame, as the finish line finds it.
    static void reading(RaceClock& c, float t) {
        RaceClock::Reading r = RaceClock::split(t);
        c.t = t;
        c.minutesNumber = r.minutes;
        c.secondsNumber = r.seconds;
        c.millisecondsNumber = r.hundredths;
    }
    bool panelShown() const {
        const CanvasGroup& p = *menu->finishMenu;
        return p.alpha == 1 && p.interactable && p.blocksInput;
    }
    Strings results() const {
        return {spm->winOrLoseText->text, spm->finalPositionText->text,
                spm->retryOrRestartText->text};
    }
    Strings finalTime() const {
        return {shown->minutesText->text, shown->secondsText->text, shown->millisecondsText->text};
    }
    int lastCheckpoint() const { return int(checkpoints.size()) - 1; }
};

}  // namespace lap::test
