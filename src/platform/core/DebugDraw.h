#pragma once
// Debug drawing: lines and wire spheres recorded by the game (path loops, probe rays)
// for the debug view. Recording is off unless the host turns the debug view on, so the
// running game pays nothing for it.
#include <vector>

#include "platform/core/Math.h"

namespace lap {

struct DebugLine {
    Vec3 from, to;
    Color color;
};
struct DebugSphere {
    Vec3 center;
    float radius;
    Color color;
};

class DebugDraw {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    void setColor(const Color& c) { color_ = c; }
    const Color& color() const { return color_; }
    void line(const Vec3& from, const Vec3& to) { line(from, to, color_); }
    void line(const Vec3& from, const Vec3& to, const Color& c) {
        if (enabled_) lines_.push_back({from, to, c});
    }
    void wireSphere(const Vec3& center, float radius) {
        if (enabled_) spheres_.push_back({center, radius, color_});
    }

    const std::vector<DebugLine>& lines() const { return lines_; }
    const std::vector<DebugSphere>& spheres() const { return spheres_; }
    void clear() {
        lines_.clear();
        spheres_.clear();
    }

private:
    bool enabled_ = false;
    Color color_{1, 1, 1, 1};
    std::vector<DebugLine> lines_;
    std::vector<DebugSphere> spheres_;
};

}  // namespace lap
