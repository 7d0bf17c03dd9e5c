/*
 * Draws into an RGBA pixel buffer on the CPU, both flat marks and shaded 3D previews of a circuit.
 * Lines, boxes and text all end in one clipped blend per pixel, with text taking its coverage from
 * a glyph atlas that is baked on first use and cached for the process. The preview works in its
 * own colour and depth buffers: it moves each triangle to camera space, clips, projects and shades
 * it, then overwrites the whole picture at the end. Marks meant to lie over a preview must
 * therefore be drawn after it.
 */
#include "tools/circuit/Picture.h"

#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <map>
#include <memory>

namespace lap::tools {

namespace {

// If this file cannot be read, text draws nothing and textWidth returns 0; the rest of the picture
// is unaffected.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A square atlas with one coverage byte per texel, and the placement of 96 glyphs starting at
// character 32. Nothing may be drawn from it unless ok is set.
struct BakedFont {
    std::vector<unsigned char> bitmap;
    stbtt_bakedchar chars[96];
    int size = 512;
    bool ok = false;
};

// Atlases are cached by whole pixel size, so 16.2 and 16.8 share the one baked for whichever was
// asked first. A failed load is cached as well and is not tried again. The returned reference
// stays valid because the map owns each font through a pointer and drops none.
const BakedFont& font(float px) {
    static std::map<int, std::unique_ptr<BakedFont>> cache;
    auto& f = cache[int(px)];
    if (!f) {
        f = std::make_unique<BakedFont>();
        std::ifstream in(kFont, std::ios::binary);
        std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), {});
        f->bitmap.assign(size_t(f->size * f->size), 0);
        // The baker returns a positive number only when every glyph fitted into the bitmap; zero
        // or a negative number means some did not, and the font then counts as unusable.
        f->ok = !ttf.empty() && stbtt_BakeFontBitmap(ttf.data(), 0, px, f->bitmap.data(), f->size,
                                                     f->size, 32, 96, f->chars) > 0;
    }
    return *f;
}

}  // namespace

Picture::Picture(int w, int h, Rgba fill) : w_(w), h_(h), px_(size_t(w * h), fill) {}

// Mixes the colour over the pixel by alpha times coverage; points outside the picture are ignored,
// so callers need not clip. Black at coverage 0.5 over white gives 255 - 127.5, rounded to 128.
// The pixel's alpha takes the larger of old and new, so drawing never makes an opaque picture
// transparent.
void Picture::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = std::clamp(coverage * float(c.a) / 255.0f, 0.0f, 1.0f);
    Rgba& d = at(x, y);
    d.r = (unsigned char)std::lround(d.r + (c.r - d.r) * a);
    d.g = (unsigned char)std::lround(d.g + (c.g - d.g) * a);
    d.b = (unsigned char)std::lround(d.b + (c.b - d.b) * a);
    d.a = (unsigned char)std::max<int>(d.a, int(std::lround(255 * a)));
}

// Coverage falls from 1 to 0 over one pixel at the line's edge, which smooths it. With thickness
// 1, a pixel centre on the line gets 1, one 0.5 away gets 0.5 and one a full pixel away gets 0.
void Picture::line(Vec2 a, Vec2 b, Rgba c, float thickness) {
    Vec2 lo = glm::min(a, b) - Vec2(thickness + 1), hi = glm::max(a, b) + Vec2(thickness + 1);
    Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    for (int y = std::max(0, int(lo.y)); y <= std::min(h_ - 1, int(hi.y)); ++y) {
        for (int x = std::max(0, int(lo.x)); x <= std::min(w_ - 1, int(hi.x)); ++x) {
            Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            // Clamping t to the segment gives round ends. When both ends coincide there is no
            // direction to project on, so t is 0 and a dot is drawn.
            float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            float d = glm::length(p - (a + ab * t));
            float cov = std::clamp(0.5f * thickness + 0.5f - d, 0.0f, 1.0f);
            if (cov > 0) blend(x, y, c, cov);
        }
    }
}

// The right and bottom edges are exclusive: x0 = 2 and x1 = 5 fill columns 2, 3 and 4. Reversed
// corners fill nothing.
void Picture::fillRect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) blend(x, y, c);
}

// Runs the same glyph placement as text() without drawing, and returns how far the pen moved. Both
// skip characters outside 32 to 126, so the width matches what is drawn.
float Picture::textWidth(const std::string& s, float px) const {
    const BakedFont& f = font(px);
    if (!f.ok) return 0;
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    for (char ch : s)
        if (ch >= 32 && ch < 127)
            stbtt_GetBakedQuad(f.chars, f.size, f.size, ch - 32, &x, &y, &q, 1);
    return x;
}

void Picture::text(float x, float y, const std::string& s, Rgba c, float px) {
    const BakedFont& f = font(px);
    if (!f.ok) return;
    // Glyphs are placed from their baseline, while y is the top of the text. The baseline is taken
    // as 0.8 of the size further down, 12.8 pixels for size 16.
    float cx = x, cy = y + px * 0.8f;
    for (char ch : s) {
        if (ch < 32 || ch >= 127) continue;
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(f.chars, f.size, f.size, ch - 32, &cx, &cy, &q, 1);
        for (int py = int(q.y0); py < int(q.y1); ++py) {
            for (int pxl = int(q.x0); pxl < int(q.x1); ++pxl) {
                // Glyphs are copied texel for pixel without scaling: the offset inside the quad is
                // added to the glyph's corner in the atlas.
                int u = int(q.s0 * f.size) + (pxl - int(q.x0)),
                    v = int(q.t0 * f.size) + (py - int(q.y0));
                if (u < 0 || v < 0 || u >= f.size || v >= f.size) continue;
                blend(pxl, py, c, f.bitmap[size_t(v * f.size + u)] / 255.0f);
            }
        }
    }
}

bool Picture::writePng(const std::string& path) const {
    return stbi_write_png(path.c_str(), w_, h_, 4, px_.data(), w_ * 4) != 0;
}

// ---------------------------------------------------------------------------------------
// The preview rasteriser.

namespace {

// One triangle corner with all that is interpolated across a face. The normal stays in world
// space, where the light is given; only the position is in camera space.
struct PV {
    Vec3 cam;  // camera space: x right, y up, z depth
    Vec3 n;
    Vec2 uv;
    Vec3 col;
};

struct Tri {
    PV v[3];
    SurfaceKind kind;
    float scale;
    float alpha;
};

// Stands in for textures by computing the pattern from uv. For a kerb with scale 2 the stripes are
// 1 wide: uv.x 0.5 is white and 1.5 is red. Taking floor before testing the low bit keeps the
// stripes even below zero, and the lower bound on half avoids dividing by zero.
Vec3 proceduralColour(SurfaceKind kind, float scale, Vec2 uv, Vec3 base) {
    float half = std::max(0.05f, 0.5f * scale);
    switch (kind) {
        case SurfaceKind::Kerb:
            return (int(std::floor(uv.x / half)) & 1) ? Vec3(0.85f, 0.12f, 0.1f) : Vec3(0.95f);
        case SurfaceKind::Checker:
            return ((int(std::floor(uv.x / half)) + int(std::floor(uv.y / half))) & 1)
                       ? Vec3(0.08f)
                       : Vec3(0.95f);
        case SurfaceKind::Barrier:
            return base * ((int(std::floor(uv.y / 0.25f)) & 1) ? 0.8f : 1.0f);
        case SurfaceKind::Grass: {
            float v = 0.93f + 0.07f * std::sin(uv.x * 0.9f) * std::sin(uv.y * 1.3f);
            return base * v;
        }
        default:
            return base;
    }
}

}  // namespace

void renderPreview(Picture& out, const CircuitGeometry& g, const PreviewCamera& cam,
                   bool drawCheckpoints) {
    const int W = out.width(), H = out.height();
    const bool ortho = cam.orthoMetres > 0;
    // Seen from above, the world's x runs right and z runs up the picture, with the eye at its
    // centre and the target ignored. In perspective the view direction must not be parallel to
    // kUp, or the cross product has no length to normalise.
    Vec3 f = ortho ? Vec3(0, -1, 0) : glm::normalize(cam.target - cam.eye);
    Vec3 r = ortho ? Vec3(1, 0, 0) : glm::normalize(glm::cross(kUp, f));
    Vec3 u = ortho ? Vec3(0, 0, 1) : glm::cross(f, r);
    // Pixels per unit. From above, 1000 pixels across 500 metres give 2. In perspective it is the
    // scale at depth 1, with the field of view measured vertically: 720 pixels high at 90 degrees
    // gives 360.
    const float F = ortho ? float(W) / cam.orthoMetres
                          : 0.5f * float(H) / std::tan(0.5f * cam.fovDegrees * kDegToRad);
    const float nearZ = 0.3f;
    const Vec3 light = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
    const Vec3 sky(0.62f, 0.76f, 0.92f);

    std::vector<float> depth(size_t(W * H), 1e30f);
    std::vector<Vec3> colour(size_t(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float t = float(y) / float(H);
            colour[size_t(y * W + x)] =
                ortho ? Vec3(0.3f, 0.45f, 0.25f) : glm::mix(Vec3(0.45f, 0.62f, 0.88f), sky, t);
        }

    auto toCam = [&](const Vec3& p) {
        Vec3 d = p - cam.eye;
        return Vec3(glm::dot(d, r), glm::dot(d, u), glm::dot(d, f));
    };

    auto raster = [&](const Tri& t, bool blend) {
        // Clip against the near plane (perspective only).
        std::vector<PV> poly(t.v, t.v + 3);
        if (!ortho) {
            // Walks the edges, keeping corners in front of the plane and adding a point where an
            // edge crosses it. One corner in front leaves a triangle, two leave a quad, none
            // leaves nothing. Without this, the division by depth would blow up or mirror points
            // behind the eye.
            std::vector<PV> clipped;
            for (size_t i = 0; i < poly.size(); ++i) {
                const PV& a = poly[i];
                const PV& b = poly[(i + 1) % poly.size()];
                bool ina = a.cam.z >= nearZ, inb = b.cam.z >= nearZ;
                if (ina) clipped.push_back(a);
                if (ina != inb) {
                    // The ends lie on different sides, so the divisor is not zero. From z -0.7 to
                    // 1.3, k is 1.0 / 2.0 = 0.5, which lands at z 0.3.
                    float k = (nearZ - a.cam.z) / (b.cam.z - a.cam.z);
                    PV m;
                    m.cam = glm::mix(a.cam, b.cam, k);
                    m.n = glm::mix(a.n, b.n, k);
                    m.uv = glm::mix(a.uv, b.uv, k);
                    m.col = glm::mix(a.col, b.col, k);
                    clipped.push_back(m);
                }
            }
            poly.swap(clipped);
            if (poly.size() < 3) return;
        }
        struct SV {
            Vec2 s;
            float w;  // 1/z for perspective correction
            const PV* v;
        };
        // The entries point into poly, so poly must not change from here on.
        std::vector<SV> sv;
        for (const PV& p : poly) {
            Vec2 s = ortho
                         ? Vec2(0.5f * W + p.cam.x * F, 0.5f * H - p.cam.y * F)
                         : Vec2(0.5f * W + p.cam.x / p.cam.z * F, 0.5f * H - p.cam.y / p.cam.z * F);
            sv.push_back({s, ortho ? 1.0f : 1.0f / p.cam.z, &p});
        }
        // Splits the polygon into a fan around corner 0; a quad becomes 0-1-2 and 0-2-3.
        for (size_t k = 1; k + 1 < sv.size(); ++k) {
            const SV* q[3] = {&sv[0], &sv[k], &sv[k + 1]};
            // Twice the signed area. The weights below are divided by it with its sign, so they
            // come out positive inside for either winding and both sides of a face are drawn.
            float area = (q[1]->s.x - q[0]->s.x) * (q[2]->s.y - q[0]->s.y) -
                         (q[2]->s.x - q[0]->s.x) * (q[1]->s.y - q[0]->s.y);
            if (std::abs(area) < 1e-8f) continue;
            int x0 = std::max(0, int(std::floor(std::min({q[0]->s.x, q[1]->s.x, q[2]->s.x}))));
            int x1 = std::min(W - 1, int(std::ceil(std::max({q[0]->s.x, q[1]->s.x, q[2]->s.x}))));
            int y0 = std::max(0, int(std::floor(std::min({q[0]->s.y, q[1]->s.y, q[2]->s.y}))));
            int y1 = std::min(H - 1, int(std::ceil(std::max({q[0]->s.y, q[1]->s.y, q[2]->s.y}))));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                    float b[3];
                    for (int e = 0; e < 3; ++e) {
                        const Vec2& a = q[(e + 1) % 3]->s;
                        const Vec2& c = q[(e + 2) % 3]->s;
                        b[e] = ((c.x - a.x) * (p.y - a.y) - (p.x - a.x) * (c.y - a.y)) / area;
                    }
                    if (b[0] < 0 || b[1] < 0 || b[2] < 0) continue;
                    // In perspective, 1/z is linear across the screen and z is not, so values are
                    // weighted by 1/z and divided by its sum. Halfway on screen between z 1 and z
                    // 3, w is 2/3 and the depth 1.5, not 2.
                    float w = b[0] * q[0]->w + b[1] * q[1]->w + b[2] * q[2]->w;
                    auto interp = [&](auto get) {
                        return (get(*q[0]->v) * (b[0] * q[0]->w) +
                                get(*q[1]->v) * (b[1] * q[1]->w) +
                                get(*q[2]->v) * (b[2] * q[2]->w)) /
                               w;
                    };
                    float z = interp([](const PV& v) { return v.cam.z; });
                    size_t idx = size_t(y * W + x);
                    if (z >= depth[idx]) continue;
                    Vec3 n = glm::normalize(interp([](const PV& v) { return v.n; }));
                    Vec2 uv = interp([](const PV& v) { return v.uv; });
                    Vec3 base = interp([](const PV& v) { return v.col; });
                    Vec3 c = proceduralColour(t.kind, t.scale, uv, base);
                    if (t.kind != SurfaceKind::Emissive)
                        c *= 0.5f + 0.6f * std::max(0.0f, glm::dot(n, light));
                    float dist = ortho ? 0.0f : z;
                    // Distance fades towards the sky colour: at 900 about 63% of the way. From
                    // above the distance counts as 0, so there is no fog.
                    float fog = 1 - std::exp(-dist / 900.0f);
                    c = glm::mix(c, sky, fog);
                    // Blended faces are tested against the depth buffer but leave it alone, so
                    // solid ones in front hide them while they do not hide each other.
                    if (blend) {
                        colour[idx] = glm::mix(colour[idx], glm::clamp(c, 0.0f, 1.0f), t.alpha);
                    } else {
                        colour[idx] = c;
                        depth[idx] = z;
                    }
                }
            }
        }
    };

    // A null model means the vertices are already in world space. Meshes may lack attributes:
    // missing normals point up, missing uvs are 0 and missing vertex colours are white.
    auto drawMesh = [&](const Mesh& m, const Material& mat, const Mat4* model, bool blend) {
        Vec3 matCol(mat.color.r, mat.color.g, mat.color.b);
        matCol = glm::clamp(matCol, 0.0f, 1.0f);
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            Tri t;
            t.kind = mat.surface;
            t.scale = mat.textureScale;
            t.alpha = std::clamp(mat.color.a, 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k) {
                uint32_t vi = m.indices[i + size_t(k)];
                Vec3 p = m.positions[vi];
                Vec3 n = m.normals.empty() ? kUp : m.normals[vi];
                if (model) {
                    p = Vec3(*model * Vec4(p, 1));
                    // The zero fourth component keeps the translation out of the normal. Using the
                    // model matrix directly is right because it holds only rotation and
                    // translation.
                    n = glm::normalize(Vec3(*model * Vec4(n, 0)));
                }
                t.v[k].cam = toCam(p);
                t.v[k].n = n;
                t.v[k].uv = m.uvs.empty() ? Vec2(0) : m.uvs[vi];
                Vec3 vc = m.colors.empty() ? Vec3(1)
                                           : Vec3(m.colors[vi].r, m.colors[vi].g, m.colors[vi].b);
                t.v[k].col = matCol * vc;
            }
            raster(t, blend);
        }
    };

    // Solid parts go first, because the translucent gates need their colours to mix with and their
    // depths to be tested against.
    for (const VisualChunk& c : g.chunks)
        for (const VisualPart& p : c.parts) drawMesh(*p.mesh, p.material, nullptr, false);
    if (drawCheckpoints) {
        for (const CheckpointVolume& cp : g.checkpoints) {
            Mat4 model =
                glm::translate(Mat4(1), cp.pose.position) * glm::mat4_cast(cp.pose.rotation);
            // A copy, so that the lowered alpha does not reach the circuit's own material.
            Material m = g.checkpointMaterial;
            m.color.a = 0.5f;
            drawMesh(*cp.gate, m, &model, true);
        }
    }

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Lighting can raise a colour to 1.1 times its base, so it is clamped before it
            // becomes a byte.
            Vec3 c = glm::clamp(colour[size_t(y * W + x)], 0.0f, 1.0f);
            out.at(x, y) = {(unsigned char)std::lround(c.x * 255),
                            (unsigned char)std::lround(c.y * 255),
                            (unsigned char)std::lround(c.z * 255), 255};
        }
}

}  // namespace lap::tools
