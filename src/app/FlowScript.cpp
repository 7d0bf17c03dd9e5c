/*
 * Plays a parsed flow script against a running engine, one frame at a time. next() starts steps
 * one after another until one needs frames; that step leaves a function in wait_, which next()
 * asks after each following frame whether the step is over, still going or failed. Steps that
 * leave wait_ empty finish within the same call. The first failure ends the script and is kept in
 * the result with its line number. The caller alternates next() with one engine frame, as runFlow
 * does for a headless host.
 */
#include "app/FlowScript.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/ComponentLookup.h"
#include "app/FlowCamera.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "screens/PlayMenuManager.h"
#include "state/SceneContract.h"

namespace lap {

namespace {

// Gives an empty string when `from` is at or past the end.
std::string joined(const std::vector<std::string>& v, size_t from) {
    std::string s;
    for (size_t i = from; i < v.size(); ++i) s += (i > from ? " " : "") + v[i];
    return s;
}

}  // namespace

FlowPlayer::FlowPlayer(Engine& engine, UiSystem& ui, DeviceInputFeeder& devices,
                       const FlowScript& script, std::string dataDir, uint64_t seed,
                       FlowCamera* camera)
    : engine_(engine),
      ui_(ui),
      devices_(devices),
      script_(script),
      dataDir_(std::move(dataDir)),
      seed_(seed),
      camera_(camera) {}

void FlowPlayer::fail(const FlowStep& s, const std::string& why) {
    result_.ok = false;
    result_.failure = "line " + std::to_string(s.line) + ": " + why;
}

// A quit ends the script after the step in progress; unless that step failed, the result stays ok
// and stepsDone tells how far it got.
bool FlowPlayer::next() {
    if (over_) return false;
    auto stepDone = [&] {
        ++result_.stepsDone;
        ++index_;
        if (engine_.quitRequested()) over_ = true;
    };
    if (wait_) {
        // Added before asking, so the step's time includes the frame that has just run.
        stepMicros_ += engine_.currentFrameMicros();
        Wait w = wait_();
        if (w == Wait::Going) return true;
        // Cleared before the next step begins, since a wait_ left set would make that step look as
        // if it needed frames.
        wait_ = nullptr;
        if (w == Wait::Failed) over_ = true;
        if (over_) return false;
        stepDone();
    }
    while (!over_ && index_ < script_.steps.size()) {
        const FlowStep& s = script_.steps[index_];
        log::debug("flow line " + std::to_string(s.line) + ": " + s.verb + " " + joined(s.args, 0));
        stepMicros_ = 0;
        // An engaged Failure holds the reason; an empty one means the step started or is already
        // done.
        if (Failure why = begin(s)) {
            fail(s, *why);
            over_ = true;
        }
        if (wait_) return true;
        if (!over_) stepDone();
    }
    over_ = true;
    return false;
}

namespace {
// The unscaled time of n frames at 60 per second, less a millisecond, so that a headless
// host's frames (16,666 or 16,667 us) end a wait on its n-th frame.
int64_t framesOf(double seconds) {
    // Rounds to the nearest frame: 0.005 s is 0.3 of a frame and becomes 0, while 1.5 s becomes
    // 90.
    return int64_t(seconds * 60 + 0.5);
}
int64_t timeOf(int64_t frames) {
    // 60 frames give 999,000 us: 59 frames of 16,667 us reach only 983,353, and the 60th passes
    // the mark even when the frames add up to slightly under a second.
    return frames * kMicrosPerSecond / 60 - 1000;
}
}  // namespace

// Finds the object's place in the layout, checks that a tap there would hit that very object, and
// then taps through the same pointer calls a device would use.
FlowPlayer::Failure FlowPlayer::press(const FlowStep& s) {
    SceneObject* target = engine_.find(s.args[0]);
    if (!target) return "no active object named '" + s.args[0] + "'";
    int w = ui_.framebufferWidth(), h = ui_.framebufferHeight();
    for (const UiElement& el : UiLayout::build(engine_, w, h)) {
        if (el.object != target) continue;
        Vec2 c = el.screenCenter();
        // The layout and the pointer count y from opposite edges: at a height of 720, a centre at
        // 100 is tapped at 620.
        float x = c.x, y = float(h) - c.y;
        Button* hit = ui_.buttonAt(x, y);
        if (!hit || &hit->object() != target)
            return "'" + s.args[0] + "' cannot be pressed now (covered or inert)";
        // Down for a frame, then up for a frame: a tap.
        ui_.pointerDown(1, x, y);
        // First asked after the frame with the pointer down, it lifts the pointer; asked again
        // after the next frame, it ends the step. A press therefore takes two frames.
        wait_ = [this, x, y, up = false]() mutable {
            if (up) return Wait::Over;
            ui_.pointerUp(1, x, y);
            up = true;
            return Wait::Going;
        };
        return std::nullopt;
    }
    return "'" + s.args[0] + "' is not on screen";
}

// Picks the condition to watch for; the parser has already made sure that "scene" and "visible"
// come with a name.
FlowPlayer::Failure FlowPlayer::until(const FlowStep& s) {
    std::function<bool()> done;
    if (s.args[0] == "finish")
        done = [this] { return raceResultShown(engine_); };
    else if (s.args[0] == "scene")
        done = [this, name = s.args[1]] { return engine_.activeSceneName() == name; };
    else
        done = [this, name = s.args[1]] { return engine_.find(name) != nullptr; };
    std::string late = inQuotes(joined(s.args, 0))
                           .append(" did not happen within ")
                           .append(std::to_string(int(s.seconds)))
                           .append(" s");
    int64_t n = framesOf(s.seconds);
    // With no frames to wait, or none to come after a quit, the condition is judged at once.
    if (n <= 0 || engine_.quitRequested()) return done() ? Failure{} : late;
    // The condition is asked before the limit, so one that comes true in the last allowed frame
    // still passes. Holding `s` by reference relies on the script outliving the player.
    wait_ = [this, &s, done, late, n] {
        if (done()) return Wait::Over;
        if (!engine_.quitRequested() && stepMicros_ < timeOf(n)) return Wait::Going;
        fail(s, late);
        return Wait::Failed;
    };
    return std::nullopt;
}

FlowPlayer::Failure FlowPlayer::shot(const FlowStep& s) {
    if (!camera_)
        return std::string(
            "pictures are taken headless, under a display (--headless "
            "under xvfb-run)");
    bool debug = s.args.size() == 2;
    auto shoot = [this, &s, debug]() -> Failure {
        std::string error;
        bool ok = camera_->shoot(engine_, s.args[0], error, debug);
        // Switched off even when the picture failed, so that later frames record no debug lines.
        engine_.debugLines().setEnabled(false);
        if (!ok) return error;
        log::info("flow picture: " + s.args[0]);
        return std::nullopt;
    };
    engine_.debugLines().setEnabled(debug);
    // A plain picture needs no frame: it shows the state the last one left.
    if (!debug) return shoot();
    // A frame of debug lines is recorded first.
    wait_ = [this, &s, shoot] {
        if (Failure why = shoot()) {
            fail(s, *why);
            return Wait::Failed;
        }
        return Wait::Over;
    };
    return std::nullopt;
}

FlowPlayer::Failure FlowPlayer::switchCamera() {
    PlayMenuManager* menu = componentOn<PlayMenuManager>(engine_, contract::kCanvas);
    if (!menu) return std::string("the camera switch needs a race scene");
    menu->SwitchCamera();
    // One frame runs with the switched camera before the next step, such as a picture, begins.
    wait_ = [] { return Wait::Over; };
    return std::nullopt;
}

FlowPlayer::Failure FlowPlayer::expect(const FlowStep& s) const {
    if (s.args[0] == "text") {
        SceneObject* o = engine_.find(s.args[1]);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        if (!t) return "no active text element named '" + s.args[1] + "'";
        // The parser split the line at white space, so the words are joined again with single
        // spaces. With no words after the name, the element must be empty.
        std::string want = joined(s.args, 2);
        if (t->text != want)
            return "'" + s.args[1] + "' shows '" + t->text + "', not '" + want + "'";
        return std::nullopt;
    }
    auto store = SqliteStore::read(dataDir_);
    // A key never written reads as its default, as the game reads it.
    double want = std::strtod(s.args[2].c_str(), nullptr);
    double got = store->getFloat(s.args[1]);
    // The tolerance lets a stored float match its decimal form in the script.
    if (std::abs(got - want) > 1e-3) return "record '" + s.args[1] + "' is " + std::to_string(got);
    return std::nullopt;
}

// `seconds` holds whatever number the verb takes: a time for "wait", the driving value for
// "autopilot", the level for "quality". The parser refuses unknown verbs, so none is expected to
// reach the end of this chain.
FlowPlayer::Failure FlowPlayer::begin(const FlowStep& s) {
    if (s.verb == "wait") {
        int64_t n = framesOf(s.seconds);
        if (n > 0)
            wait_ = [this, n] {
                return engine_.quitRequested() || stepMicros_ >= timeOf(n) ? Wait::Over
                                                                           : Wait::Going;
            };
    } else if (s.verb == "back") {
        devices_.pressBack();
        wait_ = [] { return Wait::Over; };
    } else if (s.verb == "press") {
        return press(s);
    } else if (s.verb == "until") {
        return until(s);
    } else if (s.verb == "autopilot") {
        if (!addAutopilot(engine_, float(s.seconds), seed_))
            return std::string("the autopilot needs a race scene");
    } else if (s.verb == "shot") {
        return shot(s);
    } else if (s.verb == "quality") {
        engine_.quality().setLevel(int(s.seconds));
    } else if (s.verb == "camera") {
        return switchCamera();
    } else if (s.verb == "expect") {
        return expect(s);
    }
    return std::nullopt;
}

FlowResult runFlow(Engine& engine, HeadlessHost& host, DeviceInputFeeder& devices,
                   const FlowScript& script, const std::string& dataDir, uint64_t seed,
                   FlowCamera* camera) {
    UiSystem ui(engine);
    // The size FlowCamera draws at, so taps and pictures share one layout.
    ui.setFramebufferSize(1280, 720);
    FlowPlayer player(engine, ui, devices, script, dataDir, seed, camera);
    while (player.next()) host.frame();
    return player.result();
}

}  // namespace lap
