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
    std::string finishedKey, lapsKey, bestLapKey, bestLapMinutesKey, bestLapSecondsKey, bestLapHundredthsKey;
    std::string bestRaceKey, raceMinutesKey, raceSecondsKey, raceHundredthsKey;
};

// The fields of both circuits, and the keys built from their "01" / "02".
struct CircuitFields {
    int GameManager::*finishedRaces;
    int GameManager::*lapsDone;
    float GameManager::*bestLap;
    int GameManager::*bestLapTriple[3];
    float GameManager::*bestRace;
    int GameManager::*raceTriple[3];
    const char* number;
};
using G = GameManager;
const CircuitFields kCircuits[2] = {
    {&G::hasEndedRace01ATime, &G::hasEndedALapRace01ATime, &G::race01LastLapTime,
     {&G::race01BestLapMinutesNumber, &G::race01BestLapSecondsNumber, &G::race01BestLapMillisecondsNumber},
     &G::race01LastTimeTotal, {&G::race01MinutesNumber, &G::race01SecondsNumber, &G::race01MillisecondsNumber}, "01"},
    {&G::hasEndedRace02ATime, &G::hasEndedALapRace02ATime, &G::race02LastLapTime,
     {&G::race02BestLapMinutesNumber, &G::race02BestLapSecondsNumber, &G::race02BestLapMillisecondsNumber},
     &G::race02LastTimeTotal, {&G::race02MinutesNumber, &G::race02SecondsNumber, &G::race02MillisecondsNumber}, "02"},
};

bool recordsFor(GameManager& g, CircuitRecords& r) {
    int i = g.circuitSelected == contract::kCircuit01 ? 0 : g.circuitSelected == contract::kCircuit02 ? 1 : -1;
    if (i < 0) return false;
    const CircuitFields& f = kCircuits[i];
    const std::string n = f.number;
    r.finishedRaces = &(g.*f.finishedRaces);
    r.lapsDone = &(g.*f.lapsDone);
    r.bestLap = &(g.*f.bestLap);
    r.bestLapMinutes = &(g.*f.bestLapTriple[0]);
    r.bestLapSeconds = &(g.*f.bestLapTriple[1]);
    r.bestLapHundredths = &(g.*f.bestLapTriple[2]);
    r.bestRace = &(g.*f.bestRace);
    r.raceMinutes = &(g.*f.raceTriple[0]);
    r.raceSeconds = &(g.*f.raceTriple[1]);
    r.raceHundredths = &(g.*f.raceTriple[2]);
    r.finishedKey = "HasEndedRace" + n + "ATime";
    r.lapsKey = "HasEndedALapRace" + n + "ATime";
    r.bestLapKey = "Race" + n + "LastLapTime";
    r.bestLapMinutesKey = "RecordMinutesNumber_Race" + n + "BestLap";
    r.bestLapSecondsKey = "RecordSecondsNumber_Race" + n + "BestLap";
    r.bestLapHundredthsKey = "RecordMillisecondsNumber_Race" + n + "BestLap";
    r.bestRaceKey = "Race" + n + "LastTimeTotal";
    r.raceMinutesKey = "RecordMinutesNumber_Race" + n;
    r.raceSecondsKey = "RecordSecondsNumber_Race" + n;
    r.raceHundredthsKey = "RecordMillisecondsNumber_Race" + n;
    return true;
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
