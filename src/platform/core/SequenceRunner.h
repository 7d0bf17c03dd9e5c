#pragma once
// The timed sequences (coroutines) that components start: each belongs to its owner and
// ends with it. A sequence runs at once up to its first wait; afterwards the engine resumes
// it, after the frame step, in the first frame its wait is over (a next frame, a scaled or
// real time, a condition). A sequence that throws ends, and its failure is logged once
// with its owner's name.
#include <unordered_set>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace lap {

class Component;
class Engine;

class SequenceRunner {
public:
    explicit SequenceRunner(Engine& engine) : engine_(engine) {}

    void start(Component& owner, Sequence seq);
    // Running sequences, of one owner or (null) of all.
    int running(const Component* owner = nullptr) const;
    // Resumes every sequence whose wait is over; those whose owner is gone end.
    void resumeDue();
    // The owners are being destroyed: their sequences end now.
    void endOwnedBy(const std::unordered_set<Component*>& owners);
    void endAll();

    // A sequence ended since the last compact(): its slot is waiting to go.
    bool hasEndedSlots() const { return endedSlots_; }
    void compact();

private:
    struct Running {
        Component* owner;
        LifeToken ownerLife;
        Sequence::Handle handle;
    };
    void resume(Running& slot);
    bool waitOver(const SequenceWait& w) const;

    Engine& engine_;
    std::vector<Running> running_;
    bool endedSlots_ = false;
};

}  // namespace lap
