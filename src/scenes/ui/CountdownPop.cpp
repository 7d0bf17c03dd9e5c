/*
 * Restarts an age clock when the digit's text changes and derives the badge's scale from that age.
 */
#include "scenes/ui/CountdownPop.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace lap {

void CountdownPop::update() {
    Text* t = digit.get();
    if (!t) return;
    if (t->text != shown_) {
        shown_ = t->text;
        age_ = 0;
    } else {
        age_ += time().deltaTime();
    }
    bool visible = !shown_.empty();
    if (Image* badge = getComponent<Image>()) badge->setEnabled(visible);
    t->setEnabled(visible);
    // The floor avoids dividing by zero. With the defaults, u = 0.5 gives ease 0.875 and scale
    // 1.056.
    float u = std::clamp(age_ / std::max(settleSeconds, 1e-3f), 0.0f, 1.0f);
    float ease = 1 - (1 - u) * (1 - u) * (1 - u);  // fast out, soft landing
    float s = popScale + (1 - popScale) * ease;
    transform().setLocalScale({s, s, 1});
}

}  // namespace lap
