#pragma once
// Pictures for looking at circuits while designing them: an RGBA image with lines, boxes
// and text, written as PNG, and a plain software rasteriser that draws the generated
// meshes with their material colours (a preview, not the game's renderer).
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "scenes/circuit/CircuitGeometry.h"

namespace lap::tools {

struct Rgba {
    unsigned char r, g, b, a;
};

class Picture {
public:
    Picture(int w, int h, Rgba fill = {255, 255, 255, 255});
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[size_t(y * w_ + x)]; }
    void blend(int x, int y, Rgba c, float coverage = 1);
    void line(Vec2 a, Vec2 b, Rgba c, float thickness = 1);
    void fillRect(int x0, int y0, int x1, int y1, Rgba c);
    // Text with its top-left corner at (x, y), `px` pixels tall.
    void text(float x, float y, const std::string& s, Rgba c, float px = 16);
    float textWidth(const std::string& s, float px = 16) const;
    bool writePng(const std::string& path) const;
    std::vector<Rgba>& pixels() { return px_; }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// A camera for the preview: perspective (fovDegrees > 0) or straight down (orthographic,
// `orthoMetres` across the picture).
struct PreviewCamera {
    Vec3 eye{0};
    Vec3 target{0, 0, 1};
    float fovDegrees = 55;
    float orthoMetres = 0;
};

void renderPreview(Picture& out, const CircuitGeometry& g, const PreviewCamera& cam,
                   bool drawCheckpoints = true);

}  // namespace lap::tools
