/*
 * Takes cars over the finish line without driving them and checks what the crossing changes: lap
 * counts, held cars, the result panel, and the records in memory and in the store. A test builds a
 * FinishLine, may seed the store before the game state reads it, sets the clocks with reading(),
 * and sends a car through the gates with driveLap. Many effects are compared right after the
 * crossing; a frame is run where a flag must fall, a clock must advance or a panel must appear.
 * JournalStore keeps the order of writes, which shows what is saved together.
 */
#include <gtest/gtest.h>

#include "FinishLine.h"
#include "platform/core/Log.h"

using namespace lap;

using test::FinishLine;
using test::JournalStore;
using test::Race;
using Strings = test::Strings;

namespace {

// Keeps the expected error lines of a test off the console.
struct QuietLog {
    // The destructor switches the output on instead of restoring an earlier setting, so an inner
    // QuietLog would end the silence of an outer one.
    QuietLog() { log::setStderr(false); }
    ~QuietLog() { log::setStderr(true); }
};

std::string placeText(int p) {
    return std::to_string(p) + "\u00BA  PLACE";
}

}  // namespace

// The default circuit has four checkpoints and the line as element 4, so only passed = 4 counts. A
// shorter run leaves the index where it was, for example at 2 after two checkpoints; a counted lap
// puts it back to 0. Only the player's lap restarts the lap clock and writes to the store.
TEST(FinishLine, ALapCountsOnlyWhenTheNextCheckpointIsTheLastOfTheList) {
    for (int slot : {1, 2}) {
        for (int passed = 0; passed <= 4; ++passed) {
            SCOPED_TRACE("slot " + std::to_string(slot) + ", checkpoints passed " +
                         std::to_string(passed));
            FinishLine s;
            s.lapThrough(slot, passed);
            bool counted = passed == s.lastCheckpoint();
            SlotFields f = slotFields(*s.spm, slot);
            EXPECT_EQ(*f.lapCount, counted ? 1 : 0);
            EXPECT_EQ(*f.currentCheckpoint, counted ? 0 : passed);
            EXPECT_EQ(s.spm->restartTimer, counted && slot == 1);
            EXPECT_EQ(s.store->journal.empty(), !(counted && slot == 1));
            EXPECT_EQ(s.gm->hasEndedALapRace01ATime, counted && slot == 1 ? 1 : 0);
        }
    }
}

TEST(FinishLine, WithThreeLapsThePlayersThirdLapEndsTheRace) {
    FinishLine s({.laps = 3});
    for (int done = 1; done <= 2; ++done) {
        SCOPED_TRACE(done);
        s.driveLap(1);
        EXPECT_EQ(s.spm->lapCount01, float(done));
        EXPECT_EQ(s.spm->currentCheckpoint01, 0);
        EXPECT_TRUE(s.spm->restartTimer) << "the lap clock restarts";
        EXPECT_FALSE(s.gm->raceEnded);
        EXPECT_FALSE(s.race->finnished);
        EXPECT_FALSE(s.spm->blockAction);
        EXPECT_FALSE(s.panelShown());
        // The restart flag lasts until the next frame. It has to fall here, or the check after the
        // third lap could not tell a new request from an old one.
        s.frame();
        EXPECT_FALSE(s.spm->restartTimer);
    }
    s.driveLap(1);
    EXPECT_TRUE(s.spm->carWinner01);
    EXPECT_EQ(s.spm->lapCount01, 3.0f);
    EXPECT_TRUE(s.spm->stopCarPlayer);
    EXPECT_EQ(s.spm->currentCheckpoint01, s.lastCheckpoint()) << "left on the last element";
    EXPECT_FALSE(s.spm->restartTimer);
    EXPECT_TRUE(s.spm->blockAction) << "every car is held";
    EXPECT_TRUE(s.gm->raceEnded);
    EXPECT_TRUE(s.race->finnished);
    EXPECT_FALSE(s.menu->introEnd);
    EXPECT_EQ(s.menu->gameMenu->alpha, 0.0f);
    EXPECT_FALSE(s.menu->gameMenu->interactable);
    EXPECT_FALSE(s.menu->gameMenu->blocksInput);
    EXPECT_TRUE(s.panelShown()) << "without ads the result panel shows in the same step";
    // The lap that ends the race counts as a lap as well, so three laps and one race are recorded.
    EXPECT_EQ(s.gm->hasEndedALapRace01ATime, 3);
    EXPECT_EQ(s.gm->hasEndedRace01ATime, 1);
}

TEST(FinishLine, OpponentsCountLapsAndOnTheirLastAreStoppedAndCountedAsArrived) {
    FinishLine s({.cars = 5, .circuit = contract::kCircuit02, .laps = 2});
    for (int slot = 2; slot <= 5; ++slot) {
        SCOPED_TRACE(slot);
        // SlotFields holds pointers into the position state, so the values read after each
        // driveLap are the current ones and need no second call.
        SlotFields f = slotFields(*s.spm, slot);
        s.driveLap(slot);
        EXPECT_EQ(*f.lapCount, 1.0f);
        EXPECT_EQ(*f.currentCheckpoint, 0);
        EXPECT_FALSE(*f.carWinner);
        EXPECT_FALSE(*f.stopCar);
        // Slots finish in order, so before slot 4's last lap the opponents 2 and 3 have arrived
        // and the count is 2; its finish makes it 3.
        EXPECT_EQ(s.spm->carsArrived, float(slot - 2));
        s.driveLap(slot);
        EXPECT_EQ(*f.lapCount, 2.0f);
        EXPECT_TRUE(*f.carWinner);
        EXPECT_TRUE(*f.stopCar);
        EXPECT_EQ(s.spm->carsArrived, float(slot - 1));
        EXPECT_EQ(*f.currentCheckpoint, s.lastCheckpoint()) << "left on the last element";
    }
    // None of it is the player's business.
    EXPECT_TRUE(s.store->journal.empty());
    EXPECT_FALSE(s.spm->restartTimer);
    EXPECT_FALSE(s.spm->blockAction);
    EXPECT_FALSE(s.gm->raceEnded);
    EXPECT_FALSE(s.panelShown());
    EXPECT_EQ(s.results(), (Strings{"", "", ""}));

    // Four opponents have arrived by now, so the player's second lap gives place 5. The earlier
    // checks had to come first, since this finish fills in the texts and the store.
    s.driveLap(1);
    s.driveLap(1);
    EXPECT_EQ(s.results(), (Strings{"YOU  LOSE", placeText(5), "RETRY"}));
}

TEST(FinishLine, AnOpponentFinishingAfterThePlayerChangesNothingThePlayerSees) {
    FinishLine s({.laps = 1});
    s.driveLap(2);
    s.driveLap(1);
    ASSERT_EQ(s.results(), (Strings{"YOU  LOSE", placeText(2), "RETRY"}));
    // Taken after the player's finish, so the comparison at the end shows that the opponent's
    // later finish writes and saves nothing.
    Strings journal = s.store->journal;
    s.frame();
    EXPECT_EQ(s.positionText->text, "2");
    EXPECT_EQ(s.lapText->text, "1") << "the laps driven, not one more";
    s.driveLap(3);
    // Both stop nearer the line than the player: live, the player would be third.
    s.cars[1]->transform().setPosition({0, 0, 48});
    // The list is by slot - 1, so indexes 1 and 2 are slots 2 and 3. The frames that follow give
    // the standings a chance to rank them ahead, which the finished player's place must withstand.
    s.cars[2]->transform().setPosition({0, 0, 49});
    s.frame();
    s.frame();
    EXPECT_TRUE(s.spm->carWinner03);
    EXPECT_TRUE(s.spm->stopCar03);
    // Opponents 2 and 3 make up the count; the player's own finish does not add to it.
    EXPECT_EQ(s.spm->carsArrived, 2.0f);
    EXPECT_EQ(s.results(), (Strings{"YOU  LOSE", placeText(2), "RETRY"}));
    EXPECT_EQ(s.spm->playerPosition, 2);
    EXPECT_EQ(s.positionText->text, "2") << "the race screen holds the final place";
    EXPECT_EQ(s.lapText->text, "1");
    EXPECT_EQ(s.gm->playerPositionRace01, 2);
    EXPECT_EQ(s.store->journal, journal);
}

// The place is the number of opponents already arrived plus one: with two in before the player it
// is 3, in a race of three cars as in one of five.
TEST(FinishLine, ResultTextsAndPlaceFollowTheOpponentsThatArrivedFirst) {
    struct Case {
        int cars, arrivedBefore;
        Strings texts;
        int place;
    };
    const Case cases[] = {
        {3, 0, {"VICTORY", placeText(1), "RESTART"}, 1},
        {3, 1, {"YOU  LOSE", placeText(2), "RETRY"}, 2},
        {3, 2, {"YOU  LOSE", placeText(3), "RETRY"}, 3},
        {5, 0, {"VICTORY", placeText(1), "RESTART"}, 1},
        {5, 1, {"YOU  LOSE", placeText(2), "RETRY"}, 2},
        {5, 2, {"YOU  LOSE", placeText(3), "RETRY"}, 3},
        {5, 3, {"YOU  LOSE", placeText(4), "RETRY"}, 4},
        {5, 4, {"YOU  LOSE", placeText(5), "RETRY"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cars) + " cars, arrived before " +
                     std::to_string(c.arrivedBefore));
        bool five = c.cars == 5;
        FinishLine s({.cars = c.cars,
                      .circuit = five ? contract::kCircuit02 : contract::kCircuit01,
                      .laps = 1});
        for (int k = 0; k < c.arrivedBefore; ++k) s.driveLap(2 + k);
        s.driveLap(1);
        EXPECT_EQ(s.results(), c.texts);
        EXPECT_EQ(s.spm->playerPosition, c.place);
        // The first finish on a circuit records the place, whatever it is, in the record
        // of the race's size.
        EXPECT_EQ(five ? s.gm->playerPositionRace02 : s.gm->playerPositionRace01, c.place);
        // The record of the other race size stays at 0, so a place never lands in both.
        EXPECT_EQ(five ? s.gm->playerPositionRace01 : s.gm->playerPositionRace02, 0);
        EXPECT_EQ(s.store->getInt(five ? "PlayerPosition_Race02" : "PlayerPosition_Race01"),
                  c.place);
    }
    // The character after the digit is the masculine ordinal indicator.
    EXPECT_EQ(placeText(2), "2\xC2\xBA  PLACE");
}

// An empty record of 0 always takes the new place; otherwise the new place must be less than or
// equal to the stored one. The number of counted finishes does not decide: with 0 finishes but a
// stored 1, arriving third leaves 1, and with 4 finishes but a stored 0, third is recorded.
TEST(FinishLine, ThePlaceRecordIsTakenOnTheFirstFinishAndLaterOnlyWhenAtLeastAsGood) {
    struct Case {
        int finishedBefore, recordBefore, arrivedBefore, recordAfter;
    };
    const Case cases[] = {
        {0, 0, 2, 3},  // first finish: third place is recorded
        {0, 1, 2, 1},  // a place stored without a counted finish still counts
        {4, 0, 2, 3},  // finishes counted but no place stored (a save cut short): recorded
        {1, 2, 2, 2},  // worse: kept
        {1, 3, 2, 3},  // equal
        {3, 3, 0, 1},  // better
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.finishedBefore << " finished, record " << c.recordBefore
                     << ", arrived before " << c.arrivedBefore);
        // The constructor calls this before its first frame, the one in which the game state reads
        // the store. Values set later would not reach the fields compared below.
        FinishLine s({.laps = 1}, [&](SettingsStore& st) {
            st.setInt("HasEndedRace01ATime", c.finishedBefore);
            st.setInt("PlayerPosition_Race01", c.recordBefore);
        });
        for (int k = 0; k < c.arrivedBefore; ++k) s.driveLap(2 + k);
        s.driveLap(1);
        EXPECT_EQ(s.gm->playerPositionRace01, c.recordAfter);
        EXPECT_EQ(s.store->getInt("PlayerPosition_Race01"), c.recordAfter);
        EXPECT_EQ(s.gm->hasEndedRace01ATime, c.finishedBefore + 1);
        auto at =
            std::find(s.store->journal.begin(), s.store->journal.end(), "PlayerPosition_Race01");
        ASSERT_NE(at, s.store->journal.end()) << "written even when unchanged";
        // The first save after the place is also the last entry of the journal, so the race end is
        // saved once and nothing is written behind it.
        EXPECT_EQ(std::find(at, s.store->journal.end(), "save"), s.store->journal.end() - 1)
            << "saved with the rest of the race end";
    }
}

// As with the place, a stored time of 0 means no record, however many finishes are counted.
// Otherwise the new time wins when it is not greater: 83.479 against 80 is kept out, against 90 it
// is taken, and an equal time is written again.
TEST(FinishLine, RaceTimeRecordOnTheFirstFinishThenOnlyWhenAtLeastAsFast) {
    struct Case {
        const char* what;
        int finishedBefore;
        float recordBefore;
        int tripleBefore[3];
        float raceTime;
        bool recorded;
    };
    const Case cases[] = {
        {"first finish, slower than the empty record", 0, 0, {0, 0, 0}, 83.479f, true},
        {"slower", 2, 80.0f, {1, 20, 0}, 83.479f, false},
        {"equal", 2, 83.479f, {1, 23, 48}, 83.479f, true},
        {"faster", 2, 90.0f, {1, 30, 0}, 83.479f, true},
        // A save cut short by an earlier version: finishes counted, no time stored.
        {"counted finishes but no time", 3, 0, {0, 0, 0}, 83.479f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinishLine s({.laps = 1}, [&](SettingsStore& st) {
            st.setInt("HasEndedRace01ATime", c.finishedBefore);
            st.setFloat("Race01LastTimeTotal", c.recordBefore);
            st.setInt("RecordMinutesNumber_Race01", c.tripleBefore[0]);
            st.setInt("RecordSecondsNumber_Race01", c.tripleBefore[1]);
            st.setInt("RecordMillisecondsNumber_Race01", c.tripleBefore[2]);
        });
        // Sets the clock by hand, and no frame runs before the crossing, so the clock cannot
        // replace the value with its own time.
        FinishLine::reading(*s.race, c.raceTime);
        s.driveLap(1);
        // Hundredths are kept as the clock shows them, rounded: 83.479 s is 1 min 23 s 48.
        Strings expected = c.recorded ? Strings{"1", "23", "48"}
                                      : Strings{std::to_string(c.tripleBefore[0]),
                                                std::to_string(c.tripleBefore[1]),
                                                std::to_string(c.tripleBefore[2])};
        float expectedT = c.recorded ? c.raceTime : c.recordBefore;
        GameManager& g = *s.gm;
        EXPECT_EQ(g.race01LastTimeTotal, expectedT);
        EXPECT_EQ(
            (Strings{std::to_string(g.race01MinutesNumber), std::to_string(g.race01SecondsNumber),
                     std::to_string(g.race01MillisecondsNumber)}),
            expected);
        EXPECT_EQ(s.store->getFloat("Race01LastTimeTotal"), expectedT);
        EXPECT_EQ(s.store->getInt("RecordSecondsNumber_Race01"), std::stoi(expected[1]));
        // A time that is not recorded is not written at all, unlike the place, which is written
        // even when it stays the same.
        EXPECT_EQ(
            std::count(s.store->journal.begin(), s.store->journal.end(), "Race01LastTimeTotal"),
            c.recorded ? 1 : 0);
    }
}

TEST(FinishLine, LapRecordsTakeTheFirstLapEverThenOnlyLapsAtLeastAsFast) {
    struct Case {
        const char* what;
        int lapsBefore;
        float recordBefore;
        std::vector<float> laps;
        float best;
        // The row in which no lap is good enough expects zeros here although the record is 45 s:
        // only the time is seeded, not its digits, and a kept record leaves them alone.
        int bestTriple[3];
        int recordWrites;
    };
    const Case cases[] = {
        {"first race", 0, 0, {61.257f, 48.0f, 49.0f}, 48.0f, {0, 48, 0}, 2},
        {"first race, hundredths rounded", 0, 0, {61.257f, 62.0f, 63.0f}, 61.257f, {1, 1, 26}, 1},
        {"an equal lap is a best lap", 0, 0, {50.0f, 52.0f, 50.0f}, 50.0f, {0, 50, 0}, 2},
        {"a later race, all slower", 6, 45.0f, {47.0f, 46.0f, 45.5f}, 45.0f, {0, 0, 0}, 0},
        {"a later race, the last lap best",
         6,
         45.0f,
         {47.0f, 46.0f, 44.75f},
         44.75f,
         {0, 44, 75},
         1},
        {"laps counted but no lap time stored", 6, 0, {47.0f, 46.0f, 46.5f}, 46.0f, {0, 46, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinishLine s({.laps = 3}, [&](SettingsStore& st) {
            st.setInt("HasEndedALapRace01ATime", c.lapsBefore);
            st.setFloat("Race01LastLapTime", c.recordBefore);
        });
        for (float t : c.laps) {
            FinishLine::reading(*s.lap, t);
            s.driveLap(1);
        }
        GameManager& g = *s.gm;
        EXPECT_EQ(g.hasEndedALapRace01ATime, c.lapsBefore + 3) << "the last lap counts too";
        EXPECT_EQ(g.race01LastLapTime, c.best);
        EXPECT_EQ(g.race01BestLapMinutesNumber, c.bestTriple[0]);
        EXPECT_EQ(g.race01BestLapSecondsNumber, c.bestTriple[1]);
        EXPECT_EQ(g.race01BestLapMillisecondsNumber, c.bestTriple[2]);
        EXPECT_EQ(s.store->getFloat("Race01LastLapTime"), c.best);
        EXPECT_EQ(s.store->getInt("RecordMillisecondsNumber_Race01BestLap"), c.bestTriple[2]);
        EXPECT_EQ(std::count(s.store->journal.begin(), s.store->journal.end(), "Race01LastLapTime"),
                  c.recordWrites);
        EXPECT_EQ(s.store->getInt("HasEndedALapRace01ATime"), c.lapsBefore + 3);
    }
}

TEST(FinishLine, EveryWriteAndSaveOfARaceInOrder) {
    // Only the first row names std::tuple; the second is converted to the type deduced from it, so
    // both need the same kinds of values in the same order.
    for (auto [circuit, n, cars] :
         {std::tuple{contract::kCircuit01, "01", 3}, {contract::kCircuit02, "02", 5}}) {
        SCOPED_TRACE(circuit);
        std::string r = n;
        FinishLine s({.cars = cars, .circuit = circuit, .laps = 2});
        // No lap time is stored yet, so the first lap is a record and its journal holds the
        // counter, the time, the three digits and the save.
        FinishLine::reading(*s.lap, 50.0f);
        s.driveLap(1);
        EXPECT_EQ(s.store->journal,
                  (Strings{"HasEndedALapRace" + r + "ATime", "Race" + r + "LastLapTime",
                           "RecordMinutesNumber_Race" + r + "BestLap",
                           "RecordSecondsNumber_Race" + r + "BestLap",
                           "RecordMillisecondsNumber_Race" + r + "BestLap", "save"}));
        // Emptied so that the next comparison sees the race end alone.
        s.store->journal.clear();
        s.frame();
        FinishLine::reading(*s.lap, 51.0f);  // slower: only the lap counter is written
        // 101 s is 1 min 41 s, the digits read back from the store below. The race's own keys come
        // before the last lap's counter, and one save closes them all.
        FinishLine::reading(*s.race, 101.0f);
        s.driveLap(1);
        // The race end is one save, the last lap's counter included.
        EXPECT_EQ(s.store->journal,
                  (Strings{"HasEndedRace" + r + "ATime", "PlayerPosition_Race" + r,
                           "Race" + r + "LastTimeTotal", "RecordMinutesNumber_Race" + r,
                           "RecordSecondsNumber_Race" + r, "RecordMillisecondsNumber_Race" + r,
                           "HasEndedALapRace" + r + "ATime", "save"}));
        EXPECT_FALSE(s.store->hasUnsavedChanges());
        EXPECT_EQ(s.store->getInt("HasEndedALapRace" + r + "ATime"), 2);
        EXPECT_EQ(s.store->getInt("RecordMinutesNumber_Race" + r), 1);
        EXPECT_EQ(s.store->getInt("RecordSecondsNumber_Race" + r), 41);
    }
}

// With this circuit number laps still count and the clock still restarts, but no lap or race
// counter and no time is kept. The place goes by the number of cars instead, so three cars use the
// Race01 record: second place beats the stored 3 and is the only key written.
TEST(FinishLine, ACircuitNumberOtherThanTwoOrThreeKeepsOnlyThePlace) {
    FinishLine s({.circuit = 7, .laps = 2}, [](SettingsStore& st) {
        st.setInt("HasEndedRace01ATime", 1);
        st.setInt("PlayerPosition_Race01", 3);
    });
    s.driveLap(1);
    EXPECT_EQ(s.spm->lapCount01, 1.0f);
    EXPECT_TRUE(s.spm->restartTimer);
    EXPECT_TRUE(s.store->journal.empty());
    s.frame();
    s.driveLap(2);
    s.driveLap(2);
    FinishLine::reading(*s.race, 65.25f);
    s.driveLap(1);
    EXPECT_EQ(s.results(), (Strings{"YOU  LOSE", placeText(2), "RETRY"}));
    EXPECT_EQ(s.store->journal, (Strings{"PlayerPosition_Race01", "save"}));
    EXPECT_EQ(s.gm->playerPositionRace01, 2);
    GameManager& g = *s.gm;
    EXPECT_EQ((std::vector<int>{g.hasEndedRace01ATime, g.hasEndedRace02ATime,
                                g.hasEndedALapRace01ATime, g.hasEndedALapRace02ATime}),
              (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(g.race01LastTimeTotal, 0.0f);
    EXPECT_EQ(g.race01LastLapTime, 0.0f);
    // The final time is shown although no record took it: 65.25 s reads 01, 05, 25.
    EXPECT_EQ(s.finalTime(), (Strings{"01", "05", "25"}));
    EXPECT_TRUE(s.gm->raceEnded);
    EXPECT_TRUE(s.panelShown());
}

TEST(FinishLine, TheResultPanelShowsAtOnceWithoutAdsAndAfterTheInterstitialWithThem) {
    for (int showAds : {0, 2, 1}) {
        SCOPED_TRACE(showAds);
        FinishLine s({.laps = 1, .showAds = showAds});
        // The ad has to be marked as loaded before the crossing, which is when it is asked to
        // show. The list is checked first because a setting may have requested none.
        if (!s.ads->interstitials.empty()) s.ads->interstitials.back()->loaded = true;
        s.driveLap(1);
        if (showAds != 1) {
            EXPECT_TRUE(s.panelShown()) << "only 1 means ads here";
            EXPECT_FALSE(s.menu->blackScreen->activeSelf());
            EXPECT_EQ(s.ads->count("interstitial1.show"), 0);
            continue;
        }
        EXPECT_TRUE(s.menu->blackScreen->activeSelf());
        EXPECT_EQ(s.ads->count("interstitial1.show"), 1);
        EXPECT_TRUE(s.admob->intersticialClosed);
        EXPECT_FALSE(s.panelShown());
        s.frame();  // the one frame
        // The wait is one frame and then 0.25 s, which is 15 frames at 60 a second. These 14 bring
        // the total to 15, so the panel is still hidden; the next frame is the sixteenth and shows
        // it.
        for (int i = 0; i < 14; ++i) s.frame();
        EXPECT_FALSE(s.panelShown()) << "0.25 s less one frame after the frame";
        EXPECT_TRUE(s.menu->blackScreen->activeSelf());
        s.frame();
        EXPECT_TRUE(s.panelShown());
        EXPECT_FALSE(s.menu->blackScreen->activeSelf());
    }
}

TEST(FinishLine, ARaceOf65_25SecondsShowsAndStoresItsTime) {
    FinishLine s({.laps = 1});
    // The race clock, never started, counts from the start of the run.
    while (s.engine.time().scaledMicros() < toMicros(65.25)) s.frame();
    ASSERT_EQ(s.race->t, 65.25f);
    s.driveLap(1);
    EXPECT_EQ(s.finalTime(), (Strings{"01", "05", "25"}));
    EXPECT_EQ(s.race->minutesText->text, "1") << "the race clock itself lost its front zeros";
    EXPECT_EQ(s.gm->race01LastTimeTotal, 65.25f);
    EXPECT_EQ((std::vector<int>{s.gm->race01MinutesNumber, s.gm->race01SecondsNumber,
                                s.gm->race01MillisecondsNumber}),
              (std::vector<int>{1, 5, 25}));
    EXPECT_EQ(s.store->getFloat("Race01LastTimeTotal"), 65.25f);
    EXPECT_EQ(s.store->getInt("RecordMillisecondsNumber_Race01"), 25);

    // Front zeros are put by the number the race clock holds.
    struct Case {
        float t;
        Strings texts;
    };
    // Each number gets its zero on its own: 725 s is 12 min 5 s, so only the seconds and
    // hundredths are padded, while 549.09 s is 9 min 9 s 9 and needs all three.
    for (const Case& c : {Case{725.0f, {"12", "05", "00"}}, Case{3.5f, {"00", "03", "50"}},
                          Case{549.09f, {"09", "09", "09"}}}) {
        FinishLine other({.laps = 1});
        FinishLine::reading(*other.race, c.t);
        other.driveLap(1);
        EXPECT_EQ(other.finalTime(), c.texts) << c.t;
    }
}

// A restart is asked for at the crossing and taken up by a later frame. If that lost or doubled a
// frame, the sum would be off by about 0.017 s per lap, far beyond the tolerance of 0.0001 s. The
// second lap is the shortest, 2711 frames or about 45.18 s, so it must be the record.
TEST(FinishLine, TheRecordedLapsAddUpToTheRecordedRace) {
    FinishLine s({.laps = 3});
    s.race->StartCounter();
    s.lap->StartCounter();
    std::vector<float> laps;
    for (int frames : {2950, 2711, 3104}) {
        for (int i = 0; i < frames; ++i) s.frame();
        laps.push_back(s.lap->t);  // the reading the finish line takes
        s.driveLap(1);
    }
    ASSERT_TRUE(s.gm->raceEnded);
    EXPECT_NEAR(laps[0] + laps[1] + laps[2], s.race->t, 1e-4f);
    EXPECT_NEAR(laps[1], 2711 / 60.0f, 1e-4f);
    EXPECT_EQ(s.gm->race01LastLapTime, laps[1]) << "the best lap is the one recorded";
}

// Display and records must round alike: 163.64999 s is 2 min 43.64999 s, which rounds to 65
// hundredths where cutting off would give 64. 5.99598 s carries into the seconds and becomes 6 s
// 00.
TEST(FinishLine, TheResultPanelAndTheStoredRecordsShowTheSameDigits) {
    struct Case {
        float t;
        Strings shown;
        std::vector<int> stored;
    };
    const Case cases[] = {
        {163.64999f, {"02", "43", "65"}, {2, 43, 65}},
        {65.25f, {"01", "05", "25"}, {1, 5, 25}},
        {59.996f, {"01", "00", "00"}, {1, 0, 0}},  // the hundredths carry into the minute
        {5.99598f, {"00", "06", "00"}, {0, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        FinishLine s({.laps = 1});
        FinishLine::reading(*s.race, c.t);
        FinishLine::reading(*s.lap, c.t);
        s.driveLap(1);
        EXPECT_EQ(s.finalTime(), c.shown);
        GameManager& g = *s.gm;
        EXPECT_EQ((std::vector<int>{g.race01MinutesNumber, g.race01SecondsNumber,
                                    g.race01MillisecondsNumber}),
                  c.stored);
        EXPECT_EQ((std::vector<int>{g.race01BestLapMinutesNumber, g.race01BestLapSecondsNumber,
                                    g.race01BestLapMillisecondsNumber}),
                  c.stored);
        EXPECT_EQ(s.store->getInt("RecordMillisecondsNumber_Race01"), c.stored[2]);
        EXPECT_EQ(s.store->getInt("RecordMillisecondsNumber_Race01BestLap"), c.stored[2]);
    }
}

// The rows show how far the finish gets. Without the menu only the car's own finish happens.
// Without the race clock the race has ended and the panel shows, but nothing is counted. Without
// the lap clock the race is recorded and the lap counted, but not its time. Without the final
// display only that display is lost.
TEST(FinishLine, AMissingCollaboratorStopsTheFinishWhereItIsNeeded) {
    QuietLog quiet;
    struct Case {
        const char* missing;
        bool raceEnded, finishedCounted, raceRecorded, lapCounted, lapRecorded, panel;
    };
    const Case cases[] = {
        {"TimerFinal", true, true, true, true, true, true},
        {"TimerLap", true, true, true, true, false, true},
        {"TimerTotal", true, false, false, false, false, true},
        {"menu", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        FinishLine s({.laps = 1});
        // The menu is a pointer held by the Goal, so it is cleared there; a timer is taken away by
        // switching off its object, found by name. The names in the table must match those the
        // fixture gave the timers.
        if (std::string(c.missing) == "menu")
            s.goal->menuManager = nullptr;
        else
            s.engine.find(c.missing)->setActive(false);
        FinishLine::reading(*s.race, 70.0f);
        FinishLine::reading(*s.lap, 70.0f);
        // driveLap sends its entries through the engine, which logs a failure instead of passing
        // it on, so the checks below still run.
        s.driveLap(1);
        GameManager& g = *s.gm;
        EXPECT_TRUE(s.spm->carWinner01) << "the car's own finish comes first";
        EXPECT_TRUE(s.spm->stopCarPlayer);
        EXPECT_EQ(s.spm->blockAction, c.raceEnded);
        EXPECT_EQ(g.raceEnded, c.raceEnded);
        EXPECT_EQ(g.hasEndedRace01ATime, c.finishedCounted ? 1 : 0);
        EXPECT_EQ(g.race01LastTimeTotal, c.raceRecorded ? 70.0f : 0.0f);
        EXPECT_EQ(g.hasEndedALapRace01ATime, c.lapCounted ? 1 : 0);
        EXPECT_EQ(g.race01LastLapTime, c.lapRecorded ? 70.0f : 0.0f);
        EXPECT_EQ(s.finalTime(), (Strings{"", "", ""})) << "the final time display comes last";
        EXPECT_EQ(s.panelShown(), c.panel);
    }
}

// The two colliders meet the line one after the other. After the first lap the index is back at 0,
// so the second collider does not count. On the last lap the index stays on the line's element,
// and only the car's finished state keeps the second collider from adding a lap or an arrival.
TEST(FinishLine, ACarWithBodyAndCabinCollidersCountsEachLapOnce) {
    FinishLine s({.laps = 2});
    for (int slot : {1, 2})
        s.cars[size_t(slot - 1)]->addComponent<BoxCollider>().size = Vec3(1.6f, 0.6f, 2);
    for (int slot : {2, 1}) {
        s.driveLap(slot);
        // Clears the restart flag of the first lap, so the check at the end speaks for the last
        // lap alone.
        s.frame();
        s.driveLap(slot);
    }
    EXPECT_EQ(s.spm->lapCount02, 2.0f);
    EXPECT_EQ(s.spm->carsArrived, 1.0f);
    EXPECT_EQ(s.spm->lapCount01, 2.0f);
    EXPECT_EQ(s.spm->currentCheckpoint01, s.lastCheckpoint());
    EXPECT_FALSE(s.spm->restartTimer) << "no lap after the last one";
    EXPECT_EQ(s.gm->hasEndedALapRace01ATime, 2);
    EXPECT_EQ(s.store->getInt("HasEndedALapRace01ATime"), 2);
    EXPECT_EQ(s.results(), (Strings{"YOU  LOSE", placeText(2), "RETRY"}));
}
