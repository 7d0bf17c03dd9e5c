/*
 * Builds the banner and the interstitial once as hidden layers, then keeps them matching the ads
 * SDK. Data flows one way through sync(), which applies DesktopAds::state() to the layers and runs
 * at construction, at both ends of a frame and after a click on the close button. Control flows
 * back through closeInterstitial(), called for that button and the back key; the SDK alone decides
 * whether the ad may go. The small helpers at the top create the boxes, plates and labels that
 * both layers are made of.
 */
#include "platform/ads/DesktopAdsOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace lap {

namespace {

const Color kAccent{1.0f, 0.78f, 0.16f, 1};
const Color kAccentDeep{0.96f, 0.45f, 0.08f, 1};
const Color kInk{0.12f, 0.07f, 0.02f, 1};
const Color kMuted{0.72f, 0.78f, 0.88f, 1};

// The anchor is a fraction of the parent and the pivot a fraction of the box itself; pos is the
// offset between the two. Y grows upward, so {0.5, 1} is the top centre.
SceneObject& box(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size) {
    SceneObject& o = parent.scene()->create(name, &parent);
    o.addComponent<RectTransform>().place(anchor, pivot, pos, size);
    return o;
}

SceneObject& fill(SceneObject& parent, const char* name) {
    SceneObject& o = parent.scene()->create(name, &parent);
    o.addComponent<RectTransform>().stretch();
    return o;
}

// Plates ignore touches by default, so decoration does not block what lies beneath it; a caller
// that must catch them sets raycastTarget again, as the banner, the card and the close button do.
Image& plate(SceneObject& o, Color top, Color bottom, float radius) {
    auto& img = o.addComponent<Image>();
    img.color = top;
    img.gradient = true;
    img.colorBottom = bottom;
    img.rounded = radius;
    img.raycastTarget = false;
    return img;
}

// The pivot is fixed at the centre, so pos names the middle of the text box even for left-aligned
// text.
Text& label(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, const char* s,
            float fontSize, Color color, TextAlign align = TextAlign::Center, bool bold = true) {
    SceneObject& o = box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
    auto& t = o.addComponent<Text>();
    t.text = s;
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    t.bold = bold;
    return t;
}

// The house ad's picture: a circuit loop with kerbs and a chequered start line, painted
// in code (nothing is shipped as image files).
TexturePtr paintCircuitLoop(int size) {
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = size;
    tex->rgba.assign(size_t(size) * size_t(size) * 4, 0);
    const int n = 240;
    std::vector<Vec2> pts;
    // 241 points for 240 segments: the last repeats the first, since the curve has a period of 2
    // pi, and so the loop closes.
    for (int i = 0; i <= n; ++i) {
        float a = 6.2831853f * float(i) / float(n);
        float r = 0.33f * (1 + 0.16f * std::sin(2 * a + 0.6f) + 0.07f * std::cos(3 * a));
        pts.push_back(Vec2(0.5f + r * std::cos(a), 0.5f + r * std::sin(a) * 0.82f) * float(size));
    }
    // Half widths, measured from the centre line: at size 512 the road reaches 18.4 pixels and the
    // kerb 25.6.
    const float road = float(size) * 0.036f, kerb = road + float(size) * 0.014f;
    // cover is how much of a pixel the road fills, rim the same for road and kerb together, and
    // rimSeg the segment that gave rim its value.
    std::vector<float> cover(size_t(size) * size_t(size), 0), rim(cover.size(), 0);
    std::vector<int> rimSeg(cover.size(), 0);
    for (int i = 0; i < n; ++i) {
        Vec2 a = pts[size_t(i)], b = pts[size_t(i) + 1];
        // Only pixels the segment can reach are visited, clamped to the texture so that k stays in
        // range.
        int x0 = std::max(0, int(std::min(a.x, b.x) - kerb - 1)),
            x1 = std::min(size - 1, int(std::max(a.x, b.x) + kerb + 1));
        int y0 = std::max(0, int(std::min(a.y, b.y) - kerb - 1)),
            y1 = std::min(size - 1, int(std::max(a.y, b.y) + kerb + 1));
        Vec2 ab = b - a;
        float len2 = std::max(glm::dot(ab, ab), 1e-6f);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
                float d = glm::length(p - (a + ab * t));
                size_t k = size_t(y) * size_t(size) + size_t(x);
                // A one-pixel ramp softens the edge: 1 up to road - 0.5, 0.5 at the road's edge, 0
                // from road + 0.5. Taking the maximum lets overlapping segments merge without
                // seams.
                cover[k] = std::max(cover[k], std::clamp(road + 0.5f - d, 0.0f, 1.0f));
                float r = std::clamp(kerb + 0.5f - d, 0.0f, 1.0f);
                // Strictly greater, so among segments that cover a pixel fully the lowest number
                // keeps it. At size 512 segment 0 thus owns everything within about 25 pixels of
                // it, which sets the length of the start line.
                if (r > rim[k]) {
                    rim[k] = r;
                    rimSeg[k] = i;
                }
            }
    }
    for (size_t k = 0; k < cover.size(); ++k) {
        if (rim[k] <= 0) continue;
        int x = int(k % size_t(size)), y = int(k / size_t(size));
        // Kerbs alternate red and white every few segments; the road is light asphalt.
        bool red = (rimSeg[k] / 4) % 2 == 0;
        // One red and white pair takes 8 segments, so 240 segments hold 30 whole pairs and the
        // colours still alternate where the loop closes.
        Vec3 kerbColour = red ? Vec3(0.92f, 0.2f, 0.18f) : Vec3(0.96f, 0.96f, 0.96f);
        Vec3 roadColour(0.3f, 0.32f, 0.38f);
        if (rimSeg[k] < 2 && cover[k] > 0.5f) {  // the start line, chequered across the road
            // Squares of 5 pixels on the picture's own grid: x 7, y 3 gives 1 + 0, odd, so dark; x
            // 12, y 3 gives 2 + 0, even, so white.
            bool white = ((x / 5) + (y / 5)) % 2 == 0;
            roadColour = white ? Vec3(0.95f) : Vec3(0.08f);
        }
        // cover blends the kerb into the road at the inner edge, while the alpha below softens the
        // outer edge.
        Vec3 c = kerbColour + (roadColour - kerbColour) * cover[k];
        unsigned char* px = &tex->rgba[k * 4];
        px[0] = (unsigned char)(c.x * 255);
        px[1] = (unsigned char)(c.y * 255);
        px[2] = (unsigned char)(c.z * 255);
        px[3] = (unsigned char)(rim[k] * 255);
    }
    return tex;
}

// The interstitial's card, with speed stripes across it; it takes every touch.
void interstitialBackground(SceneObject& root) {
    SceneObject& bgObject = fill(root, "InterstitialBackground");
    auto& bg = plate(bgObject, {0.1f, 0.09f, 0.24f, 1}, {0.02f, 0.02f, 0.06f, 1}, 0);
    bg.raycastTarget = true;  // the card takes every touch: nothing below can be pressed
    // Speed stripes across the card.
    const struct {
        float x, y, w, alpha;
        Color c;
    } stripes[] = {{-420, 120, 46, 0.1f, kAccent},
                   {-330, 60, 18, 0.14f, kAccentDeep},
                   {380, -160, 64, 0.07f, kAccent},
                   {470, -60, 22, 0.12f, kAccentDeep},
                   {80, 300, 30, 0.05f, {1, 1, 1, 1}}};
    for (auto& s : stripes) {
        SceneObject& o = box(bgObject, "InterstitialStripe", {0.5f, 0.5f}, {0.5f, 0.5f}, {s.x, s.y},
                             {s.w, 2200});
        o.transform().setLocalEulerAngles({0, 0, -28});
        Color c = s.c;
        c.a = s.alpha;
        plate(o, c, c, s.w * 0.5f);
    }
}

// The interstitial's left half: the word mark, the news and a play button.
void interstitialCopy(SceneObject& root) {
    // This box runs from x -530 to 30 about the centre, and the circuit picture from 40 to 560, so
    // the two halves do not overlap.
    SceneObject& copy =
        box(root, "InterstitialCopy", {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 10}, {560, 460});
    Text& word = label(copy, "InterstitialLogo", {0.5f, 1}, {0, -70}, {560, 120}, "LAPLINE", 104,
                       {1, 1, 1, 1});
    word.letterSpacing = 6;
    word.shadow = true;
    word.shadowOffset = {4, -6};
    word.shadowSoftness = 5;
    SceneObject& underline =
        box(copy, "InterstitialUnderline", {0.5f, 1}, {0.5f, 1}, {0, -138}, {420, 10});
    plate(underline, kAccent, kAccentDeep, 5);
    Text& headline = label(copy, "InterstitialHeadline", {0.5f, 0.5f}, {0, 20}, {560, 64},
                           "NEW CIRCUITS SOON", 48, kAccent);
    headline.shadow = true;
    Text& line =
        label(copy, "InterstitialLine", {0.5f, 0.5f}, {0, -36}, {560, 70},
              "Two circuits to master today.\nBeat your best lap while the next one is built.", 22,
              kMuted, TextAlign::Center, false);
    line.lineSpacing = 1.3f;
    SceneObject& cta = box(copy, "InterstitialPlay", {0.5f, 0}, {0.5f, 0}, {0, 40}, {300, 76});
    auto& ctaImage = plate(cta, {1.0f, 0.82f, 0.25f, 1}, kAccentDeep, 38);
    ctaImage.shadowSize = 16;
    ctaImage.shadowColor = {0, 0, 0, 0.45f};
    label(cta, "InterstitialPlayLabel", {0.5f, 0.5f}, {0, 0}, {300, 76}, "PLAY NOW", 32, kInk)
        .letterSpacing = 2;
}

}  // namespace

DesktopAdsOverlay::DesktopAdsOverlay(Engine& engine, DesktopAds& ads) : engine_(engine), ads_(ads) {
    buildBanner();
    buildInterstitial();
    // Registered after both layers are built, so that no frame hook meets them half made.
    engine_.addSystem(this);
    sync();
}

DesktopAdsOverlay::~DesktopAdsOverlay() {
    // Unregister first so the engine keeps no pointer to a dead overlay. The layers live in the
    // persistent scene, and the close button's handler captures this, so they must go too; a Ref
    // that is already empty is skipped.
    engine_.removeSystem(this);
    if (SceneObject* b = banner_.get()) b->destroy();
    if (SceneObject* i = interstitial_.get()) i->destroy();
}

void DesktopAdsOverlay::buildBanner() {
    SceneObject& root = engine_.persistentScene().create("DesktopAdsBanner");
    root.addComponent<Canvas>().sortOrder = kBannerSortOrder;
    banner_ = &root;
    // The standard 320 x 50 banner: the game's own advert.
    SceneObject& card = box(root, "HouseBanner", {0.5f, 0}, {0.5f, 0}, {0, 0}, {320, 50});
    bannerCard_ = card.getComponent<RectTransform>();
    auto& bg = plate(card, {0.1f, 0.12f, 0.22f, 0.97f}, {0.04f, 0.05f, 0.1f, 0.97f}, 6);
    bg.outlineWidth = 1;
    bg.outlineColor = {1, 1, 1, 0.18f};
    bg.raycastTarget = true;  // a banner is opaque to touches, as a real one is
    SceneObject& icon = box(card, "BannerIcon", {0, 0.5f}, {0, 0.5f}, {7, 0}, {36, 36});
    plate(icon, {1.0f, 0.82f, 0.25f, 1}, kAccentDeep, 8);
    label(icon, "BannerIconLetter", {0.5f, 0.5f}, {0, 0}, {36, 36}, "L", 24, kInk);
    // label() wants the centre: a left edge at 52 plus half the width of 140 gives x 122.
    label(card, "BannerTitle", {0, 0.5f}, {52 + 70, 9}, {140, 20}, "LAPLINE", 15, kAccent,
          TextAlign::Left)
        .letterSpacing = 2;
    label(card, "BannerLine", {0, 0.5f}, {52 + 80, -9}, {160, 18}, "NEW CIRCUITS SOON", 12,
          {1, 1, 1, 0.92f}, TextAlign::Left);
    SceneObject& cta = box(card, "BannerPlay", {1, 0.5f}, {1, 0.5f}, {-8, 0}, {64, 28});
    plate(cta, {1.0f, 0.82f, 0.25f, 1}, kAccentDeep, 14);
    label(cta, "BannerPlayLabel", {0.5f, 0.5f}, {0, 0}, {64, 28}, "PLAY", 13, kInk);
    SceneObject& ad = box(card, "BannerAdTag", {1, 1}, {1, 1}, {-2, -2}, {18, 11});
    plate(ad, {1, 1, 1, 0.85f}, {1, 1, 1, 0.85f}, 2);
    label(ad, "BannerAdTagText", {0.5f, 0.5f}, {0, 0}, {18, 11}, "AD", 8, kInk);
    root.setActive(false);
}

void DesktopAdsOverlay::buildInterstitial() {
    SceneObject& root = engine_.persistentScene().create("DesktopAdsInterstitial");
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortOrder = kInterstitialSortOrder;
    canvas.modal = true;
    interstitial_ = &root;

    interstitialBackground(root);
    // Left: the word mark, the news and a play button; right: a circuit.
    interstitialCopy(root);
    SceneObject& art =
        box(root, "InterstitialCircuit", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {520, 520});
    auto& raw = art.addComponent<RawImage>();
    raw.raycastTarget = false;
    circuitArt_ = &raw;  // painted when first shown

    SceneObject& adTag = box(root, "InterstitialAdTag", {0, 1}, {0, 1}, {24, -24}, {52, 26});
    plate(adTag, {1, 1, 1, 0.88f}, {1, 1, 1, 0.88f}, 5);
    label(adTag, "InterstitialAdTagText", {0.5f, 0.5f}, {0, 0}, {52, 26}, "AD", 17, kInk);

    buildCloseControl(root);
    root.setActive(false);
}

// The chip and the button share one spot in the top right corner; sync() shows one or the other,
// never both.
void DesktopAdsOverlay::buildCloseControl(SceneObject& root) {
    // The close control, and the seconds left before it appears.
    SceneObject& chip = box(root, "InterstitialWait", {1, 1}, {0.5f, 0.5f}, {-60, -60}, {56, 56});
    auto& chipImage = plate(chip, {0, 0, 0, 0.45f}, {0, 0, 0, 0.45f}, 28);
    chipImage.outlineWidth = 3;
    chipImage.outlineColor = {1, 1, 1, 0.5f};
    countdown_ = &label(chip, "InterstitialWaitText", {0.5f, 0.5f}, {0, 0}, {56, 56}, "1", 26,
                        {1, 1, 1, 0.9f});
    closeChip_ = &chip;
    SceneObject& x = box(root, "InterstitialClose", {1, 1}, {0.5f, 0.5f}, {-60, -60}, {64, 64});
    auto& xi = plate(x, {0.16f, 0.17f, 0.26f, 0.95f}, {0.06f, 0.06f, 0.1f, 0.95f}, 32);
    xi.outlineWidth = 2;
    xi.outlineColor = {1, 1, 1, 0.6f};
    // plate() switched this off, and the button needs it to receive clicks.
    xi.raycastTarget = true;
    xi.shadowSize = 10;
    for (float angle : {45.0f, -45.0f}) {
        SceneObject& bar =
            box(x, "InterstitialCloseBar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {30, 6});
        bar.transform().setLocalEulerAngles({0, 0, angle});
        plate(bar, {1, 1, 1, 1}, {1, 1, 1, 1}, 3);
    }
    auto& button = x.addComponent<Button>();
    button.preferredFocus = true;
    button.onClick = [this] { close(); };
    close_ = &button;
}

void DesktopAdsOverlay::close() {
    ads_.closeInterstitial();
    // Closing may run the game's handler, which can show another ad, so the layers are refreshed
    // at once from the new state.
    sync();
}

void DesktopAdsOverlay::beginFrame(Engine& engine) {
    DesktopAds::State s = ads_.state();
    Input* input = engine.service<Input>();
    // The back key belongs to the ad while it shows: it closes it once it may be closed,
    // and in any case never reaches the game.
    if (s.interstitialShowing && input && input->backDown) {
        input->backDown = false;
        ads_.closeInterstitial();
    }
    sync();
}

// Can run as often as wanted: each setActive is made only when the flag differs, so an unchanged
// layer is left alone. Objects that are gone are skipped.
void DesktopAdsOverlay::sync() {
    DesktopAds::State s = ads_.state();
    if (SceneObject* b = banner_.get()) {
        if (b->activeSelf() != s.bannerVisible) b->setActive(s.bannerVisible);
        if (RectTransform* rt = bannerCard_.get()) {
            bool top = s.bannerPosition == AdPosition::Top;
            // Anchor and pivot move together, so with its offset of zero the card lies flush with
            // the chosen screen edge.
            rt->anchorMin = rt->anchorMax = {0.5f, top ? 1.0f : 0.0f};
            rt->pivot = {0.5f, top ? 1.0f : 0.0f};
            rt->size = {float(s.bannerSize.width), float(s.bannerSize.height)};
        }
    }
    if (SceneObject* i = interstitial_.get()) {
        if (i->activeSelf() != s.interstitialShowing) i->setActive(s.interstitialShowing);
        // Painting the circuit takes a while: runs that never show an interstitial skip it.
        if (RawImage* art = circuitArt_.get(); art && s.interstitialShowing && !art->texture)
            art->texture = paintCircuitLoop(512);
        if (Button* x = close_.get(); x && x->object().activeSelf() != s.interstitialClosable)
            x->object().setActive(s.interstitialClosable);
        // The chip is the reverse of the button, so equal flags mean it is out of date: a closable
        // ad with the chip still active turns the chip off.
        if (SceneObject* chip = closeChip_.get();
            chip && chip->activeSelf() == s.interstitialClosable)
            chip->setActive(!s.interstitialClosable);
        // The seconds left are only read while the chip shows them.
        if (Text* t = countdown_.get(); t && s.interstitialShowing && !s.interstitialClosable) {
            double left =
                std::max(0.0, ads_.options().closableAfterSeconds - s.interstitialShownFor);
            // Rounded up, so 0.3 seconds into a wait of 1.0 the 0.7 left reads 1, and 0 never
            // shows while waiting.
            t->text = std::to_string(int(std::ceil(left)));
        }
    }
}

}  // namespace lap
