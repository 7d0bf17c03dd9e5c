#pragma once
// Lays out every active canvas into framebuffer pixels: one flat list of elements in draw
// order (canvases by sort order, then the hierarchy depth-first, later children on top),
// each with its rectangle, its placement on screen and what the canvas groups above it
// allow. The renderer draws this list and the interface system hit-tests it backwards, so
// what is seen on top is what a finger hits. GL-free and cheap: rebuilt on demand.
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

namespace lap {

class Engine;
class SceneObject;

// A 2D affine map p -> a * p.x + b * p.y + t.
struct UiAffine {
    Vec2 a{1, 0}, b{0, 1}, t{0, 0};

    Vec2 apply(const Vec2& p) const { return a * p.x + b * p.y + t; }
    Vec2 applyDirection(const Vec2& d) const { return a * d.x + b * d.y; }
    // this after other: (this * other)(p) = this(other(p)).
    UiAffine operator*(const UiAffine& o) const {
        return {applyDirection(o.a), applyDirection(o.b), apply(o.t)};
    }
    // False when the map squashes to a line (scale 0): nothing can be hit then.
    bool inverse(UiAffine& out) const;
    static UiAffine translation(const Vec2& v) { return {{1, 0}, {0, 1}, v}; }
    static UiAffine scaling(const Vec2& s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
    static UiAffine rotation(float degrees);
};

struct UiElement {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;  // null for a plain object, which fills its parent
    Vec2 min{0, 0}, max{0, 0};      // own rectangle in its local units, around the pivot
    UiAffine toScreen;              // local units -> framebuffer pixels, origin bottom-left
    float alpha = 1;                // product of the canvas groups' alphas above and here
    bool interactable = true;       // no canvas group above or here forbids interaction
    bool blocksInput = true;        // no canvas group above or here lets pointers through
    int canvasOrder = 0;            // index of its root canvas in draw order

    Vec2 size() const { return max - min; }
    // Whether a framebuffer point (origin bottom-left) falls inside the turned rectangle.
    bool contains(const Vec2& screenPoint) const;
    // Screen-space centre and axis-aligned bounds of the turned rectangle.
    Vec2 screenCenter() const { return toScreen.apply((min + max) * 0.5f); }
};

class UiLayout {
public:
    // Reference units to pixels: the reference rectangle fits the framebuffer (see Canvas).
    static float canvasScale(const Canvas& canvas, int fbWidth, int fbHeight);
    // The canvas's own size in reference units for this framebuffer.
    static Vec2 canvasSize(const Canvas& canvas, int fbWidth, int fbHeight);
    // Every active element of every active root canvas, in draw order.
    static std::vector<UiElement> build(Engine& engine, int fbWidth, int fbHeight);
    // The pivot of a child in its parent's local units, and the child's own rectangle.
    static void place(const RectTransform& rt, const Vec2& parentMin, const Vec2& parentMax,
                      Vec2& pivotInParent, Vec2& min, Vec2& max);
};

}  // namespace lap
