#include "platform/audio/synth/MusicSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/audio/synth/SynthKit.h"

namespace lap::synth {

namespace {

constexpr double kMenuBpm = 96, kRaceBpm = 132;
constexpr int kMenuBars = 8, kRaceBars = 36;

// Whole bars of whole samples, so a phrase tiles a longer loop exactly.
size_t loopSamples(int rate, double bpm, int bars) {
    return size_t(bars) * size_t(std::llround(4 * 60.0 / bpm * rate));
}

// A loop under construction: a dry bus and an echo send, both circular, and the notes
// already rendered (a note played again is mixed from its first rendering).
struct Loop {
    int rate;
    double bpm;
    std::vector<float> dry, echo;
    std::map<std::tuple<char, double, int64_t, float>, std::vector<float>> notes;
    std::map<std::tuple<int, int, int, int64_t, float>, std::vector<float>> pads;
    Loop(int r, double b, int bars) : rate(r), bpm(b) {
        size_t n = loopSamples(r, b, bars);
        dry.assign(n, 0.0f);
        echo.assign(n, 0.0f);
    }
    int64_t at(double beats) const { return std::llround(beats * 60.0 / bpm * rate); }
    int64_t span(double beats) const { return at(beats); }
};

void place(std::vector<float>& bus, const std::vector<float>& sound, int64_t start, float gain) {
    for (size_t i = 0; i < sound.size(); ++i) addWrapped(bus, start + int64_t(i), gain * sound[i]);
}

template <class Render>
const std::vector<float>& note(Loop& L, char instrument, double midi, int64_t hold, float shade,
                               Render render) {
    auto key = std::make_tuple(instrument, midi, hold, shade);
    auto it = L.notes.find(key);
    if (it == L.notes.end()) it = L.notes.emplace(key, render()).first;
    return it->second;
}

// Electric piano: two-operator FM whose brightness dies away faster than its body; the
// harder it is struck, the brighter.
std::vector<float> renderKeys(int rate, double midi, int64_t hold, float vel) {
    const double inc = noteHz(midi) / rate;
    const int64_t release = int64_t(0.08 * rate), attack = int64_t(0.002 * rate);
    const float bodyFall = float(std::exp(-1.0 / (1.1 * rate))),
                brightFall = float(std::exp(-1.0 / (0.25 * rate)));
    float body = 0.22f, bright = float(vel * 1.3 / kTau);
    const float brightFloor = float(vel * 0.25 / kTau);
    std::vector<float> out(size_t(hold + release));
    double phase = 0;
    for (int64_t i = 0; i < hold + release; ++i) {
        float env = body;
        if (i < attack) env *= float(i) / float(attack);
        if (i >= hold) env *= float(1.0 - double(i - hold) / release);
        float mod = sinTurns(phase);
        out[size_t(i)] = env * (sinTurns(phase + (bright + brightFloor) * mod) + 0.12f * mod);
        body *= bodyFall;
        bright *= brightFall;
        phase += inc;
        if (phase >= 1) phase -= 1;
    }
    return out;
}

void keys(Loop& L, double midi, double beat, double beats, float vel) {
    int64_t hold = L.span(beats);
    place(L.dry, note(L, 'k', midi, hold, vel, [&] { return renderKeys(L.rate, midi, hold, vel); }),
          L.at(beat), vel);
}

// Bass: a saw and a sine at the same pitch, through a gentle resonant low-pass.
std::vector<float> renderBass(int rate, double midi, int64_t hold, float cutoff) {
    const double inc = noteHz(midi) / rate;
    const int64_t release = int64_t(0.03 * rate), attack = int64_t(0.004 * rate);
    const float fall = float(std::exp(-1.0 / (0.12 * rate)));
    Biquad lp = Biquad::lowpass(cutoff, 1.1, rate);
    std::vector<float> out(size_t(hold + release));
    double p = 0;
    float punch = 0.25f;
    for (int64_t i = 0; i < hold + release; ++i) {
        p += inc;
        if (p >= 1) p -= 1;
        float env = 0.75f + punch;
        if (i < attack) env *= float(i) / float(attack);
        if (i >= hold) env *= float(1.0 - double(i - hold) / release);
        out[size_t(i)] = 0.32f * env * (lp.process(0.6f * sawBlep(p, inc)) + 0.7f * sinTurns(p));
        punch *= fall;
    }
    return out;
}

void bass(Loop& L, double midi, double beat, double beats, float vel, float cutoff = 700) {
    int64_t hold = L.span(beats);
    place(L.dry,
          note(L, 'b', midi, hold, cutoff, [&] { return renderBass(L.rate, midi, hold, cutoff); }),
          L.at(beat), vel);
}

// Pluck: a soft square-saw blend with a quick decay, partly into the echo.
std::vector<float> renderPluck(int rate, double midi, float decay) {
    const double inc = noteHz(midi) / rate;
    const int64_t length = int64_t(decay * 4.5 * rate),
                  attack = int64_t(0.002 * rate);  // to -39 dB
    const float fall = float(std::exp(-1.0 / (decay * rate)));
    OnePole lp = OnePole::lowpass(2600, rate);
    std::vector<float> out(static_cast<size_t>(length));
    double p = 0;
    float env0 = 0.16f;
    for (int64_t i = 0; i < length; ++i) {
        p += inc;
        if (p >= 1) p -= 1;
        float env = env0;
        if (i < attack) env *= float(i) / float(attack);
        if (i > length - 64) env *= float(length - i) / 64.0f;
        out[size_t(i)] = env * lp.process(0.5f * squareBlep(p, inc) + 0.5f * sawBlep(p, inc));
        env0 *= fall;
    }
    return out;
}

void pluck(Loop& L, double midi, double beat, float vel, float decay = 0.16f) {
    const auto& s = note(L, 'p', midi, 0, decay, [&] { return renderPluck(L.rate, midi, decay); });
    place(L.dry, s, L.at(beat), vel);
    place(L.echo, s, L.at(beat), 0.6f * vel);
}

// Lead: two detuned saws and a square an octave down, a low-pass that opens on each note
// and closes as it sustains, and vibrato that comes in late on long notes.
std::vector<float> renderLead(int rate, double midi, int64_t hold, float bright) {
    const double hz = noteHz(midi);
    const int64_t release = int64_t(0.09 * rate), attack = int64_t(0.008 * rate);
    std::vector<float> out(size_t(hold + release));
    double p1 = 0, p2 = 0.31, p3 = 0.62;
    OnePole lp = OnePole::lowpass(1800, rate);
    for (int64_t i = 0; i < hold + release; ++i) {
        double t = double(i) / rate;
        double vib =
            t > 0.25 ? 0.004 * std::min(1.0, (t - 0.25) / 0.3) * std::sin(kTau * 5.5 * t) : 0.0;
        double inc = hz * (1 + vib) / rate;
        p1 += inc * 1.003;
        p2 += inc * 0.997;
        p3 += inc * 0.5;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        p3 -= std::floor(p3);
        float open = float(0.08 + bright * 0.3 * std::exp(-t / 0.18));
        lp.a = open;
        float env = 0.11f;
        if (i < attack) env *= float(i) / float(attack);
        if (i >= hold) env *= float(1.0 - double(i - hold) / release);
        out[size_t(i)] = env * lp.process(sawBlep(p1, inc) + sawBlep(p2, inc) +
                                          0.5f * squareBlep(p3, inc * 0.5));
    }
    return out;
}

void lead(Loop& L, double midi, double beat, double beats, float vel) {
    int64_t hold = L.span(beats);
    const auto& s =
        note(L, 'l', midi, hold, 1.0f, [&] { return renderLead(L.rate, midi, hold, 1.0f); });
    place(L.dry, s, L.at(beat), vel);
    place(L.echo, s, L.at(beat), 0.35f * vel);
}

// Pad: each note two detuned band-limited saws; the chord filtered twice as one, slow in
// and out.
void pad(Loop& L, const int* notes, int count, int transpose, double beat, double beats,
         float level) {
    const int64_t start = L.at(beat), hold = L.span(beats);
    const int voices = std::min(count, 4) * 2;
    auto key = std::make_tuple(notes[0] + transpose, count > 1 ? notes[1] : 0,
                               count > 2 ? notes[2] : 0, hold, level);
    auto it = L.pads.find(key);
    if (it == L.pads.end()) {
        // A chord held again is mixed from its first rendering.
        const int64_t attack = int64_t(0.35 * L.rate), release = int64_t(0.6 * L.rate);
        OnePole a = OnePole::lowpass(1300, L.rate), b = OnePole::lowpass(1300, L.rate);
        double phase[8] = {}, inc[8] = {};
        for (int k = 0; k < voices; ++k) {
            inc[k] = noteHz(notes[k / 2] + transpose) * (k % 2 ? 0.996 : 1.004) / L.rate;
            phase[k] = 0.37 * k - std::floor(0.37 * k);
        }
        std::vector<float> out(size_t(hold + release));
        for (int64_t i = 0; i < hold + release; ++i) {
            float sum = 0;
            for (int k = 0; k < voices; ++k) {
                phase[k] += inc[k];
                if (phase[k] >= 1) phase[k] -= 1;
                sum += sawBlep(phase[k], inc[k]);
            }
            float env = i < attack ? float(i) / float(attack) : 1.0f;
            if (i >= hold) env *= float(1.0 - double(i - hold) / release);
            out[size_t(i)] = level * env * b.process(a.process(sum));
        }
        it = L.pads.emplace(key, std::move(out)).first;
    }
    place(L.dry, it->second, start, 1.0f);
}

// Drum one-shots, rendered once per loop and mixed at each hit.
struct Drums {
    std::vector<float> kick, snare, hat, openHat;
    explicit Drums(int rate, float kickPunch) {
        Rng rng(2024);
        kick.resize(size_t(0.4 * rate));
        double ph = 0;
        for (size_t i = 0; i < kick.size(); ++i) {
            double t = double(i) / rate;
            ph += (48 + 110 * std::exp(-t / 0.035)) / rate;
            float click = kickPunch * float(std::exp(-t / 0.003)) * rng.bipolar() * 0.3f;
            kick[i] = (sinTurns(ph) * float(std::exp(-t / 0.16)) + click) *
                      std::min(1.0f, float(t / 0.001));
        }
        snare.resize(size_t(0.3 * rate));
        Biquad sb = Biquad::bandpass(1900, 0.7, rate);
        double sp = 0;
        for (size_t i = 0; i < snare.size(); ++i) {
            double t = double(i) / rate;
            sp += 190.0 / rate;
            float tone = sinTurns(sp) * float(std::exp(-t / 0.05));
            float noise = sb.process(rng.bipolar()) * float(std::exp(-t / 0.09));
            snare[i] = (0.5f * tone + 1.3f * noise) * std::min(1.0f, float(t / 0.001));
        }
        auto makeHat = [&](std::vector<float>& h, double seconds, double decay) {
            h.resize(size_t(seconds * rate));
            Biquad hp = Biquad::highpass(7000, 0.7, rate);
            Biquad tone = Biquad::bandpass(9500, 1.5, rate);
            for (size_t i = 0; i < h.size(); ++i) {
                double t = double(i) / rate;
                float n = hp.process(rng.bipolar());
                h[i] = (0.6f * n + 0.4f * tone.process(n)) * float(std::exp(-t / decay)) *
                       std::min(1.0f, float(t / 0.0005));
            }
        };
        makeHat(hat, 0.08, 0.012);
        makeHat(openHat, 0.3, 0.07);
        // Every one-shot ends at silence.
        for (auto* s : {&kick, &snare, &hat, &openHat})
            for (size_t k = 0; k < 64 && k < s->size(); ++k)
                (*s)[s->size() - 1 - k] *= float(k) / 64.0f;
    }
};

void hit(Loop& L, const std::vector<float>& sample, double beat, float gain) {
    place(L.dry, sample, L.at(beat), gain);
}

// The echo bus comes back as three fading repeats, dulled, then everything is summed,
// gently saturated and levelled to `peakLevel`.
std::vector<float> mixdown(Loop& L, double echoBeats, float feedback, float peakLevel,
                           float lowCut = 0) {
    const int64_t d = L.span(echoBeats);
    const int64_t n = int64_t(L.dry.size());
    OnePole dull = OnePole::lowpass(2200, L.rate);
    const float g1 = feedback, g2 = g1 * feedback, g3 = g2 * feedback;
    // Each repeat is the echo bus read `d` samples further back round the loop.
    auto back = [n](int64_t i) {
        while (i < 0) i += n;
        return size_t(i);
    };
    std::vector<float> wet(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        wet[size_t(i)] =
            g1 * L.echo[back(i - d)] + g2 * L.echo[back(i - 2 * d)] + g3 * L.echo[back(i - 3 * d)];
    filterLoop(wet, dull, settleSamples(L.rate));
    std::vector<float> out(L.dry.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = L.dry[i] + wet[i];
    Biquad rumble = Biquad::highpass(30, 0.707, L.rate);
    filterLoop(out, rumble, settleSamples(L.rate));
    if (lowCut > 0) {
        // A low shelf: part of what lies under 200 Hz taken away, so bass and kick sit
        // with the rest instead of over it on a phone or a laptop.
        std::vector<float> lows(out);
        Biquad lp = Biquad::lowpass(200, 0.6, L.rate);
        filterLoop(lows, lp, settleSamples(L.rate));
        for (size_t i = 0; i < out.size(); ++i) out[i] -= lowCut * lows[i];
    }
    float p = peak(out);
    for (float& x : out) {
        float y = x / p * 1.2f;
        x = y / (1.0f + 0.25f * std::abs(y));  // soft knee on the loudest hits only
    }
    p = peak(out);
    for (float& x : out) x *= peakLevel / p;
    return out;
}

}  // namespace

double menuMusicSeconds() {
    return kMenuBars * 4 * 60.0 / kMenuBpm;
}
double raceMusicSeconds() {
    return kRaceBars * 4 * 60.0 / kRaceBpm;
}
size_t menuMusicSamples(int rate) {
    return loopSamples(rate, kMenuBpm, kMenuBars);
}
size_t raceMusicSamples(int rate) {
    return loopSamples(rate, kRaceBpm, kRaceBars);
}

std::vector<float> synthMenuMusic(int rate) {
    Loop L(rate, kMenuBpm, kMenuBars);
    // Dmaj7, Bm7, Gmaj7, A: voiced close around middle C so the chords move by steps.
    const std::array<std::array<int, 4>, 4> chords = {
        {{62, 66, 69, 73}, {59, 62, 66, 69}, {59, 62, 66, 67}, {57, 61, 64, 69}}};
    const std::array<int, 4> roots = {38, 35, 31, 33};
    // The second time round the keys sing a tune over the chords: (note, beat, beats).
    struct Note {
        int midi;
        double beat, beats;
    };
    const std::vector<Note> tune[4] = {{{78, 0, 1.5}, {76, 1.5, 0.5}, {74, 2, 1}, {69, 3, 1}},
                                       {{71, 0, 1.5}, {73, 1.5, 0.5}, {74, 2, 2}},
                                       {{71, 0, 1}, {74, 1, 1}, {79, 2, 1.5}, {78, 3.5, 0.5}},
                                       {{76, 0, 2}, {73, 2, 1}, {69, 3, 1}}};
    Drums drums(rate, 0.3f);
    for (int bar = 0; bar < kMenuBars; ++bar) {
        const double b = bar * 4.0;
        const bool second = bar >= 4;
        const auto& c = chords[size_t(bar % 4)];
        pad(L, c.data(), 3, -12, b, 4.0, 0.04f);  // the keys carry the seventh
        // Keys: a long chord on the one, short answers on the and-of-two and on four.
        for (int k = 0; k < 4; ++k) {
            keys(L, c[size_t(k)], b, 1.4, (0.9f - 0.05f * k) * (second ? 0.75f : 1.0f));
            keys(L, c[size_t(k)], b + 1.5, 0.45, 0.6f);
            keys(L, c[size_t(k)], b + 3.0, 0.8, second ? 0.5f : 0.65f);
        }
        if (second)
            for (const Note& n : tune[bar % 4]) keys(L, n.midi, b + n.beat, n.beats * 0.9, 0.95f);
        // Bass: root, a passing fifth, root again.
        const int r = roots[size_t(bar % 4)];
        bass(L, r, b, 1.4, 1.0f, 500);
        bass(L, r, b + 1.5, 0.45, 0.8f, 500);
        bass(L, r + 7, b + 2.5, 0.45, 0.75f, 500);
        bass(L, r + 12, b + 3.0, 0.9, 0.8f, 500);
        // A bell-like arpeggio, in and out of the echo.
        const int arp[8] = {0, 2, 1, 3, 2, 1, 3, 2};
        for (int s = 0; s < 8; ++s)
            pluck(L, c[size_t(arp[s])] + 12, b + s * 0.5,
                  (s % 2 ? 0.45f : 0.6f) * (second ? 0.7f : 1.0f), 0.12);
        // Drums, soft: kick on one and on the and-of-two, rim-like snare on two and four.
        hit(L, drums.kick, b, 0.55f);
        hit(L, drums.kick, b + 2.5, 0.45f);
        hit(L, drums.snare, b + 1, 0.22f);
        hit(L, drums.snare, b + 3, 0.22f);
        for (int s = 0; s < 8; ++s) hit(L, drums.hat, b + s * 0.5, s % 2 ? 0.12f : 0.2f);
        if (second && bar % 2 == 1) hit(L, drums.openHat, b + 3.5, 0.1f);
    }
    return mixdown(L, 0.75, 0.35f, 0.85f, 0.55f);
}

namespace {

// The race piece, bar by bar. 36 bars: a groove (8), the tune (8), a bridge on other chords
// (8), a break that builds back (4) and the tune again (8), which leads round into the
// groove.
using RaceChord = std::array<int, 3>;
struct RaceNote {
    int midi;
    double beat, beats;
};
enum class RaceStyle { Full, Half, Bare, Build };

// Where a bar stands in the piece and what it plays over.
struct RaceBar {
    int bar;
    double b;  // its first beat
    bool inBridge, inBreak, tune;
    RaceStyle style;
    const RaceChord* chord;
    int root;
};

RaceBar raceBar(int bar) {
    // Em, C, G, D; the bridge Am, F, C, G. Bass roots sit in the second octave, above the
    // boom a small speaker cannot carry anyway.
    static const std::array<RaceChord, 4> verse = {
        {{64, 67, 71}, {64, 67, 72}, {62, 67, 71}, {62, 66, 69}}};
    static const std::array<int, 4> verseRoots = {40, 48, 43, 50};
    static const std::array<RaceChord, 4> bridge = {
        {{60, 64, 69}, {60, 65, 69}, {60, 64, 67}, {62, 67, 71}}};
    static const std::array<int, 4> bridgeRoots = {45, 41, 48, 43};
    RaceBar r;
    r.bar = bar;
    r.b = bar * 4.0;
    r.inBridge = bar >= 16 && bar < 24;
    r.inBreak = bar >= 24 && bar < 28;
    r.tune = (bar >= 8 && bar < 16) || bar >= 28;
    r.style = r.inBridge  ? RaceStyle::Half
              : r.inBreak ? (bar < 26 ? RaceStyle::Bare : RaceStyle::Build)
                          : RaceStyle::Full;
    r.chord = r.inBridge ? &bridge[size_t(bar % 4)] : &verse[size_t(bar % 4)];
    r.root = r.inBridge ? bridgeRoots[size_t(bar % 4)] : verseRoots[size_t(bar % 4)];
    return r;
}

void raceBass(Loop& L, const RaceBar& r) {
    const double b = r.b;
    if (r.style == RaceStyle::Full || r.style == RaceStyle::Build)
        for (int e = 0; e < 8; ++e) {
            int n = (e == 3 || e == 7) ? r.root + 12 : r.root;
            bass(L, n, b + e * 0.5, 0.38,
                 (e % 2 ? 0.7f : 0.85f) * (r.style == RaceStyle::Build ? 0.7f : 1.0f), 900);
        }
    else if (r.style == RaceStyle::Half) {
        bass(L, r.root, b, 1.8, 1.0f, 700);
        bass(L, r.root + 7, b + 2, 0.9, 0.8f, 700);
        bass(L, r.root + 12, b + 3, 0.9, 0.8f, 700);
    }
}

void raceDrums(Loop& L, const Drums& drums, const RaceBar& r) {
    const double b = r.b;
    if (r.style == RaceStyle::Full) {
        for (int q = 0; q < 4; ++q) hit(L, drums.kick, b + q, 0.7f);
        hit(L, drums.snare, b + 1, 0.4f);
        hit(L, drums.snare, b + 3, 0.4f);
        if (r.bar % 4 == 3) {  // a small fill into the next phrase
            hit(L, drums.snare, b + 3.5, 0.25f);
            hit(L, drums.snare, b + 3.75, 0.3f);
        }
        for (int q = 0; q < 4; ++q) hit(L, drums.openHat, b + q + 0.5, 0.14f);
        for (int s = 0; s < 16; ++s)
            if (s % 4 != 2) hit(L, drums.hat, b + s * 0.25, s % 2 ? 0.07f : 0.11f);
    } else if (r.style == RaceStyle::Half) {
        hit(L, drums.kick, b, 0.7f);
        hit(L, drums.kick, b + 2.5, 0.55f);
        hit(L, drums.snare, b + 2, 0.42f);
        for (int e = 0; e < 8; ++e) hit(L, drums.hat, b + e * 0.5, e % 2 ? 0.08f : 0.12f);
        if (r.bar == 23) {
            hit(L, drums.snare, b + 3, 0.3f);
            hit(L, drums.snare, b + 3.5, 0.35f);
        }
    } else if (r.style == RaceStyle::Bare) {
        for (int e = 0; e < 8; ++e) hit(L, drums.hat, b + e * 0.5, e % 2 ? 0.05f : 0.08f);
    } else {
        // The build: the kick back on the beat, a snare roll growing through the last bar.
        for (int q = 0; q < 4; ++q) hit(L, drums.kick, b + q, 0.55f);
        for (int s = 0; s < 16; ++s)
            if (r.bar == 27 || s % 4 == 0)
                hit(L, drums.snare, b + s * 0.25,
                    0.1f + 0.25f * float(s) / 16.0f * (r.bar == 27 ? 1.0f : 0.4f));
    }
}

// Sixteenth arpeggio up and down the chord; an octave up in the second half of the groove
// and of the last tune; softer under the tune, in eighths in the bridge.
void raceArpeggio(Loop& L, const RaceBar& r) {
    const int shape[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3};
    const int lift = ((r.bar >= 4 && r.bar < 8) || r.bar >= 32) ? 12 : 0;
    const float arpLevel = r.tune ? 0.55f : r.inBreak ? 0.85f : 1.0f;
    for (int s = 0; s < 16; ++s) {
        if (r.inBridge && s % 2) continue;
        int i = shape[s];
        int note = (*r.chord)[size_t(i % 3)] + 12 * (i / 3) + lift;
        pluck(L, note, r.b + s * 0.25, arpLevel * (s % 4 == 0 ? 0.75f : 0.5f),
              r.inBridge ? 0.14f : 0.09f);
    }
}

void raceLead(Loop& L, const RaceBar& r) {
    static const std::vector<RaceNote> tuneA[4] = {
        {{71, 0, 1}, {67, 1, 0.5}, {69, 1.5, 0.5}, {71, 2, 1.5}, {76, 3.5, 0.5}},
        {{74, 0, 1}, {72, 1, 1}, {71, 2, 1}, {67, 3, 1}},
        {{69, 0, 0.5}, {71, 0.5, 0.5}, {74, 1, 1.5}, {71, 2.5, 0.5}, {69, 3, 1}},
        {{66, 0, 1.5}, {69, 1.5, 0.5}, {74, 2, 2}}};
    static const std::vector<RaceNote> endA = {{67, 0, 1}, {66, 1, 1}, {64, 2, 2}};
    static const std::vector<RaceNote> tuneB[4] = {{{72, 0, 2}, {71, 2, 1}, {69, 3, 1}},
                                                   {{69, 0, 3}, {72, 3, 1}},
                                                   {{76, 0, 2}, {74, 2, 1}, {72, 3, 1}},
                                                   {{71, 0, 3}, {74, 3, 1}}};
    const std::vector<RaceNote>* line = nullptr;
    if (r.tune) line = (r.bar % 8 == 7) ? &endA : &tuneA[size_t(r.bar % 4)];
    if (r.bar >= 20 && r.bar < 24) line = &tuneB[size_t(r.bar % 4)];
    if (line)
        for (const RaceNote& n : *line)
            lead(L, n.midi + (r.bar >= 32 ? 12 : 0), r.b + n.beat, n.beats * 0.92, 0.9f);
}

}  // namespace

std::vector<float> synthRaceMusic(int rate) {
    Loop L(rate, kRaceBpm, kRaceBars);
    Drums drums(rate, 1.0f);
    for (int bar = 0; bar < kRaceBars; ++bar) {
        const RaceBar r = raceBar(bar);
        pad(L, r.chord->data(), 3, 0, r.b, 4.0, r.inBreak ? 0.04f : r.inBridge ? 0.034f : 0.024f);
        raceBass(L, r);
        raceDrums(L, drums, r);
        raceArpeggio(L, r);
        raceLead(L, r);
    }
    return mixdown(L, 0.75, 0.3f, 0.55f, 0.85f);
}

}  // namespace lap::synth
