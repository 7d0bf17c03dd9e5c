#pragma once
// Drawing whole screens offscreen for the tests, and writing them as pictures for the
// developers' guide: with LAPLINE_SCREENS_DIR=dir set, every picture taken also lands in
// dir/<name>.png (docs/screens/ in the repository).
#include <stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../platform/ui/GlTestContext.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiRenderer.h"

namespace lap::screenshot {

struct Px {
    int r, g, b;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // rows from the top
    // The pixel at reference coordinates (x right, y up, 1280 x 720 scaled to the height).
    Px at(float refX, float refY) const {
        float s = float(height) / 720.0f;
        int x = std::min(width - 1, std::max(0, int(refX * s)));
        int y = std::min(height - 1, std::max(0, height - 1 - int(refY * s)));
        const unsigned char* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

inline UiRenderer& renderer() {
    static UiRenderer r;
    if (!r.ready()) r.init();
    return r;
}

inline bool available() {
    return gltest::GlTestContext::get().available() && renderer().ready();
}

// Draws every canvas of the engine over a plain dark backdrop.
inline Picture grab(Engine& engine, int w = 1280, int h = 720) {
    auto& gl = gltest::GlTestContext::get();
    gl.begin(w, h, 0.04f, 0.05f, 0.08f);
    renderer().draw(engine, w, h);
    return Picture{w, h, gl.pixels()};
}

// The same, also written out as <name>.png for the guide.
inline Picture take(Engine& engine, const std::string& name, int w = 1280, int h = 720) {
    Picture p = grab(engine, w, h);
    if (const char* dir = std::getenv("LAPLINE_SCREENS_DIR"))
        stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), w, h, 4, p.rgba.data(),
                       w * 4);
    return p;
}

}  // namespace lap::screenshot

#define REQUIRE_SCREEN_GL()                                                                 \
    do {                                                                                    \
        if (!::lap::screenshot::available())                                                \
            GTEST_SKIP() << "no GL context: " << ::lap::gltest::GlTestContext::get().why(); \
    } while (0)
