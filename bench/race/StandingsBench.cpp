// Cost of one standings step with five cars and twelve checkpoints per list.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "state/SceneContract.h"

using namespace lap;

// Calls update() directly, so no engine frame is in the time. Nothing moves between iterations, so
// each one ranks the same positions.
static void BM_StandingsStep_FiveCars(benchmark::State& state) {
    Engine engine;
    SceneObject& env = engine.createObject(std::string(contract::kEnvironment));
    auto& spm = env.addComponent<ScenePlayManager>();
    spm.playerPositionText = &engine.createObject("Pos").addComponent<Text>();
    spm.playerLapText = &engine.createObject("Lap").addComponent<Text>();
    std::vector<SceneObject*> cps;
    // Thirteen points in a straight line, from x = 0 to 600. All five cars' lists point to these
    // same transforms.
    for (int i = 0; i < 13; ++i) {
        SceneObject& cp = engine.createObject("CP" + std::to_string(i));
        cp.transform().setPosition(Vec3(float(i) * 50, 0, 0));
        cps.push_back(&cp);
    }
    // Slots count from 1 but the tag array from 0, hence slot - 1. The current checkpoints come
    // out as 1, 2, 0, 1, 2, so slots 1 and 4, and 2 and 5, share one.
    for (int slot = 1; slot <= 5; ++slot) {
        SceneObject& car = engine.createObject("Car" + std::to_string(slot));
        car.setTag(std::string(contract::kCarTags[slot - 1]));
        car.transform().setPosition(Vec3(float(slot) * 7, 0, 3));
        for (SceneObject* cp : cps) slotFields(spm, slot).checkpoints->push_back(&cp->transform());
        *slotFields(spm, slot).currentCheckpoint = slot % 3;
    }
    for (auto _ : state) {
        spm.update();
        benchmark::DoNotOptimize(spm.playerPosition);
    }
}
BENCHMARK(BM_StandingsStep_FiveCars)->Unit(benchmark::kNanosecond);
