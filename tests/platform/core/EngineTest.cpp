#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/LogCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"

using namespace lap;

namespace {

// Points at the running test's list. It is null outside a fixture test, and recording is then
// skipped.
std::vector<std::string>* gCalls = nullptr;

// Records every hook call as "name.hook".
class Probe : public Cloneable<Probe> {
public:
    // Usually set after addComponent returns. On an active object the create and enable hooks have
    // run by then and are recorded as "p"; on an inactive object or a template they come later and
    // carry the new label.
    std::string label = "p";
    void rec(const char* hook) {
        if (gCalls) gCalls->push_back(label + "." + hook);
    }
    void onCreate() override { rec("create"); }
    void onStart() override { rec("start"); }
    void onEnable() override { rec("enable"); }
    void onDisable() override { rec("disable"); }
    void update() override { rec("update"); }
    void lateUpdate() override { rec("late"); }
    void fixedUpdate() override { rec("fixed"); }
    void onDestroy() override { rec("destroy"); }
};

class RecordingPhysics : public PhysicsStepper {
public:
    // Writes into the same list as the hooks, so a test can see where the physics step falls among
    // them.
    void simulate(float dt) override {
        if (gCalls) gCalls->push_back("simulate");
    }
};

// A sequence that records each of its steps.
class Sequencer : public Cloneable<Sequencer> {
public:
    std::vector<std::string> steps;
    // Passes through three kinds of wait in turn: game time, one frame, real time. The number of
    // entries in steps tells how far the run has got.
    Sequence Run() {
        steps.push_back("begin");
        co_await waitSeconds(0.5);
        steps.push_back("after 0.5 s");
        co_await nextFrame();
        steps.push_back("next frame");
        co_await waitRealSeconds(0.25);
        steps.push_back("after real 0.25 s");
    }
    void go() { startSequence(Run()); }
};

// Members are built in this order and destroyed in reverse, so the host always has its engine and
// the engine is gone before the list of calls.
struct CoreTest : ::testing::Test {
    std::vector<std::string> calls;
    Engine engine;
    HeadlessHost host{engine};
    RecordingPhysics physics;
    void SetUp() override {
        gCalls = &calls;
        engine.setPhysics(&physics);
        // The fields are the scene's index, its name, the function that assembles it and the one
        // that prepares its data. These scenes stay empty and need no preparation.
        engine.registerScene({0, "A", [](Scene&) {}, {}});
        engine.registerScene({1, "B", [](Scene&) {}, {}});
        // A direct load takes effect at once, so a test starts inside scene A with no load
        // pending.
        engine.loadSceneNow(0);
    }
    // Runs before the members are destroyed, so hooks called while the engine shuts down record
    // nothing.
    void TearDown() override { gCalls = nullptr; }
};

}  // namespace

// Create and enable run inside addComponent, while start waits for the component's first frame and
// comes before its first update.
TEST_F(CoreTest, HookOrderWithinAFrame) {
    SceneObject& o = engine.createObject("obj");
    o.addComponent<Probe>();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.create", "p.enable"}));
    calls.clear();
    host.frame();  // 16.7 ms: no physics step yet
    EXPECT_EQ(calls, (std::vector<std::string>{"p.start", "p.update", "p.late"}));
    calls.clear();
    host.frame();  // 33.3 ms: one step of 20 ms is due
    EXPECT_EQ(calls, (std::vector<std::string>{"p.fixed", "simulate", "p.update", "p.late"}));
}

TEST_F(CoreTest, ActivationFollowsTheHierarchy) {
    SceneObject& parent = engine.createObject("parent");
    parent.setActive(false);
    SceneObject& child = engine.createObject("child", &parent);
    child.addComponent<Probe>().label = "c";
    EXPECT_TRUE(calls.empty()) << "nothing runs on an object that is not active in the scene";
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(engine.find("child"), nullptr);

    // The component was added under an inactive parent, so even its create hook was held back
    // until now.
    parent.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.create", "c.enable"}));
    calls.clear();
    child.setActive(false);
    parent.setActive(false);  // child already inactive: no second disable
    child.setActive(true);    // parent still inactive: nothing
    EXPECT_EQ(calls, (std::vector<std::string>{"c.disable"}));
    // The list was not cleared, so the earlier disable is still its first entry. Create does not
    // run a second time; start follows in the next frame, because the component had never reached
    // one.
    parent.setActive(true);
    host.frame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"c.disable", "c.enable", "c.start", "c.update", "c.late"}));
}

TEST_F(CoreTest, TimeScaleZeroStopsPhysicsAndScaledWaitsButNotFrames) {
    SceneObject& o = engine.createObject("obj");
    auto& probe = o.addComponent<Probe>();
    auto& seq = o.addComponent<Sequencer>();
    host.frame();
    seq.go();
    EXPECT_EQ(seq.steps, (std::vector<std::string>{"begin"})) << "the first step runs at once";
    engine.time().setTimeScale(0);
    // Cleared after the pause begins, so the counts below cover paused frames only.
    calls.clear();
    host.runSeconds(2);
    int updates = 0, fixed = 0;
    // Each comparison adds 1 when true and 0 when false.
    for (auto& c : calls) updates += c == "p.update", fixed += c == "p.fixed";
    // Two seconds at 60 frames a second: updates go on at full rate while game time stands still.
    EXPECT_EQ(updates, 120);
    EXPECT_EQ(fixed, 0);
    EXPECT_EQ(seq.steps.size(), 1u) << "a wait in game time stands still while paused";
    float frozen = engine.time().time();
    engine.time().setTimeScale(1);
    // About 33 frames. The wait of 0.5 s takes about 30 of them and the next-frame wait one more,
    // which leaves a small margin.
    host.runSeconds(0.55);
    EXPECT_GT(engine.time().time(), frozen);
    ASSERT_GE(seq.steps.size(), 3u);
    EXPECT_EQ(seq.steps[1], "after 0.5 s");
    EXPECT_EQ(seq.steps[2], "next frame");
    (void)probe;
}

TEST_F(CoreTest, RealTimeWaitsRunWhilePaused) {
    auto& seq = engine.createObject("obj").addComponent<Sequencer>();
    host.frame();
    seq.go();
    host.runSeconds(0.6);  // 0.5 s wait, next frame
    // The wait in real time began after a little over 0.5 s, so at 0.6 s it is still pending and
    // the pause below falls inside it.
    ASSERT_EQ(seq.steps.size(), 3u);
    engine.time().setTimeScale(0);
    host.runSeconds(0.3);
    EXPECT_EQ(seq.steps.back(), "after real 0.25 s");
}

TEST_F(CoreTest, ScaledWaitEndsOnTheFirstFrameAtOrPastItsTime) {
    auto& seq = engine.createObject("obj").addComponent<Sequencer>();
    host.frame();
    float started = engine.time().time();
    seq.go();
    host.runUntil([&] { return seq.steps.size() >= 2; }, 100);
    float waited = engine.time().time() - started;
    // The wait may overrun by less than one frame, since it is only checked once a frame. The
    // small terms allow for float rounding.
    EXPECT_GE(waited, 0.5f - 1e-6f);
    EXPECT_LT(waited, 0.5f + 1.0f / 60.0f + 1e-4f);
}

TEST_F(CoreTest, SequencesEndWithTheirComponent) {
    SceneObject& o = engine.createObject("obj");
    auto& seq = o.addComponent<Sequencer>();
    host.frame();
    seq.go();
    EXPECT_EQ(engine.runningSequences(), 1);
    // Only marks the object. The sequence goes with its component when the frame ends.
    o.destroy();
    host.frame();
    EXPECT_EQ(engine.runningSequences(), 0);
    host.runSeconds(1);  // nothing resumes a sequence of a destroyed component
}

TEST_F(CoreTest, LookupsSeeActiveObjectsAndThePersistentSet) {
    SceneObject& a = engine.createObject("Same");
    a.setTag("Player");
    SceneObject& kept = engine.createObject("Kept");
    kept.keepAcrossLoads();
    EXPECT_EQ(engine.find("Same"), &a);
    EXPECT_EQ(engine.findWithTag("Player"), &a);
    // The object still exists but leaves both the name and the tag lookups while it is inactive,
    // which frees the name for the next object.
    a.setActive(false);
    EXPECT_EQ(engine.find("Same"), nullptr);
    EXPECT_EQ(engine.findWithTag("Player"), nullptr);
    SceneObject& b = engine.createObject("Same");
    EXPECT_EQ(engine.find("Same"), &b);
    // Renaming must drop the old entry as well as add the new one, so both names are asked for.
    b.setName("Other");
    EXPECT_EQ(engine.find("Same"), nullptr);
    EXPECT_EQ(engine.find("Other"), &b);
    EXPECT_EQ(engine.find("Kept"), &kept);
    engine.activeScene().createTemplate("Template");
    EXPECT_EQ(engine.find("Template"), nullptr) << "templates are never found";
}

// Lookups remember where a text was asked for: the same buffer asked again with other
// words must find those, and a name asked for before it existed must be found once made.
TEST_F(CoreTest, RememberedLookupsFollowTheTextNotItsAddress) {
    SceneObject& alpha = engine.createObject("Alpha");
    SceneObject& bravo = engine.createObject("Bravo");
    alpha.setTag("Red");
    bravo.setTag("Rim");
    char asked[8];
    std::strcpy(asked, "Alpha");
    EXPECT_EQ(engine.find(asked), &alpha);
    std::strcpy(asked, "Bravo");  // same address, same length, other text
    EXPECT_EQ(engine.find(asked), &bravo);
    std::strcpy(asked, "Red");
    EXPECT_EQ(engine.findWithTag(asked), &alpha);
    std::strcpy(asked, "Rim");
    EXPECT_EQ(engine.findAllWithTag(asked), std::vector<SceneObject*>{&bravo});

    std::strcpy(asked, "Later");
    // This miss may be remembered, so making an object of that name must make the answer out of
    // date.
    EXPECT_EQ(engine.find(asked), nullptr);
    SceneObject& later = engine.createObject("Later");
    EXPECT_EQ(engine.find(asked), &later);
    later.destroy();
    host.frame();
    EXPECT_EQ(engine.find(asked), nullptr) << "a destroyed object leaves the index";
    // A changed tag must also reach remembered tag lookups. Both objects now match, in the order
    // they were created.
    bravo.setTag("Red");
    std::strcpy(asked, "Red");
    EXPECT_EQ(engine.findAllWithTag(asked), (std::vector<SceneObject*>{&alpha, &bravo}));
}

TEST_F(CoreTest, FirstComponentOfATypeAndInChildrenOrder) {
    // The tree is root with c1 and c2, and g under c1. Depth first reaches g before c2, although g
    // is deeper and was created later; a search level by level would return the probe on c2.
    SceneObject& root = engine.createObject("root");
    SceneObject& c1 = engine.createObject("c1", &root);
    SceneObject& c2 = engine.createObject("c2", &root);
    SceneObject& g = engine.createObject("g", &c1);
    Probe& pg = g.addComponent<Probe>();
    Probe& p2 = c2.addComponent<Probe>();
    EXPECT_EQ(root.getComponentInChildren<Probe>(), &pg) << "depth first, in hierarchy order";
    auto all = root.getComponentsInChildren<Probe>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &pg);
    EXPECT_EQ(all[1], &p2);
    EXPECT_EQ(engine.findFirst<Probe>(), &pg);
    // Switching off c1 also takes g out of the scene-wide search, so the probe on c2 becomes the
    // first.
    c1.setActive(false);
    EXPECT_EQ(engine.findFirst<Probe>(), &p2);
    // The search upwards begins at the object itself and still answers although the object is
    // inactive.
    EXPECT_EQ(g.getComponentInParent<Probe>(), &pg);
}

namespace {
// Derives from Probe through the second template argument, so a lookup for Probe must accept it
// too.
class LoudProbe : public Cloneable<LoudProbe, Probe> {};
class Unused : public Cloneable<Unused> {};
// Not a component type at all: it shows that a lookup can also ask for an interface that a
// component happens to implement.
struct Named {
    virtual ~Named() = default;
    virtual std::string title() const = 0;
};
class Sign : public Cloneable<Sign>, public Named {
public:
    std::string title() const override { return "sign"; }
};
}  // namespace

TEST_F(CoreTest, ComponentLookupsByTypeFindTheFirstOfThatKindBaseClassesIncluded) {
    SceneObject& a = engine.createObject("a");
    Sequencer& seq = a.addComponent<Sequencer>();
    LoudProbe& loud = a.addComponent<LoudProbe>();
    Probe& plain = a.addComponent<Probe>();
    Sign& sign = a.addComponent<Sign>();
    SceneObject& b = engine.createObject("b");
    // The reverse order of the first object: here the plain probe comes before the derived one. An
    // answer remembered by type alone would be wrong for one of the two.
    Probe& first = b.addComponent<Probe>();
    b.addComponent<LoudProbe>();
    // Asked twice over: remembered answers must stay those of each object's own components.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a.getComponent<Probe>(), &loud) << "a derived component is one of its base";
        EXPECT_EQ(a.getComponent<LoudProbe>(), &loud);
        EXPECT_EQ(a.getComponent<Sequencer>(), &seq);
        // Every component matches the base class, so the one added first is returned.
        EXPECT_EQ(a.getComponent<Component>(), &seq);
        EXPECT_EQ(a.getComponent<Unused>(), nullptr);
        // The cast gives the address of the Named part, which can differ from that of the
        // component. A null result stops the test here, before the next line uses it.
        ASSERT_EQ(a.getComponent<Named>(), static_cast<Named*>(&sign));
        EXPECT_EQ(a.getComponent<Named>()->title(), "sign");
        EXPECT_EQ(b.getComponent<Probe>(), &first);
        EXPECT_EQ(b.getComponent<Sequencer>(), nullptr);
        EXPECT_EQ(b.getComponent<Named>(), nullptr);
        EXPECT_EQ(a.getComponentsInChildren<Probe>(), (std::vector<Probe*>{&loud, &plain}));
    }
}

TEST_F(CoreTest, WeakHandlesReadEmptyOnceTheObjectIsDestroyed) {
    SceneObject& o = engine.createObject("victim");
    Probe& p = o.addComponent<Probe>();
    Ref<SceneObject> ro(&o);
    Ref<Probe> rp(&p);
    Ref<Transform> rt(&o.transform());
    o.destroy();
    EXPECT_TRUE(ro && rp && rt) << "destruction happens at the end of the frame";
    host.frame();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rt);
    // An emptied handle still remembers that it was once set, which tells a destroyed target from
    // one never assigned. Using it throws instead of reaching freed memory.
    EXPECT_TRUE(ro.assigned());
    EXPECT_THROW(ro->name(), MissingReference);
    EXPECT_EQ(engine.find("victim"), nullptr);
}

namespace {
// Does a little, then needs something that is not there.
class NeedsEnvironment : public Cloneable<NeedsEnvironment> {
public:
    // Counted on either side of the lookup, so the difference shows how many calls were cut short.
    int before = 0, after = 0;
    void update() override {
        ++before;
        // Ends this update when the lookup returned null. What ran before it stays done, and the
        // following frame calls update afresh.
        require(find("ENVIRONMENT"), "ENVIRONMENT");
        ++after;
    }
};
}  // namespace

TEST_F(CoreTest, AMissingCollaboratorStopsTheCallKeepsEarlierEffectsAndRetries) {
    std::vector<std::string> errors;
    int sink = log::addSink([&](log::Level l, std::string_view m) {
        // The view is copied into a string, so the text can still be read after the log call has
        // returned.
        if (l == log::Level::Error) errors.emplace_back(m);
    });
    // The errors are expected here, so they are kept out of the test output until the end.
    log::setStderr(false);
    auto& c = engine.createObject("car").addComponent<NeedsEnvironment>();
    host.runFrames(3);
    EXPECT_EQ(c.before, 3);
    EXPECT_EQ(c.after, 0);
    ASSERT_FALSE(errors.empty());
    // The logged error names both what was missing and the component that needed it.
    EXPECT_NE(errors[0].find("missing ENVIRONMENT"), std::string::npos);
    EXPECT_NE(errors[0].find("NeedsEnvironment"), std::string::npos);
    EXPECT_LE(errors.size(), 2u) << "the same failure every frame is not logged every frame";
    engine.createObject("ENVIRONMENT");
    host.frame();
    EXPECT_EQ(c.after, 1) << "the next call tries again";
    log::removeSink(sink);
    log::setStderr(true);
}

TEST_F(CoreTest, LoadingASceneReplacesItAndKeepsPersistentObjects) {
    SceneObject& kept = engine.createObject("Kept");
    kept.addComponent<Probe>().label = "kept";
    // Never marked itself: it survives the load because its parent does.
    SceneObject& child = engine.createObject("KeptChild", &kept);
    kept.keepAcrossLoads();
    engine.createObject("Gone").addComponent<Probe>().label = "gone";
    host.frame();
    // Drops the hooks of scene A, so the checks at the end see only what the load caused.
    calls.clear();
    engine.loadScene("B");
    EXPECT_EQ(engine.activeSceneName(), "A") << "a load takes effect at the end of the frame";
    host.frame();
    EXPECT_EQ(engine.activeSceneName(), "B");
    EXPECT_EQ(engine.find("Gone"), nullptr);
    EXPECT_EQ(engine.find("Kept"), &kept);
    EXPECT_EQ(engine.find("KeptChild"), &child);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "gone.destroy"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "kept.destroy"), calls.end());
}

TEST_F(CoreTest, AsyncLoadReportsProgressThenDone) {
    // Set by the assembly function, which runs within the frame and not inside the call that
    // requests the load.
    bool assembled = false;
    engine.registerScene({4, "Loading target",
                          [&](Scene& s) {
                              assembled = true;
                              s.create("Arrived");
                          },
                          [](std::atomic<float>& p) { p = 1.0f; }});
    auto op = engine.loadSceneAsync(4);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    host.frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(assembled);
    EXPECT_NE(engine.find("Arrived"), nullptr);
    EXPECT_EQ(engine.activeSceneName(), "Loading target");
}

TEST_F(CoreTest, AsyncLoadProgressIsVisibleDuringTheLoadingFrame) {
    float seen = -1;
    engine.registerScene({4, "T", [](Scene&) {}, {}});
    struct Watch : Cloneable<Watch> {
        std::shared_ptr<AsyncLoad> op;
        float* seen;
        void update() override {
            if (op) *seen = op->progress();
        }
    };
    auto& w = engine.createObject("w").addComponent<Watch>();
    w.seen = &seen;
    host.frame();
    w.op = engine.loadSceneAsync(4);
    // A second owner of the load handle. The watching component belongs to the scene being
    // replaced, so its own copy cannot be read after the frame.
    auto op = w.op;
    host.frame();
    // The component's update ran in the middle of the loading frame, before the new scene was
    // activated at its end.
    EXPECT_FLOAT_EQ(seen, 0.9f) << "loaded but not yet activated";
    EXPECT_TRUE(op->isDone());
}

namespace {
class Holder : public Cloneable<Holder> {
public:
    Ref<Transform> inside;
    Ref<Probe> probe;
    Ref<SceneObject> outside;
    int configured = 0;
    // Hands each handle to the copying code, which points those whose target was copied at the
    // copy and leaves the others alone.
    void visitRefs(RefRemap& r) override {
        r(inside);
        r(probe);
        r(outside);
    }
};
}  // namespace

TEST_F(CoreTest, InstantiateCopiesTheTreeAndPointsInnerHandlesAtTheCopies) {
    SceneObject& outsider = engine.createObject("outsider");
    SceneObject& tpl = engine.activeScene().createTemplate("Car");
    tpl.setTag("Player");
    SceneObject& wheel = engine.activeScene().createTemplate("Wheel", &tpl);
    wheel.transform().setLocalPosition({1, 0, 2});
    Probe& wp = wheel.addComponent<Probe>();
    wp.label = "wheel";
    Holder& h = tpl.addComponent<Holder>();
    h.inside = &wheel.transform();
    h.probe = &wp;
    h.outside = &outsider;
    // A plain value that visitRefs does not mention; it must arrive through the copying of the
    // component.
    h.configured = 7;
    EXPECT_TRUE(calls.empty()) << "templates never run";

    SceneObject& car = engine.instantiate(tpl, {10, 0, 0}, fromEuler({0, 90, 0}));
    Holder* copy = car.getComponent<Holder>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->configured, 7);
    ASSERT_EQ(car.transform().childCount(), 1);
    Transform* copiedWheel = car.transform().child(0);
    EXPECT_EQ(copy->inside.get(), copiedWheel);
    EXPECT_EQ(copy->probe.get(), copiedWheel->object().getComponent<Probe>());
    EXPECT_EQ(copy->outside.get(), &outsider);
    EXPECT_EQ(engine.findWithTag("Player"), &car);
    // The wheel sits at (1, 0, 2) in the car. A turn of 90 degrees takes its z of 2 to +x and its
    // x of 1 to -z, so with the car at x = 10 it ends at (12, 0, -1).
    Vec3 p = copiedWheel->position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, -1, 1e-4);
    // The label was copied before the hooks ran, so even create is recorded as "wheel".
    EXPECT_EQ(calls, (std::vector<std::string>{"wheel.create", "wheel.enable"}));
}

TEST_F(CoreTest, ObjectsDestroyedInCreationNeverStart) {
    struct SelfDestruct : Cloneable<SelfDestruct> {
        // Runs inside addComponent, so the object is already marked for destruction when the probe
        // is added to it. The probe still gets its destroy hook at the end of the frame.
        void onCreate() override { object().destroy(); }
    };
    SceneObject& o = engine.createObject("dup");
    o.addComponent<SelfDestruct>();
    o.addComponent<Probe>().label = "dup";
    host.frame();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "dup.start"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "dup.destroy"), calls.end());
    EXPECT_EQ(engine.find("dup"), nullptr);
}

TEST(FrameClock, StepsAndCarry) {
    struct Case {
        // In microseconds, with a physics step of 20000. For example, a carry of 16667 and a frame
        // of 16667 make 33334: one step is run and 13334 is carried on. A sum of exactly 20000
        // runs the step and leaves nothing.
        int64_t carry, frame;
        int steps;
        int64_t carryAfter;
    } cases[] = {
        {0, 16667, 0, 16667}, {16667, 16667, 1, 13334}, {0, 20000, 1, 0},
        {19999, 1, 1, 0},     {0, 100000, 5, 0},        {5000, 0, 0, 5000},
    };
    for (auto& c : cases) {
        FrameSteps s = physicsStepsFor(c.carry, c.frame);
        EXPECT_EQ(s.steps, c.steps) << c.carry << "+" << c.frame;
        EXPECT_EQ(s.carryMicros, c.carryAfter) << c.carry << "+" << c.frame;
    }
}

TEST(FrameClock, ALongStallRunsAFewStepsNotAHundred) {
    GameTime t;
    // Two seconds would be 100 steps of 20 ms. The frame is cut to five, and game time moves on by
    // the same 0.1 s, so the rest is dropped and not caught up later.
    EXPECT_EQ(t.beginFrame(2'000'000), 5);
    EXPECT_FLOAT_EQ(t.time(), 0.1f);
}

TEST(FrameClock, HeadlessFramesDoNotDrift) {
    Engine e;
    HeadlessHost host(e);
    host.runFrames(600);
    // Ten seconds to the microsecond: a fixed 16667 per frame would give 10000200 after 600
    // frames. At 20 ms a step that makes 500 steps.
    EXPECT_EQ(e.time().scaledMicros(), 10'000'000);
    EXPECT_EQ(e.time().physicsSteps(), 500);
}

TEST(MathTest, EulerAnglesRoundTrip) {
    Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 0}, {45, 180, 270}, {0, 271, 5}};
    for (Vec3 e : cases) {
        Quat q = fromEuler(e);
        // Compares the rotations and not the angles, because different angles can describe the
        // same rotation, as 350 and -10 degrees do.
        Quat back = fromEuler(toEuler(q));
        EXPECT_LT(angleBetween(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    Vec3 f = fromEuler({0, 90, 0}) * kForward;
    EXPECT_NEAR(f.x, 1, 1e-5) << "a heading of 90 degrees faces +x";
    Vec3 down = fromEuler({90, 0, 0}) * kForward;
    EXPECT_NEAR(down.y, -1, 1e-5) << "a pitch of 90 degrees faces down";
}

TEST(MathTest, LookRotationFacesTheDirection) {
    // The direction is not of unit length: the result is its normalised form, about 0.707 on x and
    // on z, with up unchanged.
    Quat q = lookRotation({1, 0, 1});
    Vec3 f = q * kForward;
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR((q * kUp).y, 1, 1e-5);
}

TEST(TransformTest, WorldAndLocalPointsThroughAHierarchy) {
    Engine e;
    SceneObject& parent = e.createObject("p");
    parent.transform().setPosition({5, 0, 0});
    parent.transform().setRotation(fromEuler({0, 90, 0}));
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& child = e.createObject("c", &parent);
    child.transform().setLocalPosition({0, 0, 1});
    // The child's z of 1 is doubled by the parent's scale, turned to +x by its rotation and moved
    // by 5, which gives x = 7.
    Vec3 w = child.transform().position();
    EXPECT_NEAR(w.x, 7, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // The way back undoes those steps in reverse: (7, 1, 0) less the position is (2, 1, 0), turned
    // back it has z = 2 and y = 1, and halving gives z = 1 and y = 0.5.
    Vec3 l = parent.transform().inverseTransformPoint({7, 1, 0});
    EXPECT_NEAR(l.z, 1, 1e-5);
    EXPECT_NEAR(l.y, 0.5, 1e-5);
    child.transform().setParent(nullptr, true);
    EXPECT_NEAR(child.transform().position().x, 7, 1e-5) << "re-parenting keeps the world pose";
    // The child's own scale was 1; the factor of 2 it had from its parent is kept when it is
    // detached.
    EXPECT_NEAR(child.transform().lossyScale().x, 2, 1e-5);
}

// World matrices and their inverses come out bit for bit as the general 4 x 4 formulas
// give them, through a hierarchy of turned, scaled and moved objects.
TEST(TransformTest, MatricesMatchTheGeneralFormulasExactly) {
    Engine e;
    // A fixed seed, so a failure can be repeated with the same numbers.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-300, 300), unit(-1, 1), scale(0.2f, 3);
    auto randomRotation = [&] {
        Quat q(unit(rng), unit(rng), unit(rng), unit(rng));
        return glm::normalize(q);
    };
    SceneObject* parent = nullptr;
    for (int depth = 0; depth < 5; ++depth) {
        SceneObject& o = e.createObject("o" + std::to_string(depth), parent);
        Transform& t = o.transform();
        t.setLocalPosition({pos(rng), pos(rng), pos(rng)});
        t.setLocalRotation(randomRotation());
        // One level has a scale of exactly one, so the unscaled case is covered in the middle of
        // the hierarchy too.
        t.setLocalScale(depth == 2 ? Vec3(1.0f) : Vec3(scale(rng), scale(rng), scale(rng)));
        // Applied to a point from right to left: scale first, then rotation, then translation.
        // Another order would give another matrix.
        Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) *
                     glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1.0f), t.localScale());
        // Uses the parent's matrix as the engine reports it, which was itself compared in the
        // round before.
        Mat4 expected = parent ? parent->transform().localToWorld() * local : local;
        Mat4 inverse = glm::inverse(expected);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // Compared with no tolerance on purpose: a rearranged formula that rounds
                // differently has to fail here.
                EXPECT_EQ(t.localToWorld()[c][r], expected[c][r])
                    << "depth " << depth << " [" << c << "][" << r << "]";
                EXPECT_EQ(t.worldToLocal()[c][r], inverse[c][r])
                    << "depth " << depth << " [" << c << "][" << r << "]";
            }
        parent = &o;
    }
}

TEST_F(CoreTest, KeepingAnObjectDuringItsCreationSkipsNoOtherObjectOfTheScene) {
    struct Keeper : Cloneable<Keeper> {
        // Takes its object out of the scene while the scene is still running the create hooks of
        // its objects.
        void onCreate() override { object().keepAcrossLoads(); }
    };
    engine.registerScene({2,
                          "C",
                          [](Scene& s) {
                              // The keeper and its child stand ahead of the other object, so
                              // removing them in mid-pass could make the pass step over it.
                              SceneObject& k = s.create("keeper");
                              k.addComponent<Keeper>();
                              s.create("child", &k);
                              s.create("other").addComponent<Probe>().label = "other";
                          },
                          {}});
    engine.loadSceneNow(2);
    // The label is already in place at create, because hooks run only after the whole scene has
    // been assembled.
    EXPECT_EQ(calls, (std::vector<std::string>{"other.create", "other.enable"}));
}

TEST_F(CoreTest, DrawingShowsPhysicsMoversBetweenTheirLastTwoPosesAndPutsThemBack) {
    struct Mover : Cloneable<Mover> {
        void fixedUpdate() override {
            // One unit per physics step, so x also counts the steps taken.
            transform().setPosition(transform().position() + Vec3(1, 0, 0));
        }
    };
    SceneObject& o = engine.createObject("mover");
    o.addComponent<Mover>();
    o.setInterpolated(true);
    std::vector<float> drawnAt;
    host.onDraw = [&] {
        engine.beginRender();
        // Read between beginRender and endRender, the only span in which the transform holds the
        // blended pose.
        drawnAt.push_back(o.transform().position().x);
        engine.endRender();
    };
    host.runFrames(13);  // 216.7 ms: ten physics steps
    EXPECT_FLOAT_EQ(o.transform().position().x, 10.0f) << "the game state is untouched";
    // Frame 13 is 16.7 ms past the tenth step: drawn 5/6 of the way from 9 to 10... minus the
    // step the drawing runs behind, so between the ninth and tenth pose.
    EXPECT_NEAR(drawnAt.back(), 9.0f + 16.6667f / 20.0f, 1e-3f);
    // The drawn position must not jump back, whether a frame ran a physics step or none.
    for (size_t i = 1; i < drawnAt.size(); ++i) EXPECT_GE(drawnAt[i], drawnAt[i - 1]);
    o.transform().setPosition({100, 0, 0});  // placed by hand: no sweep from 10 to 100
    host.frame();
    // The fourteenth frame ends at 233.3 ms, so the step due at 220 ms runs and moves the object
    // from 100 to 101. The drawn pose must lie in that range, with no trace of the old place near
    // 10.
    EXPECT_GE(drawnAt.back(), 100.0f);
    EXPECT_LE(drawnAt.back(), 101.0f);
}

TEST_F(CoreTest, DrawingPutsEveryPoseBackBitForBit) {
    // A mover that turns a little each step, as a car does: drawn between its poses, then
    // put back exactly, so a drawn frame cannot change what the next step simulates.
    struct Turner : Cloneable<Turner> {
        void fixedUpdate() override {
            transform().setPositionAndRotation(
                transform().position() + Vec3(0.37f, 0.011f, 0.2f),
                transform().rotation() * fromEuler({0.7f, 1.3f, -0.45f}));
        }
    };
    SceneObject& o = engine.createObject("turner");
    o.addComponent<Turner>();
    o.setInterpolated(true);
    int changed = 0;
    host.onDraw = [&] {
        // Local values are what must come back, so they are read before drawing and again after
        // it.
        Vec3 p = o.transform().localPosition();
        Quat q = o.transform().localRotation();
        engine.beginRender();
        engine.endRender();
        Quat after = o.transform().localRotation();
        // The rotation is compared by its bytes, since == would miss a change such as 0 turning
        // into -0.
        if (o.transform().localPosition() != p || std::memcmp(&after, &q, sizeof q) != 0) ++changed;
    };
    // Ten seconds cover 500 physics steps, so small errors have many chances to show.
    host.runFrames(600);
    EXPECT_EQ(changed, 0) << "frames whose pose came back changed";
}

TEST_F(CoreTest, AScenePreparationOrAssemblyThatThrowsEndsTheRunWithItsReason) {
    // Where the failure is thrown: the loader thread, the main thread's preparation of an
    // asynchronous load, the preparation of a direct load, its assembly.
    enum class Way { LoaderThread, MainThreadAsync, DirectPrepare, DirectAssembly };
    for (Way way :
         {Way::LoaderThread, Way::MainThreadAsync, Way::DirectPrepare, Way::DirectAssembly}) {
        SCOPED_TRACE(int(way));
        test::LogCapture log;
        Engine e;
        HeadlessHost h(e);
        e.registerScene({0, "A", [](Scene& s) { s.create("Stays"); }, {}});
        auto boom = [] {
            throw std::runtime_error("circuit09.json:3: laps: must be a number, not text");
        };
        // The same broken scene serves the four ways: it throws either in its assembly or in its
        // preparation, never in both.
        bool assembleThrows = way == Way::DirectAssembly;
        e.registerScene({5, "Broken",
                         [&](Scene&) {
                             if (assembleThrows) boom();
                         },
                         [&](std::atomic<float>&) {
                             if (!assembleThrows) boom();
                         }});
        // Gives the failing load a scene to leave, whose object is looked up afterwards.
        ASSERT_TRUE(e.loadSceneNow(0));
        if (way == Way::DirectPrepare || way == Way::DirectAssembly) {
            // A direct load reports failure by its return value, while an asynchronous one shows
            // it through the quit request and a handle that never becomes done.
            EXPECT_FALSE(e.loadSceneNow(5));
        } else {
            e.setSynchronousPreparation(way == Way::MainThreadAsync);
            auto op = e.loadSceneAsync(5);
            // The loader thread finishes at a time the test cannot know, so frames run until the
            // failure arrives. The limit ends the loop if it never does.
            for (int i = 0; i < 1000000 && !e.quitRequested(); ++i) h.frame();
            EXPECT_FALSE(op->isDone());
            EXPECT_NE(e.find("Stays"), nullptr) << "the scene being left stays as it was";
        }
        // The text of the exception arrives unchanged, while the log line names the scene and
        // appears once.
        EXPECT_EQ(e.sceneFailure(), "circuit09.json:3: laps: must be a number, not text");
        EXPECT_TRUE(e.quitRequested());
        EXPECT_EQ(log.count("scene 'Broken' could not be made"), 1);
    }
}
