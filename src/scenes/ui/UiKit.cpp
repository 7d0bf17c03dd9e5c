/*
 * Creates the UI objects that screens are assembled from, in layers. The lowest helpers make an
 * object under a parent and give it a rectangle, the next add an image or text with the house
 * defaults, and the larger pieces (dialogue card, button, icons, logo, backdrop, clock) are
 * combinations of those. Nothing is remembered between calls. Most helpers return a reference to
 * what they made, so a caller can override a default, but only after the helper has set it.
 */
#include "scenes/ui/UiKit.h"

#include <algorithm>
#include <cmath>

#include "hud/ScrollTile.h"
#include "platform/core/Scene.h"

namespace lap::ui {

namespace {

// The parent must already belong to a scene, because its scene is dereferenced here to create the
// object.
SceneObject& child(SceneObject& parent, std::string name) {
    return parent.scene()->create(std::move(name), &parent);
}

}  // namespace

SceneObject& canvasObject(Scene& scene, std::string name, int sortOrder, bool modal,
                          SceneObject* parent) {
    SceneObject& o = scene.create(std::move(name), parent);
    auto& c = o.addComponent<Canvas>();
    c.sortOrder = sortOrder;
    c.modal = modal;
    if (parent) {
        // Nested under another object (the game state's covers): it still fills the screen.
        o.addComponent<RectTransform>().stretch();
    }
    return o;
}

SceneObject& box(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size) {
    SceneObject& o = child(parent, std::move(name));
    o.addComponent<RectTransform>().place(anchor, pivot, pos, size);
    return o;
}

SceneObject& fill(SceneObject& parent, std::string name, float inset) {
    SceneObject& o = child(parent, std::move(name));
    o.addComponent<RectTransform>().stretch(inset);
    return o;
}

Image& glass(SceneObject& o, float radius, float alpha) {
    auto& img = o.addComponent<Image>();
    img.color = {0.07f, 0.09f, 0.14f, alpha};
    img.gradient = true;
    // The foot is 0.1 more opaque than the top, capped at 1: 0.62 gives 0.72, while 0.95 gives 1
    // instead of 1.05.
    img.colorBottom = {0.02f, 0.03f, 0.06f, std::min(1.0f, alpha + 0.1f)};
    img.rounded = radius;
    img.outlineWidth = 1.5f;
    img.outlineColor = {1, 1, 1, 0.16f};
    img.shadowSize = 10;
    img.shadowOffset = {0, -4};
    img.shadowColor = {0, 0, 0, 0.3f};
    return img;
}

Image& plate(SceneObject& o, Color color, float radius) {
    auto& img = o.addComponent<Image>();
    img.color = color;
    img.rounded = radius;
    // With this off, a press goes through the plate to what lies behind it, which icons on buttons
    // rely on. Glass and shades keep the default.
    img.raycastTarget = false;
    return img;
}

Image& shade(SceneObject& o, float alpha) {
    auto& img = o.addComponent<Image>();
    img.color = {0.01f, 0.02f, 0.05f, alpha * 0.85f};
    img.gradient = true;
    img.colorBottom = {0.0f, 0.0f, 0.02f, alpha};
    return img;
}

SceneObject& dialogCard(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                        float alpha, float shadowSize) {
    SceneObject& card = at(parent, name + "Card", {0.5f, 0.5f}, pos, size);
    glass(card, 28, alpha).shadowSize = shadowSize;
    // Anchor and pivot are both the top centre, so the bar hangs 16 below the card's top edge. A
    // radius of 2.5, half its height, rounds the ends fully.
    SceneObject& accent = box(card, name + "Accent", {0.5f, 1}, {0.5f, 1}, {0, -16}, {96, 5});
    plate(accent, kAccent, 2.5f);
    return card;
}

Text& text(SceneObject& o, std::string_view s, float size, Color color, TextAlign align) {
    auto& t = o.addComponent<Text>();
    t.text = std::string(s);
    t.fontSize = size;
    t.color = color;
    t.align = align;
    return t;
}

Text& label(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
            std::string_view s, float fontSize, Color color, TextAlign align) {
    return text(at(parent, std::move(name), anchor, pos, size), s, fontSize, color, align);
}

Text& caption(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
              std::string_view s, float fontSize, Color color) {
    Text& t = label(parent, std::move(name), anchor, pos, size, s, fontSize, color);
    t.letterSpacing = fontSize * 0.18f;
    return t;
}

// The style picks the image, then the shared steps set corners, shadow, press tint and caption.
// Every style needs a case that sets `img`, because it is dereferenced right after the switch.
Button& button(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
               std::string_view caption, ButtonStyle style, Text** captionOut) {
    SceneObject& o = at(parent, name, anchor, pos, size);
    Image* img = nullptr;
    Color textColor = kWhite;
    // Corners grow with the height up to 22: a height of 50 gives 16, while 92 would give 29.4 and
    // is capped.
    float radius = std::min(size.y * 0.32f, 22.0f);
    switch (style) {
        case ButtonStyle::Primary:
            img = &o.addComponent<Image>();
            img->color = {1.0f, 0.8f, 0.22f, 1};
            img->gradient = true;
            img->colorBottom = kAccentDeep;
            img->outlineWidth = 1.5f;
            img->outlineColor = {1, 0.95f, 0.8f, 0.55f};
            textColor = kInk;
            break;
        case ButtonStyle::Secondary:
            img = &glass(o, radius, 0.74f);
            img->outlineColor = {1, 1, 1, 0.24f};
            break;
        case ButtonStyle::Danger:
            img = &o.addComponent<Image>();
            img->color = {0.93f, 0.3f, 0.26f, 1};
            img->gradient = true;
            img->colorBottom = {0.62f, 0.09f, 0.08f, 1};
            img->outlineWidth = 1.5f;
            img->outlineColor = {1, 0.8f, 0.78f, 0.45f};
            break;
        case ButtonStyle::Round:
            img = &glass(o, std::min(size.x, size.y) * 0.5f, 0.66f);
            img->outlineColor = {1, 1, 1, 0.28f};
            break;
    }
    img->rounded = style == ButtonStyle::Round ? std::min(size.x, size.y) * 0.5f : radius;
    // The two glass styles already got their lighter shadow from glass(), so only Primary and
    // Danger set one here.
    if (style != ButtonStyle::Secondary && style != ButtonStyle::Round) {
        img->shadowSize = 12;
        img->shadowOffset = {0, -5};
        img->shadowColor = {0, 0, 0, 0.35f};
    }
    auto& b = o.addComponent<Button>();
    b.pressedTint = {0.78f, 0.78f, 0.78f, 1};
    // An empty caption normally creates no text object. If the caller passed `captionOut`, an
    // empty one is made anyway, so there is something to fill in later.
    if (!caption.empty() || captionOut) {
        // The type is 0.4 of the button's height, held between 18 and 34: 76 gives 30.4, 92 is cut
        // from 36.8 to 34, and 40 is raised from 16 to 18.
        Text& t = label(o, name + "Label", {0.5f, 0.5f}, {0, 0}, size, caption,
                        std::clamp(size.y * 0.4f, 18.0f, 34.0f), textColor);
        t.letterSpacing = 1.5f;
        if (style != ButtonStyle::Primary) t.shadow = true;
        if (captionOut) *captionOut = &t;
    }
    return b;
}

Image& bar(SceneObject& parent, std::string name, Vec2 centre, Vec2 size, float degrees,
           Color color) {
    SceneObject& o = at(parent, std::move(name), {0.5f, 0.5f}, {0, 0}, size);
    // The bar is first placed on the parent's centre, then moved and turned through its transform,
    // so `centre` is an offset from the parent's centre.
    o.transform().setLocalPosition({centre.x, centre.y, 0});
    o.transform().setLocalEulerAngles({0, 0, degrees});
    Image& img = plate(o, color, std::min(size.x, size.y) * 0.5f);
    return img;
}

// Two bars, one above and one below the middle, slope towards each other and meet at the tip. With
// dir 1 and size 60 the upper bar sits at (-6, 15) turned -45 degrees and the lower at (-6, -15)
// turned 45, so their right ends meet near x = 11. A dir of -1 mirrors both position and angle.
void chevronIcon(SceneObject& parent, float dir, float size, Color color) {
    float k = size / 60.0f;
    for (int i = 0; i < 2; ++i) {
        float s = i == 0 ? 1.0f : -1.0f;
        bar(parent, "Chevron", {dir * -6.0f * k, s * 15.0f * k}, {48 * k, 13 * k}, -dir * s * 45.0f,
            color);
    }
}

void pauseIcon(SceneObject& parent, float size, Color color) {
    // The bars are laid out for a size of 40: centres at -10 and 10, each 11 wide, so 9 units stay
    // open between them.
    float k = size / 40.0f;
    for (int i = 0; i < 2; ++i)
        bar(parent, "PauseBar", {float(i * 2 - 1) * 10.0f * k, 0}, {11 * k, 34 * k}, 0, color);
}

void cameraIcon(SceneObject& parent, float size, Color color) {
    float k = size / 48.0f;
    SceneObject& body = at(parent, "CameraBody", {0.5f, 0.5f}, {0, -2 * k}, {46 * k, 32 * k});
    plate(body, color, 7 * k);
    SceneObject& bump = at(parent, "CameraTop", {0.5f, 0.5f}, {-8 * k, 15 * k}, {18 * k, 9 * k});
    plate(bump, color, 3 * k);
    SceneObject& lens = at(parent, "CameraLens", {0.5f, 0.5f}, {0, -2 * k}, {20 * k, 20 * k});
    auto& ring = plate(lens, {0.08f, 0.1f, 0.16f, 0.95f}, 10 * k);
    ring.outlineWidth = 3 * k;
    // The ring takes the icon's colour but a fixed alpha of 0.6, so a translucent `color` does not
    // change how strong the ring is.
    ring.outlineColor = {color.r, color.g, color.b, 0.6f};
}

void backIcon(SceneObject& parent, float size, Color color) {
    chevronIcon(parent, -1, size, color);
}

void closeIcon(SceneObject& parent, float size, Color color) {
    float k = size / 40.0f;
    bar(parent, "CloseBar", {0, 0}, {44 * k, 9 * k}, 45, color);
    bar(parent, "CloseBar", {0, 0}, {44 * k, 9 * k}, -45, color);
}

// `height` is the type size, not the height of the box: all measures scale from it, and the box is
// 5.4 by 1.5 times as large, so 100 gives 540 by 150.
SceneObject& logo(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, float height) {
    float width = height * 5.4f;
    SceneObject& o = at(parent, std::move(name), anchor, pos, {width, height * 1.5f});
    Text& word = label(o, "LogoWord", {0.5f, 0.5f}, {0, height * 0.14f}, {width, height * 1.2f},
                       "LAPLINE", height);
    word.letterSpacing = height * 0.06f;
    word.outlineWidth = height * 0.02f;
    word.outlineColor = {0.05f, 0.03f, 0.12f, 0.9f};
    word.shadow = true;
    word.shadowOffset = {height * 0.04f, -height * 0.06f};
    word.shadowSoftness = height * 0.05f;
    // The accent stripe, ending in a chequered flag.
    float stripeY = -height * 0.55f;
    float sq = height * 0.11f;
    // The flag's six squares end as far right of centre as the stripe starts left. For a height of
    // 100 the stripe starts at -237.6 and the flag at 237.6 - 66 = 171.6; the stripe stops 0.8 of
    // a square (8.8) short of it.
    float left = -width * 0.44f, flag = width * 0.44f - 6 * sq;
    SceneObject& stripe = box(o, "LogoStripe", {0.5f, 0.5f}, {0, 0.5f}, {left, stripeY},
                              {flag - left - sq * 0.8f, sq});
    auto& si = plate(stripe, kAccent, height * 0.05f);
    si.gradient = true;
    si.colorBottom = kAccentDeep;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col) {
            // Only squares with an even row + col are drawn, three per row; the gaps show the
            // background.
            if ((row + col) % 2) continue;
            SceneObject& cell =
                at(o, "LogoChequer", {0.5f, 0.5f},
                   {flag + (float(col) + 0.5f) * sq, stripeY + (float(row) - 0.5f) * sq}, {sq, sq});
            plate(cell, kWhite, 0);
        }
    return o;
}

// Writes white pixels whose alpha alone varies. `period` must be above zero, since it is a
// divisor, and `alpha` must stay within 0 to 1 to fit a byte.
TexturePtr stripeTexture(int width, int height, int period, float alpha) {
    auto tex = std::make_shared<Texture>();
    tex->width = width;
    tex->height = height;
    tex->repeat = true;
    tex->rgba.assign(size_t(width) * size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A soft-edged band across each period of x + y: tiles when both sizes are
            // multiples of the period.
            float u = float((x + y) % period) / float(period);
            // The band peaks at a quarter of the period and fades to nothing an eighth to either
            // side. With period 64 it runs from 8 to 24 with its peak at 16, and at 20 it is at
            // half strength.
            float band = std::clamp(1.0f - std::fabs(u - 0.25f) * 8.0f, 0.0f, 1.0f);
            tex->rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] =
                (unsigned char)(band * alpha * 255);
        }
    return tex;
}

SceneObject& titleBackdrop(SceneObject& parent, const std::string& name) {
    SceneObject& bg = fill(parent, name);
    auto& img = bg.addComponent<Image>();
    img.color = {0.11f, 0.1f, 0.26f, 1};
    img.gradient = true;
    img.colorBottom = {0.02f, 0.02f, 0.06f, 1};
    SceneObject& glow = at(bg, name + "Glow", {0.5f, 0}, {0, 0}, {1600, 520});
    // The plate itself has alpha 0; the visible glow is its wide orange shadow, centred on the
    // bottom edge.
    auto& g = plate(glow, {0.96f, 0.45f, 0.08f, 0}, 260);
    g.shadowSize = 160;
    g.shadowOffset = {0, 0};
    g.shadowColor = {0.96f, 0.42f, 0.1f, 0.22f};
    SceneObject& lines = fill(bg, name + "Lines");
    auto& raw = lines.addComponent<RawImage>();
    raw.texture = stripeTexture(512, 288, 64, 0.035f);
    raw.raycastTarget = false;
    auto& scroll = lines.addComponent<ScrollTile>();
    scroll.scrollX = 0.02f;
    // Only the width is a whole number of periods (512 is 8 times 64, 288 is 4.5 times), so the
    // stripes wrap cleanly sideways but not vertically. Scrolling in y would need another texture
    // height.
    scroll.scrollY = 0;
    return bg;
}

ClockTexts clockDigits(SceneObject& parent, const std::string& prefix, Vec2 anchor, Vec2 pos,
                       float fontSize, Color color, Color separator, SceneObject* separatorParent) {
    SceneObject& marks = separatorParent ? *separatorParent : parent;
    const char* names[3] = {"Minutes", "Seconds", "Hundredths"};
    // Distance between the centres of neighbouring digit pairs: at font size 30 it is 56.1,
    // putting the texts at -56.1, 0 and 56.1 and the separators halfway, at -28.05 and 28.05.
    float step = fontSize * 1.87f;
    ClockTexts out;
    // Lets the loop fill the named fields by index, so the order here must match `names`.
    Ref<Text>* slots[3] = {&out.minutes, &out.seconds, &out.hundredths};
    for (int i = 0; i < 3; ++i) {
        Text& t = label(parent, prefix + names[i], anchor, pos + Vec2(float(i - 1) * step, 0),
                        {step - 2, fontSize * 1.25f}, "00", fontSize, color);
        t.shadow = true;
        *slots[i] = &t;
        if (i < 2)
            label(marks, prefix + "Separator", anchor,
                  pos + Vec2((float(i) - 0.5f) * step, fontSize * 0.08f),
                  {fontSize * 0.45f, fontSize * 1.25f}, ":", fontSize * 0.87f, separator);
    }
    return out;
}

}  // namespace lap::ui
