/*
 * When a collider enters, its tag picks the car's slot, and that slot's index moves on if this
 * very object is the checkpoint its list names next. The player is handled apart from slots 2 to 5
 * because its advance also repaints the checkpoints. The index only grows here; the finish line
 * sets it back to 0 when another lap follows.
 */
#include "race/Checkpoint.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "state/SceneContract.h"

namespace lap {

void Checkpoint::onTriggerEnter(Collider& other) {
    ScenePlayManager& spm = standingsOf(*this);
    const std::string& tag = other.object().tag();
    // The same transform, not merely one at the same place.
    auto isNext = [&](int n) {
        SlotFields s = slotFields(spm, n);
        return &checkpointAt(*s.checkpoints, *s.currentCheckpoint) == &transform();
    };
    if (tag == contract::kTagPlayer && isNext(1)) {
        // The index must rise before VisualAid, which reads it to find the checkpoint to paint
        // strong.
        ++spm.currentCheckpoint01;
        VisualAid();
    }
    for (int n = 2; n <= 5; ++n)
        if (tag == contract::kCarTags[n - 1] && isNext(n)) ++*slotFields(spm, n).currentCheckpoint;
}

void Checkpoint::VisualAid() {
    ScenePlayManager& spm = standingsOf(*this);
    // The red component goes in as 255 (the renderer clamps it), as the scene expects.
    const Color faint{255, 0, 0, 0.2f}, strong{255, 0, 0, 0.8f};
    // Faint goes on the whole list first; done after the strong colour, it would wash out the next
    // checkpoint too.
    for (const Ref<Transform>& element : spm.checkpointArray01)
        require(element->object().getComponent<MeshRenderer>(), "renderer of a checkpoint")
            ->setColor(faint);
    Transform& next = checkpointAt(spm.checkpointArray01, spm.currentCheckpoint01);
    require(next.object().getComponent<MeshRenderer>(), "renderer of a checkpoint")
        ->setColor(strong);
}

}  // namespace lap
