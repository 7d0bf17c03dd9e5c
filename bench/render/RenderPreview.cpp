// Writes pictures of the preview scene at each graphics quality level through the window
// host's screenshot path, so the look can be checked by eye:
//   xvfb-run -s '-screen 0 1280x720x24' build/render_preview docs
// Options: --frames N (default 90), --width W --height H, --debug-draw, --still,
// --view chase|side|aerial, --race 2|3 (a real race on that circuit, the autopilot
// driving, instead of the preview scene: pictures render-race0N-<level>.png).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "PreviewScene.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/render/WindowHost.h"

namespace {

// Holds the quality level: the game state applies the stored one at its first frame.
struct QualityPin : lap::Cloneable<QualityPin> {
    int level = 2;
    void update() override { engine().quality().setLevel(level); }
};

}  // namespace

int main(int argc, char** argv) {
    int race = 0;
    std::string dir = "docs";
    lap::WindowHostOptions o;
    o.vsync = false;
    o.screenshotFrame = 90;
    bool moving = true;
    auto view = lap::preview::PreviewOptions::View::Chase;
    std::string suffix;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--frames")
            o.screenshotFrame = std::atoll(next().c_str());
        else if (a == "--width")
            o.width = std::atoi(next().c_str());
        else if (a == "--height")
            o.height = std::atoi(next().c_str());
        else if (a == "--debug-draw")
            o.debugDraw = true;
        else if (a == "--still")
            moving = false;
        else if (a == "--race")
            race = std::atoi(next().c_str());
        else if (a == "--view") {
            std::string v = next();
            view = v == "side"     ? lap::preview::PreviewOptions::View::Side
                   : v == "aerial" ? lap::preview::PreviewOptions::View::Aerial
                                   : lap::preview::PreviewOptions::View::Chase;
            suffix = v == "chase" ? "" : "-" + v;
        } else
            dir = a;
    }
    const char* names[3] = {"medium", "hight", "ultra"};
    int failures = 0;
    for (int level = 0; level < 3; ++level) {
        lap::Engine engine;
        engine.quality().setLevel(level);
        lap::GameServices services;
        std::string what = "preview";
        if (race) {
            lap::Options ro;
            ro.circuit = race;
            ro.autopilot = true;
            ro.dataDir =
                (std::filesystem::temp_directory_path() / "lapline-render-preview").string();
            services = lap::installGameServices(engine, ro);
            if (!services.error.empty() || !lap::startRace(engine, ro).error.empty()) return 1;
            engine.createObject("QualityPin").addComponent<QualityPin>().level = level;
            what = "race0" + std::to_string(race - 1);
        } else {
            lap::preview::PreviewOptions po;
            po.moving = moving;
            po.view = view;
            lap::preview::loadPreviewScene(engine, po);
        }
        o.screenshotPath = dir + "/render-" + what + "-" + names[level] + suffix +
                           (o.debugDraw ? "-debug" : "") + ".png";
        lap::WindowRunStats stats;
        int rc = lap::runWindowed(engine, o, &stats);
        std::printf("%s: %s (first frame after %.0f ms)\n", names[level],
                    rc == 0 ? o.screenshotPath.c_str() : "FAILED", stats.startToFirstFrameMs);
        failures += rc != 0;
    }
    return failures ? 1 : 0;
}
