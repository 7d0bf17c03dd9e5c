/*
 * Walks the laid-out elements in order and turns their buttons, images, raw pictures and text into
 * quads of six vertices. Each drawing method fills a Quad in element units and passes it to emit,
 * which maps it to framebuffer pixels, attaches the numbers the fragment shader reads, and extends
 * the open draw command or starts another. Quads are appended back to front, so the order of calls
 * is the order of painting. The vertex and command lists are shared by these methods and describe
 * the last build until the next build or clear.
 */
#include "platform/ui/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace lap {

namespace {

Vec4 rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
Vec4 mul(const Vec4& a, const Color& c) {
    return {a.x * c.r, a.y * c.g, a.z * c.b, a.w * c.a};
}
// Scales alpha alone and leaves the colour straight; the renderer's blend function does the
// multiplying.
Vec4 withAlpha(Vec4 c, float alpha) {
    c.w *= alpha;
    return c;
}
// Pixels per element unit along the element's axes (their mean, for a squashed element).
float pixelsPerUnit(const UiElement& e) {
    // Axes 2 and 1 pixels long give 1.5, so radii and outlines on a squashed element are a
    // compromise between its two directions.
    return 0.5f * (glm::length(e.toScreen.a) + glm::length(e.toScreen.b));
}

}  // namespace

void UiMeshBuilder::emit(const UiElement& e, const Quad& q, const UiTextureSlot& tex) {
    bool sampling = q.shade == UiShade::TexturedShape || q.shade == UiShade::Text ||
                    q.shade == UiShade::TextShadow;
    // Shapes sample nothing, so they join whatever batch is open.
    if (commands_.empty() || (sampling && !(commands_.back().texture == tex) &&
                              commands_.back().texture.kind != UiTextureSlot::None)) {
        // A command opened by shapes has slot None and can still be claimed by the first texture
        // that follows; a second, different texture forces a new command. Panel, bold text, panel,
        // regular text gives two commands, the first holding everything up to the second panel.
        commands_.push_back({sampling ? tex : UiTextureSlot{}, int(vertices_.size()), 0});
    } else if (sampling && commands_.back().texture.kind == UiTextureSlot::None) {
        // Shapes already in the command are unaffected, because their shades never read the
        // texture.
        commands_.back().texture = tex;
    }
    float ppu = pixelsPerUnit(e);
    // Corners run bottom-left, bottom-right, top-right, top-left; uvs and uv4 must keep the same
    // order.
    Vec2 corners[4] = {
        q.localMin, {q.localMax.x, q.localMin.y}, q.localMax, {q.localMin.x, q.localMax.y}};
    Vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
    if (q.cornerUvs) std::copy(q.uv4, q.uv4 + 4, uvs);
    UiVertex v[4];
    float h = q.localMax.y - q.localMin.y;
    for (int i = 0; i < 4; ++i) {
        v[i].pos = e.toScreen.apply(corners[i]);
        v[i].uv = uvs[i];
        // A gradient follows the shape's own extent even where the quad is larger.
        float t;
        if (q.horizontal) {
            // Left takes colorTop and right takes colorBottom. For a shape from 10 to 110, a
            // corner at 9 clamps to 0 and gets t = 1, one at 60 would get 0.5. A shape without
            // width gets t = 1 throughout.
            float shapeLeft = q.center.x - q.half.x, shapeW = 2 * q.half.x;
            t = 1 -
                (shapeW > 0 ? std::clamp((corners[i].x - shapeLeft) / shapeW, 0.0f, 1.0f) : 0.0f);
        } else {
            float shapeBottom = q.center.y - q.half.y, shapeH = 2 * q.half.y;
            // Glyph quads have a half size of zero and fall back to the quad's own height; with no
            // height either, t is 0, the bottom colour.
            t = shapeH > 0 ? std::clamp((corners[i].y - shapeBottom) / shapeH, 0.0f, 1.0f)
                           : (h > 0 ? (corners[i].y - q.localMin.y) / h : 0.0f);
        }
        v[i].color = q.colorBottom + (q.colorTop - q.colorBottom) * t;
        // Measured along the element's own axes, before any turn, so the box distance in the
        // shader still holds for a rotated element.
        v[i].local = (corners[i] - q.center) * ppu;
        v[i].shape = Vec4(q.half * ppu, q.radius * ppu, q.pxPerBake);
        // Outline and softness arrive in pixels already, unlike the half size and radius above:
        // multiplying them by ppu here would scale them twice.
        v[i].style = Vec4(q.outline, q.softness, float(int(q.shade)),
                          bold_ ? bold_->distanceScale() : 16.0f);
        v[i].color2 = q.color2;
    }
    // Two triangles share the diagonal from bottom-left to top-right. There is no index buffer, so
    // each quad takes six vertices, a count the renderer relies on when it steps through a
    // command.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) vertices_.push_back(v[i]);
    commands_.back().count += 6;
}

// Emits the shadow first so that the panel covers it. An element without width or height yields
// nothing, which also keeps the texture margin below from dividing by zero.
void UiMeshBuilder::image(const UiElement& e, const Image& img, const Button* button) {
    Vec2 c = (e.min + e.max) * 0.5f, half = (e.max - e.min) * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    // A radius of 40 on a 100 by 50 panel is cut to 25, making the ends half circles; the rounded
    // box has no meaning beyond that.
    float radius = std::min(img.rounded, std::min(half.x, half.y));
    float ppu = pixelsPerUnit(e);
    if (img.shadowSize > 0 && img.shadowColor.a > 0) {
        Quad s;
        // The shadow has faded out completely `shadowSize` past the shape's edge: the quad
        // stops a pixel beyond, where every fragment would be thrown away.
        Vec2 grow(img.shadowSize + 1.0f / std::max(ppu, 1e-3f));
        s.center = c + img.shadowOffset;
        s.half = half;
        s.localMin = s.center - half - grow;
        s.localMax = s.center + half + grow;
        s.colorTop = s.colorBottom = withAlpha(rgba(img.shadowColor), e.alpha);
        s.radius = radius;
        // The fade runs from full strength this far inside the edge to nothing this far outside
        // it, which is why the quad grew by the same shadowSize.
        s.softness = img.shadowSize * ppu;
        s.shade = UiShade::ShapeShadow;
        emit(e, s, {});
    }
    // build passes null for a disabled button, so its image is multiplied by white and keeps its
    // own colour.
    Color tint =
        button ? (button->held ? button->pressedTint : button->normalTint) : Color{1, 1, 1, 1};
    Quad q;
    q.center = c;
    q.half = half;
    Vec2 aa(1.0f / std::max(ppu, 1e-3f));  // one pixel of room for the smoothed edge
    // At 2 pixels per unit the quad grows by 0.5 units a side; the floor of 0.001 on the scale
    // keeps a collapsed element from dividing by zero.
    q.localMin = e.min - aa;
    q.localMax = e.max + aa;
    q.colorTop = withAlpha(mul(rgba(img.color), tint), e.alpha);
    q.colorBottom =
        img.gradient ? withAlpha(mul(rgba(img.colorBottom), tint), e.alpha) : q.colorTop;
    q.horizontal = img.gradient && img.horizontalGradient;
    q.radius = radius;
    q.outline = img.outlineWidth * ppu;
    q.color2 = withAlpha(rgba(img.outlineColor), e.alpha);
    // A clear image with no visible outline leaves every pixel as it was: not worth shading.
    if (q.colorTop.w <= 0 && q.colorBottom.w <= 0 && (q.outline <= 0 || q.color2.w <= 0)) return;
    UiTextureSlot tex;
    if (!img.texture.empty() && lookup_) {
        // A name that finds no texture leaves the plain shape in the same colours.
        if (TexturePtr t = lookup_(img.texture)) {
            tex = {UiTextureSlot::Image, t};
            q.shade = UiShade::TexturedShape;
            // Texture rows run top-down; the quad's bottom edge samples the last row.
            Vec2 pad = aa / (e.max - e.min);
            // The quad overruns the element by aa, so the coordinates overrun 0 to 1 by the same
            // share and the picture keeps its place: one unit on a 100 unit element gives -0.01 to
            // 1.01.
            q.uvMin = Vec2(-pad.x, 1 + pad.y);
            q.uvMax = Vec2(1 + pad.x, -pad.y);
        }
    }
    emit(e, q, tex);
}

// Works from a texture it is handed directly, not a name, and gives each corner its own
// coordinates, since a turned uv rectangle cannot be told by a minimum and a maximum.
void UiMeshBuilder::rawImage(const UiElement& e, const RawImage& raw) {
    if (!raw.texture || raw.texture->width <= 0) return;
    Vec2 half = (e.max - e.min) * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    float ppu = pixelsPerUnit(e);
    Quad q;
    q.center = (e.min + e.max) * 0.5f;
    q.half = half;
    q.radius = std::min(raw.rounded, std::min(half.x, half.y));
    // A rounded picture gets a pixel of room for its smoothed edge, as images do.
    Vec2 aa = q.radius > 0 ? Vec2(1.0f / std::max(ppu, 1e-3f)) : Vec2(0);
    // A square-cornered picture gets no margin and ends exactly at the element, so pictures laid
    // edge to edge do not overlap.
    q.localMin = e.min - aa;
    q.localMax = e.max + aa;
    // uvRect counts from the picture's bottom-left, turned about its centre by uvRotation;
    // texture rows run top-down, so v flips on the way out.
    Vec2 uvCentre(raw.uvRect.x + raw.uvRect.z * 0.5f, raw.uvRect.y + raw.uvRect.w * 0.5f);
    Vec2 uvHalf(raw.uvRect.z * 0.5f, raw.uvRect.w * 0.5f);
    float r = raw.uvRotation * kDegToRad, c = std::cos(r), s = std::sin(r);
    Vec2 grow = (half + aa) / half;  // the extra pixel samples just past the rect
    const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    q.cornerUvs = true;
    for (int i = 0; i < 4; ++i) {
        // With uvRect (0, 0, 1, 1), no turn and no margin, the bottom-left corner has d = (-0.5,
        // -0.5), uv = (0, 0) and, after the flip, (0, 1).
        Vec2 d = signs[i] * uvHalf * grow;
        Vec2 uv = uvCentre + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
        q.uv4[i] = Vec2(uv.x, 1 - uv.y);
    }
    q.colorTop = q.colorBottom = withAlpha(rgba(raw.color), e.alpha);
    q.shade = UiShade::TexturedShape;
    emit(e, q, {UiTextureSlot::Image, raw.texture});
}

// Places all glyphs in glyphs_ first, then emits them once or twice: as a shadow if there is one,
// then as the fill with its outline. Lines are split at newline characters only, not fitted to the
// element's width.
void UiMeshBuilder::text(const UiElement& e, const Text& t) {
    const FontAtlas* font = t.bold ? bold_ : regular_;
    if (!font || !font->loaded() || t.text.empty() || t.fontSize <= 0) return;
    UiTextureSlot slot{t.bold ? UiTextureSlot::BoldFont : UiTextureSlot::RegularFont, nullptr};
    float k = t.fontSize / FontAtlas::kBakeSize;
    float ppu = pixelsPerUnit(e);
    std::vector<std::string_view> lines;
    std::string_view all = t.text;
    // Empty lines are kept and count towards the height: a text ending in a newline has an empty
    // last line. There is always at least one entry, so size() - 1 below cannot wrap round.
    for (size_t start = 0;;) {
        size_t nl = all.find('\n', start);
        lines.push_back(
            all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    float lineH = t.fontSize * t.lineSpacing;
    float asc = font->ascent() * k, desc = font->descent() * k;
    float blockH = float(lines.size() - 1) * lineH + (asc - desc);
    float firstBaseline = 0;
    switch (t.verticalAlign) {
        case TextVAlign::Top:
            firstBaseline = e.max.y - asc;
            break;
        case TextVAlign::Middle:
            // y points up: the block's top is half its height above the middle, and the first
            // baseline lies asc below that. An element from 0 to 100 with blockH 23 and asc 18
            // gives 50 + 11.5 - 18 = 43.5.
            firstBaseline = (e.min.y + e.max.y) * 0.5f + blockH * 0.5f - asc;
            break;
        case TextVAlign::Bottom:
            firstBaseline = e.min.y + blockH - asc;
            break;
    }
    Vec4 color = withAlpha(rgba(t.color), e.alpha);
    Vec4 outline = withAlpha(rgba(t.outlineColor), e.alpha);
    // Turns distances in the font's field into screen pixels; the shader reads it as the last
    // number of shape.
    float pxPerBake = k * ppu;
    // The field reaches kPadding bake pixels beyond the ink: outlines and blur stay inside.
    float reach = float(FontAtlas::kPadding) * pxPerBake * 0.9f;
    // Every line is measured and laid out once: the shadow and the fill draw the same glyphs.
    glyphs_.clear();
    for (size_t li = 0; li < lines.size(); ++li) {
        float width = font->measure(lines[li], t.fontSize, t.letterSpacing);
        float x0 = t.align == TextAlign::Left    ? e.min.x
                   : t.align == TextAlign::Right ? e.max.x - width
                                                 : (e.min.x + e.max.x - width) * 0.5f;
        Vec2 pen(x0, firstBaseline - float(li) * lineH);
        for (const GlyphQuad& g : font->layoutLine(lines[li], t.fontSize, t.letterSpacing))
            glyphs_.push_back({g.min + pen, g.max + pen, g.uv});
    }
    auto glyphQuads = [&](Vec2 offset, UiShade shade, Vec4 col, float outlinePx, float soft) {
        for (const GlyphQuad& g : glyphs_) {
            Quad q;
            q.localMin = g.min + offset;
            q.localMax = g.max + offset;
            q.center = (q.localMin + q.localMax) * 0.5f;
            // Text takes its distance from the atlas instead of a box, so the half size stays zero
            // and the centre has no effect on the pixels.
            q.half = Vec2(0);
            // The vertical pair is swapped: the glyph's bottom edge takes w and its top edge takes
            // y.
            q.uvMin = Vec2(g.uv.x, g.uv.w);
            q.uvMax = Vec2(g.uv.z, g.uv.y);
            q.colorTop = q.colorBottom = col;
            q.shade = shade;
            q.pxPerBake = pxPerBake;
            q.outline = outlinePx;
            q.softness = soft;
            q.color2 = outline;
            emit(e, q, slot);
        }
    };
    // The outline width goes to the shadow too, because the shader adds it to the distance:
    // outlined text casts a fuller shadow.
    if (t.shadow && t.shadowColor.a > 0)
        glyphQuads(t.shadowOffset, UiShade::TextShadow, withAlpha(rgba(t.shadowColor), e.alpha),
                   std::min(t.outlineWidth * ppu, reach * 0.5f),
                   std::clamp(t.shadowSoftness * ppu, 0.5f, reach * 0.5f));
    // With no blur to share the field with, the outline may use the whole of reach here.
    glyphQuads(Vec2(0), UiShade::Text, color, std::min(t.outlineWidth * ppu, reach), 0);
}

// build calls this twice, before and after the button's content. Both passes grow the Image's
// corner radius by the distance they stand off, so the curves stay concentric.
void UiMeshBuilder::focusRing(const UiElement& e, const Button& b, bool glowPass) {
    Vec2 c = (e.min + e.max) * 0.5f, half = (e.max - e.min) * 0.5f;
    float ppu = pixelsPerUnit(e);
    const Image* img = e.object->getComponent<Image>();
    float radius = img ? std::min(img->rounded, std::min(half.x, half.y)) : 0;
    float gap = 5, width = 4;
    Vec4 col = withAlpha(rgba(b.focusColor), e.alpha);
    // A soft glow behind the button, then a crisp ring just outside it.
    if (!glowPass) {
        Quad ring;
        ring.center = c;
        // The outer edge lies 5 + 4 = 9 units out and the shader draws the outline inwards from
        // it, so the band covers 5 to 9 units beyond the button.
        ring.half = half + Vec2(gap + width);
        ring.localMin = c - ring.half - Vec2(2);
        ring.localMax = c + ring.half + Vec2(2);
        // The fill is fully clear, so only the outline band shows and the button beneath stays
        // visible.
        ring.colorTop = ring.colorBottom = Vec4(col.x, col.y, col.z, 0);
        ring.radius = radius + gap + width;
        ring.outline = width * ppu;
        ring.color2 = col;
        emit(e, ring, {});
        return;
    }
    Quad glow;
    glow.center = c;
    glow.half = half + Vec2(gap);
    // Faded out 10 units past its shape: the quad stops a pixel beyond.
    Vec2 reach(10 + 1.0f / std::max(ppu, 1e-3f));
    glow.localMin = c - glow.half - reach;
    glow.localMax = c + glow.half + reach;
    // col already carries the element's alpha: a half-faded button with an opaque focus colour
    // glows at 0.5 * 0.45 = 0.225.
    glow.colorTop = glow.colorBottom = withAlpha(col, 0.45f);
    glow.radius = radius + gap;
    glow.softness = 10 * ppu;
    glow.shade = UiShade::ShapeShadow;
    emit(e, glow, {});
}

void UiMeshBuilder::clear() {
    vertices_.clear();
    commands_.clear();
}

void UiMeshBuilder::build(const std::vector<UiElement>& layout) {
    clear();
    for (const UiElement& e : layout) {
        if (e.alpha <= 0) continue;
        const SceneObject& o = *e.object;
        const Button* button = o.getComponent<Button>();
        // From here a disabled button counts as none: no tint and no focus ring, though its image
        // and text are still drawn.
        if (button && !button->enabled()) button = nullptr;
        if (button && button->focused) focusRing(e, *button, true);
        if (auto* img = o.getComponent<Image>(); img && img->enabled()) image(e, *img, button);
        if (auto* raw = o.getComponent<RawImage>(); raw && raw->enabled()) rawImage(e, *raw);
        if (auto* t = o.getComponent<Text>(); t && t->enabled()) text(e, *t);
        // Comes last so the ring lies over this element's own content; elements later in the
        // layout can still cover it.
        if (button && button->focused) focusRing(e, *button, false);
    }
}

}  // namespace lap
