#pragma once
// Turns a laid-out interface into triangles: rounded and gradient panels, their soft
// shadows, textured quads, outlined or shadowed text and the focus ring, each vertex
// carrying what one fragment shader needs to draw it with smooth edges. GL-free, so what
// the screen will show (colours, alphas, order, batches) can be checked without a GPU.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

namespace lap {

// How the fragment shader treats a vertex (the numbers are the shader's).
enum class UiShade : int {
    Shape = 0,
    ShapeShadow = 1,
    TexturedShape = 2,
    Text = 3,
    TextShadow = 4
};

struct UiVertex {
    Vec2 pos;     // framebuffer pixels, origin bottom-left
    Vec2 uv;      // texture coordinates (textured shapes, text)
    Vec4 color;   // straight alpha, canvas-group alpha already multiplied in
    Vec2 local;   // position relative to the shape's centre, in pixels
    Vec4 shape;   // half width, half height, corner radius (pixels), text: pixels per bake pixel
    Vec4 style;   // outline width (pixels), softness (pixels), shade, distance scale
    Vec4 color2;  // outline colour
};

// What a draw command samples: nothing (shapes only), a font atlas or a game texture.
struct UiTextureSlot {
    enum Kind { None, BoldFont, RegularFont, Image } kind = None;
    TexturePtr image;
    bool operator==(const UiTextureSlot& o) const { return kind == o.kind && image == o.image; }
};

struct UiDrawCommand {
    UiTextureSlot texture;
    int first = 0, count = 0;  // vertices
};

class UiMeshBuilder {
public:
    using TextureLookup = std::function<TexturePtr(const std::string&)>;

    UiMeshBuilder(const FontAtlas* bold, const FontAtlas* regular, TextureLookup lookup = {})
        : bold_(bold), regular_(regular), lookup_(std::move(lookup)) {}

    void build(const std::vector<UiElement>& layout);
    // Empties the lists, keeping their room, and lets go of the textures they name.
    void clear();

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiDrawCommand>& commands() const { return commands_; }
    int quads() const { return int(vertices_.size() / 6); }

private:
    struct Quad {
        Vec2 localMin, localMax;        // element units
        Vec2 uvMin{0, 0}, uvMax{1, 1};  // texture coordinates at the bottom-left, top-right
        bool cornerUvs = false;         // use uv4 (bottom-left, bottom-right, top-right, top-left)
        Vec2 uv4[4];
        Vec4 colorTop, colorBottom;  // or left and right, with `horizontal`
        bool horizontal = false;
        Vec2 center, half;                // the shape the distance is measured from, element units
        float radius = 0;                 // element units
        float outline = 0, softness = 0;  // pixels
        UiShade shade = UiShade::Shape;
        float pxPerBake = 0;
        Vec4 color2{0, 0, 0, 0};
    };
    void emit(const UiElement& e, const Quad& q, const UiTextureSlot& tex);
    void image(const UiElement& e, const Image& img, const Button* tint);
    void rawImage(const UiElement& e, const RawImage& raw);
    void text(const UiElement& e, const Text& t);
    void focusRing(const UiElement& e, const Button& b, bool glowPass);

    const FontAtlas* bold_;
    const FontAtlas* regular_;
    TextureLookup lookup_;
    std::vector<UiVertex> vertices_;
    std::vector<UiDrawCommand> commands_;
    std::vector<GlyphQuad> glyphs_;  // the text being built, placed in its element
};

}  // namespace lap
