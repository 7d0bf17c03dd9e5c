#pragma once
// Every sound the game plays, synthesised at start-up (nothing recorded is shipped) and
// handed out by name:
//   "engine_00" .. "engine_15"  the player car's engine layers, each a seamless loop of
//                               the engine held at its band's speed (layer 0: idle)
//   "ralenti", "maxSpeed"       an opponent's engine at idle and at full speed (loops)
//   "countdown", "shot"         the countdown beep and the start signal (one-shots)
//   "mainMusic", "gameMusic"    menu and race music (seamless loops)
// Scene assembly takes the clips from the SoundBank service; the same name always gives
// the same clip object, so comparing clips (is the music already this one?) works.
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace lap {

class Engine;

namespace sounds {
inline constexpr int kEngineLayerCount = 16;
inline constexpr std::string_view kRalenti = "ralenti";
inline constexpr std::string_view kMaxSpeed = "maxSpeed";
inline constexpr std::string_view kCountdown = "countdown";
inline constexpr std::string_view kShot = "shot";
inline constexpr std::string_view kMainMusic = "mainMusic";
inline constexpr std::string_view kGameMusic = "gameMusic";
// "engine_00" .. "engine_15".
std::string engineLayer(int layer);
}  // namespace sounds

class SoundBank {
public:
    struct Options {
        int engineRate = 22050;  // engine layers and opponents
        int effectRate = 32000;  // beep and start signal
        int musicRate = 32000;
        // Loudness of the music as the player hears it (integrated, LUFS), and the volume
        // the menus play theirs at (menu::kMenuMusicVolume): the menu piece is made
        // louder by that much, so menu and race music come out alike. The race music plays
        // at full volume, and the engine at cruising speed sits at the same loudness.
        double musicLufs = -23.0;
        float menuMusicVolume = 0.35f;
        // The countdown's beeps and the start signal, as loud as they come (the meter's
        // momentary loudness) at the volumes the race plays them at: the beeps stand
        // clearly over the quiet music and idling engines of the grid, about as loud as
        // the race that follows, and the start signal a little over that race.
        double countdownLufs = -21.0;
        double shotLufs = -19.0;
        float shotVolume = 0.7f;
        // The race music, the longest clip to make, is made after synthesise() returns,
        // on a thread of its own once the menu music is done: the game's start does not
        // wait for it, and the race music is first played well after. Its clip is there
        // from the start with its length; its samples once AudioClip::waitForSamples()
        // (or waitUntilMade()) returns, which playing it on a device does first.
        bool raceMusicLater = false;
        // False where nothing will be heard (no sound output): each clip keeps its name,
        // rate and exact length, so sources loop and end as they would, but holds no
        // samples and costs nothing to make.
        bool synthesise = true;
    };

    static std::shared_ptr<SoundBank> synthesise(const Options& options);
    static std::shared_ptr<SoundBank> synthesise() { return synthesise(Options{}); }
    SoundBank() = default;
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;
    ~SoundBank();  // waits for a clip still being made

    // Null for a name the bank does not have.
    AudioClipPtr clip(std::string_view name) const;
    // Throws MissingCollaborator for a name the bank does not have.
    AudioClipPtr require(std::string_view name) const;
    std::vector<std::string> names() const;
    // What synthesise() took (not what it left to make afterwards on its thread).
    double synthesisMilliseconds() const { return millis_; }
    // Returns once every clip has its samples.
    void waitUntilMade() const;

    // The firing rate (firings per second, two per crank turn) each engine layer is held
    // at. Along an exponential rev curve from a 900 rpm idle, fitted so that, with the
    // car's default rpm tables, each layer sounds at the curve's pitch where it is
    // loudest: the pitch ramps of neighbouring bands then meet as closely as they can.
    static const std::array<double, sounds::kEngineLayerCount>& engineLayerFiringHz();

private:
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    double millis_ = 0;
    std::thread later_;  // making the clips left after start-up
};

// Synthesises the bank and registers it as the SoundBank service of `engine`.
SoundBank& installSoundBank(Engine& engine, const SoundBank::Options& options = {});

}  // namespace lap
