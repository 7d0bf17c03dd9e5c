#include "race/Goal.h"

#include "ads/AdmobManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/store/SettingsStore.h"
#include "race/ClockText.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "race/ShowTimer.h"
#include "race/Slots.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
ScenePlayManager& environment(const Component& c) {
    SceneObject* env = require(c.find(contract::kEnvironment), "ENVIRONMENT");
    return *require(env->getComponent<ScenePlayManager>(), "ScenePlayManager on ENVIRONMENT");
}
template <class T>
T& clock(const Component& c, std::string_view name) {
    SceneObject* o = require(c.find(name), std::string(name).c_str());
    return *require(o->getComponent<T>(), std::string(name).c_str());
}
SettingsStore& store(const Component& c) { return *require(c.engine().service<SettingsStore>(), "settings store"); }

// Per circuit number, the record fields and keys of that circuit.
struct CircuitRecords {
    int* finishedRaces;
    int* lapsDone;
    float* bestLap;
    int *bestLapMinutes, *bestLapSeconds, *bestLapHundredths;
    float* bestRace;
    int *raceMinutes, *raceSeconds, *raceHundredths;
    const char *finishedKey, *lapsKey, *bestLapKey, *bestLapMinutesKey, *bestLapSecondsKey, *bestLapHundredthsKey;
    const char *bestRaceKey, *raceMinutesKey, *raceSecondsKey, *raceHundredthsKey;
};

bool recordsFor(GameManager& g, CircuitRecords& r) {
    if (g.circuitSelected == contract::kCircuit01) {
        r = {&g.hasEndedRace01ATime, &g.hasEndedALapRace01ATime, &g.race01LastLapTime,
             &g.race01BestLapMinutesNumber, &g.race01BestLapSecondsNumber, &g.race01BestLapMillisecondsNumber,
             &g.race01LastTimeTotal, &g.race01MinutesNumber, &g.race01SecondsNumber, &g.race01MillisecondsNumber,
             "HasEndedRace01ATime", "HasEndedALapRace01ATime", "Race01LastLapTime",
             "RecordMinutesNumber_Race01BestLap", "RecordSecondsNumber_Race01BestLap",
             "RecordMillisecondsNumber_Race01BestLap", "Race01LastTimeTotal", "RecordMinutesNumber_Race01",
             "RecordSecondsNumber_Race01", "RecordMillisecondsNumber_Race01"};
        return true;
    }
    if (g.circuitSelected == contract::kCircuit02) {
        r = {&g.hasEndedRace02ATime, &g.hasEndedALapRace02ATime, &g.race02LastLapTime,
             &g.race02BestLapMinutesNumber, &g.race02BestLapSecondsNumber, &g.race02BestLapMillisecondsNumber,
             &g.race02LastTimeTotal, &g.race02MinutesNumber, &g.race02SecondsNumber, &g.race02MillisecondsNumber,
             "HasEndedRace02ATime", "HasEndedALapRace02ATime", "Race02LastLapTime",
             "RecordMinutesNumber_Race02BestLap", "RecordSecondsNumber_Race02BestLap",
             "RecordMillisecondsNumber_Race02BestLap", "Race02LastTimeTotal", "RecordMinutesNumber_Race02",
             "RecordSecondsNumber_Race02", "RecordMillisecondsNumber_Race02"};
        return true;
    }
    return false;
}
}  // namespace

void Goal::visitRefs(RefRemap& r) { r(menuManager); }

Goal::ResultTexts Goal::resultTexts(int place) {
    std::string p = std::to_string(place) + "\u00BA  PLACE";
    if (place == 1) return {"VICTORY", p, "RESTART"};
    return {"YOU  LOSE", p, "RETRY"};
}

void Goal::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    ScenePlayManager& spm = environment(*this);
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
        lapBookkeeping();
    } else {
        playerLastLap(spm);
    }
}

void Goal::lapBookkeeping() {
    GameManager& g = *GameManager::GM;
    CircuitRecords r;
    if (!recordsFor(g, r)) return;
    SettingsStore& s = store(*this);
    *r.lapsDone += 1;
    s.setInt(r.lapsKey, *r.lapsDone);
    LapTimer& lap = clock<LapTimer>(*this, contract::kTimerLap);
    if (*r.lapsDone == 1 || *r.bestLap >= lap.t) {
        *r.bestLap = lap.t;
        *r.bestLapMinutes = lap.minutesNumber;
        *r.bestLapSeconds = lap.secondsNumber;
        *r.bestLapHundredths = int(lap.millisecondsNumber);
        s.setFloat(r.bestLapKey, *r.bestLap);
        s.setInt(r.bestLapMinutesKey, *r.bestLapMinutes);
        s.setInt(r.bestLapSecondsKey, *r.bestLapSeconds);
        s.setInt(r.bestLapHundredthsKey, *r.bestLapHundredths);
        s.save();
    }
}

void Goal::playerLastLap(ScenePlayManager& spm) {
    spm.carWinner01 = true;
    spm.lapCount01 += 1;
    spm.stopCarPlayer = true;
    PlayMenuManager& menu = *menuManager;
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
    CircuitRecords r;
    if (recordsFor(g, r)) {
        *r.finishedRaces += 1;
        SettingsStore& s = store(*this);
        s.setInt(r.finishedKey, *r.finishedRaces);
        s.save();
    }
    finalPlace(spm);
    bestRaceTime();
    lapBookkeeping();
    finalTimeDisplay();
}

void Goal::finalPlace(ScenePlayManager& spm) {
    bool fiveCars = findWithTag(contract::kTagCar05) != nullptr;
    bool lost = spm.carWinner02 || spm.carWinner03 || (fiveCars && (spm.carWinner04 || spm.carWinner05));
    int place = lost ? int(spm.carsArrived) + 1 : 1;
    ResultTexts texts = resultTexts(place);
    spm.winOrLoseText->text = texts.winOrLose;
    spm.retryOrRestartText->text = texts.retryOrRestart;
    spm.finalPositionText->text = texts.finalPosition;
    spm.playerPosition = place;

    GameManager& g = *GameManager::GM;
    int& record = fiveCars ? g.playerPositionRace02 : g.playerPositionRace01;
    int counter = fiveCars ? g.hasEndedRace02ATime : g.hasEndedRace01ATime;
    if (counter == 1 || record >= place) record = place;
    SettingsStore& s = store(*this);
    s.setInt(fiveCars ? "PlayerPosition_Race02" : "PlayerPosition_Race01", record);
    s.save();
}

void Goal::bestRaceTime() {
    GameManager& g = *GameManager::GM;
    CircuitRecords r;
    if (!recordsFor(g, r)) return;
    RaceTimer& race = clock<RaceTimer>(*this, contract::kTimerTotal);
    if (*r.finishedRaces == 1 || *r.bestRace >= race.t) {
        *r.bestRace = race.t;
        *r.raceMinutes = race.minutesNumber;
        *r.raceSeconds = race.secondsNumber;
        *r.raceHundredths = int(race.millisecondsNumber);
        SettingsStore& s = store(*this);
        s.setFloat(r.bestRaceKey, *r.bestRace);
        s.setInt(r.raceMinutesKey, *r.raceMinutes);
        s.setInt(r.raceSecondsKey, *r.raceSeconds);
        s.setInt(r.raceHundredthsKey, *r.raceHundredths);
        s.save();
    }
}

void Goal::finalTimeDisplay() {
    RaceTimer& race = clock<RaceTimer>(*this, contract::kTimerTotal);
    ShowTimer& shown = clock<ShowTimer>(*this, contract::kTimerFinal);
    auto copy = [](Text& to, const Text& from, int number) {
        to.text = (number <= 9 ? "0" : "") + from.text;
    };
    copy(*shown.minutesText, *race.minutesText, race.minutesNumber);
    copy(*shown.secondsText, *race.secondsText, race.secondsNumber);
    copy(*shown.millisecondsText, *race.millisecondsText, int(race.millisecondsNumber));
}

Sequence Goal::ShowIntersticialRaceEnd() {
    PlayMenuManager& menu = *menuManager;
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
