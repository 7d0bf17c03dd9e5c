// Writes pictures of the preview scene at each graphics quality level through the window
// host's screenshot path, so the look can be checked by eye:
//   xvfb-run -s '-screen 0 1280x720x24' build/render_preview docs
// Options: --frames N (default 90), --width W --height H, --debug-draw, --still,
// --view chase|side|aerial.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PreviewScene.h"
#include "platform/core/Engine.h"
#include "platform/render/WindowHost.h"

int main(int argc, char** argv) {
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
        if (a == "--frames") o.screenshotFrame = std::atoll(next().c_str());
        else if (a == "--width") o.width = std::atoi(next().c_str());
        else if (a == "--height") o.height = std::atoi(next().c_str());
        else if (a == "--debug-draw") o.debugDraw = true;
        else if (a == "--still") moving = false;
        else if (a == "--view") {
            std::string v = next();
            view = v == "side" ? lap::preview::PreviewOptions::View::Side
                   : v == "aerial" ? lap::preview::PreviewOptions::View::Aerial
                                   : lap::preview::PreviewOptions::View::Chase;
            suffix = v == "chase" ? "" : "-" + v;
        }
        else dir = a;
    }
    const char* names[3] = {"medium", "hight", "ultra"};
    int failures = 0;
    for (int level = 0; level < 3; ++level) {
        lap::Engine engine;
        engine.quality().setLevel(level);
        lap::preview::PreviewOptions po;
        po.moving = moving;
        po.view = view;
        lap::preview::loadPreviewScene(engine, po);
        o.screenshotPath = dir + "/render-preview-" + names[level] + suffix + (o.debugDraw ? "-debug" : "") + ".png";
        lap::WindowRunStats stats;
        int rc = lap::runWindowed(engine, o, &stats);
        std::printf("%s: %s (first frame after %.0f ms)\n", names[level], rc == 0 ? o.screenshotPath.c_str() : "FAILED",
                    stats.startToFirstFrameMs);
        failures += rc != 0;
    }
    return failures ? 1 : 0;
}
