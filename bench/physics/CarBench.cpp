// The player's car templates: their 0-100 readout time and top speed on level ground
// (simulated, reported as counters), and the cost of a game frame with the player's car
// and four more cars on a 20,000-triangle circuit.
#include <benchmark/benchmark.h>

#include "RingCircuit.h"
#include "platform/core/HeadlessHost.h"
#include "platform/input/Input.h"
#include "race/ScenePlayManager.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"
#include "vehicle/PlayerCarTemplate.h"
#include "vehicle/RearWheelDrive.h"
#include "vehicle/RearWheelDrive02.h"

using namespace lap;

namespace {

// The race objects the controller reads, idle.
std::shared_ptr<Input> raceObjects(Engine& e) {
    auto input = std::make_shared<Input>();
    e.setService<Input>(input);
    auto& gm =
        e.createObject(std::string(contract::kGameManagerObject)).addComponent<GameManager>();
    gm.setEnabled(false);
    // GM is static and shared by all engines in the process, so every fresh Engine needs this
    // assignment again; a pointer left from an earlier engine does not refer to this one's object.
    GameManager::GM = &gm;
    e.createObject(std::string(contract::kCanvas))
        .addComponent<PlayMenuManager>()
        .setEnabled(false);
    e.createObject(std::string(contract::kEnvironment))
        .addComponent<ScenePlayManager>()
        .setEnabled(false);
    return input;
}

// The car must carry one of the two controllers: if the first is absent, the second is
// dereferenced without a check.
float readout(SceneObject& car) {
    if (auto* a = car.getComponent<RearWheelDrive>()) return a->speedOnKmh;
    return car.getComponent<RearWheelDrive02>()->speedOnKmh;
}

// Argument 0 picks the car, where at() throws if it is out of range, and a non-zero argument 1
// picks the second circuit's variant. The world is built inside the loop, so the benchmark's time
// covers set-up and the whole drive; the performance figures are in the counters.
void templatePerformance(benchmark::State& state) {
    const CarSpec& spec = playerCarSpecs().at(size_t(state.range(0)));
    CarVariant variant = state.range(1) ? CarVariant::SecondCircuit : CarVariant::FirstCircuit;
    for (auto _ : state) {
        Engine e;
        installPhysics(e);
        auto input = raceObjects(e);
        SceneObject& ground = e.createObject("Ground");
        ground.transform().setPosition(Vec3(0, -0.5f, 0));
        // One metre thick and centred at -0.5, so its top lies at height 0. The car starts in the
        // middle with 1,500 m to the edge, which an average above 37.5 m/s would use up in the 40
        // s run.
        ground.addComponent<BoxCollider>().size = Vec3(3000, 1, 3000);
        SceneObject& tpl = buildPlayerCarTemplate(e.activeScene(), spec, variant);
        SceneObject& car = e.instantiate(tpl, Vec3(0, carOriginHeight(spec), 0), identityQuat());
        HeadlessHost host(e);
        // Lets the car settle on its wheels before the throttle opens.
        host.runSeconds(1);
        input->device.setAxis(contract::kAxisVertical, 1);
        double to100 = -1;
        float top = 0;
        for (int f = 0; f < 60 * 40; ++f) {
            host.frame();
            // Keeps the first frame that reads 100 or more: f = 299 gives 300 / 60 = 5.0 s. It
            // stays -1 if the car never gets there.
            if (to100 < 0 && readout(car) >= 100) to100 = (f + 1) / 60.0;
            top = std::max(top, glm::length(car.getComponent<RigidBody>()->velocity()));
        }
        state.counters["zero_to_100_s"] = to100;
        state.counters["top_speed_mps"] = top;
        state.counters["readout_at_top"] = readout(car);
    }
    state.SetLabel(spec.name + (variant == CarVariant::FirstCircuit ? " / first circuit"
                                                                    : " / second circuit"));
}

}  // namespace

static void BM_CarTemplate(benchmark::State& state) {
    templatePerformance(state);
}
// Three cars by two variants make six runs. One iteration is enough, since another would only
// overwrite the counters.
BENCHMARK(BM_CarTemplate)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One game frame (60 per second) with the player's car driven through the input layer
// and four more cars, on the stand-in circuit.
static void BM_GameFrame_PlayerAndFourCars(benchmark::State& state) {
    Engine e;
    bench::RingCircuit circuit(e, 20000, 4);
    auto input = raceObjects(e);
    const CarSpec& spec = playerCarSpecs().at(0);
    SceneObject& tpl = buildPlayerCarTemplate(e.activeScene(), spec, CarVariant::SecondCircuit);
    // The circuit's own cars start at angles 0, -0.05, -0.1 and -0.15, so 0.08 puts the player
    // about 8 m ahead of the first.
    float a = 0.08f;
    Vec3 p = bench::RingCircuit::centre(a);
    SceneObject& car = e.instantiate(tpl, p + Vec3(0, carOriginHeight(spec) + 0.1f, 0),
                                     lookRotation(bench::RingCircuit::centre(a + 1e-3f) - p));
    // Relies on the SecondCircuit variant chosen above, as the pointer is not checked.
    car.getComponent<RearWheelDrive02>()->PARACHUTE = spec.parachute;
    HeadlessHost host(e);
    // Finds the car's angle on the oval, aims 0.12 rad further on and turns the bearing to that
    // point into an axis value: 0.25 rad gives 0.5, and from 0.5 rad the steering is at full lock.
    auto steerPlayer = [&] {
        Vec3 pos = car.transform().position();
        float ang = std::atan2(pos.z / bench::RingCircuit::kRz, pos.x / bench::RingCircuit::kRx);
        Vec3 local = car.transform().inverseTransformPoint(bench::RingCircuit::centre(ang + 0.12f));
        input->virtualLayer.setAxis(contract::kAxisHorizontal,
                                    std::clamp(std::atan2(local.x, local.z) * 2.0f, -1.0f, 1.0f));
        input->virtualLayer.setAxis(contract::kAxisVertical, 0.8f);
    };
    // Two simulated seconds untimed, so the loop measures cars already under way.
    for (int i = 0; i < 120; ++i) {
        circuit.drive();
        steerPlayer();
        host.frame();
    }
    for (auto _ : state) {
        circuit.drive();
        steerPlayer();
        host.frame();
    }
    // Simulated seconds per measured second: 600 frames are 10 s, so 0.5 s of measured time would
    // give 20.
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    state.counters["player_speed"] = glm::length(car.getComponent<RigidBody>()->velocity());
}
BENCHMARK(BM_GameFrame_PlayerAndFourCars)->Unit(benchmark::kMicrosecond);
