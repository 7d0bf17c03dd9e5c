#pragma once
// The game's look, as building blocks for the screens: dark glass panels with a soft
// shadow, a warm accent, bold white type with a drop shadow, and buttons in three styles.
// Every helper creates its object in the scene of the parent it is given, so a screen is
// assembled with a handful of calls per element. Sizes are 1280 x 720 reference units.
#include <string>
#include <string_view>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {
class Scene;
}

namespace lap::ui {

// Palette.
inline constexpr Color kAccent{1.0f, 0.78f, 0.16f, 1};       // warm yellow: highlights, numbers
inline constexpr Color kAccentDeep{0.96f, 0.45f, 0.08f, 1};  // orange: primary buttons' foot
inline constexpr Color kMuted{0.72f, 0.78f, 0.88f, 1};       // small captions
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kInk{0.12f, 0.07f, 0.02f, 1};  // text on the accent
inline constexpr Color kGo{0.2f, 0.78f, 0.35f, 1};
inline constexpr Color kStop{0.88f, 0.22f, 0.2f, 1};
inline constexpr Color kPlayerColours[3] = {
    {1.0f, 0.78f, 0.16f, 1}, {0.25f, 0.75f, 1.0f, 1}, {1.0f, 0.35f, 0.55f, 1}};
inline constexpr Color kOpponentColours[4] = {{0.95f, 0.3f, 0.25f, 1},
                                              {0.3f, 0.55f, 1.0f, 1},
                                              {0.45f, 0.9f, 0.45f, 1},
                                              {0.85f, 0.5f, 1.0f, 1}};

// A root object with a canvas (its own draw layer). Modal canvases block what is below.
SceneObject& canvasObject(Scene& scene, std::string name, int sortOrder, bool modal = false,
                          SceneObject* parent = nullptr);

// A rectangle with both anchors at `anchor` (0..1 of the parent), its pivot at `pivot`,
// `pos` from the anchor point to the pivot.
SceneObject& box(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size);
// Centred on an anchor point.
inline SceneObject& at(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) {
    return box(parent, std::move(name), anchor, {0.5f, 0.5f}, pos, size);
}
// Fills the parent, less `inset` on every side.
SceneObject& fill(SceneObject& parent, std::string name, float inset = 0);

// The glass panel: a dark vertical gradient, a faint light edge and a soft shadow.
Image& glass(SceneObject& o, float radius, float alpha = 0.62f);
// A flat plate (no shadow), for rows and wells inside panels.
Image& plate(SceneObject& o, Color color, float radius);
// A full-screen shade over what is below.
Image& shade(SceneObject& o, float alpha);
// A dialogue card centred on an anchor point of `parent`: the glass panel with a deeper
// shadow and a short accent bar at its top, over where the title goes. The card is named
// "<name>Card" (its glass is its Image), the bar "<name>Accent".
SceneObject& dialogCard(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                        float alpha, float shadowSize);

Text& text(SceneObject& o, std::string_view s, float size, Color color = kWhite,
           TextAlign align = TextAlign::Center);
// A text element in its own rectangle, centred on an anchor point.
Text& label(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
            std::string_view s, float fontSize, Color color = kWhite,
            TextAlign align = TextAlign::Center);
// A small spaced-out caption ("TOTAL TIME").
Text& caption(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
              std::string_view s, float fontSize = 17, Color color = kMuted);

enum class ButtonStyle {
    Primary,    // the accent gradient with dark text: the one thing to press
    Secondary,  // glass with white text
    Danger,     // red gradient with white text
    Round,      // a glass disc for an icon
};
// A button with a caption (may be empty) named "<name>Label". The caption is returned
// through `captionOut` when asked for.
Button& button(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
               std::string_view caption, ButtonStyle style = ButtonStyle::Secondary,
               Text** captionOut = nullptr);

// Icons drawn from rounded bars, sized to fit a box of `size` units around the parent's
// centre. They never catch pointers, so the button under them gets the press.
void chevronIcon(SceneObject& parent, float dir, float size,
                 Color color = kWhite);  // dir -1 left, +1 right
void pauseIcon(SceneObject& parent, float size, Color color = kWhite);
void cameraIcon(SceneObject& parent, float size, Color color = kWhite);
void backIcon(SceneObject& parent, float size, Color color = kWhite);
void closeIcon(SceneObject& parent, float size, Color color = kWhite);
// A turned rounded bar (the stroke the icons are made of).
Image& bar(SceneObject& parent, std::string name, Vec2 centre, Vec2 size, float degrees,
           Color color);

// The game's word mark: "LAPLINE" in heavy type with the accent stripe under it.
SceneObject& logo(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, float height);

// The game's title backdrop filling `parent`: a deep blue-violet gradient with speed lines
// drifting slowly across it (game time, so they stop when the game does).
SceneObject& titleBackdrop(SceneObject& parent, const std::string& name);
// Diagonal stripes on a transparent ground, repeating in both directions.
TexturePtr stripeTexture(int width, int height, int period, float alpha);

// Three text elements named "<prefix>Minutes", "<prefix>Seconds", "<prefix>Hundredths"
// side by side under `parent`, with the ":" separators drawn between them, under
// `separatorParent` when given (a sibling filling the same rectangle), so a clock's
// object holds exactly its three texts.
struct ClockTexts {
    Ref<Text> minutes, seconds, hundredths;
};
ClockTexts clockDigits(SceneObject& parent, const std::string& prefix, Vec2 anchor, Vec2 pos,
                       float fontSize, Color color = kWhite, Color separator = kMuted,
                       SceneObject* separatorParent = nullptr);

}  // namespace lap::ui
