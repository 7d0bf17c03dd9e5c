#pragma once
// Puts sound into an engine: picks the output, registers it as the AudioDevice service
// and adds the AudioSystem that mirrors every audio source onto it once per frame.
//
//   Default   the system's sound output; where there is none (no sound card), the game
//             runs silently on a NullAudioDevice with exactly the same source state.
//   Silent    the NullAudioDevice (headless runs).
//   Loopback  an OpenAL loopback device that renders only when asked (tests, tools).
// With `waveFile` set, Default writes what the game plays to that WAV file in real time
// instead (OpenAL Soft's wave writer); the file is complete once the engine is destroyed.
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"

namespace lap {

class OpenAlDevice;

struct AudioOptions {
    enum class Output { Default, Silent, Loopback };
    Output output = Output::Default;
    std::string waveFile;
    int sampleRate = 44100;  // wave writer and loopback
    int channels = 2;        // wave writer and loopback: 1 or 2
    float masterGain = 1.0f;
};

struct AudioInstallation {
    AudioDevice* device = nullptr;   // always set after installAudio
    AudioSystem* system = nullptr;   // always set after installAudio
    OpenAlDevice* openal = nullptr;  // null when running silently
    std::string description;         // one line for the log: what plays the sound
    bool silent() const { return openal == nullptr; }
};

// The engine keeps the device and the system (as services) until it is destroyed.
// The wave writer must be chosen before anything else in the process touches OpenAL:
// OpenAL Soft reads its configuration once.
AudioInstallation installAudio(Engine& engine, const AudioOptions& options = {});

// Writes the OpenAL Soft configuration that selects the wave writer into `confPath`.
// False (with `error`) when the output path cannot be used safely.
bool writeWaveWriterConfig(const std::string& confPath, const std::string& waveFile, int sampleRate,
                           int channels, std::string& error);

}  // namespace lap
