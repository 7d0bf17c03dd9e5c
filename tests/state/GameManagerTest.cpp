/*
 * Runs the game's own scenes headless and checks the persistent GameManager: its defaults, its
 * survival of a scene reload, its step in each frame, and the writing and reading of its records.
 * Each Game clears the global instance, registers the store and the recording ads SDK, then opens
 * the start scene and runs one frame. Tests change fields directly and run another frame to see
 * the effect. The record checks walk records::table(), whose rows point to GameManager's fields,
 * so a new row is covered by the default and restart tests without more code.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdmobManager.h"
#include "platform/ads/RecordingAds.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

using namespace lap;
namespace fs = std::filesystem;

namespace {

// Remembers the order of writes.
class OrderStore : public MemoryStore {
public:
    std::vector<std::string> writes;
    void setInt(const std::string& k, int v) override {
        writes.push_back(k);
        MemoryStore::setInt(k, v);
    }
    void setFloat(const std::string& k, float v) override {
        // The mark records which setter was used, so a key saved with the wrong type fails the
        // order test even when its place is right.
        writes.push_back(k + ":f");
        MemoryStore::setFloat(k, v);
    }
};

struct Game {
    Engine engine;
    HeadlessHost host{engine};
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
    explicit Game(std::shared_ptr<SettingsStore> s, int qualityBefore = -1) : store(std::move(s)) {
        GameManager::GM.reset();  // each test is a fresh run of the game
        // Set before the start scene loads, so a different level afterwards must come from the
        // game's start; -1 leaves the engine's own level alone.
        if (qualityBefore >= 0) engine.quality().setLevel(qualityBefore);
        engine.setService<SettingsStore>(store);
        engine.setService<AdsSdk>(ads);
        registerGameScenes(engine);
        engine.loadSceneNow(contract::kStartSceneIndex);
        host.frame();
    }
    GameManager& gm() { return *GameManager::GM; }
};

}  // namespace

TEST(GameManager, FirstRunStartsFromDefaultsAndAppliesQualityTwo) {
    // Begins at level 0, so the 2 expected below cannot be a leftover.
    Game fresh(std::make_shared<MemoryStore>(), 0);
    GameManager& gm = fresh.gm();
    for (const auto& row : records::table()) {
        if (row.isFloat())
            EXPECT_EQ(gm.*row.floatField, 0.0f) << row.key;
        else
            EXPECT_EQ(gm.*row.intField, row.intDefault) << row.key;
    }
    EXPECT_EQ(gm.circuitSelected, 2);
    EXPECT_EQ(fresh.engine.quality().level(), 2);
    EXPECT_TRUE(gm.music) << "the music source is found on its own object";
    EXPECT_EQ(gm.object().scene(), &fresh.engine.persistentScene());
}

TEST(GameManager, ASecondGameManagerRemovesItself) {
    Game g(std::make_shared<MemoryStore>());
    GameManager* first = GameManager::GM.get();
    // Set on the field alone without asking for a save, so finding the 4 later shows that the
    // first manager kept its state.
    first->hasEndedRace01ATime = 4;
    // Back to the start scene, which brings its own game state object.
    g.engine.loadScene(contract::kStartSceneIndex);
    // Two frames leave time for the requested load and for the newcomer's removal before the
    // managers are counted.
    g.host.frame();
    g.host.frame();
    EXPECT_EQ(GameManager::GM.get(), first);
    EXPECT_EQ(first->hasEndedRace01ATime, 4);
    int managers = 0;
    // GM alone would not reveal a duplicate still living beside it, so the whole engine is
    // searched.
    g.engine.forEach<GameManager>([&](GameManager&) { ++managers; });
    EXPECT_EQ(managers, 1);
}

TEST(GameManager, SoundIsForcedOffWhileExitingAndComesBackAfter) {
    Game g(std::make_shared<MemoryStore>());
    GameManager& gm = g.gm();
    // With the player's own choice left at sound on, soundOff can only come from the exit in
    // progress.
    gm.wantSoundOff = false;
    gm.isWantingToExit = true;
    gm.blackScreenMain->setActive(true);
    g.host.frame();
    EXPECT_TRUE(gm.soundOff);
    EXPECT_TRUE(gm.blackScreenMain->activeSelf()) << "the confirmation stays up while exiting";
    gm.isWantingToExit = false;
    g.host.frame();
    EXPECT_FALSE(gm.soundOff);
    EXPECT_FALSE(gm.blackScreenMain->activeSelf());
}

TEST(GameManager, WithoutAnAdManagerTheFrameStepStopsAtTheLookup) {
    Game g(std::make_shared<MemoryStore>());
    log::setStderr(false);
    g.engine.find(contract::kAdmobManagerObject)->destroy();
    g.host.frame();
    GameManager& gm = g.gm();
    // Both values are set so that a complete frame step would change them: it would hide the panel
    // and copy wantSoundOff into soundOff. Finding both untouched shows that the step ended before
    // reaching either.
    gm.blackScreenMain->setActive(true);
    gm.wantSoundOff = true;
    g.host.frame();
    EXPECT_TRUE(gm.blackScreenMain->activeSelf());
    EXPECT_FALSE(gm.soundOff);
    log::setStderr(true);
}

TEST(GameManager, AnAdManagerObjectWithoutItsComponentDoesNotStopTheFrameStep) {
    Game g(std::make_shared<MemoryStore>());
    g.engine.find(contract::kAdmobManagerObject)->destroy();
    g.host.frame();
    // The lookup by name now succeeds while the component is missing, so admob stays null and the
    // rest of the step must still run, unlike in the test above.
    g.engine.createObject(std::string(contract::kAdmobManagerObject));  // the object alone
    GameManager& gm = g.gm();
    gm.blackScreenMain->setActive(true);
    gm.wantSoundOff = true;
    g.host.frame();
    EXPECT_EQ(gm.admob.get(), nullptr);
    EXPECT_FALSE(gm.blackScreenMain->activeSelf());
    EXPECT_TRUE(gm.soundOff);
}

TEST(GameManager, KeepsTheMainMenuBannerShown) {
    Game g(std::make_shared<MemoryStore>());
    auto& admob = *g.engine.find(contract::kAdmobManagerObject)->getComponent<AdmobManager>();
    admob.bannerView = g.ads->createBanner("unit", {}, AdPosition::Bottom);
    // Emptied after the banner is created, so the show counted below comes from the next frame.
    g.ads->calls.clear();
    g.host.frame();
    EXPECT_GE(g.ads->count("banner1.show"), 1);
}

TEST(GameManager, SaveAllRecordsWritesEveryKeyInOrder) {
    auto store = std::make_shared<OrderStore>();
    Game g(store);
    // Drops anything written during startup, leaving only the writes of SaveAllRecords.
    store->writes.clear();
    g.gm().SaveAllRecords();
    // Rows 1-8 of the key table, the two place records, rows 9-20, the quality level; the
    // floats are marked ":f".
    const std::vector<std::string> expected = {
        "Race01LastTimeTotal:f",
        "Race02LastTimeTotal:f",
        "Race01LastLapTime:f",
        "Race02LastLapTime:f",
        "HasEndedRace01ATime",
        "HasEndedRace02ATime",
        "HasEndedALapRace01ATime",
        "HasEndedALapRace02ATime",
        "PlayerPosition_Race01",
        "PlayerPosition_Race02",
        "RecordMinutesNumber_Race01",
        "RecordSecondsNumber_Race01",
        "RecordMillisecondsNumber_Race01",
        "RecordMinutesNumber_Race01BestLap",
        "RecordSecondsNumber_Race01BestLap",
        "RecordMillisecondsNumber_Race01BestLap",
        "RecordMinutesNumber_Race02",
        "RecordSecondsNumber_Race02",
        "RecordMillisecondsNumber_Race02",
        "RecordMinutesNumber_Race02BestLap",
        "RecordSecondsNumber_Race02BestLap",
        "RecordMillisecondsNumber_Race02BestLap",
        "QualityLevel",
        "MusicVolume",
        "EffectsVolume",
        "FullScreen",
        "SteeringSensitivity",
        "StickDeadZone",
        "CarSelected",
        "GhostCar",
        "SpeedSteering",
    };
    // Comparing the whole list makes a missing, extra, repeated or swapped write fail alike.
    EXPECT_EQ(store->writes, expected);
}

TEST(GameManager, SavedRecordsReadBackAfterARestart) {
    // mkdtemp fills in the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/lapline-gm-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    {
        // The block ends the first run before the second opens the same folder, so the values must
        // come from the files and not from memory.
        Game g(std::shared_ptr<SettingsStore>(SqliteStore::open(dir)));
        GameManager& gm = g.gm();
        int n = 1;
        // Gives rows values from their number so that mixed-up keys show: the first row, a float,
        // gets 61.5 and the second 62.5. Integers are clamped to the row's range, so 20 in a range
        // of 0 to 1 becomes 1. The quality level is fixed at 1 to differ from the 2 of a first
        // run.
        for (const auto& row : records::table()) {
            if (row.isFloat())
                gm.*row.floatField = 60.5f + float(n);
            else
                gm.*row.intField =
                    row.key == "QualityLevel" ? 1 : std::clamp(n, int(row.min), int(row.max));
            ++n;
        }
        gm.SaveAllRecords();
        ASSERT_TRUE(g.store->save());  // what an orderly quit does
    }
    Game g(std::shared_ptr<SettingsStore>(SqliteStore::open(dir)));
    GameManager& gm = g.gm();
    // Works out the same values again instead of storing them, so n has to advance once for each
    // row, float or integer, exactly as in the first loop.
    int n = 1;
    for (const auto& row : records::table()) {
        if (row.isFloat())
            EXPECT_FLOAT_EQ(gm.*row.floatField, 60.5f + float(n)) << row.key;
        else
            EXPECT_EQ(gm.*row.intField,
                      row.key == "QualityLevel" ? 1 : std::clamp(n, int(row.min), int(row.max)))
                << row.key;
        ++n;
    }
    // The field could be right while the engine was never told, so the engine's level is checked
    // separately.
    EXPECT_EQ(g.engine.quality().level(), 1) << "the stored quality is applied at start";
    fs::remove_all(dir);
}
