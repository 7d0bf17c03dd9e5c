#pragma once
// A checkpoint's trigger volume. A car moves its next-checkpoint index on only by
// driving through exactly the checkpoint its list names next, so shortcuts, reversing
// and passing one twice change nothing. The player's checkpoints are tinted so that the
// next one stands out.
#include "platform/core/Component.h"

namespace lap {

class Checkpoint : public Cloneable<Checkpoint> {
public:
    void onTriggerEnter(Collider& other) override;
    // All of the player's checkpoints faint, the next one strong.
    void VisualAid();
};

}  // namespace lap
