/*
 * Runs race scenes in a simulated game and checks the in-race menu controller through set-up,
 * countdown, pause and the ways out. The scene builder reads the fixture's switches at load time,
 * so a test sets them before entering a circuit; booting comes first, and entering returns once
 * the player's car has been placed. Countdown tests then run frames through a watcher that records
 * when things first happen, and compare the results with frame numbers at 60 frames a second.
 * Pause and race-start flags live on the controller and are new with the scene, while the sound
 * wish and the exit flag live on the GameManager and carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ScreenGame.h"
#include "hud/CameraManager.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "screens/IsWantingToExit.h"
#include "screens/PlayMenuManager.h"

using namespace lap;
using screentest::Game;

namespace {

// Both circuits with an in-race menu on "CANVAS" as the race scenes have it (panels,
// buttons, countdown sound, three car templates, the start transform), the standings
// (holding the cars, not ranking: the tests have no cars driving), the clocks and a main
// camera; a main menu to leave to; the exit confirmation on the game-state object.
struct RaceMenu : ::testing::Test {
    Game game;
    // Two separate clips, so the watcher can tell beep from shot by which one the countdown source
    // holds.
    AudioClipPtr beep = screentest::makeClip("beep", 0.2f);
    AudioClipPtr shot = screentest::makeClip("shot", 0.5f);
    // Read by build() when a scene loads; changing it later has no effect on the scene already
    // open.
    bool intro = true;
    bool withCamera = true;
    std::vector<std::string> leaveOut;  // objects a scene is built without

    // Sits on the game-state object and so stays valid across circuits. The pointers below it are
    // replaced whenever a race scene is built.
    IsWantingToExit* exit = nullptr;
    PlayMenuManager* menu = nullptr;
    ScenePlayManager* spm = nullptr;
    RaceTimer* race = nullptr;
    LapTimer* lap = nullptr;
    RaceTimer* timer = nullptr;  // on "Timer", for the start without countdown
    CameraManager* camera = nullptr;
    AudioSource* countdown = nullptr;
    SceneObject* start = nullptr;

    void SetUp() override {
        game.startExtras = [this](Scene&, SceneObject& holder) {
            exit = &holder.addComponent<IsWantingToExit>();
        };
        game.scene(contract::kMainMenuIndex, contract::kMainMenu, {});
        // Both circuits share one builder, so the pointers refer to whichever was entered last.
        game.scene(contract::kRace01Index, contract::kRace01, [this](Scene& s) { build(s); });
        game.scene(contract::kRace02Index, contract::kRace02, [this](Scene& s) { build(s); });
    }

    // Matches the whole name. Only clock() asks, so leaveOut affects the three clocks and nothing
    // else.
    bool wanted(std::string_view name) const {
        return std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end();
    }
    // Builds a clock under the given name, or creates nothing and returns null if the name is left
    // out. A test that leaves a clock out must therefore not use its pointer.
    template <class Clock>
    Clock* clock(Scene& s, std::string_view name) {
        if (!wanted(name)) return nullptr;
        auto& c = s.create(std::string(name)).addComponent<Clock>();
        c.minutesText = &s.create("m").addComponent<Text>();
        c.secondsText = &s.create("s").addComponent<Text>();
        c.millisecondsText = &s.create("h").addComponent<Text>();
        return &c;
    }
    void build(Scene& s) {
        SceneObject& env = s.create(std::string(contract::kEnvironment));
        spm = &env.addComponent<ScenePlayManager>();
        spm->setEnabled(false);
        spm->blockAction = true;  // the cars wait for the countdown
        spm->countdownText = &s.create("CountdownText").addComponent<Text>();
        // Marks the text as untouched: a start without countdown must leave it, and the countdown
        // must be seen to empty it.
        spm->countdownText->text = "READY";
        race = clock<RaceTimer>(s, contract::kTimerTotal);
        lap = clock<LapTimer>(s, contract::kTimerLap);
        timer = clock<RaceTimer>(s, contract::kTimer);

        SceneObject& canvas = s.create(std::string(contract::kCanvas));
        // On the same object as the controller, whose countdownSource() is expected to return this
        // very source.
        countdown = &canvas.addComponent<AudioSource>();
        menu = &canvas.addComponent<PlayMenuManager>();
        auto group = [&](const char* name) {
            return &s.create(name, &canvas).addComponent<CanvasGroup>();
        };
        menu->gameMenu = group("GameMenu");
        menu->infoMenu = group("InfoMenu");
        menu->pauseBtn = group("PauseButton");
        menu->camBtn = group("CameraButton");
        menu->finishMenu = group("FinishMenu");
        menu->pauseMenu = &s.create("PauseMenu", &canvas);
        // The pause panel, intro panel and black screen start hidden, so one found active after
        // the set-up was shown by the controller.
        menu->pauseMenu->setActive(false);
        menu->introMenu = &s.create("IntroMenu", &canvas);
        menu->introMenu->setActive(false);
        menu->blackScreen = &s.create("BlackScreen", &canvas);
        menu->blackScreen->setActive(false);
        menu->countdownClip = beep;
        menu->shotClip = shot;
        menu->admob = game.sceneAdmob;
        menu->intro = intro;
        // The order is the car number: carSelected 0 places "Car A" and 2 places "Car C".
        for (const char* name : {"Car A", "Car B", "Car C"}) {
            SceneObject& t = s.createTemplate(name);
            // The placed car takes over this tag, which is how enter() recognises it. The
            // templates have it too but are not found by tag searches, as the set-up test shows by
            // counting a single player.
            t.setTag(std::string(contract::kTagPlayer));
            menu->playerPrefab.emplace_back(&t);
        }
        start = &s.create("StartPosition");
        // Away from the origin and turned, so a car left at its default place or rotation would be
        // noticed.
        start->transform().setPositionAndRotation(Vec3(4, 0.5f, -12),
                                                  angleAxis(1.0f, Vec3(0, 1, 0)));
        menu->playerPrefabPos = &start->transform();

        SceneObject& cam = s.create("Main Camera");
        cam.setTag(std::string(contract::kTagMainCamera));
        if (withCamera) {
            camera = &cam.addComponent<CameraManager>();
            camera->setEnabled(false);  // no anchors here; only its view flag matters
        }
    }

    // Boots the game past its start screen.
    void boot() {
        game.boot();
        game.gm().appHasStarted = true;
    }
    // Asks for a circuit: the scene opens at the end of that frame, and its set-up runs
    // at its first activation, which places the player's car.
    void enter(std::string_view circuit) {
        game.engine.loadScene(circuit);
        game.host.frame();
        // Stops in the very frame that places the car, so frame 1 of a countdown log is the first
        // one after the set-up. If no car appears within five frames, the assertions below fail.
        for (int i = 0; i < 5 && !game.engine.findWithTag(contract::kTagPlayer); ++i)
            game.host.frame();
        ASSERT_EQ(game.sceneName(), circuit);
        ASSERT_TRUE(game.engine.findWithTag(contract::kTagPlayer));
    }
    void open(std::string_view circuit = contract::kRace01) {
        boot();
        enter(circuit);
    }
    GameManager& gm() { return game.gm(); }
    AudioSource& music() { return *gm().music; }
    float timeScale() { return game.engine.time().timeScale(); }
    // Both flags must be set to count as enabled, so a group with just one of them reads as
    // disabled.
    static bool enabled(const CanvasGroup& g) { return g.interactable && g.blocksInput; }
};

// Game time as frames of 1/60 s.
int64_t framesOf(double seconds) {
    // Rounds to the nearest frame, because a product such as 3.55 * 60 may come out slightly below
    // 213 and would lose a frame if cut off.
    return std::llround(seconds * 60);
}

// What the countdown has done so far, by the frame (counted from the set-up) in which each
// thing first happened.
struct CountdownLog {
    // Reading an entry that was never noted yields 0, which cannot be mistaken for a real frame
    // because counting starts at 1.
    std::map<std::string, int64_t> at;
    float loudestMusic = 0, loudestBeep = 0;
    // Called again in later frames while a condition holds; try_emplace keeps the first frame and
    // ignores the rest.
    void note(const std::string& what, int64_t frame) { at.try_emplace(what, frame); }
    bool has(const std::string& what) const { return at.count(what) != 0; }
};

// Runs frames until the race starts (or `limit` frames), watching the countdown.
CountdownLog watchCountdown(RaceMenu& t, int64_t limit = 400,
                            const std::function<void(int64_t)>& each = {}) {
    CountdownLog log;
    // Ends with the frame in which the race starts, so a test can compare clock start times with
    // the current time directly.
    for (int64_t f = 1; f <= limit && !t.menu->introEnd; ++f) {
        // Runs before the frame: input set here is seen by frame f, while values read here are the
        // outcome of frame f - 1.
        if (each) each(f);
        t.game.host.frame();
        if (!t.menu->blackScreen->activeSelf()) log.note("black screen off", f);
        if (t.music().isPlaying()) log.note("music plays", f);
        if (t.countdown->clip == t.beep) log.note("beep clip", f);
        if (t.spm->countdownText->text.empty()) log.note("text emptied", f);
        if (t.countdown->playCount() >= 1) log.note("beep 1", f);
        for (const char* n : {"3", "2", "1"})
            if (t.spm->countdownText->text == n) log.note(n, f);
        if (t.countdown->clip == t.shot) log.note("shot", f);
        if (t.menu->introEnd) log.note("race starts", f);
        // Sampled after each frame, so a sound-off test can show that no frame ended with an
        // audible volume.
        log.loudestMusic = std::max(log.loudestMusic, t.music().volume());
        log.loudestBeep = std::max(log.loudestBeep, t.countdown->volume());
    }
    return log;
}

}  // namespace

TEST_F(RaceMenu, TheSetUpPlacesTheChosenCarAndHoldsTheScreenForTheCountdown) {
    boot();
    // One game runs through all three cars, entering the same circuit again, so the set-up must
    // also cope with what the previous round left behind.
    for (int car : {0, 1, 2}) {
        SCOPED_TRACE(car);
        gm().carSelected = car;
        // Only the last round has sound off; it must be set before entering because the set-up
        // already gives the countdown source its volume.
        gm().wantSoundOff = car == 2;
        music().clip = game.mainMusic;  // the menu music was playing
        music().play();
        enter(contract::kRace01);

        SceneObject& placed = *game.engine.findWithTag(contract::kTagPlayer);
        // Tests for a name beginning with "Car A", "Car B" or "Car C"; whatever follows in the
        // name does not matter.
        EXPECT_EQ(placed.name().rfind(std::string("Car ") + char('A' + car), 0), 0u)
            << placed.name();
        EXPECT_EQ(game.engine.findAllWithTag(contract::kTagPlayer).size(), 1u);
        EXPECT_EQ(placed.transform().position(), start->transform().position());
        // A quaternion and its negative describe the same rotation, hence the absolute value of
        // the dot product.
        EXPECT_NEAR(
            std::abs(glm::dot(placed.transform().rotation(), start->transform().rotation())), 1.0f,
            1e-6f);
        EXPECT_EQ(music().clip, game.gameMusic);
        // The clip is exchanged but not started, since the music begins with the first countdown
        // step.
        EXPECT_FALSE(music().isPlaying());
        EXPECT_EQ(countdown->volume(), car == 2 ? 0.0f : 1.0f);
        EXPECT_EQ(menu->countdownSource(), countdown);
        EXPECT_TRUE(menu->blackScreen->activeSelf());
        EXPECT_TRUE(menu->introMenu->activeSelf());
        EXPECT_FALSE(menu->introEnd);
        EXPECT_EQ(menu->infoMenu->alpha, 0.0f);
        EXPECT_FALSE(enabled(*menu->pauseBtn));
        EXPECT_FALSE(enabled(*menu->camBtn));
        EXPECT_TRUE(spm->blockAction);
    }
}

TEST_F(RaceMenu, TheCountdownRunsToItsTimingsAndStartsTheRaceAtTheEnd) {
    open();
    int64_t setUp = game.engine.time().frameCount();
    CountdownLog log = watchCountdown(*this);
    // Frames after the set-up: 0.2 s, one frame, 0.7 s, 1 s, 1 s, 0.65 s, 0.35 s.
    const std::pair<const char*, int64_t> expected[] = {
        {"black screen off", framesOf(0.2)},
        {"music plays", framesOf(0.2)},
        {"beep clip", framesOf(0.2) + 1},
        {"text emptied", framesOf(0.2) + 1},
        {"3", framesOf(0.9) + 1},
        {"beep 1", framesOf(0.9) + 1},
        {"2", framesOf(1.9) + 1},
        {"1", framesOf(2.9) + 1},
        {"shot", framesOf(3.55) + 1},
        {"race starts", framesOf(3.9) + 1},
    };
    for (auto [what, frame] : expected) {
        ASSERT_TRUE(log.has(what)) << what;
        EXPECT_EQ(log.at[what], frame) << what;
    }
    // The count has to come out at exactly four, so a beep repeated within one number would fail
    // here.
    EXPECT_EQ(countdown->playCount(), 4u) << "three beeps and the shot";
    EXPECT_EQ(countdown->volume(), 0.7f);
    EXPECT_EQ(spm->countdownText->text, "1") << "the last number stays";
    EXPECT_TRUE(gm().raceHasBeenStarted);
    EXPECT_FALSE(menu->carSoundOff);

    // The race starts: both clocks in that frame, the cars released, the buttons live.
    float now = game.engine.time().time();
    // Exact equality works because no frame has run since the one that started the race.
    EXPECT_EQ(race->startedAt(), now);
    EXPECT_EQ(lap->startedAt(), now);
    EXPECT_EQ(timer->startedAt(), 0.0f) << "the clock for a start without countdown stays";
    EXPECT_FALSE(spm->blockAction);
    EXPECT_FALSE(menu->introMenu->activeSelf());
    EXPECT_EQ(menu->infoMenu->alpha, 1.0f);
    EXPECT_TRUE(enabled(*menu->pauseBtn));
    EXPECT_TRUE(enabled(*menu->camBtn));
    // Cross-checks the log's own counting against the engine's frame counter: 235 frames in all.
    EXPECT_EQ(game.engine.time().frameCount() - setUp, framesOf(3.9) + 1);
}

TEST_F(RaceMenu, TheMusicIsQuietDuringTheCountdownAndFullInTheRace) {
    open();
    std::map<int64_t, float> volume;
    // The callback runs before frame f, so the volume it reads belongs to frame f - 1 and is filed
    // there.
    watchCountdown(*this, 400, [&](int64_t f) { volume[f - 1] = music().volume(); });
    // One frame beyond the race start, because the full music volume is set by the frame step that
    // follows it.
    game.host.frame();
    EXPECT_EQ(volume[framesOf(0.2)], 0.25f) << "from the first countdown step";
    // Frame 214 is the shot. Its louder value lasts that one frame, and frame 215 is back at the
    // countdown's 0.25.
    EXPECT_EQ(volume[framesOf(3.55) + 1], 1.05f) << "set with the shot, for that frame";
    EXPECT_EQ(volume[framesOf(3.55) + 2], 0.25f) << "then the frame step takes over";
    EXPECT_EQ(music().volume(), 1.0f);
}

TEST_F(RaceMenu, WithSoundOffMusicAndCountdownStaySilentAndTakeTheSameTime) {
    boot();
    // Set between booting and entering, so that the set-up already sees it.
    gm().wantSoundOff = true;
    enter(contract::kRace01);
    CountdownLog log = watchCountdown(*this);
    EXPECT_EQ(log.loudestMusic, 0.0f);
    EXPECT_EQ(log.loudestBeep, 0.0f);
    EXPECT_EQ(log.at["3"], framesOf(0.9) + 1);
    EXPECT_EQ(log.at["race starts"], framesOf(3.9) + 1);
    // Goes on into the race, where the frame step would otherwise raise the music to 1.
    for (int i = 0; i < 10; ++i) game.host.frame();
    EXPECT_EQ(music().volume(), 0.0f);
    EXPECT_EQ(countdown->volume(), 0.0f);
}

TEST_F(RaceMenu, TheExitConfirmationFreezesTheCountdown) {
    open();
    // Frame 84, while "3" came at 55 and "2" is due at 115.
    const int64_t pressAt = framesOf(1.4);  // between "3" and "2"
    CountdownLog log = watchCountdown(*this, 1000, [&](int64_t f) {
        // The key is down for frame 84 only, so it counts as one press.
        if (f == pressAt) game.input->backDown = true;
        if (f == pressAt + 1) game.input->backDown = false;
        if (f == pressAt + 120) {
            // Two seconds later the player says no.
            EXPECT_TRUE(gm().isWantingToExit);
            EXPECT_EQ(spm->countdownText->text, "3") << "frozen";
            EXPECT_TRUE(spm->blockAction);
            EXPECT_FALSE(menu->paused) << "a countdown is not paused, only frozen";
            exit->AppDontQuit();
        }
    });
    // Frozen from the frame after the press to the frame before the answer.
    const int64_t frozen = 119;
    // The press is handled in frame 84 and the answer comes just before frame 204, so frames 85 to
    // 203 stand still: 119 of them. "2" moves from 115 to 234 and the race start from 235 to 354.
    ASSERT_TRUE(log.has("race starts"));
    EXPECT_EQ(log.at["2"], framesOf(1.9) + 1 + frozen);
    EXPECT_EQ(log.at["race starts"], framesOf(3.9) + 1 + frozen);
}

TEST_F(RaceMenu, AnExitConfirmationPendingAtTheFirstStepSkipsItsOneFrame) {
    open();
    CountdownLog log = watchCountdown(*this, 400, [&](int64_t f) {
        // Pending, with the time still running (the interstitial is up, the panel not yet).
        gm().isWantingToExit = f == framesOf(0.2);
    });
    EXPECT_EQ(log.at["black screen off"], framesOf(0.2));
    EXPECT_EQ(log.at["beep clip"], framesOf(0.2)) << "no frame in between";
    // Without the single frame in between, all later steps come one frame sooner: "3" at 54
    // instead of 55, the race at 234 instead of 235.
    EXPECT_EQ(log.at["3"], framesOf(0.9));
    EXPECT_EQ(log.at["race starts"], framesOf(3.9));
}

TEST_F(RaceMenu, TheFrameStepTurnsPauseIntoPanelAndTimeScale) {
    // Skips the countdown, so that the frame step is the only thing acting on these values.
    intro = false;
    open();
    struct Case {
        // These four are the inputs; the fields after them are what must stand once the frames
        // have run.
        bool paused, introEnd, exiting, soundOff;
        float alpha;
        bool controls, pausePanel;
        float timeScale, music;
    };
    // Before each case: the panel shown, the controls half faded and inert, time at 0.5.
    const Case cases[] = {
        {false, true, false, false, 1, true, false, 1, 1},
        {false, false, false, false, 0.5f, false, true, 1, 0.25f},  // the panel stays until racing
        {true, true, false, false, 0, false, true, 0, 1},
        {true, false, false, false, 0, false, true, 0, 0.25f},
        {false, true, false, true, 1, true, false, 1, 0},
        {true, true, true, false, 0.5f, false, true, 0.5f, 0},  // the confirmation owns it all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "paused " << c.paused << ", racing " << c.introEnd << ", exiting "
                     << c.exiting << ", sound off " << c.soundOff);
        menu->paused = c.paused;
        menu->introEnd = c.introEnd;
        gm().isWantingToExit = c.exiting;
        gm().wantSoundOff = c.soundOff;
        // Preset to values that differ from most expected results, so that a step which does
        // nothing is told apart from one that sets the right value.
        menu->pauseMenu->setActive(true);
        menu->gameMenu->alpha = 0.5f;
        enableButton(*menu->gameMenu, false);
        game.engine.time().setTimeScale(0.5f);
        game.host.frame();
        game.host.frame();
        EXPECT_EQ(menu->gameMenu->alpha, c.alpha);
        EXPECT_EQ(enabled(*menu->gameMenu), c.controls);
        EXPECT_EQ(menu->pauseMenu->activeSelf(), c.pausePanel);
        EXPECT_EQ(timeScale(), c.timeScale);
        EXPECT_EQ(music().volume(), c.music);
    }
}

TEST_F(RaceMenu, PauseAndResume) {
    intro = false;
    open();
    menu->PauseScene();
    EXPECT_TRUE(menu->paused);
    EXPECT_TRUE(menu->carSoundOff);
    // PauseScene() only sets flags; the time scale follows in the next frame step.
    game.host.frame();
    EXPECT_EQ(timeScale(), 0.0f);
    // The clock on "Timer" is the one running here, because the race began without a countdown.
    float clock = timer->t;
    game.seconds(1);
    EXPECT_EQ(timer->t, clock) << "paused time does not count";
    menu->ResumeScene();
    EXPECT_FALSE(menu->paused);
    EXPECT_FALSE(menu->carSoundOff);
    game.host.frame();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(menu->pauseMenu->activeSelf());
}

TEST_F(RaceMenu, WithoutCountdownTheRaceStartsAtOnceAndTheMusicStaysStopped) {
    intro = false;
    open();
    float now = game.engine.time().time();
    EXPECT_EQ(timer->startedAt(), now) << "the clock on \"Timer\" started in the set-up";
    EXPECT_EQ(race->startedAt(), 0.0f);
    EXPECT_EQ(lap->startedAt(), 0.0f) << "the lap clock is not started here";
    EXPECT_FALSE(spm->blockAction);
    EXPECT_TRUE(menu->introEnd);
    EXPECT_FALSE(menu->blackScreen->activeSelf());
    EXPECT_FALSE(menu->introMenu->activeSelf());
    EXPECT_EQ(menu->infoMenu->alpha, 1.0f);
    EXPECT_TRUE(enabled(*menu->pauseBtn));
    EXPECT_TRUE(enabled(*menu->camBtn));
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(spm->countdownText->text, "READY");
    // Longer than the whole countdown of 3.9 s, so one that ran regardless would have started the
    // music by now.
    game.seconds(5);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(music().volume(), 1.0f);
}

TEST_F(RaceMenu, AStartWithoutItsClockStopsBeforeTheCarsAreReleased) {
    screentest::LogCapture quiet;
    intro = false;
    // Has to come before open(), because the scene is built there.
    leaveOut = {std::string(contract::kTimer)};
    open();
    // Shows the order of the start: the race is marked as begun first, then the clock is looked
    // up, and only after that come the cars and the intro panel. A missing clock therefore leaves
    // the last two undone.
    EXPECT_TRUE(menu->introEnd);
    EXPECT_TRUE(spm->blockAction);
    EXPECT_TRUE(menu->introMenu->activeSelf());
    EXPECT_GE(quiet.count("Timer"), 1);
}

TEST_F(RaceMenu, ACountdownWithoutTheLapClockStartsTheRaceClockButHoldsTheCars) {
    screentest::LogCapture quiet;
    leaveOut = {std::string(contract::kTimerLap)};
    open();
    watchCountdown(*this);
    // The flag is set before the clocks are looked up, so the watcher still ends normally although
    // the start breaks off.
    ASSERT_TRUE(menu->introEnd);
    EXPECT_EQ(race->startedAt(), game.engine.time().time()) << "the race clock comes first";
    // The race clock, the lap clock and the release of the cars follow in that order, so the
    // failure at the second leaves the third undone.
    EXPECT_TRUE(spm->blockAction) << "the cars stay held";
    EXPECT_TRUE(menu->introMenu->activeSelf());
    EXPECT_GE(quiet.count("TimerLap"), 1);
}

TEST_F(RaceMenu, LeavingWaitsHalfASecondAndShowsTheInterstitialJustBeforeTheLoad) {
    struct Case {
        const char* what;
        std::string_view from;
        std::function<void(PlayMenuManager&)> press;
        std::string_view to;
        bool withAd;
    };
    // Both Retry cases expect the second circuit, even when the first is being left. The test does
    // not set circuitSelected.
    const Case cases[] = {
        {"Retry on the first circuit", contract::kRace01, [](PlayMenuManager& m) { m.Retry(); },
         contract::kRace02, true},
        {"Retry on the second circuit", contract::kRace02, [](PlayMenuManager& m) { m.Retry(); },
         contract::kRace02, true},
        {"GoToMenu", contract::kRace02, [](PlayMenuManager& m) { m.GoToMenu(); },
         contract::kMainMenu, true},
        {"LoadSceneWithAdd", contract::kRace02,
         [](PlayMenuManager& m) { m.LoadSceneWithAdd(std::string(contract::kRace01)); },
         contract::kRace01, true},
        {"LoadSceneWithoutAd", contract::kRace01,
         [](PlayMenuManager& m) { m.LoadSceneWithoutAd(std::string(contract::kMainMenu)); },
         contract::kMainMenu, false},
    };
    game.showAds = 1;
    intro = false;
    boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.from);
        // Repeated for each way out, so that an ad is ready even where none may be shown.
        game.interstitialReady();
        int shown = game.interstitialsShown();
        // Without a countdown the music is stopped, so it is started here to make the check below
        // tell the two kinds of leave apart.
        music().play();
        gm().raceEnded = true;
        c.press(*menu);
        EXPECT_FALSE(gm().raceEnded);
        EXPECT_TRUE(menu->blackScreen->activeSelf());
        EXPECT_TRUE(menu->carSoundOff);
        EXPECT_EQ(music().isPlaying(), !c.withAd) << "only the leave with an ad stops the music";
        // After 29 of the 30 frames nothing has happened yet; the thirtieth must bring both the ad
        // and the new scene.
        game.host.runFrames(framesOf(0.5) - 1);
        EXPECT_EQ(game.sceneName(), c.from);
        EXPECT_EQ(game.interstitialsShown(), shown);
        game.host.frame();
        EXPECT_EQ(game.sceneName(), c.to);
        EXPECT_EQ(game.interstitialsShown(), shown + (c.withAd ? 1 : 0));
    }
}

TEST_F(RaceMenu, ALeavePressedWhilePausedClearsThePauseSoTheWaitRuns) {
    for (bool withAd : {true, false}) {
        SCOPED_TRACE(withAd);
        intro = false;
        // The second round goes on in the running game, which the first one left in the main menu.
        if (!GameManager::GM) boot();
        enter(contract::kRace01);
        menu->PauseScene();
        game.host.frame();
        ASSERT_EQ(timeScale(), 0.0f);
        if (withAd)
            menu->LoadSceneWithAdd(std::string(contract::kMainMenu));
        else
            menu->LoadSceneWithoutAd(std::string(contract::kMainMenu));
        // The half second is counted in game time and would never pass at scale 0. The call clears
        // the flag, and the next frame step sets time running again.
        EXPECT_FALSE(menu->paused);
        game.host.frame();
        EXPECT_EQ(timeScale(), 1.0f);
        // One frame more than the half second needs, since the frame that lifts the pause may not
        // count towards the wait.
        game.host.runFrames(framesOf(0.5) + 1);
        EXPECT_EQ(game.sceneName(), contract::kMainMenu);
    }
}

TEST_F(RaceMenu, SwitchCameraFlipsTheMainCamerasViewAndExitQuits) {
    intro = false;
    open();
    // The checks below assume the third-person view as the start, so the test ends here if that
    // does not hold.
    ASSERT_TRUE(camera->thirdP);
    menu->SwitchCamera();
    EXPECT_FALSE(camera->thirdP);
    menu->SwitchCamera();
    EXPECT_TRUE(camera->thirdP);
    EXPECT_FALSE(game.engine.quitRequested());
    menu->Exit();
    // Quitting is only a request to the engine, so the test goes on and can look at the store
    // afterwards.
    EXPECT_TRUE(game.engine.quitRequested());
    EXPECT_EQ(game.store->saves, 0) << "nothing is saved on this way out";
}
