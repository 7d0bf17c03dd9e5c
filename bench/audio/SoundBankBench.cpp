// What synthesising the game's sounds at start-up costs, in total and per kind of clip,
// on the calling thread alone.
#include <benchmark/benchmark.h>

#include "platform/audio/SoundBank.h"
#include "platform/audio/synth/EffectSynth.h"
#include "platform/audio/synth/EngineSynth.h"
#include "platform/audio/synth/MusicSynth.h"

using namespace lap;

// DoNotOptimize marks the result as used, so the compiler may not drop the call. The whole bank is
// built again on each iteration.
static void BM_SoundBankWhole(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SoundBank::synthesise());
    state.SetLabel("every clip the game uses");
}
BENCHMARK(BM_SoundBankWhole)->Unit(benchmark::kMillisecond);

// Only pitch and rev are set here; t.seconds keeps its default. The item count is computed from
// it, so it follows a change of the default, while the label's 1.2 s is fixed text. At 1.2 s it is
// about 26,460 samples per iteration.
static void BM_EngineLayer(benchmark::State& state) {
    synth::EngineTone t;
    t.firingHz = 90;
    t.rev = 0.5f;
    for (auto _ : state) benchmark::DoNotOptimize(synth::synthEngine(t, 22050));
    state.SetItemsProcessed(state.iterations() * int64_t(t.seconds * 22050));
    state.SetLabel("one 1.2 s layer; items = samples");
}
BENCHMARK(BM_EngineLayer)->Unit(benchmark::kMillisecond);

static void BM_MenuMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(synth::synthMenuMusic(32000));
    // Both 32000s must stay equal, or the items per second no longer match what was synthesised.
    state.SetItemsProcessed(state.iterations() * int64_t(synth::menuMusicSeconds() * 32000));
}
BENCHMARK(BM_MenuMusic)->Unit(benchmark::kMillisecond);

static void BM_RaceMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(synth::synthRaceMusic(32000));
    state.SetItemsProcessed(state.iterations() * int64_t(synth::raceMusicSeconds() * 32000));
}
BENCHMARK(BM_RaceMusic)->Unit(benchmark::kMillisecond);

// One iteration makes both clips, so the time is their sum.
static void BM_Effects(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(synth::synthCountdownBeep(32000));
        benchmark::DoNotOptimize(synth::synthStartShot(32000));
    }
}
BENCHMARK(BM_Effects)->Unit(benchmark::kMillisecond);
