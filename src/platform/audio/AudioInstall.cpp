/*
 * Chooses the sound output and wires it into the engine. installAudio opens an OpenAL device or,
 * when that fails or silence is asked for, a null device, then registers it together with a new
 * AudioSystem that drives it. Writing to a WAV file takes a detour through openWaveWriter, which
 * steers OpenAL with a temporary configuration file and environment variables. What went wrong on
 * the way is passed along in one error string that ends up in the description.
 */
#include "platform/audio/AudioInstall.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/core/Log.h"

namespace lap {

bool writeWaveWriterConfig(const std::string& confPath, const std::string& waveFile, int sampleRate,
                           int channels, std::string& error) {
    // The path goes into a line-based configuration file: a line break in it would add
    // configuration lines of its own.
    if (waveFile.empty() || waveFile.find_first_of("\r\n") != std::string::npos) {
        error = "unusable wave file name";
        return false;
    }
    // An absolute path names the same file whatever the working directory is when the
    // configuration is read.
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(waveFile, ec);
    if (ec) {
        error = "unusable wave file name: " + ec.message();
        return false;
    }
    std::ofstream conf(confPath, std::ios::trunc);
    if (!conf) {
        error = "cannot write " + confPath;
        return false;
    }
    conf << "[general]\n"
         << "drivers=wave\n"
         << "sample-type=int16\n"
         << "channels=" << (channels == 1 ? "mono" : "stereo") << "\n"
         << "frequency=" << sampleRate << "\n"
         << "[wave]\n"
         << "file=" << abs.string() << "\n";
    // Closing writes out what is still buffered, so a full disk shows in the stream state here and
    // not after success was reported.
    conf.close();
    if (!conf) {
        error = "cannot write " + confPath;
        return false;
    }
    return true;
}

namespace {

std::unique_ptr<OpenAlDevice> openWaveWriter(const AudioOptions& o, std::string& error) {
    std::error_code ec;
    std::filesystem::path conf = std::filesystem::temp_directory_path(ec);
    if (ec) conf = "/tmp";
    // The process id keeps two running games from overwriting each other's configuration.
    conf /= "lapline-wave-" + std::to_string(::getpid()) + ".conf";
    if (!writeWaveWriterConfig(conf.string(), o.waveFile, o.sampleRate, o.channels, error))
        return nullptr;
    // The writer creates the file when it opens; an old file of that name would make a
    // device that is not the writer look like one.
    std::filesystem::remove(o.waveFile, ec);
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    // Opening is what makes OpenAL Soft read its settings: file and variables must be in place
    // before it, and the file can go only afterwards.
    auto dev = OpenAlDevice::open(&error);
    std::filesystem::remove(conf, ec);
    ::unsetenv("ALSOFT_DRIVERS");
    if (dev && !std::filesystem::exists(o.waveFile, ec)) {
        // OpenAL had read its configuration before: this is some other output.
        error = "OpenAL was initialised before the wave writer was chosen";
        // Returning here destroys dev, which closes that other output; installAudio then falls
        // back to the null device.
        return nullptr;
    }
    return dev;
}

}  // namespace

AudioInstallation installAudio(Engine& engine, const AudioOptions& options) {
    std::shared_ptr<AudioDevice> device;
    AudioInstallation out;
    std::string error;
    if (options.output == AudioOptions::Output::Loopback) {
        if (auto d = OpenAlDevice::openLoopback(options.sampleRate, options.channels, &error)) {
            out.openal = d.get();
            device = std::move(d);
        }
    } else if (options.output == AudioOptions::Output::Default) {
        std::unique_ptr<OpenAlDevice> d =
            options.waveFile.empty() ? OpenAlDevice::open(&error) : openWaveWriter(options, error);
        if (d) {
            // Taken before the move empties d. It stays null when opening failed, and that is what
            // selects the null device below.
            out.openal = d.get();
            device = std::move(d);
        }
    }
    if (out.openal) {
        out.description = "sound: " + out.openal->name() + " at " +
                          std::to_string(out.openal->sampleRate()) + " Hz";
        if (!options.waveFile.empty()) out.description += " writing " + options.waveFile;
    } else {
        device = std::make_shared<NullAudioDevice>();
        out.description = options.output == AudioOptions::Output::Silent
                              ? "sound: off"
                              : "sound: off (" + error + ")";
    }
    if (auto* old = engine.service<AudioSystem>()) {
        // A second installation: the voices of the old device go with it.
        engine.removeSystem(old);
        // With voice at -1, a source that is still audible gets a voice on the new device at the
        // next endFrame; its play count differs from 0, so its clip starts there from the
        // beginning.
        engine.forEach<AudioSource>([](AudioSource& s) {
            s.voice = -1;
            s.devicePlayCount = 0;
            s.deviceStopped = true;
            s.deviceClip = nullptr;
        });
    }
    // The system holds only a reference to the device and the engine's list gets a raw pointer;
    // the two services registered below are what keep both objects alive.
    auto system = std::make_shared<AudioSystem>(*device);
    system->masterGain = options.masterGain;
    engine.setService<AudioDevice>(device);
    engine.setService<AudioSystem>(system);
    engine.addSystem(system.get());
    out.device = device.get();
    out.system = system.get();
    log::info(out.description);
    return out;
}

}  // namespace lap
