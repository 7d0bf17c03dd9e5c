#include "app/FlowScript.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/FlowCamera.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "screens/PlayMenuManager.h"
#include "state/SceneContract.h"

namespace lap {

namespace {

std::string joined(const std::vector<std::string>& v, size_t from) {
    std::string s;
    for (size_t i = from; i < v.size(); ++i) s += (i > from ? " " : "") + v[i];
    return s;
}

// Why a step failed; empty when it did what it says.
using StepFailure = std::optional<std::string>;

// A flow being played: what its steps act on, and one function per verb that needs more
// than a line.
struct FlowPlayer {
    Engine& engine;
    HeadlessHost& host;
    DeviceInputFeeder& devices;
    const std::string& dataDir;
    uint64_t seed;
    FlowCamera* camera;
    UiSystem& ui;

    static int64_t frames(double seconds) { return int64_t(seconds * 60 + 0.5); }

    StepFailure press(const FlowStep& s) {
        SceneObject* target = engine.find(s.args[0]);
        if (!target) return "no active object named '" + s.args[0] + "'";
        for (const UiElement& el : UiLayout::build(engine, 1280, 720)) {
            if (el.object != target) continue;
            Vec2 c = el.screenCenter();
            Button* hit = ui.buttonAt(c.x, 720 - c.y);
            if (!hit || &hit->object() != target)
                return "'" + s.args[0] + "' cannot be pressed now (covered or inert)";
            ui.pointerDown(1, c.x, 720 - c.y);
            host.frame();
            ui.pointerUp(1, c.x, 720 - c.y);
            host.frame();
            return std::nullopt;
        }
        return "'" + s.args[0] + "' is not on screen";
    }

    StepFailure until(const FlowStep& s) {
        bool done = false;
        if (s.args[0] == "finish")
            done = host.runUntil([&] { return raceResultShown(engine); }, frames(s.seconds));
        else if (s.args[0] == "scene")
            done = host.runUntil([&] { return engine.activeSceneName() == s.args[1]; },
                                 frames(s.seconds));
        else
            done =
                host.runUntil([&] { return engine.find(s.args[1]) != nullptr; }, frames(s.seconds));
        if (done) return std::nullopt;
        return inQuotes(joined(s.args, 0))
            .append(" did not happen within ")
            .append(std::to_string(int(s.seconds)))
            .append(" s");
    }

    StepFailure shot(const FlowStep& s) {
        std::string error;
        if (!camera) return "pictures need a display (run it under xvfb-run)";
        bool debug = s.args.size() == 2;
        engine.debugLines().setEnabled(debug);
        if (debug) host.frame();  // record a frame of debug lines
        if (!camera->shoot(engine, s.args[0], error, debug)) return error;
        engine.debugLines().setEnabled(false);
        log::info("flow picture: " + s.args[0]);
        return std::nullopt;
    }

    StepFailure switchCamera() {
        SceneObject* canvas = engine.find(contract::kCanvas);
        PlayMenuManager* menu = canvas ? canvas->getComponent<PlayMenuManager>() : nullptr;
        if (!menu) return "the camera switch needs a race scene";
        menu->SwitchCamera();
        host.frame();
        return std::nullopt;
    }

    StepFailure expect(const FlowStep& s) {
        if (s.args[0] == "text") {
            SceneObject* o = engine.find(s.args[1]);
            Text* t = o ? o->getComponent<Text>() : nullptr;
            if (!t) return "no active text element named '" + s.args[1] + "'";
            std::string want = joined(s.args, 2);
            if (t->text != want)
                return "'" + s.args[1] + "' shows '" + t->text + "', not '" + want + "'";
            return std::nullopt;
        }
        auto store = SqliteStore::read(dataDir);
        // A key never written reads as its default, as the game reads it.
        double want = std::strtod(s.args[2].c_str(), nullptr);
        double got = store->getFloat(s.args[1]);
        if (std::abs(got - want) > 1e-3)
            return "record '" + s.args[1] + "' is " + std::to_string(got);
        return std::nullopt;
    }

    StepFailure step(const FlowStep& s) {
        if (s.verb == "wait") {
            host.runSeconds(s.seconds);
        } else if (s.verb == "back") {
            devices.pressBack();
            host.frame();
        } else if (s.verb == "press") {
            return press(s);
        } else if (s.verb == "until") {
            return until(s);
        } else if (s.verb == "autopilot") {
            if (!addAutopilot(engine, float(s.seconds), seed))
                return "the autopilot needs a race scene";
        } else if (s.verb == "shot") {
            return shot(s);
        } else if (s.verb == "quality") {
            engine.quality().setLevel(int(s.seconds));
        } else if (s.verb == "camera") {
            return switchCamera();
        } else if (s.verb == "expect") {
            return expect(s);
        }
        return std::nullopt;
    }
};

}  // namespace

FlowResult runFlow(Engine& engine, HeadlessHost& host, DeviceInputFeeder& devices,
                   const FlowScript& script, const std::string& dataDir, uint64_t seed,
                   FlowCamera* camera) {
    UiSystem ui(engine);
    ui.setFramebufferSize(1280, 720);
    FlowPlayer player{engine, host, devices, dataDir, seed, camera, ui};
    FlowResult r;
    for (const FlowStep& s : script.steps) {
        log::debug("flow line " + std::to_string(s.line) + ": " + s.verb + " " + joined(s.args, 0));
        if (StepFailure why = player.step(s)) {
            r.ok = false;
            r.failure = "line " + std::to_string(s.line) + ": " + *why;
            return r;
        }
        ++r.stepsDone;
        if (engine.quitRequested()) break;
    }
    return r;
}

}  // namespace lap
