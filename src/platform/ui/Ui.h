#pragma once
// The interface layer's data: rectangles laid out by anchors, pivot, size and position
// under a canvas that scales a 1280 x 720 reference layout to the window; text, images,
// raw images (a texture shown through a texture-coordinate rectangle), canvas groups and
// buttons. These are components on scene objects, so they live and die with their scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lap {

// The root of an interface hierarchy. Reference size 1280 x 720, scaled to the window so
// the whole reference rectangle always fits: a wider window matches the height and shows
// more units at the sides, a narrower (4:3, portrait) one matches the width and shows more
// above and below. Anchored layouts so hold at any shape; `matchHeight` keeps the height
// match whatever the shape (the sides are then cut off on narrow windows).
class Canvas : public Cloneable<Canvas> {
public:
    Vec2 referenceSize{1280, 720};
    bool matchHeight = false;
    int sortOrder = 0;  // canvases draw in ascending order, above the 3D scene
    // While it shows (active, alpha above 0), everything drawn before it is inert: no
    // button below reacts to pointers, keys or the controller, and holds on them end. For
    // pop-ups (pause panel, exit confirmation, a full-screen ad) and black covers. Also
    // works on a canvas nested inside another one, which is then laid out as an element.
    bool modal = false;
};

// Position and size of an interface element relative to its parent rectangle.
// Anchors are fractions of the parent (0,0 bottom-left, 1,1 top-right); with both anchors
// equal the element has `size` and sits at `anchoredPosition` from the anchor point,
// measured to its pivot. With stretched anchors `size` adds to the anchored span.
// The object's Transform adds on top: local position x, y moves the pivot further (the
// minimap places its markers that way), local Euler z turns the element about its pivot
// (counter-clockwise, degrees) and local scale x, y scales it about its pivot.
class RectTransform : public Cloneable<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 size{100, 100};

    // Both anchors at one point of the parent, a fixed size around the pivot.
    RectTransform& place(Vec2 anchor, Vec2 atPivot, Vec2 position, Vec2 withSize) {
        anchorMin = anchorMax = anchor;
        pivot = atPivot;
        anchoredPosition = position;
        size = withSize;
        return *this;
    }
    // Anchored at the parent's corners: the parent's rectangle, `inset` in from every side.
    RectTransform& stretch(float inset = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        size = {-2 * inset, -2 * inset};
        return *this;
    }

    // Local rectangle around the pivot in reference units: min corner and max corner,
    // given the parent rectangle's size (the root canvas passes its reference size).
    void localRect(const Vec2& parentSize, Vec2& min, Vec2& max) const;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// A line (or lines, split at '\n') of text inside the element's rectangle. Sizes are in
// reference units. Characters outside Latin-1 show as '?'. Text does not catch pointers
// unless `raycastTarget` is set, so labels never shield the button they sit on.
class Text : public Cloneable<Text> {
public:
    std::string text;  // UTF-8
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    TextVAlign verticalAlign = TextVAlign::Middle;
    bool bold = true;
    float letterSpacing = 0;    // extra advance per character, reference units
    float lineSpacing = 1.15f;  // line height as a multiple of fontSize
    // Legibility over the moving 3D scene: a dark edge around the glyphs and/or a soft
    // drop shadow below-right of them (both drawn from the same glyph distance field).
    float outlineWidth = 0;  // reference units; 0 = none
    Color outlineColor{0, 0, 0, 0.85f};
    bool shadow = false;
    Vec2 shadowOffset{2, -3};  // reference units (y up)
    Color shadowColor{0, 0, 0, 0.55f};
    float shadowSoftness = 3;  // blur radius, reference units
    bool raycastTarget = false;
};

// A plain or textured rectangle. `texture` names a texture registered with the renderer
// (empty: plain colour); `rounded` draws rounded corners of that radius in reference
// units. A vertical gradient (`gradient` on: `color` at the top, `colorBottom` at the
// bottom), an inner outline and a soft drop shadow make panels and buttons look finished.
class Image : public Cloneable<Image> {
public:
    Color color{1, 1, 1, 1};
    std::string texture;
    float rounded = 0;
    bool gradient = false;
    Color colorBottom{1, 1, 1, 1};
    // Runs the gradient from left (`color`) to right (`colorBottom`) instead: a shade
    // that fades out across the screen.
    bool horizontalGradient = false;
    float outlineWidth = 0;  // reference units, drawn inside the edge
    Color outlineColor{1, 1, 1, 0.6f};
    float shadowSize = 0;  // soft shadow spread, reference units; 0 = none
    Vec2 shadowOffset{0, -4};
    Color shadowColor{0, 0, 0, 0.35f};
    bool raycastTarget = true;
};

// Pixels held by the game (a downloaded image, a generated circuit picture).
struct Texture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // width * height * 4, rows from the top (as images decode)
    bool repeat = false;
    uint64_t revision = 0;  // bumped when the pixels change
};
using TexturePtr = std::shared_ptr<Texture>;

// Shows a texture through the texture-coordinate rectangle `uvRect` (x, y, width, height),
// measured from the picture's bottom-left corner.
// Coordinates outside 0..1 wrap when the texture repeats, and stretch its edge otherwise.
class RawImage : public Cloneable<RawImage> {
public:
    TexturePtr texture;
    Vec4 uvRect{0, 0, 1, 1};
    // Turns the part of the picture shown about the centre of uvRect (degrees,
    // counter-clockwise in texture space), so a map can turn under a fixed frame.
    float uvRotation = 0;
    Color color{1, 1, 1, 1};
    float rounded = 0;  // corner radius in reference units; half the size gives a circle
    bool raycastTarget = true;
};

// Alpha multiplies down the hierarchy; interactable and blocksInput gate the buttons below:
// with interactable false no button below reacts (but still catches pointers); with
// blocksInput false nothing below is hit at all, so pointers reach what lies underneath.
class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;
};

// Calls the action bound at scene assembly when clicked or tapped (released inside after
// a press on it), or pressed with Enter / the controller's A while it has the focus.
// `held` is true while at least one pointer is down on it and still inside it; `onHold`
// reports each change of `held` (the on-screen driving controls read it, several at once).
// The image on the same object is tinted by `normalTint` or `pressedTint`.
class Button : public Cloneable<Button> {
public:
    std::function<void()> onClick;
    std::function<void(bool down)> onHold;
    bool held = false;
    bool interactable = true;
    // A pointer already down that slides onto this button presses it: a thumb moving from
    // "steer left" to "steer right" switches without lifting. Menu buttons leave it off.
    bool pressOnEnter = false;
    bool focused = false;  // set by the interface system's keyboard / controller focus
    // Keyboard / controller navigation skips it (the driving controls: the arrow keys
    // steer the car, they must not wander over the HUD).
    bool navigable = true;
    // Takes the focus when keyboard or controller navigation is in use and nothing has it
    // (a panel just opened), so menus can be driven without a pointer.
    bool preferredFocus = false;
    Color normalTint{1, 1, 1, 1};
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color focusColor{1.0f, 0.82f, 0.2f, 1};  // the highlight ring drawn around it
};

}  // namespace lap
