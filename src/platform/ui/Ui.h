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

// The root of an interface hierarchy. Reference size 1280 x 720, scaled to the window
// (matching the height by default, so the layout keeps its proportions at any size).
class Canvas : public Cloneable<Canvas> {
public:
    Vec2 referenceSize{1280, 720};
    int sortOrder = 0;  // canvases draw in ascending order, above the 3D scene
};

// Position and size of an interface element relative to its parent rectangle.
// Anchors are fractions of the parent (0,0 bottom-left, 1,1 top-right); with both anchors
// equal the element has `size` and sits at `anchoredPosition` from the anchor point,
// measured to its pivot. With stretched anchors `size` adds to the anchored span.
class RectTransform : public Cloneable<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 size{100, 100};

    // Local rectangle around the pivot in reference units: min corner and max corner,
    // given the parent rectangle's size (the root canvas passes its reference size).
    void localRect(const Vec2& parentSize, Vec2& min, Vec2& max) const;
};

enum class TextAlign { Left, Center, Right };

class Text : public Cloneable<Text> {
public:
    std::string text;  // UTF-8
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    bool bold = true;
};

// A plain or textured rectangle. `texture` names a texture the renderer knows (empty:
// plain colour); `rounded` draws rounded corners of that radius in reference units.
class Image : public Cloneable<Image> {
public:
    Color color{1, 1, 1, 1};
    std::string texture;
    float rounded = 0;
};

// Pixels held by the game (a downloaded image, a generated circuit picture).
struct Texture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // width * height * 4
    bool repeat = false;
    uint64_t revision = 0;  // bumped when the pixels change
};
using TexturePtr = std::shared_ptr<Texture>;

// Shows a texture through the texture-coordinate rectangle `uvRect` (x, y, width, height).
class RawImage : public Cloneable<RawImage> {
public:
    TexturePtr texture;
    Vec4 uvRect{0, 0, 1, 1};
    Color color{1, 1, 1, 1};
};

// Alpha multiplies down the hierarchy; interactable and blocksInput gate the buttons below.
class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;
};

// Calls the action bound at scene assembly when clicked or tapped. `held` is true while
// a pointer is down on it (the on-screen driving controls read it).
class Button : public Cloneable<Button> {
public:
    std::function<void()> onClick;
    std::function<void(bool down)> onHold;
    bool held = false;
    Color normalTint{1, 1, 1, 1};
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
};

}  // namespace lap
