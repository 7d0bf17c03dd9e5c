#include "state/GameManager.h"

#include "platform/core/Engine.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/store/SettingsStore.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

namespace lap {

void GameManager::visitRefs(RefRemap& remap) {
    remap(music);
    remap(blackScreenMain);
    remap(blackScreenMainOver);
}

void GameManager::onCreate() {
    object().keepAcrossLoads();
    if (!GM)
        GM = this;
    else
        object().destroy();
    music = object().getComponentInChildren<AudioSource>();
    if (music) music->music = true;
    if (GM.get() != this) return;
    // The remembered car is read now, before a race started from the command line puts
    // its own choice on top.
    if (SettingsStore* store = engine().service<SettingsStore>()) {
        records::declareTo(*store);
        const std::string key = records::recordKey(&GameManager::carSelected);
        carSelected = store->getInt(key, 0);
    }
}

void GameManager::applySettings() {
    if (AudioSystem* audio = engine().service<AudioSystem>()) {
        audio->musicGain = float(musicVolume) / 100.0f;
        audio->effectsGain = float(effectsVolume) / 100.0f;
    }
    if (DeviceInputFeeder* devices = engine().service<DeviceInputFeeder>()) {
        // 100 % is the usual 3 units a second; the factor is exact there.
        const float rate = 3.0f * float(steeringSensitivity) / 100.0f;
        devices->ramp.rise = rate;
        devices->ramp.fall = rate;
        devices->sticks.deadZone = float(stickDeadZone) / 100.0f;
    }
}

void GameManager::keepFullScreen(bool on) {
    fullScreen = on ? 1 : 0;
    if (SettingsStore* store = engine().service<SettingsStore>())
        store->setInt(records::recordKey(&GameManager::fullScreen), fullScreen);
}

void GameManager::onStart() {
    SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    records::declareTo(store);
    for (const auto& row : records::table()) {
        std::string key(row.key);
        if (row.intField == &GameManager::carSelected) continue;  // read on creation
        if (row.isFloat())
            this->*row.floatField = store.getFloat(key, 0.0f);
        else
            this->*row.intField = store.getInt(key, row.intDefault);
    }
    engine().quality().setLevel(qualityLevel);
    applySettings();
}

void GameManager::update() {
    // Only a scene without the "AdmobManager" object stops the step, as the game's other
    // lookups do; an object without its component just has no banner to show.
    SceneObject* holder = require(find(contract::kAdmobManagerObject), "AdmobManager");
    admob = holder->getComponent<AdBanner>();
    if (isWantingToExit) {
        soundOff = true;
        return;
    }
    blackScreenMain->setActive(false);
    if (admob && admob->bannerView) admob->bannerView->show();
    soundOff = wantSoundOff;
}

// Every key is handed to the store; the store saves only what differs from what this run
// read, so keys this run did not change cannot undo another copy's progress.
void GameManager::SaveAllRecords() {
    SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    const auto& rows = records::table();
    for (int rowNumber : records::kSaveOrder) {
        const auto& row = rows[size_t(rowNumber - 1)];
        std::string key(row.key);
        if (row.isFloat())
            store.setFloat(key, this->*row.floatField);
        else
            store.setInt(key, this->*row.intField);
    }
}

}  // namespace lap
