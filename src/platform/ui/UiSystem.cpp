/*
 * Turns pointer and key events into held flags, hold and click callbacks, and keyboard focus for
 * buttons. Pointer handlers that need a target build a new layout and ask hitAt for it, while
 * navigation works from the list of candidate buttons. Both pointers and the submit key feed
 * holdCount, and holdChanged compares that count with the button's flag, so the sources share one
 * held state. State changes come before the callback they cause, and a release reports the end of
 * the hold before the click. beginFrame then drops whatever the current layout no longer supports.
 */
#include "platform/ui/UiSystem.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace lap {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine_.addSystem(this);
}

UiSystem::~UiSystem() {
    engine_.removeSystem(this);
}

// A zero or negative size becomes 1, so the layout is built with at least one pixel each way.
void UiSystem::setFramebufferSize(int width, int height) {
    fbWidth_ = width > 0 ? width : 1;
    fbHeight_ = height > 0 ? height : 1;
}

namespace {

// One enabled component with raycastTarget set is enough; an object with none of these lets the
// pointer through to what lies beneath.
bool catchesPointers(const SceneObject& o) {
    if (auto* i = o.getComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* r = o.getComponent<RawImage>(); r && r->enabled() && r->raycastTarget) return true;
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    // A button with no picture of its own still catches pointers over its rectangle.
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
    return false;
}

const UiElement* elementOf(const std::vector<UiElement>& layout, const SceneObject* o) {
    for (const UiElement& e : layout)
        if (e.object == o) return &e;
    return nullptr;
}

}  // namespace

// The button's own flags are not enough: it must also appear in this layout, with its element
// marked interactable there. A null button is simply not usable.
bool UiSystem::usable(const std::vector<UiElement>& layout, Button* b) {
    if (!b || !b->interactable || !b->isActiveAndEnabled()) return false;
    const UiElement* e = elementOf(layout, &b->object());
    return e && e->interactable;
}

UiSystem::Hit UiSystem::hitAt(const std::vector<UiElement>& layout, float x, float y) const {
    // Flips y to the layout's bottom-up axis: with a height of 720, a pointer at y = 100 becomes
    // 620.
    Vec2 p(x, float(fbHeight_) - y);
    for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
        if (!it->blocksInput || !catchesPointers(*it->object) || !it->contains(p)) continue;
        Hit h;
        h.object = it->object;
        // The click bubbles up to the nearest button, so an icon inside a button presses it.
        for (const Transform* t = &it->object->transform(); t; t = t->parent()) {
            // The walk ends at the first enabled button even when it is not usable. The hit then
            // has an object but no button, so an inert button does not pass the press on to a
            // button further up.
            if (auto* b = t->object().getComponent<Button>(); b && b->enabled()) {
                if (usable(layout, b)) h.button = b;
                break;
            }
        }
        return h;
    }
    return {};
}

SceneObject* UiSystem::raycast(float x, float y) const {
    return hitAt(layout(), x, y).object;
}

Button* UiSystem::buttonAt(float x, float y) const {
    return hitAt(layout(), x, y).button;
}

// Counts the pointers now inside the button, plus one if the submit key is holding it.
int UiSystem::holdCount(const Button* b) const {
    int n = 0;
    for (auto& [id, p] : pointers_)
        if (p.inside && p.button.get() == b) ++n;
    if (submitting_.get() == b) ++n;
    return n;
}

// Reports only changes between held and not held. With two fingers on one button the count goes 1,
// 2, 1, 0, and onHold runs just at the first press and the last release. The flag is set before
// the callback, which is copied so that it can outlive the button's own member.
void UiSystem::holdChanged(Button& b) {
    bool h = holdCount(&b) > 0;
    if (h == b.held) return;
    b.held = h;
    if (b.onHold) {
        auto fn = b.onHold;
        engine_.guarded(&b, "button hold", [&] { fn(h); });
    }
}

void UiSystem::setInside(Pointer& p, bool inside) {
    if (p.inside == inside) return;
    // Must be stored before holdChanged, because holdCount reads it.
    p.inside = inside;
    if (Button* b = p.button.get()) holdChanged(*b);
}

void UiSystem::pointerDown(int64_t id, float x, float y) {
    if (pointers_.count(id)) pointerCancel(id);  // a lost release: start afresh
    clearFocus();                                // pointing takes over from keyboard navigation
    // Without this, beginFrame would give the focus straight back to a preferred button.
    keyboardMode_ = false;
    auto lay = layout();
    Hit hit = hitAt(lay, x, y);
    // The entry is kept even when no button was hit, so the pointer can later slide onto a
    // pressOnEnter button.
    Pointer& p = pointers_[id];
    p.button = hit.button;
    if (hit.button) setInside(p, true);
}

void UiSystem::pointerMove(int64_t id, float x, float y) {
    auto found = pointers_.find(id);
    if (found == pointers_.end()) return;  // hovering does nothing
    Pointer& p = found->second;
    Hit hit = hitAt(layout(), x, y);
    Button* current = p.button.get();
    // Sliding onto a pressOnEnter button moves the press there, and the old button is let go
    // before the new one is held.
    if (hit.button && hit.button != current && hit.button->pressOnEnter) {
        setInside(p, false);
        p.button = hit.button;
        setInside(p, true);
        return;
    }
    // Off its button the pointer keeps it assigned, so sliding back holds it again.
    if (current) setInside(p, hit.button == current);
}

void UiSystem::pointerUp(int64_t id, float x, float y) {
    auto found = pointers_.find(id);
    if (found == pointers_.end()) return;
    Button* b = found->second.button.get();
    // A click needs the release to land on the button the pointer still owns; this is decided
    // before the hold ends.
    bool click = b && hitAt(layout(), x, y).button == b;
    setInside(found->second, false);
    pointers_.erase(found);
    if (click && b->onClick) {
        auto fn = b->onClick;  // the action may destroy the button
        engine_.guarded(b, "button click", fn);
    }
}

void UiSystem::pointerCancel(int64_t id) {
    auto found = pointers_.find(id);
    if (found == pointers_.end()) return;
    setInside(found->second, false);
    pointers_.erase(found);
}

void UiSystem::releaseAll() {
    while (!pointers_.empty()) pointerCancel(pointers_.begin()->first);
    if (Button* b = submitting_.get()) {
        submitting_.reset();
        holdChanged(*b);
    }
}

void UiSystem::beginFrame(Engine&) {
    // With nothing held, focused or awaiting focus, the frame skips building a layout.
    bool anyButton = focus_.assigned() || submitting_.assigned() || keyboardMode_;
    for (auto& [id, p] : pointers_) anyButton = anyButton || p.button.assigned();
    if (!anyButton) return;
    auto lay = layout();
    for (auto& [id, p] : pointers_) {
        Button* b = p.button.get();
        if (!b) {
            p.button.reset();
            p.inside = false;
        } else if (!usable(lay, b)) {
            setInside(p, false);
            p.button.reset();
        }
    }
    if (Button* b = submitting_.get(); b && !usable(lay, b)) {
        submitting_.reset();
        holdChanged(*b);
    } else if (!submitting_.get()) {
        submitting_.reset();
    }
    if (Button* f = focus_.get(); !f || !usable(lay, f)) clearFocus();
    // Runs after the focus check, so a focus lost this frame can pass to a preferred button at
    // once.
    if (keyboardMode_ && !focus_.get()) {
        for (const Candidate& c : navigationCandidates(lay))
            if (c.button->preferredFocus) {
                setFocus(c.button);
                break;
            }
    }
}

Button* UiSystem::focusedButton() const {
    return focus_.get();
}

void UiSystem::setFocus(Button* b) {
    // The old flag is cleared first, so focusing the same button again leaves it true.
    if (Button* old = focus_.get()) old->focused = false;
    focus_ = b;
    if (b) b->focused = true;
}

void UiSystem::clearFocus() {
    setFocus(nullptr);
}

std::vector<UiSystem::Candidate> UiSystem::navigationCandidates(const std::vector<UiElement>& lay) {
    std::vector<Candidate> cands;
    int topCanvas = -1;
    for (const UiElement& e : lay) {
        auto* b = e.object->getComponent<Button>();
        if (!b || !b->navigable || !usable(lay, b)) continue;
        // A higher canvas discards what was gathered so far: orders 0, 0, 2 leave only the button
        // on 2.
        if (e.canvasOrder > topCanvas) {
            topCanvas = e.canvasOrder;
            cands.clear();
        }
        if (e.canvasOrder == topCanvas) cands.push_back({b, e.screenCenter()});
    }
    return cands;
}

void UiSystem::navigate(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    keyboardMode_ = true;
    auto lay = layout();
    std::vector<Candidate> cands = navigationCandidates(lay);
    if (cands.empty()) {
        clearFocus();
        return;
    }
    const Candidate* from = nullptr;
    for (auto& c : cands)
        if (c.button == focus_.get()) from = &c;
    if (!from) {
        // The first key press picks the preferred button, else the top-left one, rather
        // than moving anywhere.
        const Candidate* best = &cands[0];
        // Larger y is higher up; centres within half a pixel count as one row, where the smaller x
        // wins.
        for (auto& c : cands)
            if (c.center.y > best->center.y + 0.5f ||
                (std::fabs(c.center.y - best->center.y) <= 0.5f && c.center.x < best->center.x))
                best = &c;
        for (auto& c : cands)
            if (c.button->preferredFocus) {
                best = &c;
                break;
            }
        setFocus(best->button);
        return;
    }
    Vec2 d = glm::normalize(Vec2(float(dx), float(dy)));
    const Candidate* best = nullptr;
    float bestScore = 0;
    for (auto& c : cands) {
        if (&c == from) continue;
        Vec2 v = c.center - from->center;
        float along = glm::dot(v, d);
        // Drops buttons behind or level with the current one.
        if (along <= 1.0f) continue;
        // Straight ahead beats nearer but off to the side.
        float across = std::fabs(v.x * d.y - v.y * d.x);
        // The lowest score wins. Moving right, an offset of (100, 0) scores 100, while the nearer
        // (60, 40) scores 60 + 2 * 40 = 140 and loses.
        float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    if (best) setFocus(best->button);
}

void UiSystem::submitDown() {
    keyboardMode_ = true;
    Button* b = focus_.get();
    if (!b || submitting_.get() == b || !usable(layout(), b)) return;
    submitting_ = b;
    holdChanged(*b);
}

void UiSystem::submitUp() {
    Button* b = submitting_.get();
    // Cleared before holdChanged so that the key no longer counts as a hold.
    submitting_.reset();
    if (!b) return;
    holdChanged(*b);
    // Checked on a new layout after the hold callback, so a button that became unusable meanwhile
    // gets no click.
    if (usable(layout(), b) && b->onClick) {
        auto fn = b->onClick;
        engine_.guarded(b, "button click", fn);
    }
}

}  // namespace lap
