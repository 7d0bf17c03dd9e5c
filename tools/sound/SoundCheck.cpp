// Looks at (and lets one listen to) the game's synthesised sounds where nobody can
// listen: prints what each clip measures, renders the player's engine sweeping from
// rest to full speed and back through the OpenAL loopback device (the layers mixed by
// the car's crossfade rule), writes it as a WAV with a spectrogram PNG, and can play a
// clip into OpenAL Soft's wave writer in real time.
//
//   lapline_soundcheck                          print the clip report
//   lapline_soundcheck --sweep out.wav [--png out.png] [--seconds 30] [--hold RPM]
//                      (--hold: the engine held at one wheel rpm, as when cruising)
//   lapline_soundcheck --clips DIR              every clip as DIR/<name>.wav
//   lapline_soundcheck --clip NAME --spectrogram out.png
//   lapline_soundcheck --wave out.wav [--clip NAME] [--seconds S]
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioInstall.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/synth/Analysis.h"
#include "platform/audio/synth/SynthKit.h"
#include "platform/core/HeadlessHost.h"
#include "vehicle/EngineSound.h"

using namespace lap;

namespace {

// The player car's crossfade of its engine layers, with the car's default tables.
struct EngineMix {
    const SoundTable minRpm = EngineSoundTables::initialMin(),
                     normalRpm = EngineSoundTables::initialNormal(),
                     maxRpm = EngineSoundTables::initialMax(),
                     pitching = EngineSoundTables::initialPitching();
    const float rangeDivider = 4;
    // The current mix, one entry per layer. Volumes carry over from one refresh to the next,
    // starting at 0.
    std::array<float, 16> volume{}, pitch{};

    // A layer that reports keepVolume retains the volume of the last call, so the result depends
    // on the rpm values that came before. Call it once per frame, in order.
    void refresh(float rpm) {
        for (int i = 0; i < 16; ++i) {
            LayerSetting s = engineLayer(i, rpm, minRpm, normalRpm, maxRpm, pitching, rangeDivider);
            pitch[size_t(i)] = s.pitch;
            if (!s.keepVolume) volume[size_t(i)] = s.volume;
        }
    }
};

// An empty string means the output was not asked for, and a negative number that the option was
// not given. Seconds then defaults to 2 for --wave and 30 for --sweep, and a negative hold selects
// the sweep.
struct Options {
    std::string sweep, png, clips, wave, clip = "engine_05", spectrogram;
    double seconds = -1;
    double hold = -1;
};

// A full-scale value of 1 gives 0 dB and 0.5 gives about -6. Silence has no logarithm, so it is
// shown as -120.
double dbfs(double rms) {
    return rms > 0 ? 20 * std::log10(rms) : -120;
}

void report(const SoundBank& bank) {
    std::printf("synthesis: %.1f ms\n", bank.synthesisMilliseconds());
    std::printf("%-10s %6s %6s %8s %8s %6s %8s %9s %9s\n", "clip", "rate", "sec", "rms dB",
                "wrms dB", "peak", "f0 Hz", "centroid", "seam/p99");
    for (const std::string& name : bank.names()) {
        auto c = bank.clip(name);
        std::vector<float> x = synth::toFloats(c->samples);
        // The seam against the 99th percentile of neighbouring-sample steps.
        std::vector<float> steps(x.size() - 1);
        for (size_t i = 0; i + 1 < x.size(); ++i) steps[i] = std::abs(x[i + 1] - x[i]);
        // A partial sort is enough, since only the element at the 99% position is read. A clip of
        // 22,050 samples has 22,049 steps and reads index 21,828. The clip needs at least two
        // samples for there to be a step.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        float p99 = steps[steps.size() * 99 / 100];
        // The jump a looping clip makes from its last sample back to its first. Divided by p99, a
        // value near 1 or below means the loop point is no rougher than the clip itself, while a
        // large one would be heard as a click.
        float seam = std::abs(x.front() - x.back());
        // The pitch is searched for between 20 and 400 Hz, and only in the engine clips; the
        // others show 0.
        double f0 =
            name.rfind("engine_", 0) == 0 || name == sounds::kRalenti || name == sounds::kMaxSpeed
                ? synth::fundamentalHz(x, c->sampleRate, 20, 400)
                : 0;
        std::printf("%-10s %6d %6.2f %8.1f %8.1f %6.3f %8.2f %9.0f %9.2f\n", name.c_str(),
                    c->sampleRate, c->lengthSeconds(), dbfs(synth::rms(x)),
                    dbfs(synth::weightedRms(x, c->sampleRate)), synth::peak(x), f0,
                    synth::spectralCentroid(x, c->sampleRate), p99 > 0 ? seam / p99 : 0);
    }
}

// rpm 0 -> 700 -> 0 over `seconds`, mixed as the car mixes its layers, rendered by the
// loopback device at 22,050 Hz mono.
std::vector<int16_t> renderSweep(const SoundBank& bank, double seconds,
                                 std::vector<float>& rpmPerFrame, double hold = -1) {
    Engine engine;
    AudioOptions ao;
    ao.output = AudioOptions::Output::Loopback;
    ao.sampleRate = 22050;
    ao.channels = 1;
    AudioInstallation audio = installAudio(engine, ao);
    // Without a device nothing can be rendered. The empty result is what main takes as failure.
    if (audio.silent()) {
        std::fprintf(stderr, "%s\n", audio.description.c_str());
        return {};
    }
    engine.registerScene(
        {0,
         "Sweep",
         [](Scene& s) {
             // Objects are numbered from 1 and layers from 0, so layer 0 plays on "Clip (1)". The
             // lookup below adds the same 1.
             for (int n = 1; n <= 16; ++n)
                 s.create("Clip (" + std::to_string(n) + ")").addComponent<AudioSource>();
         },
         {}});
    engine.loadSceneNow(0);
    std::array<AudioSource*, 16> layers{};
    for (int i = 0; i < 16; ++i) {
        layers[size_t(i)] =
            engine.find("Clip (" + std::to_string(i + 1) + ")")->getComponent<AudioSource>();
        layers[size_t(i)]->clip = bank.require(sounds::engineLayer(i));
        layers[size_t(i)]->loop = true;
        layers[size_t(i)]->setVolume(i == 0 ? 1 : 0);
        // All sixteen layers loop from the start and are never restarted; the loop below changes
        // only their volume and pitch, as a crossfade needs.
        layers[size_t(i)]->play();
    }
    HeadlessHost host(engine);
    EngineMix mix;
    const int fps = 60;
    const int64_t frames = int64_t(seconds * fps);
    std::vector<int16_t> out;
    // Each pass sets the mix, steps the engine and then renders that frame's samples. Rendering
    // before the step would put the sound behind the rpm recorded for it.
    for (int64_t f = 0; f < frames; ++f) {
        double t = double(f) / fps, half = seconds / 2;
        // A triangle that peaks halfway: over 30 seconds it is 350 at 7.5, 700 at 15 and 350 again
        // at 22.5, rounded to whole rpm. A hold of 0 is valid and keeps the engine at rest.
        float rpm = float(std::nearbyint(
            hold >= 0 ? hold : 700.0 * (t < half ? t / half : (seconds - t) / half)));
        rpmPerFrame.push_back(rpm);
        mix.refresh(rpm);
        for (int i = 0; i < 16; ++i) {
            layers[size_t(i)]->setVolume(mix.volume[size_t(i)]);
            layers[size_t(i)]->setPitch(mix.pitch[size_t(i)]);
        }
        host.frame();
        // A frame is 367.5 samples long. Working out both ends from the frame number gives 367 and
        // 368 in turn, so the rounding never adds up and the sound stays in step with the rpm
        // list.
        int64_t from = f * 22050 / fps, to = (f + 1) * 22050 / fps;
        size_t at = out.size();
        out.resize(at + size_t(to - from));
        audio.openal->render(out.data() + at, int(to - from));
    }
    return out;
}

// A log-frequency spectrogram, 20 Hz to 8 kHz, the loudest 70 dB mapped onto a
// dark-to-bright ramp.
bool writeSpectrogram(const std::string& path, const std::vector<float>& x, int rate) {
    const int frame = 2048, hop = 512, height = 360;
    // One column per hop that has a full window. One second at 22,050 Hz gives (22050 - 2048) /
    // 512 = 39 columns.
    const int width = int((x.size() - frame) / hop);
    if (width <= 0) return false;
    std::vector<float> db(size_t(width) * height);
    std::vector<std::complex<float>> buf(frame);
    const std::vector<float> window = synth::hannWindow(frame);
    float top = -200;
    for (int col = 0; col < width; ++col) {
        for (int i = 0; i < frame; ++i)
            buf[size_t(i)] = {x[size_t(col * hop + i)] * window[size_t(i)], 0};
        synth::fft(buf);
        for (int row = 0; row < height; ++row) {
            // The top row is 8000 Hz and the bottom one 20 Hz, with the same frequency ratio
            // between neighbouring rows.
            double hz = 20 * std::pow(8000.0 / 20, double(height - 1 - row) / (height - 1));
            double bin = hz * frame / rate;
            // Rows fall between FFT bins, so two neighbours are mixed; at 22,050 Hz, 20 Hz is bin
            // 1.86, giving k = 1 and a fraction of 0.86. The clamp skips the constant part in bin
            // 0 and keeps k + 1 below the middle of the spectrum.
            int k = std::clamp(int(bin), 1, frame / 2 - 2);
            float frac = float(bin - k);
            float m = std::abs(buf[size_t(k)]) * (1 - frac) + std::abs(buf[size_t(k) + 1]) * frac;
            // The small addend keeps the logarithm finite for a silent bin, which then reads -180
            // dB, still above the starting value of top.
            float v = float(20 * std::log10(m + 1e-9));
            db[size_t(row) * width + size_t(col)] = v;
            top = std::max(top, v);
        }
    }
    std::vector<unsigned char> img(size_t(width) * height * 3);
    // Colouring needs a second pass, since the loudest value is known only after all columns are
    // done. With top at 40 dB, -30 and below become 0, 5 becomes 0.5 and 40 becomes 1.
    for (size_t i = 0; i < db.size(); ++i) {
        float v = std::clamp((db[i] - (top - 70)) / 70, 0.0f, 1.0f);
        unsigned char* p = &img[i * 3];
        // The ramp goes from black through purple to pale yellow: 0.5 gives red 0.75, green 0 and
        // blue 0.7, while 1 gives full red and green with blue 0.6.
        p[0] = (unsigned char)(255 * std::clamp(v * 1.5f, 0.0f, 1.0f));
        p[1] = (unsigned char)(255 * std::clamp(v * 2.0f - 1.0f, 0.0f, 1.0f));
        p[2] = (unsigned char)(255 *
                               std::clamp(v < 0.5f ? v * 1.4f
                                                   : 1.4f - v * 1.4f + std::max(0.0f, v * 3 - 2.4f),
                                          0.0f, 1.0f));
    }
    return stbi_write_png(path.c_str(), width, height, 3, img.data(), width * 3) != 0;
}

void summarise(const std::vector<int16_t>& s, const std::vector<float>& rpm, int rate) {
    std::printf("%5s %5s %8s %8s %9s\n", "t s", "rpm", "rms dB", "f0 Hz", "centroid");
    std::vector<float> x = synth::toFloats(s);
    // Measures half-second pieces that do not overlap, 11,025 samples each at 22,050 Hz. A shorter
    // rest at the end gets no row.
    for (size_t start = 0; start + size_t(rate) / 2 <= x.size(); start += size_t(rate) / 2) {
        std::vector<float> w(x.begin() + long(start), x.begin() + long(start + size_t(rate) / 2));
        double t = double(start) / rate;
        // Takes the rpm from the middle of the piece, a quarter second in: the first row reads
        // frame 15. The 60 must match the frame rate in renderSweep, and rpm must not be empty.
        size_t frame = std::min(rpm.size() - 1, size_t((t + 0.25) * 60));
        std::printf("%5.1f %5.0f %8.1f %8.1f %9.0f\n", t, rpm[frame], dbfs(synth::rms(w)),
                    synth::fundamentalHz(w, rate, 20, 400), synth::spectralCentroid(w, rate, 1024));
    }
    int16_t mx = 0;
    for (int16_t v : s) mx = std::max<int16_t>(mx, int16_t(std::abs(int(v))));
    std::printf("peak %.3f of full scale\n", mx / 32768.0);
}

// Returns the exit code for main: 2 for an unknown clip name, 1 when there is no audio device and
// 0 once the time has been played.
int playIntoWaveWriter(const SoundBank& bank, const Options& o) {
    auto clip = bank.clip(o.clip);
    if (!clip) {
        std::fprintf(stderr, "no clip '%s'\n", o.clip.c_str());
        return 2;
    }
    double seconds = o.seconds > 0 ? o.seconds : 2.0;
    {
        Engine engine;
        AudioOptions ao;
        ao.waveFile = o.wave;
        ao.sampleRate = 22050;
        ao.channels = 1;
        AudioInstallation audio = installAudio(engine, ao);
        if (audio.silent()) {
            std::fprintf(stderr, "%s\n", audio.description.c_str());
            return 1;
        }
        engine.registerScene(
            {0, "Wave", [](Scene& s) { s.create("Speaker").addComponent<AudioSource>(); }, {}});
        engine.loadSceneNow(0);
        auto* src = engine.find("Speaker")->getComponent<AudioSource>();
        src->clip = clip;
        src->loop = true;
        src->play();
        // The wave writer plays in real time: pace the frames by the clock.
        auto start = std::chrono::steady_clock::now();
        int64_t frame = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
            engine.frame(kMicrosPerSecond / 60);
            ++frame;
            // Each deadline is counted from the start and not from the previous frame, so one late
            // frame does not delay the rest: frame 60 is due one second after the start.
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(frame * kMicrosPerSecond / 60));
        }
    }  // destroying the engine closes the device, which completes the file
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value and moves i past it. At the end of the line it
        // returns an empty string, which for the path options equals not giving them.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--sweep")
            o.sweep = next();
        else if (a == "--png")
            o.png = next();
        else if (a == "--clips")
            o.clips = next();
        else if (a == "--wave")
            o.wave = next();
        else if (a == "--clip")
            o.clip = next();
        else if (a == "--spectrogram")
            o.spectrogram = next();
        else if (a == "--seconds")
            o.seconds = std::atof(next().c_str());
        else if (a == "--hold")
            o.hold = std::atof(next().c_str());
        else {
            std::fprintf(stderr,
                         "usage: %s [--sweep WAV [--png PNG]] [--clips DIR] [--wave WAV [--clip "
                         "NAME]] [--seconds S]\n",
                         argv[0]);
            return 2;
        }
    }
    auto bank = SoundBank::synthesise();
    // --wave is a mode of its own: it returns here, without the report or any of the other
    // outputs. Those below can be combined in one run.
    if (!o.wave.empty()) return playIntoWaveWriter(*bank, o);
    report(*bank);
    if (!o.clips.empty()) {
        for (const std::string& name : bank->names()) {
            auto c = bank->clip(name);
            writeWav(o.clips + "/" + name + ".wav", WavData{c->sampleRate, 1, c->samples});
        }
    }
    if (!o.spectrogram.empty()) {
        auto c = bank->clip(o.clip);
        if (!c || !writeSpectrogram(o.spectrogram, synth::toFloats(c->samples), c->sampleRate))
            return 1;
    }
    if (!o.sweep.empty()) {
        std::vector<float> rpm;
        // Fills rpm with one entry per frame alongside the samples, which summarise needs to label
        // its rows.
        std::vector<int16_t> s = renderSweep(*bank, o.seconds > 0 ? o.seconds : 30, rpm, o.hold);
        if (s.empty()) return 1;
        // The rate written here and used below has to equal the one renderSweep renders at, or
        // pitch and times would be off. The WAV and the summary come before the spectrogram, so
        // they are there even if the picture fails.
        writeWav(o.sweep, WavData{22050, 1, s});
        summarise(s, rpm, 22050);
        if (!o.png.empty() && !writeSpectrogram(o.png, synth::toFloats(s), 22050)) return 1;
    }
    return 0;
}
