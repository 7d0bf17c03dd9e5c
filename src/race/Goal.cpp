#include "race/Goal.h"

#include "ads/AdmobManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/store/SettingsStore.h"
#include "race/CircuitRecords.h"
#include "race/ClockText.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "race/ShowTimer.h"
#include "race/Slots.h"
#include "state/GameManager.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
template <class T>
T& clock(const Component& c, std::string_view name) {
    SceneObject* o = require(c.find(name), std::string(name).c_str());
    return *require(o->getComponent<T>(), std::string(name).c_str());
}
SettingsStore& store(const Component& c) {
    return *require(c.engine().service<SettingsStore>(), "settings store");
}

// A new best time is kept (in the game state and the store) when the circuit has none
// yet, or when it is no slower than the one kept. "None yet" is read from the time itself,
// not from a counter, so a store left with a finish counted and no time mends at the next
// finish. Returns whether it was kept; the caller saves.
bool keepBest(const Component& c, GameManager& g, const TimeRecordFields& f,
              const RaceClock& clock) {
    bool none = !(g.*f.time > 0);
    if (!(none || g.*f.time >= clock.t)) return false;
    g.*f.time = clock.t;
    ClockTriple shown = clock.shown();  // the digits the clock and the panel show
    g.*f.minutes = shown.minutes;
    g.*f.seconds = shown.seconds;
    g.*f.hundredths = shown.hundredths;
    SettingsStore& s = store(c);
    s.setFloat(records::recordKey(f.time), g.*f.time);
    s.setInt(records::recordKey(f.minutes), g.*f.minutes);
    s.setInt(records::recordKey(f.seconds), g.*f.seconds);
    s.setInt(records::recordKey(f.hundredths), g.*f.hundredths);
    return true;
}

// Saves the store when it goes out of scope, also when a step on the way stopped for a
// missing collaborator: what was written by then is kept in the same one save.
struct SaveAtEnd {
    SettingsStore& store;
    ~SaveAtEnd() { store.save(); }
};
}  // namespace

void Goal::visitRefs(RefRemap& r) {
    r(menuManager);
}

Goal::ResultTexts Goal::resultTexts(int place) {
    std::string p = placeLabel(place);
    if (place == 1) return {"VICTORY", p, "RESTART"};
    return {"YOU  LOSE", p, "RETRY"};
}

void Goal::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    ScenePlayManager& spm = standingsOf(*this);
    for (int slot = 1; slot <= 5; ++slot) {
        if (tag != contract::kCarTags[slot - 1]) continue;
        if (slot >= 4 && !findWithTag(contract::kCarTags[slot - 1])) continue;  // optional cars
        carLap(spm, slot);
    }
}

void Goal::carLap(ScenePlayManager& spm, int slot) {
    SlotFields f = slotFields(spm, slot);
    // A finished car keeps its index on the finish line: a second collider of it (or the
    // car rolling back in) must not count as one more lap, nor touch the records.
    if (*f.carWinner) return;
    if (int(f.checkpoints->size()) != *f.currentCheckpoint + 1) return;  // not a whole lap
    bool lastLap = *f.lapCount == spm.lapNumber - 1;
    if (slot > 1) {
        if (!lastLap) {
            *f.lapCount += 1;
            *f.currentCheckpoint = 0;
        } else {
            *f.carWinner = true;
            *f.lapCount += 1;
            *f.stopCar = true;
            spm.carsArrived += 1;
        }
        return;
    }
    if (!lastLap) {
        spm.lapCount01 += 1;
        spm.currentCheckpoint01 = 0;
        spm.restartTimer = true;
        if (lapBookkeeping()) store(*this).save();
    } else {
        playerLastLap(spm);
    }
}

bool Goal::lapBookkeeping() {
    GameManager& g = *GameManager::GM;
    const CircuitRecordFields* r = selectedCircuitRecords(g);
    if (!r) return false;
    SettingsStore& s = store(*this);
    int& lapsDone = g.*r->lapsDone;
    lapsDone += 1;
    s.setInt(records::recordKey(r->lapsDone), lapsDone);
    const LapTimer& lap = clock<LapTimer>(*this, contract::kTimerLap);
    const bool best = keepBest(*this, g, r->bestLap, lap);
    playerLaps_.push_back({lap.shown(), best});
    return best;
}

void Goal::playerLastLap(ScenePlayManager& spm) {
    spm.carWinner01 = true;
    spm.lapCount01 += 1;
    spm.stopCarPlayer = true;
    RaceEndMenu& menu = *menuManager;
    menu.introEnd = false;
    CanvasGroup& controls = *menu.gameMenu;
    controls.alpha = 0;
    controls.interactable = false;
    controls.blocksInput = false;
    spm.blockAction = true;
    startSequence(ShowIntersticialRaceEnd());
    GameManager& g = *GameManager::GM;
    g.raceEnded = true;
    clock<RaceTimer>(*this, contract::kTimerTotal).Finnish();
    {
        // The race's records are one save: a kill cannot leave a finish counted without
        // its time and place.
        SaveAtEnd saving{store(*this)};
        if (const CircuitRecordFields* r = selectedCircuitRecords(g)) {
            int& finished = g.*r->finishedRaces;
            finished += 1;
            saving.store.setInt(records::recordKey(r->finishedRaces), finished);
        }
        finalPlace(spm);
        bestRaceTime();
        lapBookkeeping();
    }
    finalTimeDisplay();
}

void Goal::finalPlace(ScenePlayManager& spm) {
    bool fiveCars = findWithTag(contract::kTagCar05) != nullptr;
    bool lost =
        spm.carWinner02 || spm.carWinner03 || (fiveCars && (spm.carWinner04 || spm.carWinner05));
    int place = lost ? int(spm.carsArrived) + 1 : 1;
    ResultTexts texts = resultTexts(place);
    spm.winOrLoseText->text = texts.winOrLose;
    spm.retryOrRestartText->text = texts.retryOrRestart;
    spm.finalPositionText->text = texts.finalPosition;
    spm.playerPosition = place;

    GameManager& g = *GameManager::GM;
    // The place record follows the field: five cars race on the second circuit.
    const CircuitRecordFields& r = circuitRecordFields(fiveCars ? 1 : 0);
    int& record = g.*r.bestPlace;
    if (record <= 0 || record >= place) record = place;  // 0: no place recorded yet
    store(*this).setInt(records::recordKey(r.bestPlace), record);
}

void Goal::bestRaceTime() {
    GameManager& g = *GameManager::GM;
    const CircuitRecordFields* r = selectedCircuitRecords(g);
    if (!r) return;
    keepBest(*this, g, r->bestRace, clock<RaceTimer>(*this, contract::kTimerTotal));
}

void Goal::finalTimeDisplay() {
    RaceTimer& race = clock<RaceTimer>(*this, contract::kTimerTotal);
    ShowTimer& shown = clock<ShowTimer>(*this, contract::kTimerFinal);
    auto texts = clockTexts(race.shown());
    shown.minutesText->text = texts[0];
    shown.secondsText->text = texts[1];
    shown.millisecondsText->text = texts[2];
}

Sequence Goal::ShowIntersticialRaceEnd() {
    RaceEndMenu& menu = *menuManager;
    if (GameManager::GM->showAds == 1) {
        menu.blackScreen->setActive(true);
        AdmobManager& ads = *menu.admob;
        ads.ShowIntersticial();
        ads.intersticialClosed = true;
        co_await nextFrame();
        co_await waitSeconds(0.25);
        menuManager->blackScreen->setActive(false);
    }
    CanvasGroup& panel = *menuManager->finishMenu;
    panel.alpha = 1;
    panel.blocksInput = true;
    panel.interactable = true;
}

}  // namespace lap
