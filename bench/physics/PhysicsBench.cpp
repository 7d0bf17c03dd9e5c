// Cost of the physics step on a circuit-sized mesh, per step and as a multiple of real
// time (a step simulates 0.02 s).
#include <benchmark/benchmark.h>

#include "RingCircuit.h"
#include "platform/physics/PhysicsWorld.h"

using namespace lap;

namespace {

// Calls simulate directly instead of running engine frames, so the figure is the physics step plus
// the small cost of drive(). Steering comes before each step so that the step uses fresh wheel
// inputs.
void stepCost(benchmark::State& state, int cars) {
    Engine engine;
    bench::RingCircuit circuit(engine, int(state.range(0)), cars);
    PhysicsWorld& physics = *physicsOf(engine);
    for (int i = 0; i < 100; ++i) {  // settle and get going
        circuit.drive();
        physics.simulate(0.02f);
    }
    for (auto _ : state) {
        circuit.drive();
        physics.simulate(0.02f);
    }
    state.counters["triangles"] = double(physics.staticTriangleCount());
    // Each iteration counts as 0.02 simulated seconds: 1,000 steps taking 0.1 s give 200. The
    // factor must match the step passed to simulate.
    state.counters["x_realtime"] =
        benchmark::Counter(0.02 * double(state.iterations()), benchmark::Counter::kIsRate);
    float speed = 0;
    for (auto& c : circuit.cars) speed += glm::length(c.body->velocity());
    // Shows whether the cars were really moving; the test avoids dividing by zero in the run
    // without cars.
    state.counters["mean_speed"] = cars ? speed / float(cars) : 0;
}

void rayCost(benchmark::State& state) {
    Engine engine;
    bench::RingCircuit circuit(engine, int(state.range(0)), 0);
    PhysicsWorld& physics = *physicsOf(engine);
    int i = 0;
    int hits = 0;
    for (auto _ : state) {
        // 6283 steps of 0.001 rad make about one full turn, so the rays sweep the whole oval and
        // then start again, instead of hitting the same triangles each time.
        float a = 0.001f * float(i++ % 6283);
        Vec3 p = bench::RingCircuit::centre(a) + Vec3(0, 1.5f, 0);
        RaycastHit hit;
        hits += physics.raycast(p, Vec3(0, -0.6f, 0), hit);
    }
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

}  // namespace

static void BM_PhysicsStep_FiveCars(benchmark::State& state) {
    stepCost(state, 5);
}
BENCHMARK(BM_PhysicsStep_FiveCars)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);

static void BM_PhysicsStep_OneCar(benchmark::State& state) {
    stepCost(state, 1);
}
BENCHMARK(BM_PhysicsStep_OneCar)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_PhysicsStep_NoCars(benchmark::State& state) {
    stepCost(state, 0);
}
BENCHMARK(BM_PhysicsStep_NoCars)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_ProbeRay_Circuit(benchmark::State& state) {
    rayCost(state);
}
BENCHMARK(BM_ProbeRay_Circuit)->Arg(20000)->Unit(benchmark::kNanosecond);
