/*
 * Measures full autopilot races run through the headless host, one per benchmark iteration. Each
 * pass builds its own engine, services and temporary data folder, while simulated time, wall time
 * and step counts add up across passes and become averages after the loop.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "state/GameManager.h"

using namespace lap;

// A whole three-lap race, headless, from the start scene to the result panel, driven by
// the autopilot: simulated seconds per wall second, and the process's peak memory.
static void BM_WholeRace(benchmark::State& state) {
    int circuit = int(state.range(0));
    log::setLevel(log::Level::Error);
    double simulated = 0, wall = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        char tmpl[] = "/tmp/lapline-bench-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        // The game manager is a static that outlives each engine, so it is cleared before the next
        // race installs its services.
        GameManager::GM.reset();
        Options o;
        o.headless = true;
        o.circuit = circuit;
        o.car = 0;
        o.autopilot = true;
        o.seed = 1;
        o.until = "finish";
        o.dataDir = dir;
        o.config = "/nonexistent";
        Engine engine;
        GameServices services = installGameServices(engine, o);
        HeadlessHost host(engine);
        // Timing starts after the services and host exist, so their setup stays out of the wall
        // figure.
        auto start = std::chrono::steady_clock::now();
        RaceRunResult result;
        runRace(engine, host, o, dir, &result);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += engine.time().time();
        steps += engine.time().physicsSteps();
        std::filesystem::remove_all(dir);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["sim_to_wall"] = simulated / wall;
    // For example, 2 s of wall time over 10,000 steps gives 200 us per step.
    state.counters["us_per_step"] = wall * 1e6 / double(steps);
    // Linux reports ru_maxrss in kilobytes, hence one division by 1024.
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WholeRace)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
