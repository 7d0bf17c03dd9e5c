#include <benchmark/benchmark.h>

#include "scenes/circuit/CircuitGeometry.h"

using namespace lap;

// What a race scene pays at load: reading and checking the circuit file, then generating
// everything from it. Both run once per scene load and should stay well under 100 ms.
static void BM_LoadCircuitFile(benchmark::State& state) {
    int circuit = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(loadCircuit(circuit));
    state.SetLabel(circuit == 2 ? "Race_01" : "Race_02");
}
BENCHMARK(BM_LoadCircuitFile)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

static void BM_GenerateCircuit(benchmark::State& state) {
    int circuit = int(state.range(0));
    CircuitData data = loadCircuit(circuit);
    size_t triangles = 0;
    for (auto _ : state) {
        CircuitGeometry g = generateCircuitGeometry(data);
        triangles = g.visualTriangleCount() + g.groundCollision->triangleCount();
        benchmark::DoNotOptimize(g.chunks.data());
    }
    state.counters["triangles"] = double(triangles);
    state.counters["us_per_triangle"] =
        benchmark::Counter(double(triangles) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(circuit == 2 ? "Race_01" : "Race_02");
}
BENCHMARK(BM_GenerateCircuit)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The autopilot and the lead's helpers ask where a car is on the track every frame.
static void BM_NearestCentreLinePoint(benchmark::State& state) {
    CircuitData data = loadCircuit(3);
    CentreLine line(data);
    std::vector<Vec3> probes;
    for (float s = 0; s < line.length(); s += 3.7f) probes.push_back(line.surfacePoint(s, 3.5f));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(line.nearest(probes[i]));
        i = (i + 1) % probes.size();
    }
}
BENCHMARK(BM_NearestCentreLinePoint);
