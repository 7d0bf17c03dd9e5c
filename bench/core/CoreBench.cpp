/*
 * Times lookups by name and by tag among 5,000 objects, and one headless frame over 1,000
 * components. populate loads an empty scene and fills it with predictably named and tagged
 * objects. Each benchmark builds its engine once, before the timed loop, so set-up stays out of
 * the figures.
 */
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"

using namespace lap;

namespace {
struct Busy : Cloneable<Busy> {
    int n = 0;
    void update() override { ++n; }
};
struct Idle : Cloneable<Idle> {};

void populate(Engine& e, int objects) {
    e.registerScene({0, "bench", [](Scene&) {}, {}});
    e.loadSceneNow(0);
    for (int i = 0; i < objects; ++i) {
        SceneObject& o = e.createObject("Object " + std::to_string(i));
        // One object in fifty gets a tag of its own: of 5,000, a hundred are tagged, and only
        // object 2100 carries Tag42 (2100 / 50).
        o.setTag(i % 50 == 0 ? "Tag" + std::to_string(i / 50) : "Untagged");
    }
}
}  // namespace

static void BM_FindByName_5000Objects(benchmark::State& state) {
    Engine e;
    populate(e, 5000);
    int i = 0;
    for (auto _ : state) {
        // Alternates an early object with the last one created, so the mean does not rest on one
        // position.
        benchmark::DoNotOptimize(e.find(i % 2 ? "Object 4999" : "Object 17"));
        ++i;
    }
}
BENCHMARK(BM_FindByName_5000Objects);

static void BM_FindByTag_5000Objects(benchmark::State& state) {
    Engine e;
    populate(e, 5000);
    for (auto _ : state) benchmark::DoNotOptimize(e.findWithTag("Tag42"));
}
BENCHMARK(BM_FindByTag_5000Objects);

static void BM_FindMissingName_5000Objects(benchmark::State& state) {
    Engine e;
    populate(e, 5000);
    for (auto _ : state) benchmark::DoNotOptimize(e.find("Car_05"));
}
BENCHMARK(BM_FindMissingName_5000Objects);

// One frame of a scene with 1,000 components: half with an empty frame hook, half with none.
static void BM_EmptyFrame_1000Components(benchmark::State& state) {
    Engine e;
    populate(e, 0);
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = e.createObject("c");
        if (i % 2)
            o.addComponent<Busy>();
        else
            o.addComponent<Idle>();
    }
    HeadlessHost host(e);
    // One untimed frame first, so work done only on the first frame stays out of the loop.
    host.frame();
    for (auto _ : state) host.frame();
    state.counters["per_component_ns"] =
        benchmark::Counter(double(state.iterations()) * 1000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyFrame_1000Components);
