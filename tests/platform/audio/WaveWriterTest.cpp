#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/synth/Analysis.h"
#include "platform/audio/synth/SynthKit.h"

extern char** environ;

using namespace lap;

// OpenAL Soft reads its configuration once per process, so the wave writer is tried in
// a process of its own: the sound check plays an engine layer into it for 0.4 s of real
// time (the writer cannot go faster).
TEST(WaveWriter, WritesWhatThePlayedSourceSounds) {
    auto dir = std::filesystem::temp_directory_path() /
               ("lapline-wave-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string out = (dir / "played.wav").string();
    std::string tool = LAPLINE_SOUNDCHECK;
    std::vector<std::string> args = {tool,        "--wave",    out,  "--clip",
                                     "engine_05", "--seconds", "0.4"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    WavData wav;
    std::string error;
    ASSERT_TRUE(readWav(out, wav, error)) << error;
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.channels, 1);
    double seconds = double(wav.samples.size()) / wav.sampleRate;
    EXPECT_GT(seconds, 0.25);
    EXPECT_LT(seconds, 1.0);
    std::vector<float> x = synth::toFloats(wav.samples);
    EXPECT_GT(synth::rms(x), 0.03);
    std::vector<float> tail(x.begin() + long(x.size() / 3), x.end());
    double expected = SoundBank::engineLayerFiringHz()[5];
    EXPECT_NEAR(synth::fundamentalHz(tail, wav.sampleRate, 20, 400), expected, expected * 0.03);
    std::filesystem::remove_all(dir);
}
