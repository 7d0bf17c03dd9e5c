/*
 * Checks that the best lap, race time and place displays show the records of the selected circuit,
 * or dashes when there are none. Booting loads the stored keys into the game state, and the
 * displays read that state on each frame. Tests therefore fill the store before open() or change
 * the GameManager after it, then run a frame and compare texts. The count of finished laps decides
 * whether the best lap shows, the count of finished races whether the other two do.
 */
#include <gtest/gtest.h>

#include "../screens/ScreenGame.h"
#include "race/BestLap.h"
#include "race/CircuitPosition.h"
#include "race/CircuitTimer.h"

using namespace lap;
using screentest::Game;

namespace {

using Texts = std::vector<std::string>;

// A menu page carrying the three record displays, as the main menu's circuit step does.
struct RecordPage : ::testing::Test {
    Game game;
    // These pointers stay null until the scene builder in SetUp has run, so tests call open()
    // before using them.
    BestLap* bestLap = nullptr;
    CircuitTimer* raceTime = nullptr;
    CircuitPosition* place = nullptr;
    SceneObject* page = nullptr;

    void SetUp() override {
        game.scene(contract::kMainMenuIndex, contract::kMainMenu, [this](Scene& s) {
            page = &s.create("Records");
            auto texts = [&](auto& display) {
                display.MinutesText = &s.create("m", page).addComponent<Text>();
                display.SecondsText = &s.create("s", page).addComponent<Text>();
                display.MillisecondsText = &s.create("h", page).addComponent<Text>();
            };
            texts(*(bestLap = &s.create("BestLap", page).addComponent<BestLap>()));
            texts(*(raceTime = &s.create("CircuitTimer", page).addComponent<CircuitTimer>()));
            SceneObject& p = s.create("CircuitPosition", page);
            // The place display writes to the Text on its own object, so it has no text fields to
            // connect as the other two have.
            p.addComponent<Text>();
            place = &p.addComponent<CircuitPosition>();
        });
    }
    // Boots the game with what an earlier run left in the store and opens the menu.
    void open() {
        // Store entries must be in place before this call, since boot is what brings them into the
        // game state.
        game.boot();
        game.engine.loadScene(contract::kMainMenu);
        game.host.frame();
        game.host.frame();
    }
    GameManager& gm() { return game.gm(); }
    static Texts shown(const auto& d) {
        return {d.MinutesText->text, d.SecondsText->text, d.MillisecondsText->text};
    }
    std::string placeShown() { return place->getComponent<Text>()->text; }
};

const Texts kNoTime{"--", "--", "--"};
const char* const kNoPlace = "- - - - - -";

}  // namespace

TEST_F(RecordPage, AFreshInstallShowsPlaceholdersOnBothCircuits) {
    open();
    for (int circuit : {contract::kCircuit01, contract::kCircuit02}) {
        gm().circuitSelected = circuit;
        game.host.frame();
        EXPECT_EQ(shown(*bestLap), kNoTime) << circuit;
        EXPECT_EQ(shown(*raceTime), kNoTime) << circuit;
        EXPECT_EQ(placeShown(), kNoPlace) << circuit;
    }
}

TEST_F(RecordPage, StoredRecordsShowInTheClockFormatForTheSelectedCircuit) {
    // What earlier runs left in the store, different on each circuit.
    struct Case {
        int circuit;
        const char* suffix;  // of the keys: "01" or "02"
        int laps, lap[3], races, race[3], place;
        Texts lapShown, raceShown;
        const char* placeShown;
    };
    const Case cases[] = {
        {2,
         "01",
         7,
         {1, 5, 7},
         2,
         {12, 34, 56},
         3,
         {"01", "05", "07"},
         {"12", "34", "56"},
         "3\u00BA  PLACE"},
        {3,
         "02",
         1,
         {0, 59, 0},
         1,
         {100, 0, 9},
         1,
         {"00", "59", "00"},
         {"100", "00", "09"},
         "1\u00BA  PLACE"},
    };
    // Both circuits are filled before the single boot, so the second loop needs just a new
    // selection and a frame. The two sets differ in every value, so a display reading the wrong
    // circuit would show the other one's numbers.
    auto& store = *game.store;
    for (const Case& c : cases) {
        std::string n = c.suffix;
        store.setInt("HasEndedALapRace" + n + "ATime", c.laps);
        store.setInt("RecordMinutesNumber_Race" + n + "BestLap", c.lap[0]);
        store.setInt("RecordSecondsNumber_Race" + n + "BestLap", c.lap[1]);
        store.setInt("RecordMillisecondsNumber_Race" + n + "BestLap", c.lap[2]);
        store.setInt("HasEndedRace" + n + "ATime", c.races);
        store.setInt("RecordMinutesNumber_Race" + n, c.race[0]);
        store.setInt("RecordSecondsNumber_Race" + n, c.race[1]);
        store.setInt("RecordMillisecondsNumber_Race" + n, c.race[2]);
        store.setInt("PlayerPosition_Race" + n, c.place);
    }
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.circuit);
        gm().circuitSelected = c.circuit;
        game.host.frame();
        EXPECT_EQ(shown(*bestLap), c.lapShown);
        EXPECT_EQ(shown(*raceTime), c.raceShown);
        EXPECT_EQ(placeShown(), c.placeShown);
    }
}

TEST_F(RecordPage, SwitchingTheCircuitChangesAllThreeDisplaysInTheNextFrame) {
    open();
    // Written straight into the game state, without the store. Time fields not set here stay 0, so
    // 48 seconds alone show as 00 48 00.
    gm().hasEndedALapRace01ATime = 3;
    gm().race01BestLapSecondsNumber = 48;
    gm().hasEndedRace01ATime = 1;
    gm().race01MinutesNumber = 2;
    gm().playerPositionRace01 = 2;
    game.host.frame();
    ASSERT_EQ(shown(*bestLap), (Texts{"00", "48", "00"}));
    ASSERT_EQ(shown(*raceTime), (Texts{"02", "00", "00"}));
    ASSERT_EQ(placeShown(), "2\u00BA  PLACE");

    gm().circuitSelected = contract::kCircuit02;  // the menu's circuit switch
    game.host.frame();
    EXPECT_EQ(shown(*bestLap), kNoTime);
    EXPECT_EQ(shown(*raceTime), kNoTime);
    EXPECT_EQ(placeShown(), kNoPlace);

    gm().circuitSelected = contract::kCircuit01;
    game.host.frame();
    EXPECT_EQ(shown(*bestLap)[1], "48");
    EXPECT_EQ(shown(*raceTime)[0], "02");
    EXPECT_EQ(placeShown(), "2\u00BA  PLACE");

    // A number that selects no circuit leaves what is shown.
    gm().circuitSelected = 7;
    game.host.frame();
    EXPECT_EQ(shown(*bestLap)[1], "48");
    EXPECT_EQ(shown(*raceTime)[0], "02");
    EXPECT_EQ(placeShown(), "2\u00BA  PLACE");
}

TEST_F(RecordPage, LapsWithoutAFinishedRaceShowTheBestLapOnly) {
    game.store->setInt("HasEndedALapRace02ATime", 2);
    game.store->setInt("RecordSecondsNumber_Race02BestLap", 51);
    game.store->setInt("RecordMillisecondsNumber_Race02BestLap", 40);
    game.store->setInt("PlayerPosition_Race02", 4);  // left over, but no race was finished
    open();
    gm().circuitSelected = contract::kCircuit02;
    game.host.frame();
    // Laps and races are counted separately: two laps are enough for the best lap, while the
    // missing race count hides both the race time and the stored place 4.
    EXPECT_EQ(shown(*bestLap), (Texts{"00", "51", "40"}));
    EXPECT_EQ(shown(*raceTime), kNoTime);
    EXPECT_EQ(placeShown(), kNoPlace);
}

TEST_F(RecordPage, WhenShownThePlaceComesFromTheStoreAndEveryFrameFromTheGameState) {
    game.store->setInt("HasEndedRace01ATime", 1);
    game.store->setInt("PlayerPosition_Race01", 2);
    open();
    // State and store now hold different places, 1 and 2, so the text tells which one was read.
    gm().playerPositionRace01 = 1;  // a race just improved it (the store has it too in the game)
    gm().race01SecondsNumber = 7;
    gm().hasEndedALapRace01ATime = 1;
    page->setActive(false);
    // Switching the page off and on triggers the activation refresh without a frame, so the checks
    // up to the next frame see that refresh alone.
    page->setActive(true);
    EXPECT_EQ(placeShown(), "2\u00BA  PLACE") << "the activation read the store";
    EXPECT_EQ(shown(*raceTime)[1], "07") << "the race time refreshes on activation too";
    EXPECT_EQ(shown(*bestLap), kNoTime) << "the best lap only every frame";
    game.host.frame();
    EXPECT_EQ(placeShown(), "1\u00BA  PLACE") << "the frame read the game state";
    // A lap count of 1 with a time of zero shows zeros, not dashes: the count decides, not the
    // time.
    EXPECT_EQ(shown(*bestLap), (Texts{"00", "00", "00"}));
}

TEST_F(RecordPage, APlaceDisplayWithoutItsTextOnlyStopsItself) {
    screentest::LogCapture log;
    open();
    // This object has no Text, so its display has nothing to write to. The race time still
    // reaching 09 shows that the other displays keep updating beside it.
    game.engine.createObject("BarePlace").addComponent<CircuitPosition>();
    gm().hasEndedRace01ATime = 1;
    gm().race01SecondsNumber = 9;
    game.host.frame();
    game.host.frame();
    EXPECT_EQ(shown(*raceTime)[1], "09");
    // At least one message is required; how often it repeats over the frames is left open.
    EXPECT_GE(log.count("text element of the place display"), 1);
}
