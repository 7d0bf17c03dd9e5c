/*
 * Keeps a list of started coroutines and steps each one when its wait ends. start() takes the
 * handle over and runs the coroutine at once; resumeDue() later walks the list, asks waitOver()
 * and hands due entries to resume(), which also reports errors and destroys finished coroutines.
 * Ended entries stay in the list with a null handle until compact() removes them, so indices hold
 * while a pass is running.
 */
#include "platform/core/SequenceRunner.h"

#include <algorithm>
#include <exception>

#include "platform/core/Engine.h"

namespace lap {

void SequenceRunner::start(Component& owner, Sequence seq) {
    Sequence::Handle h = seq.release();
    if (!h) return;
    h.promise().engine = &engine_;
    running_.push_back({&owner, owner.lifeToken(), h});
    resume(running_.back());
}

int SequenceRunner::running(const Component* owner) const {
    int n = 0;
    for (auto& rs : running_)
        if (rs.handle && (!owner || rs.owner == owner)) ++n;
    return n;
}

// A wait holds for the rest of the frame it was set in: set in frame 10, it can end in frame 11 at
// the earliest, even if its time has already come.
bool SequenceRunner::waitOver(const SequenceWait& w) const {
    const GameTime& time = engine_.time();
    if (time.frameCount() <= w.setInFrame) return false;
    switch (w.kind) {
        case SequenceWait::Kind::None:
        case SequenceWait::Kind::NextFrame:
            return true;
        case SequenceWait::Kind::ScaledUntil:
            return time.scaledMicros() >= w.untilMicros;
        case SequenceWait::Kind::RealUntil:
            return time.unscaledMicros() >= w.untilMicros;
        case SequenceWait::Kind::Condition:
            return !w.condition || w.condition();
    }
    return true;
}

void SequenceRunner::resume(Running& slot) {
    Sequence::Handle h = slot.handle;
    Component* owner = slot.owner;
    h.resume();
    // `slot` may have moved: sequences started inside the resumption grow the list.
    auto& p = h.promise();
    if (p.error || h.done()) {
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                engine_.reportFailure(owner->typeName() + " (timed sequence) on '" +
                                      owner->object().name() + "': " + e.what());
            } catch (...) {
                engine_.reportFailure(owner->typeName() + " (timed sequence): unknown failure");
            }
        }
        // Matched by handle, since `slot` may be a copy made by resumeDue(). The error lives in
        // the coroutine's own promise, so it is reported before destroy().
        for (auto& rs : running_)
            if (rs.handle == h) rs.handle = {};
        h.destroy();
        endedSlots_ = true;
    }
}

void SequenceRunner::resumeDue() {
    // Indexed, with the size read anew each turn, because a resumed sequence may call start() and
    // reallocate the list.
    for (size_t i = 0; i < running_.size(); ++i) {
        if (!running_[i].handle) continue;
        if (!running_[i].ownerLife->alive) {
            running_[i].handle.destroy();
            running_[i].handle = {};
            endedSlots_ = true;
            continue;
        }
        if (!waitOver(running_[i].handle.promise().wait)) continue;
        Running slot = running_[i];
        resume(slot);
    }
}

void SequenceRunner::endOwnedBy(const std::unordered_set<Component*>& owners) {
    for (auto& rs : running_) {
        if (rs.handle && owners.count(rs.owner)) {
            rs.handle.destroy();
            rs.handle = {};
        }
    }
}

void SequenceRunner::endAll() {
    for (auto& rs : running_)
        if (rs.handle) rs.handle.destroy();
    running_.clear();
}

void SequenceRunner::compact() {
    running_.erase(
        std::remove_if(running_.begin(), running_.end(), [](auto& rs) { return !rs.handle; }),
        running_.end());
    endedSlots_ = false;
}

}  // namespace lap
