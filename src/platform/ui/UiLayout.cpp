/*
 * Builds the flat element list in two passes. First, the canvases that have no canvas above them
 * are sorted, and Walker descends each one, composing every child's map onto its parent's and
 * narrowing alpha and input flags on the way down. Then a backward scan finds the topmost showing
 * modal canvas and switches off interaction for what precedes it. That scan relies on list order
 * being draw order, so elements must be appended parent first.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace lap {

bool UiAffine::inverse(UiAffine& out) const {
    float det = a.x * b.y - b.x * a.y;
    // The determinant is the area factor, so a uniform scale below about 1e-6 already counts as
    // squashed; `out` is then left untouched.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    // `out` must not be this same map: `out.a` is written before `a.x` is read for `out.b`.
    out.a = Vec2(b.y, -a.y) * inv;
    out.b = Vec2(-b.x, a.x) * inv;
    out.t = -(out.a * t.x + out.b * t.y);
    return true;
}

UiAffine UiAffine::rotation(float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {{c, s}, {-s, c}, {0, 0}};
}

bool UiElement::contains(const Vec2& screenPoint) const {
    UiAffine inv;
    // Testing in local units makes the turned rectangle axis-aligned again. Edges count as inside.
    if (!toScreen.inverse(inv)) return false;
    Vec2 p = inv.apply(screenPoint);
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

float UiLayout::canvasScale(const Canvas& canvas, int fbWidth, int fbHeight) {
    float refH = canvas.referenceSize.y > 0 ? canvas.referenceSize.y : 720.0f;
    float refW = canvas.referenceSize.x > 0 ? canvas.referenceSize.x : 1280.0f;
    float s = fbHeight > 0 ? float(fbHeight) / refH : 1.0f;
    // The smaller ratio wins: 960 x 720 gives min(1, 0.75) = 0.75, hence a canvas of 1280 x 960
    // units. With `matchHeight` the scale stays 1 and the canvas is 960 x 720.
    if (!canvas.matchHeight && fbWidth > 0) s = std::min(s, float(fbWidth) / refW);
    return s;
}

Vec2 UiLayout::canvasSize(const Canvas& canvas, int fbWidth, int fbHeight) {
    float s = canvasScale(canvas, fbWidth, fbHeight);
    return {float(fbWidth) / s, float(fbHeight) / s};
}

void UiLayout::place(const RectTransform& rt, const Vec2& parentMin, const Vec2& parentMax,
                     Vec2& pivotInParent, Vec2& min, Vec2& max) {
    Vec2 parentSize = parentMax - parentMin;
    rt.localRect(parentSize, min, max);
    // The anchored position is measured from the point the pivot would take inside the
    // anchor span, so a stretched element with zero offsets fills its span exactly.
    Vec2 reference =
        parentMin + parentSize * (rt.anchorMin + (rt.anchorMax - rt.anchorMin) * rt.pivot);
    // `min` and `max` stay relative to this pivot. Example: parent 0..1280 wide, anchors 0 and 1,
    // pivot 0.5, size -40 gives -620..620 around 640, so 20..1260 in the parent.
    pivotInParent = reference + rt.anchoredPosition;
}

namespace {

struct Walker {
    std::vector<UiElement>& out;
    int canvasOrder;

    void visit(SceneObject& o, const UiElement& parent) {
        for (Transform* ct : o.transform().children()) {
            SceneObject& child = ct->object();
            // Skips the whole subtree, not just this object.
            if (!child.activeSelf()) continue;
            UiElement e;
            e.object = &child;
            e.canvasOrder = canvasOrder;
            e.rect = child.getComponent<RectTransform>();
            Vec2 pivotPos;
            if (e.rect) {
                UiLayout::place(*e.rect, parent.min, parent.max, pivotPos, e.min, e.max);
            } else {
                // The parent's origin and rectangle pass through, so children anchor as if this
                // object were not in between.
                pivotPos = Vec2(0);
                e.min = parent.min;
                e.max = parent.max;
            }
            const Transform& tr = child.transform();
            Vec3 lp = tr.localPosition();
            Vec3 ls = tr.localScale();
            // Nearly every element is unturned: skip the conversion to angles for those.
            const Quat& q = tr.localRotation();
            float angle = (q.x == 0 && q.y == 0 && q.z == 0) ? 0.0f : tr.localEulerAngles().z;
            // Applied right to left: scale, turn, then move. Local zero is the pivot, so scaling
            // and turning leave it in place.
            e.toScreen = parent.toScreen * UiAffine::translation(pivotPos + Vec2(lp.x, lp.y)) *
                         UiAffine::rotation(angle) * UiAffine::scaling(Vec2(ls.x, ls.y));
            e.alpha = parent.alpha;
            e.interactable = parent.interactable;
            e.blocksInput = parent.blocksInput;
            applyGroup(child, e);
            out.push_back(e);
            UiElement copy = e;  // out may reallocate while the subtree is visited
            visit(child, copy);
        }
    }

    static void applyGroup(SceneObject& o, UiElement& e) {
        if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled()) {
            e.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            // Flags are only ever and-ed, so an inner group cannot re-enable what an outer one
            // forbids.
            e.interactable = e.interactable && g->interactable;
            e.blocksInput = e.blocksInput && g->blocksInput;
        }
    }
};

bool hasCanvasAbove(const SceneObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->object().getComponent<Canvas>()) return true;
    return false;
}

}  // namespace

std::vector<UiElement> UiLayout::build(Engine& engine, int fbWidth, int fbHeight) {
    std::vector<Canvas*> roots;
    engine.forEach<Canvas>([&](Canvas& c) {
        if (c.isActiveAndEnabled() && !hasCanvasAbove(c.object())) roots.push_back(&c);
    });
    // Stable, so canvases with equal `sortOrder` keep the order in which the engine visited them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* x, const Canvas* y) { return x->sortOrder < y->sortOrder; });

    std::vector<UiElement> out;
    for (size_t i = 0; i < roots.size(); ++i) {
        Canvas& c = *roots[i];
        float scale = canvasScale(c, fbWidth, fbHeight);
        UiElement root;
        root.object = &c.object();
        root.rect = c.object().getComponent<RectTransform>();
        root.min = Vec2(0);
        root.max = canvasSize(c, fbWidth, fbHeight);
        root.toScreen = UiAffine::scaling(Vec2(scale));
        root.canvasOrder = int(i);
        Walker::applyGroup(c.object(), root);
        out.push_back(root);
        Walker w{out, int(i)};
        w.visit(c.object(), root);
    }
    // The last modal canvas that shows makes everything drawn before it inert.
    for (size_t i = out.size(); i-- > 0;) {
        const Canvas* c = out[i].object->getComponent<Canvas>();
        if (!c || !c->enabled() || !c->modal || out[i].alpha <= 0) continue;
        // `blocksInput` is left alone. For a nested modal canvas this range includes its
        // ancestors, while its own subtree comes later and stays usable.
        for (size_t j = 0; j < i; ++j) out[j].interactable = false;
        break;
    }
    return out;
}

}  // namespace lap
