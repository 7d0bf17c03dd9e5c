#include "platform/audio/SoundBank.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <thread>

#include "platform/audio/synth/EffectSynth.h"
#include "platform/audio/synth/EngineSynth.h"
#include "platform/audio/synth/Loudness.h"
#include "platform/audio/synth/MusicSynth.h"
#include "platform/audio/synth/SynthKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Require.h"

namespace lap {

std::string sounds::engineLayer(int layer) {
    char name[16];
    std::snprintf(name, sizeof name, "engine_%02d", layer);
    return name;
}

const std::array<double, sounds::kEngineLayerCount>& SoundBank::engineLayerFiringHz() {
    // 30 Hz is a 900 rpm idle; layer 12, the top of the car's range, is about 4,600 rpm
    // and the never-reached layers 14 and 15 continue the curve.
    static const std::array<double, sounds::kEngineLayerCount> hz = {
        30.0,  32.24, 37.65,  43.18,  50.66,  58.29,  67.89, 77.33,
        88.38, 101.7, 119.13, 135.11, 153.95, 175.51, 192.2, 216.0};
    return hz;
}

namespace {

// The player's car: one body for every layer, so neighbouring layers share a timbre and
// only what really changes with speed (firing rate, sharpness, noise, drive) moves.
synth::EngineTone playerLayer(int layer) {
    synth::EngineTone t;
    t.firingHz = SoundBank::engineLayerFiringHz()[size_t(layer)];
    t.rev = float(layer) / float(sounds::kEngineLayerCount - 1);
    t.seconds = 1.2;
    t.seed = 1000 + uint64_t(layer);
    return t;
}

// Another car (the opponents): a different body, heard from a little way off (duller).
synth::EngineTone opponent(double firingHz, float rev, uint64_t seed) {
    synth::EngineTone t;
    t.firingHz = firingHz;
    t.rev = rev;
    t.seconds = 1.5;
    t.seed = seed;
    t.bodyHz[0] = 92;
    t.bodyHz[1] = 350;
    t.bodyHz[2] = 1050;
    t.bodyGain[1] = 0.6f;
    t.brightness = 0.75f;
    return t;
}

// Engine loudness, as the high-passed RMS of synth::weightedRms. The band layers rise
// by 3 dB from the first to the last, a fraction of a decibel between neighbours, so a
// crossfade keeps the level while the engine still grows louder with its revs. The idle
// base is well under them: it is what a car at rest sounds like, and it keeps playing
// beneath every other layer. The levels leave headroom for the base and two crossfading
// layers together. Set so the car cruising (wheel speed about 430, two band layers over
// the idle base) measures about the same integrated loudness as the music.
constexpr double kBandLoudness = 0.0274;
constexpr double kIdleLoudness = 0.0111;
double layerLoudness(int layer) {
    if (layer == 0) return kIdleLoudness;
    return kBandLoudness *
           std::pow(10.0, 3.0 / 20.0 * (layer - 1) / (sounds::kEngineLayerCount - 2));
}

void level(std::vector<float>& v, double target, int rate) {
    double w = synth::weightedRms(v, rate);
    if (w <= 0) return;
    float g = float(target / w);
    for (float& x : v) x *= g;
}

// A one-shot scaled so it peaks at `targetLufs` momentary loudness, its samples kept
// under 0.95.
void levelEffect(std::vector<float>& v, double targetLufs, int rate) {
    double now = synth::peakMomentaryLoudness(v, rate);
    float p = synth::peak(v);
    if (now <= -70.0 || p <= 0) return;
    float g = std::min(float(std::pow(10.0, (targetLufs - now) / 20.0)), 0.95f / p);
    for (float& x : v) x *= g;
}

// The bank's clips as lengths only: the same names, rates and lengths as synthesised.
void addSilentClips(std::map<std::string, AudioClipPtr, std::less<>>& clips,
                    const SoundBank::Options& o) {
    auto add = [&](std::string name, int rate, size_t frames) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->sampleRate = rate;
        c->silentFrames = frames;
        clips[name] = c;
    };
    for (int i = 0; i < sounds::kEngineLayerCount; ++i)
        add(sounds::engineLayer(i), o.engineRate,
            size_t(synth::engineLoopSamples(playerLayer(i), o.engineRate)));
    add(std::string(sounds::kRalenti), o.engineRate,
        size_t(synth::engineLoopSamples(opponent(28, 0.05f, 501), o.engineRate)));
    add(std::string(sounds::kMaxSpeed), o.engineRate,
        size_t(synth::engineLoopSamples(opponent(165, 0.85f, 502), o.engineRate)));
    add(std::string(sounds::kCountdown), o.effectRate, synth::countdownBeepSamples(o.effectRate));
    add(std::string(sounds::kShot), o.effectRate, synth::startShotSamples(o.effectRate));
    add(std::string(sounds::kMainMusic), o.musicRate, synth::menuMusicSamples(o.musicRate));
    add(std::string(sounds::kGameMusic), o.musicRate, synth::raceMusicSamples(o.musicRate));
}

}  // namespace

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

std::vector<float> menuMusic(const SoundBank::Options& o) {
    std::vector<float> m = synth::synthMenuMusic(o.musicRate);
    synth::levelLoop(m, o.musicRate,
                     o.musicLufs - 20.0 * std::log10(std::max(0.01f, o.menuMusicVolume)));
    return m;
}

std::vector<float> raceMusic(const SoundBank::Options& o) {
    std::vector<float> r = synth::synthRaceMusic(o.musicRate);
    synth::levelLoop(r, o.musicRate, o.musicLufs);
    return r;
}

}  // namespace

std::shared_ptr<SoundBank> SoundBank::synthesise(const Options& o) {
    auto start = std::chrono::steady_clock::now();
    auto bank = std::make_shared<SoundBank>();
    if (!o.synthesise) {
        addSilentClips(bank->clips_, o);
        return bank;
    }
    // The music is the longest to make: the menu piece on a thread of its own while the
    // engines are made here, and the race piece beside them, or after the menu piece on
    // the bank's own thread when it is made later.
    std::promise<void> menuDone;
    std::shared_future<void> menuReady = menuDone.get_future().share();
    std::vector<float> menu, race;
    std::thread menuThread([&] {
        menu = menuMusic(o);
        menuDone.set_value();
    });
    std::thread raceThread;
    if (o.raceMusicLater) {
        auto late = std::make_shared<AudioClip>();
        late->name = sounds::kGameMusic;
        late->sampleRate = o.musicRate;
        late->silentFrames = synth::raceMusicSamples(o.musicRate);
        std::promise<void> made;
        late->making = made.get_future().share();
        bank->clips_[late->name] = late;
        // The thread writes only the clip's samples, which nothing reads before `made`;
        // the bank, holding the clip, joins the thread before it goes.
        bank->later_ =
            std::thread([clip = late.get(), made = std::move(made), menuReady, o]() mutable {
                menuReady.wait();
                // Behind the game's own threads where they compete for the processor: the
                // first frames come first, the race is seconds away.
                ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
                clip->samples = synth::toPcm16(raceMusic(o));
                made.set_value();
            });
    } else {
        raceThread = std::thread([&] { race = raceMusic(o); });
    }
    auto add = [&](std::string name, int rate, const std::vector<float>& samples) {
        bank->clips_[name] = synth::makeClip(name, rate, samples);
    };
    for (int i = 0; i < sounds::kEngineLayerCount; ++i) {
        std::vector<float> layer = synth::synthEngine(playerLayer(i), o.engineRate);
        level(layer, layerLoudness(i), o.engineRate);
        add(sounds::engineLayer(i), o.engineRate, layer);
    }
    std::vector<float> idle = synth::synthEngine(opponent(28, 0.05f, 501), o.engineRate);
    std::vector<float> full = synth::synthEngine(opponent(165, 0.85f, 502), o.engineRate);
    level(idle, kIdleLoudness, o.engineRate);
    level(full, kBandLoudness, o.engineRate);
    add(std::string(sounds::kRalenti), o.engineRate, idle);
    add(std::string(sounds::kMaxSpeed), o.engineRate, full);
    std::vector<float> beep = synth::synthCountdownBeep(o.effectRate);
    std::vector<float> shot = synth::synthStartShot(o.effectRate);
    levelEffect(beep, o.countdownLufs, o.effectRate);
    levelEffect(shot, o.shotLufs - 20.0 * std::log10(std::max(0.01f, o.shotVolume)), o.effectRate);
    add(std::string(sounds::kCountdown), o.effectRate, beep);
    add(std::string(sounds::kShot), o.effectRate, shot);
    menuThread.join();
    add(std::string(sounds::kMainMusic), o.musicRate, menu);
    if (raceThread.joinable()) {
        raceThread.join();
        add(std::string(sounds::kGameMusic), o.musicRate, race);
    }
    bank->millis_ = millisecondsSince(start);
    return bank;
}

SoundBank::~SoundBank() {
    if (later_.joinable()) later_.join();
}

void SoundBank::waitUntilMade() const {
    for (const auto& [name, c] : clips_) c->waitForSamples();
}

AudioClipPtr SoundBank::clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

AudioClipPtr SoundBank::require(std::string_view name) const {
    if (auto c = clip(name)) return c;
    throw MissingCollaborator("sound '" + std::string(name) + "'");
}

std::vector<std::string> SoundBank::names() const {
    std::vector<std::string> out;
    for (auto& [name, c] : clips_) out.push_back(name);
    return out;
}

SoundBank& installSoundBank(Engine& engine, const SoundBank::Options& options) {
    auto bank = SoundBank::synthesise(options);
    engine.setService<SoundBank>(bank);
    return *bank;
}

}  // namespace lap
