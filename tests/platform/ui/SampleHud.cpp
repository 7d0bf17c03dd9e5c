/*
 * Paints a race scene into a texture on the CPU and builds a racing HUD with fixed sample values
 * over it, for the interface tests. The caller passes the painted texture, or another one, to the
 * HUD builder, which shows it on a canvas sorted below the HUD's own. Small helpers create an
 * object with its rectangle first and then add images, text or buttons to it. The objects are
 * created in the engine; the returned struct just points at the buttons, so it must not be used
 * after they are gone.
 */
#include "SampleHud.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace lap::uitest {

namespace {

// Eased step from 0 at e0 to 1 at e1, flat at both ends: smooth(20, 140, 80) has t = 0.5 and
// returns 0.5. The two edges must differ, or the division has a zero divisor.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// t is not clamped: 0 gives a, 1 gives b, and values outside that range overshoot.
Vec3 mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Row 0 is the top of the picture, and each pixel is four bytes, RGBA. The result depends only on
// the size, so repeated runs paint the same scene.
TexturePtr paintRaceView(int W, int H) {
    auto tex = std::make_shared<Texture>();
    tex->width = W;
    tex->height = H;
    tex->rgba.resize(size_t(W) * size_t(H) * 4);
    const float horizon = 0.42f * float(H);
    const float vx = 0.52f * float(W);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float fx = float(x), fy = float(y);
            Vec3 c;
            if (fy < horizon) {
                // Sky: deep blue overhead to a warm haze at the horizon, a low sun.
                float t = fy / horizon;
                // The power holds the blue longer: halfway down the sky the haze has a share of
                // only about 0.22.
                c = mix(Vec3(0.22f, 0.45f, 0.82f), Vec3(0.93f, 0.78f, 0.62f), std::pow(t, 2.2f));
                float sun = std::hypot(fx - 0.78f * float(W), fy - 0.30f * float(H));
                // Within 20 pixels of the centre the sun covers 90% of the sky colour, fading to
                // nothing at 140. These radii are in pixels and do not grow with the picture.
                c = mix(c, Vec3(1.0f, 0.95f, 0.8f), 0.9f * (1 - smooth(20, 140, sun)));
                // Two ranges of hills.
                float far =
                    horizon - 55 - 35 * std::sin(fx * 0.006f + 1.3f) - 18 * std::sin(fx * 0.017f);
                // The nearer ridge lies 22 pixels above the horizon and swings by up to 28, so in
                // places it sinks below the horizon and no hill shows there.
                float near =
                    horizon - 22 - 20 * std::sin(fx * 0.011f + 4.0f) - 8 * std::sin(fx * 0.031f);
                // A larger fy is lower down, so this is the area under the ridge. A quarter of the
                // sky shows through to make the range look distant; the near hills are painted
                // afterwards and cover it.
                if (fy > far) c = mix(Vec3(0.45f, 0.55f, 0.68f), c, 0.25f);
                if (fy > near)
                    c = Vec3(0.24f, 0.42f, 0.26f) * (0.85f + 0.15f * std::sin(fx * 0.05f));
            } else {
                float depth = (fy - horizon) / (float(H) - horizon);  // 0 far .. 1 near
                // The reciprocal gives the perspective: depth 0.5 is distance 2 and depth 0.1 is
                // distance 10, so even stripes in z crowd together towards the horizon. The floor
                // keeps z at 500 or less and avoids dividing by zero on the horizon itself.
                float z = 1.0f / std::max(depth, 0.002f);             // distance along the road
                // Half the road's width, from 5% of the picture at the horizon to 67% at the
                // bottom, where the road is wider than the view.
                float roadHalf = 0.05f * float(W) + depth * 0.62f * float(W);
                // The shift is 90 pixels at the horizon, 22.5 halfway down and close to 0 at the
                // bottom edge.
                float centre = vx + (1 - depth) * (1 - depth) * 90.0f;  // the road bends right
                float dx = fx - centre;
                // One light and one slightly darker band per 2 units of z * 1.6. The kerb blocks
                // and centre dashes use the same scheme with their own factors.
                float grassStripe = std::fmod(z * 1.6f, 2.0f) < 1.0f ? 1.0f : 0.92f;
                c = Vec3(0.30f, 0.55f, 0.22f) * grassStripe;
                float ad = std::fabs(dx);
                // Painted from the outside in: the kerb colour goes over the whole road plus 12%,
                // then the asphalt covers the inner part and leaves just the kerb strips.
                if (ad < roadHalf * 1.12f) {
                    // Kerbs in red and white blocks, then asphalt with a dashed centre line.
                    bool red = std::fmod(z * 2.2f, 2.0f) < 1.0f;
                    c = red ? Vec3(0.85f, 0.12f, 0.1f) : Vec3(0.95f, 0.95f, 0.95f);
                }
                if (ad < roadHalf) {
                    // Large factors make the sine jump from pixel to pixel, which looks like noise
                    // yet repeats exactly on each run.
                    float grain = 0.02f * std::sin(fx * 12.9898f + fy * 78.233f);
                    c = Vec3(0.33f, 0.34f, 0.37f) + Vec3(grain);
                    // The extra half pixel keeps the line from vanishing where the road is narrow.
                    if (ad < roadHalf * 0.018f + 0.5f && std::fmod(z * 1.3f, 2.0f) < 1.0f)
                        c = Vec3(0.92f, 0.9f, 0.8f);
                }
                c = mix(Vec3(0.78f, 0.74f, 0.7f), c, smooth(0.0f, 0.25f, depth));  // haze
            }
            unsigned char* p = &tex->rgba[(size_t(y) * size_t(W) + size_t(x)) * 4];
            // Clamping comes before the cast because a float outside the byte's range has no
            // defined conversion.
            p[0] = (unsigned char)(std::clamp(c.x, 0.0f, 1.0f) * 255);
            p[1] = (unsigned char)(std::clamp(c.y, 0.0f, 1.0f) * 255);
            p[2] = (unsigned char)(std::clamp(c.z, 0.0f, 1.0f) * 255);
            p[3] = 255;
        }
    }
    return tex;
}

namespace {

// Holds nothing but the engine reference. The helpers return references to what they add, so
// callers can adjust the defaults afterwards.
struct Builder {
    Engine& e;

    // Anchor and pivot are fractions with y upwards, so {0, 1} is the top left and a negative y in
    // pos moves down from there.
    SceneObject& rect(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                      Vec2 size) {
        SceneObject& o = e.createObject(name, &parent);
        o.addComponent<RectTransform>().place(anchor, pivot, pos, size);
        return o;
    }
    SceneObject& stretch(SceneObject& parent, const char* name) {
        SceneObject& o = e.createObject(name, &parent);
        o.addComponent<RectTransform>().stretch();
        return o;
    }
    // The shared look of the HUD panels. The bottom colour is 0.1 more opaque than the top, so an
    // alpha of 0.6 ends at 0.7.
    Image& panel(SceneObject& o, float radius, float alpha = 0.55f) {
        auto& img = o.addComponent<Image>();
        img.color = {0.07f, 0.09f, 0.14f, alpha};
        img.gradient = true;
        img.colorBottom = {0.02f, 0.03f, 0.06f, alpha + 0.1f};
        img.rounded = radius;
        img.outlineWidth = 1.5f;
        img.outlineColor = {1, 1, 1, 0.16f};
        img.shadowSize = 10;
        img.shadowOffset = {0, -4};
        img.shadowColor = {0, 0, 0, 0.3f};
        return img;
    }
    // Adds to an object that already exists, which lets the countdown digit share the rectangle of
    // its badge.
    Text& text(SceneObject& o, const char* s, float size, Color c = {1, 1, 1, 1},
               TextAlign a = TextAlign::Center) {
        auto& t = o.addComponent<Text>();
        t.text = s;
        t.fontSize = size;
        t.color = c;
        t.align = a;
        return t;
    }
    // Makes a child object for the text. Its pivot is fixed at the middle, so pos is where the
    // label's centre goes relative to the anchor.
    Text& label(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                const char* s, float fs, Color c = {1, 1, 1, 1}, TextAlign a = TextAlign::Center) {
        SceneObject& o = rect(parent, name, anchor, {0.5f, 0.5f}, pos, size);
        return text(o, s, fs, c, a);
    }
};

const Color kAccent{1.0f, 0.78f, 0.16f, 1};
const Color kMuted{0.72f, 0.78f, 0.88f, 1};

}  // namespace

SampleHud buildSampleHud(Engine& engine, TexturePtr background) {
    Builder b{engine};
    SampleHud hud;

    // The 3D view stand-in on its own canvas underneath.
    SceneObject& world = engine.createObject("WorldView");
    world.addComponent<Canvas>().sortOrder = -1;
    SceneObject& view = b.stretch(world, "View");
    auto& raw = view.addComponent<RawImage>();
    raw.texture = std::move(background);
    // The picture fills the view, so it is kept out of pointer hit tests.
    raw.raycastTarget = false;

    SceneObject& canvas = engine.createObject("CANVAS");
    canvas.addComponent<Canvas>();

    // Place, top-left: big "1/3" with "1º  PLACE" under it.
    SceneObject& place = b.rect(canvas, "PlacePanel", {0, 1}, {0, 1}, {24, -24}, {236, 150});
    b.panel(place, 22);
    SceneObject& accentBar = b.rect(place, "PlaceAccent", {0, 0.5f}, {0, 0.5f}, {12, 0}, {6, 112});
    auto& bar = accentBar.addComponent<Image>();
    bar.color = kAccent;
    bar.rounded = 3;
    auto& big = b.label(place, "Place", {0.5f, 0.5f}, {8, 16}, {210, 96}, "1/3", 84, {1, 1, 1, 1});
    big.shadow = true;
    // The two escaped bytes are the UTF-8 form of the ordinal sign; the space after them ends the
    // hex escape.
    auto& placeWord =
        b.label(place, "PlaceWord", {0.5f, 0}, {8, 26}, {210, 30}, "1\xC2\xBA  PLACE", 24, kAccent);
    placeWord.letterSpacing = 2;

    // Clock, top centre: minutes, seconds and hundredths in three text elements.
    SceneObject& clock = b.rect(canvas, "ClockPanel", {0.5f, 1}, {0.5f, 1}, {0, -24}, {300, 104});
    b.panel(clock, 22);
    b.label(clock, "ClockLabel", {0.5f, 1}, {0, -18}, {260, 22}, "TOTAL TIME", 17, kMuted)
        .letterSpacing = 3;
    const char* parts[3] = {"01", "05", "25"};
    const char* names[3] = {"TimerMinutes", "TimerSeconds", "TimerMilliseconds"};
    for (int i = 0; i < 3; ++i) {
        // The columns are centred at -86, 0 and 86, and the two colons at -43 and 43, midway
        // between them.
        auto& t =
            b.label(clock, names[i], {0.5f, 0}, {float(i - 1) * 86.0f, 36}, {84, 56}, parts[i], 46);
        t.shadow = true;
        if (i < 2)
            b.label(clock, "Sep", {0.5f, 0}, {float(i) * 86.0f - 43, 40}, {20, 56}, ":", 40,
                    kMuted);
    }

    // Lap, top right, and the pause button beside it.
    SceneObject& lap = b.rect(canvas, "LapPanel", {1, 1}, {1, 1}, {-128, -24}, {196, 104});
    b.panel(lap, 22);
    b.label(lap, "Lap", {0.5f, 0.5f}, {0, 0}, {180, 60}, "LAP 2/3", 38).shadow = true;

    SceneObject& pause = b.rect(canvas, "PauseBtn", {1, 1}, {1, 1}, {-24, -24}, {88, 88});
    // A radius of half the 88 unit side turns the square into a circle; the map and the countdown
    // badge do the same.
    b.panel(pause, 44, 0.6f);
    hud.pause = &pause.addComponent<Button>();
    for (int i = 0; i < 2; ++i) {
        SceneObject& barO = b.rect(pause, "PauseBar", {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {float(i * 2 - 1) * 10.0f, 0}, {11, 34});
        auto& im = barO.addComponent<Image>();
        im.color = {1, 1, 1, 0.95f};
        im.rounded = 3;
        // The bars lie on top of the button and must not take the pointer hits meant for it.
        im.raycastTarget = false;
    }

    // Mini map, under the lap panel: a round window with turned markers.
    SceneObject& map = b.rect(canvas, "MiniMap", {1, 1}, {1, 1}, {-24, -148}, {170, 170});
    auto& mapImg = b.panel(map, 85, 0.5f);
    mapImg.outlineWidth = 2.5f;
    mapImg.outlineColor = {1, 1, 1, 0.35f};
    SceneObject& road = b.rect(map, "MapRoad", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {108, 128});
    auto& roadImg = road.addComponent<Image>();
    // The fill is fully transparent; just the thick outline is drawn, and it forms the road loop.
    roadImg.color = {0, 0, 0, 0};
    roadImg.rounded = 50;
    roadImg.outlineWidth = 9;
    roadImg.outlineColor = {0.85f, 0.88f, 0.95f, 0.55f};
    roadImg.raycastTarget = false;
    struct Blip {
        Vec2 pos;
        float heading;
        Color c;
    } blips[3] = {{{0, -58}, 90, kAccent},
                  {{-50, 20}, 0, {0.25f, 0.6f, 1, 1}},
                  {{50, -20}, 180, {1, 0.3f, 0.3f, 1}}};
    for (auto& bl : blips) {
        SceneObject& m = b.rect(map, "Blip", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {13, 13});
        // The rectangle was placed at the map's centre, so this local position is the offset from
        // there.
        m.transform().setLocalPosition({bl.pos.x, bl.pos.y, 0});
        // The extra 45 degrees stands the square on its corner: heading 0 is turned by 45 and
        // heading 90 by 135.
        m.transform().setLocalEulerAngles({0, 0, bl.heading + 45});
        auto& im = m.addComponent<Image>();
        im.color = bl.c;
        im.rounded = 2;
        im.outlineWidth = 2;
        im.outlineColor = {0, 0, 0, 0.6f};
    }

    // Countdown, centre: one huge outlined digit in a glowing badge.
    SceneObject& count =
        b.rect(canvas, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {190, 190});
    auto& badge = count.addComponent<Image>();
    badge.color = {0.98f, 0.62f, 0.1f, 0.92f};
    badge.gradient = true;
    badge.colorBottom = {0.9f, 0.28f, 0.05f, 0.92f};
    badge.rounded = 95;
    badge.outlineWidth = 5;
    badge.outlineColor = {1, 1, 1, 0.85f};
    badge.shadowSize = 26;
    badge.shadowColor = {0.0f, 0.0f, 0.0f, 0.4f};
    badge.raycastTarget = false;
    // Added to the badge's own object, so the digit is centred in the badge without a rectangle of
    // its own.
    auto& digit = b.text(count, "3", 150);
    digit.outlineWidth = 3;
    digit.outlineColor = {0.45f, 0.12f, 0.0f, 0.9f};
    digit.shadow = true;
    digit.shadowOffset = {3, -5};

    // Speed, bottom centre.
    SceneObject& speed = b.rect(canvas, "SpeedPanel", {0.5f, 0}, {0.5f, 0}, {0, 24}, {240, 118});
    b.panel(speed, 26);
    auto& kmh = b.label(speed, "Speed", {0.5f, 0.5f}, {0, 14}, {220, 80}, "187", 76);
    kmh.shadow = true;
    b.label(speed, "SpeedUnit", {0.5f, 0}, {0, 20}, {200, 24}, "KM/H", 18, kAccent).letterSpacing =
        4;

    // On-screen driving controls, sized for thumbs (about 150 reference units, ~20 mm on
    // a phone held sideways).
    auto control = [&](const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Color top,
                       Color bottom) -> SceneObject& {
        // Returns the object and not the button, because the chevrons and labels below need it as
        // their parent.
        SceneObject& o = b.rect(canvas, name, anchor, pivot, pos, {150, 150});
        auto& im = o.addComponent<Image>();
        im.color = top;
        im.gradient = true;
        im.colorBottom = bottom;
        im.rounded = 36;
        im.outlineWidth = 2;
        im.outlineColor = {1, 1, 1, 0.35f};
        im.shadowSize = 12;
        auto& btn = o.addComponent<Button>();
        btn.pressOnEnter = true;
        btn.pressedTint = {0.75f, 0.75f, 0.75f, 1.15f};
        return o;
    };
    Color glassTop{0.16f, 0.2f, 0.3f, 0.5f}, glassBottom{0.06f, 0.08f, 0.14f, 0.62f};
    // The buttons are 150 wide, so the first ends at 178 and the second starts at 196, a gap of
    // 18. Brake and gas mirror this from the right edge.
    SceneObject& left = control("SteerLeft", {0, 0}, {0, 0}, {28, 28}, glassTop, glassBottom);
    SceneObject& right = control("SteerRight", {0, 0}, {0, 0}, {196, 28}, glassTop, glassBottom);
    SceneObject& brake = control("Brake", {1, 0}, {1, 0}, {-196, 28}, {0.85f, 0.2f, 0.18f, 0.6f},
                                 {0.5f, 0.06f, 0.05f, 0.7f});
    SceneObject& gas = control("Accelerate", {1, 0}, {1, 0}, {-28, 28}, {0.2f, 0.78f, 0.35f, 0.62f},
                               {0.05f, 0.42f, 0.16f, 0.72f});
    hud.steerLeft = left.getComponent<Button>();
    hud.steerRight = right.getComponent<Button>();
    hud.brake = brake.getComponent<Button>();
    hud.accelerate = gas.getComponent<Button>();
    hud.accelerate->held = true;  // shown pressed: a thumb is on the throttle

    // Chevrons from two turned bars each.
    auto chevron = [&](SceneObject& parent, float dir) {
        for (int i = 0; i < 2; ++i) {
            SceneObject& barO =
                b.rect(parent, "Chevron", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {48, 13});
            float s = i == 0 ? 1.0f : -1.0f;
            // For dir = 1 the upper bar is turned by -45 degrees and the lower by 45, so their
            // right ends meet in a tip pointing right; dir = -1 mirrors both the shift and the
            // turn. The shift of 6 against the direction balances the tip around the button's
            // centre.
            barO.transform().setLocalPosition({dir * -6.0f, s * 15.0f, 0});
            barO.transform().setLocalEulerAngles({0, 0, -dir * s * 45.0f});
            auto& im = barO.addComponent<Image>();
            im.color = {1, 1, 1, 0.95f};
            im.rounded = 6.5f;
            im.raycastTarget = false;
        }
    };
    chevron(left, -1);
    chevron(right, 1);
    b.label(brake, "BrakeLabel", {0.5f, 0.5f}, {0, 0}, {140, 40}, "BRAKE", 26).shadow = true;
    b.label(gas, "GasLabel", {0.5f, 0.5f}, {0, 0}, {140, 40}, "GAS", 32).shadow = true;
    return hud;
}

}  // namespace lap::uitest
