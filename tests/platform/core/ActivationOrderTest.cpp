/*
 * Switches small object trees off and on in a headless engine and checks what component hooks can
 * see and change while the switch is under way. The probe components store what they found or how
 * often they were called, and the tests read those values once setActive returns. Both tests load
 * an empty scene first and then build a parent with one child.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"

using namespace lap;

namespace {

// On activation, looks up its child by name; on deactivation, notes whether it still could.
class FindsChild : public Cloneable<FindsChild> {
public:
    // The starting values are the opposite of what the test expects, so a hook that never ran
    // would fail it.
    bool foundOnEnable = false, foundOnDisable = true;
    void onEnable() override { foundOnEnable = find("child") != nullptr; }
    void onDisable() override { foundOnDisable = find("child") != nullptr; }
};

// Hides its sibling when it becomes active (as a preview switcher does).
class HidesSibling : public Cloneable<HidesSibling> {
public:
    Ref<SceneObject> sibling;
    void onEnable() override { sibling->setActive(false); }
};

class CountsEnables : public Cloneable<CountsEnables> {
public:
    int enables = 0, disables = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

}  // namespace

TEST(ActivationOrder, AParentsHooksSeeItsWholeSubtreeInItsNewState) {
    Engine engine;
    engine.registerScene({0, "A", [](Scene&) {}, {}});
    engine.loadSceneNow(0);
    SceneObject& panel = engine.createObject("panel");
    engine.createObject("child", &panel);
    auto& probe = panel.addComponent<FindsChild>();
    panel.setActive(false);
    EXPECT_FALSE(probe.foundOnDisable)
        << "the child is already inactive when the parent's hook runs";
    panel.setActive(true);
    EXPECT_TRUE(probe.foundOnEnable);
}

TEST(ActivationOrder, AHookThatHidesAnObjectOfTheSameSubtreeWins) {
    Engine engine;
    engine.registerScene({0, "A", [](Scene&) {}, {}});
    engine.loadSceneNow(0);
    SceneObject& panel = engine.createObject("panel");
    SceneObject& other = engine.createObject("other", &panel);
    auto& counter = other.addComponent<CountsEnables>();
    panel.setActive(false);
    // Added while the panel is inactive, so its enable hook cannot run before sibling has been
    // set.
    panel.addComponent<HidesSibling>().sibling = &other;
    // The counter was enabled when it was added to an active object, so later counts are compared
    // with this value instead of zero.
    int enables = counter.enables;
    panel.setActive(true);
    EXPECT_FALSE(other.activeInHierarchy());
    EXPECT_EQ(counter.enables, enables) << "never enabled, since it was hidden first";
    // The hook switched off the object itself, not its parent, so one direct call is enough to
    // enable it.
    other.setActive(true);
    EXPECT_EQ(counter.enables, enables + 1);
}
