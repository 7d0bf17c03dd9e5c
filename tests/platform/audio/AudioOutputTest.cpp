/*
 * Plays generated sine tones through a small engine scene and checks what comes out, either in the
 * voice records of a null device or in samples rendered by an OpenAL loopback device. A test sets
 * clip, volume, pitch or play state on an AudioSource; the next host frame carries that state to
 * the source's device voice, so the tests run a frame before they look at the device. The null
 * device tests then compare gain, pitch, clip and play counts, while the loopback tests pull audio
 * with render() and judge it by loudness and zero crossings. What the source itself reports, such
 * as volume() or isPlaying(), is checked apart from what the device holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <numbers>

#include "platform/audio/AudioInstall.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/core/HeadlessHost.h"

using namespace lap;

namespace {

// Amplitude is a fraction of full scale, so 0.5 peaks near 16384. At 44100 Hz a 441 Hz tone has
// exactly 100 samples per period, which keeps the expected figures simple. Amplitudes above 1
// would not fit in int16_t.
AudioClipPtr sineClip(double hz, double seconds, double amplitude, int rate = 44100) {
    auto c = std::make_shared<AudioClip>();
    c->name = "sine";
    c->sampleRate = rate;
    c->samples.resize(size_t(seconds * rate));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = int16_t(std::lround(
            amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return c;
}

struct Measure {
    double rms = 0;
    double hz = 0;  // from the zero crossings
};

// Expects mono samples and at least one of them, since both results divide by the length. A sine
// crosses zero twice per period: about 441 crossings in 22050 samples at 44100 Hz give 441 / 2 /
// 0.5 = 441 Hz. The RMS is a fraction of full scale.
Measure measure(const std::vector<int16_t>& s, int rate) {
    Measure m;
    double sum = 0;
    int crossings = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        // Zero counts as positive, so a sample that lands on zero is not counted as two crossings
        // and pure silence measures 0 Hz. The test on i keeps s[i - 1] inside the vector.
        if (i && ((s[i - 1] < 0) != (s[i] < 0))) ++crossings;
    }
    m.rms = std::sqrt(sum / double(s.size())) / 32768.0;
    m.hz = crossings / 2.0 / (double(s.size()) / rate);
    return m;
}

// A scene with one looping source, sound through `options`.
struct AudioScene {
    // Must stay ahead of host, which is built from it. Members are destroyed in reverse order, so
    // the audio installation and the host go before the engine they work with.
    Engine engine;
    HeadlessHost host{engine};
    AudioInstallation audio;
    AudioSource* source = nullptr;
    SceneObject* object = nullptr;

    // Audio is installed before the scene loads, and the clip is set only once loading has created
    // the Speaker. Nothing plays until the test calls play().
    explicit AudioScene(AudioOptions options, AudioClipPtr clip, bool loop = true) {
        audio = installAudio(engine, options);
        engine.registerScene(
            {0, "Sound", [](Scene& s) { s.create("Speaker").addComponent<AudioSource>(); }, {}});
        engine.loadSceneNow(0);
        object = engine.find("Speaker");
        source = object->getComponent<AudioSource>();
        source->clip = std::move(clip);
        source->loop = loop;
    }
    // The buffer counts single samples, but the device is asked for frames, hence the division by
    // the channel count. In mono, 0.5 s at 44100 Hz is 22050 of both.
    std::vector<int16_t> render(double seconds) {
        std::vector<int16_t> out(size_t(seconds * audio.openal->sampleRate()) *
                                 size_t(audio.openal->channels()));
        audio.openal->render(out.data(), int(out.size() / size_t(audio.openal->channels())));
        return out;
    }
};

// One channel at the clips' own rate makes an output index a time: sample 22050 is half a second
// in.
AudioOptions loopback() {
    AudioOptions o;
    o.output = AudioOptions::Output::Loopback;
    o.channels = 1;
    o.sampleRate = 44100;
    return o;
}

}  // namespace

TEST(NullAudio, SourcesKeepTheSameStateWithOrWithoutADevice) {
    auto clip = sineClip(441, 1.0, 0.5);
    AudioOptions silent;
    silent.output = AudioOptions::Output::Silent;
    AudioScene withNull(silent, clip);
    ASSERT_TRUE(withNull.audio.silent());
    ASSERT_NE(withNull.engine.service<AudioDevice>(), nullptr);

    // The same scene with no sound installed at all.
    Engine bare;
    HeadlessHost bareHost(bare);
    bare.registerScene(
        {0, "Sound", [](Scene& s) { s.create("Speaker").addComponent<AudioSource>(); }, {}});
    bare.loadSceneNow(0);
    auto* bareSource = bare.find("Speaker")->getComponent<AudioSource>();
    bareSource->clip = clip;
    bareSource->loop = true;

    for (AudioSource* s : {withNull.source, bareSource}) {
        s->setVolume(1.5f);
        s->setPitch(0.5f);
        s->play();
    }
    // 90 frames at 60 per second are 1.5 s, and half speed turns them into 0.75 s of a one-second
    // clip, so the position has not wrapped yet.
    withNull.host.runFrames(90);
    bareHost.runFrames(90);
    for (AudioSource* s : {withNull.source, bareSource}) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->volume(), 1.5f);  // kept as set, clamped only at output
        EXPECT_FLOAT_EQ(s->outputVolume(), 1.0f);
        EXPECT_NEAR(s->playbackSeconds(), 0.75, 1e-3);  // 1.5 s at half speed
    }

    auto& dev = static_cast<NullAudioDevice&>(*withNull.audio.device);
    const auto* v = dev.voice(withNull.source->voice);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->playing);
    EXPECT_TRUE(v->loop);
    EXPECT_EQ(v->clip, clip);
    EXPECT_FLOAT_EQ(v->gain, 1.0f);
    EXPECT_FLOAT_EQ(v->pitch, 0.5f);
    // The voice is refreshed over 90 frames, yet only the one play() may start it.
    EXPECT_EQ(v->plays, 1);
}

TEST(NullAudio, DeviceFollowsStopsRestartsClipSwapsAndDeactivation) {
    AudioOptions silent;
    silent.output = AudioOptions::Output::Silent;
    AudioScene sc(silent, sineClip(441, 1.0, 0.5));
    auto& dev = static_cast<NullAudioDevice&>(*sc.audio.device);
    sc.source->play();
    sc.host.frame();
    // The voice number is there to read once a frame has run after play(). It is kept because the
    // checks below follow the same voice through each change.
    int voice = sc.source->voice;
    ASSERT_GE(voice, 0);

    sc.source->setPitch(-2);  // negative pitch is silence, never a reverse
    sc.source->setVolume(-1);
    sc.host.frame();
    EXPECT_FLOAT_EQ(dev.voice(voice)->pitch, 0);
    EXPECT_FLOAT_EQ(dev.voice(voice)->gain, 0);

    sc.source->play();  // a restart reaches the device once
    sc.host.frame();
    // The second frame shows that the restart is not sent again: the count goes from 1 to 2 and
    // stays there.
    sc.host.frame();
    EXPECT_EQ(dev.voice(voice)->plays, 2);

    auto other = sineClip(882, 0.5, 0.5);
    sc.source->clip = other;  // swapped while playing
    sc.host.frame();
    EXPECT_EQ(dev.voice(voice)->clip, other);
    EXPECT_EQ(dev.voice(voice)->plays, 3);

    sc.object->setActive(false);
    sc.host.frame();
    EXPECT_FALSE(dev.voice(voice)->playing);
    // Reactivating resumes the voice without another play(), because the source was never stopped.
    sc.object->setActive(true);
    sc.host.frame();
    EXPECT_TRUE(dev.voice(voice)->playing);

    sc.source->stop();
    sc.host.frame();
    EXPECT_FALSE(dev.voice(voice)->playing);

    // The source goes with its object, so neither pointer is used after this; the next frame gives
    // the voice back.
    sc.object->destroy();
    sc.host.frame();
    EXPECT_EQ(dev.liveVoices(), 0);
}

TEST(OpenAlLoopback, RendersALoopingClipWithTheSourcesGainAndPitch) {
    struct Case {
        float volume, pitch;
        double rms, hz;
    };
    // A 441 Hz sine at half of full scale has an RMS of 0.5 / sqrt 2.
    const double full = 0.5 / std::sqrt(2.0);
    // Full is about 0.354, so volume 0.25 should measure about 0.088. Pitch scales the frequency:
    // 441 Hz becomes 882 at pitch 2 and 220.5 at pitch 0.5.
    const Case cases[] = {
        {1.0f, 1.0f, full, 441}, {0.5f, 1.0f, full * 0.5, 441},
        {2.0f, 1.0f, full, 441},  // gain capped at 1
        {1.0f, 2.0f, full, 882}, {0.25f, 0.5f, full * 0.25, 220.5},
        {1.0f, 0.0f, 0.0, 0},  // pitch 0 holds the voice silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pitch " << c.pitch);
        // A clip of a tenth of a second: a second of output only sounds if it loops.
        AudioScene sc(loopback(), sineClip(441, 0.1, 0.5));
        ASSERT_FALSE(sc.audio.silent()) << sc.audio.description;
        sc.source->setVolume(c.volume);
        sc.source->setPitch(c.pitch);
        sc.source->play();
        sc.host.frame();
        auto out = sc.render(1.0);
        std::vector<int16_t> tail(out.begin() + 22050, out.end());  // the last half second
        Measure m = measure(tail, 44100);
        EXPECT_NEAR(m.rms, c.rms, 0.01);
        // The silent case has no frequency to compare, and its tolerance would be zero.
        if (c.hz > 0) {
            // The clip holds 44.1 periods, so each loop restarts a tenth of a period early and
            // gives 88 crossings per 0.1 s, about 440 Hz. The one percent margin covers that.
            EXPECT_NEAR(m.hz, c.hz, c.hz * 0.01);
        }
    }
}

TEST(OpenAlLoopback, AOneShotClipEndsAndAStoppedSourceFallsSilent) {
    AudioScene sc(loopback(), sineClip(441, 0.2, 0.5), /*loop=*/false);
    ASSERT_FALSE(sc.audio.silent());
    sc.source->play();
    sc.host.frame();
    auto out = sc.render(0.5);
    // The clip lasts 0.2 s: the first 0.1 s lies well inside it, and the part from 0.25 s on lies
    // past its end.
    std::vector<int16_t> first(out.begin(), out.begin() + 4410),
        after(out.begin() + 11025, out.end());
    EXPECT_GT(measure(first, 44100).rms, 0.3);
    EXPECT_LT(measure(after, 44100).rms, 1e-3);
    EXPECT_FALSE(sc.audio.openal->voicePlaying(sc.source->voice));

    sc.source->loop = true;
    sc.source->play();
    sc.host.frame();
    EXPECT_GT(measure(sc.render(0.3), 44100).rms, 0.3);
    // Pitch 0 silences a playing voice; the next refresh with pitch 1 brings it back.
    sc.source->setPitch(0);
    sc.host.frame();
    sc.render(0.05);  // gain changes fade in over one mixing update
    EXPECT_LT(measure(sc.render(0.2), 44100).rms, 1e-3);
    sc.source->setPitch(1);
    sc.host.frame();
    EXPECT_GT(measure(sc.render(0.2), 44100).rms, 0.3);
    sc.source->stop();
    sc.host.frame();
    auto silent = sc.render(0.1);
    std::vector<int16_t> late(silent.begin() + 441, silent.end());  // past any declick ramp
    EXPECT_LT(measure(late, 44100).rms, 1e-3);
    EXPECT_EQ(sc.audio.openal->uploadedClips(), 1u);  // one buffer per clip, reused
}

// A clip handed out before its samples are made plays them whole once made: the device
// waits for them (here the making runs when waited for, so a device that did not wait
// would find no samples and stay silent).
TEST(OpenAlLoopback, AClipStillBeingMadeIsWaitedForAndPlaysWhole) {
    auto late = std::make_shared<AudioClip>();
    late->name = "late";
    late->sampleRate = 44100;
    late->silentFrames = 22050;
    // Deferred work runs in the thread that first waits for it. The lambda holds a plain pointer
    // because a shared one would make the clip own itself through its own future; late keeps the
    // clip alive meanwhile.
    late->making = std::async(std::launch::deferred, [clip = late.get()] {
                       clip->samples = sineClip(441, 0.5, 0.5)->samples;
                   }).share();
    EXPECT_FALSE(late->samplesReady());
    EXPECT_FLOAT_EQ(late->lengthSeconds(), 0.5f);
    AudioScene sc(loopback(), late, /*loop=*/false);
    ASSERT_FALSE(sc.audio.silent());
    sc.source->play();
    sc.host.frame();
    EXPECT_TRUE(late->samplesReady());
    auto out = sc.render(0.4);
    // Drops the first 0.1 s. The render ends at 0.4 s, before the half-second clip does, so no
    // trailing silence lowers the RMS.
    Measure m = measure(std::vector<int16_t>(out.begin() + 4410, out.end()), 44100);
    EXPECT_NEAR(m.rms, 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(m.hz, 441, 5);
}

// Music fades: in when it starts, out when it stops, and a new clip crossfades with the
// old one on a second voice. The game reads the new state at once.
TEST(NullAudio, AFadingSourceRampsWhatIsHeardButNotWhatTheGameReads) {
    AudioOptions silent;
    silent.output = AudioOptions::Output::Silent;
    AudioScene sc(silent, sineClip(441, 1.0, 0.5));
    auto& dev = static_cast<NullAudioDevice&>(*sc.audio.device);
    sc.source->fadeSeconds = 0.5f;  // 30 frames at the headless 60 per second
    sc.source->setVolume(0.8f);
    sc.source->play();
    sc.host.frame();
    // Saved now because source->voice names another voice once the crossfade starts.
    const int first = sc.source->voice;
    ASSERT_GE(first, 0);
    EXPECT_NEAR(dev.voice(first)->gain, 0.8f / 30, 0.005f);
    // With the frame above this makes 15 of 30 steps, half of 0.8. The 20 after it run past the
    // end of the fade, where the gain must hold.
    sc.host.runFrames(14);
    EXPECT_NEAR(dev.voice(first)->gain, 0.4f, 0.01f);
    sc.host.runFrames(20);
    EXPECT_FLOAT_EQ(dev.voice(first)->gain, 0.8f);

    auto other = sineClip(882, 1.0, 0.5);
    sc.source->clip = other;
    sc.source->play();
    // One step into the crossfade the old voice is near 0.8 * 29 / 30 = 0.77 and the new one near
    // 0.8 / 30 = 0.03.
    sc.host.frame();
    const int second = sc.source->voice;
    ASSERT_NE(second, first);
    EXPECT_EQ(dev.voice(second)->clip, other);
    EXPECT_TRUE(dev.voice(first)->playing) << "the old clip fades out beneath";
    EXPECT_GT(dev.voice(first)->gain, 0.7f);
    EXPECT_LT(dev.voice(second)->gain, 0.1f);
    // 32 frames in all, past the 30 of the fade, so the old voice has been released and only the
    // new one is left.
    sc.host.runFrames(31);
    EXPECT_EQ(dev.liveVoices(), 1);
    EXPECT_FLOAT_EQ(dev.voice(second)->gain, 0.8f);

    sc.source->stop();
    // Checked before any frame runs: the source reads as stopped at once, while its voice sounds
    // on until the fade is over.
    EXPECT_FALSE(sc.source->isPlaying());
    sc.host.frame();
    EXPECT_TRUE(dev.voice(second)->playing);
    EXPECT_NEAR(dev.voice(second)->gain, 0.8f * 29 / 30, 0.01f);
    sc.host.runFrames(30);
    EXPECT_FALSE(dev.voice(second)->playing);

    // Without a fade the source cuts as before.
    sc.source->fadeSeconds = 0;
    sc.source->play();
    sc.host.frame();
    EXPECT_FLOAT_EQ(dev.voice(sc.source->voice)->gain, 0.8f);
}

TEST(NullAudio, MusicAndEffectsFollowTheirOwnVolumeUnderTheMasterGain) {
    AudioOptions silent;
    silent.output = AudioOptions::Output::Silent;
    AudioScene sc(silent, sineClip(441, 1.0, 0.5));
    auto& dev = static_cast<NullAudioDevice&>(*sc.audio.device);
    SceneObject& other = sc.engine.createObject("Music");
    AudioSource& music = other.addComponent<AudioSource>();
    music.clip = sineClip(220, 1.0, 0.5);
    music.loop = true;
    // Puts this source under musicGain; the Speaker, left at the default, follows effectsGain.
    music.music = true;
    sc.source->setVolume(0.8f);
    music.setVolume(0.5f);
    sc.source->play();
    music.play();
    sc.audio.system->musicGain = 0.3f;
    sc.audio.system->effectsGain = 0.6f;
    sc.audio.system->masterGain = 0.5f;
    // The gains multiply: 0.8 * 0.6 * 0.5 = 0.24 for the effect and 0.5 * 0.3 * 0.5 = 0.075 for
    // the music.
    sc.host.frame();
    EXPECT_FLOAT_EQ(dev.voice(sc.source->voice)->gain, 0.8f * 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(dev.voice(music.voice)->gain, 0.5f * 0.3f * 0.5f);
    sc.audio.system->musicGain = 0;
    sc.audio.system->effectsGain = 1;
    sc.audio.system->masterGain = 1;
    // Changed gains reach voices that are already playing on the next frame, with no new play().
    sc.host.frame();
    EXPECT_FLOAT_EQ(dev.voice(sc.source->voice)->gain, 0.8f);
    EXPECT_FLOAT_EQ(dev.voice(music.voice)->gain, 0.0f);
    EXPECT_FLOAT_EQ(music.volume(), 0.5f) << "what the game reads stays its own";
}
