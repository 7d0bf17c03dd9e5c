#pragma once
// The cars read the in-race menu's flags every frame. Finding "CANVAS" by name and its
// flags by type each time is a name look-up and two dynamic casts; the cars keep what
// they found for as long as the canvas stays alive and active, and look again otherwise.
#include "platform/core/Ref.h"
#include "platform/core/Require.h"
#include "platform/core/SceneObject.h"
#include "state/RaceMenuFlags.h"
#include "state/SceneContract.h"

namespace lap {

class MenuFlagsLookup {
public:
    RaceMenuFlags& get(const Component& self) {
        if (owner_ && owner_->object().activeInHierarchy()) return *flags_;
        SceneObject* canvas = require(self.find(contract::kCanvas), "CANVAS");
        flags_ = require(canvas->getComponent<RaceMenuFlags>(), "PlayMenuManager on CANVAS");
        owner_ = dynamic_cast<Component*>(flags_);
        return *flags_;
    }

private:
    Ref<Component> owner_;  // the component that carries the flags
    RaceMenuFlags* flags_ = nullptr;
};

}  // namespace lap
