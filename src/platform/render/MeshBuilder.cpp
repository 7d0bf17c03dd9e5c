/*
 * Builds triangle meshes by appending to one growing mesh, so shapes can be chained and mixed
 * freely. The solid shapes break down into quads and triangles whose winding is settled by
 * comparing the face normal with a direction away from an inside point, so corner lists need not
 * be given in a particular turning sense. Positions, normals, uvs and colours are added together
 * to keep their lengths equal, and the current colour is stamped on vertices as they are made.
 * `build` hands out a copy, while `withFlatNormals` works separately on a finished mesh.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace lap {

namespace {

constexpr float kTwoPi = 6.2831853f;

// The engine's winding: cross(b - a, c - a) points the way the face looks (seen from
// outside in this left-handed world, the corners turn clockwise on the screen).
Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    // For a (0,0,0), b (0,0,1), c (1,0,0) the cross product is (0,1,0): the face looks up.
    // Swapping any two corners turns it over.
    return normalizedOrZero(glm::cross(b - a, c - a));
}

}  // namespace

Vec3 outwardNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    return faceNormal(a, b, c);
}

// Adds one entry to each of the four arrays, so the returned index is valid in all of them.
// Indices count from the start of the whole mesh, not of the current shape.
uint32_t MeshBuilder::vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.uvs.push_back(uv);
    mesh_.colors.push_back(color_);
    return uint32_t(mesh_.positions.size() - 1);
}

MeshBuilder& MeshBuilder::triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec2& ua,
                                   const Vec2& ub, const Vec2& uc) {
    Vec3 n = faceNormal(a, b, c);
    // Corners are not shared with neighbouring triangles, so each face keeps its own normal and
    // edges look hard.
    uint32_t i = vertex(a, n, ua), j = vertex(b, n, ub), k = vertex(c, n, uc);
    mesh_.indices.insert(mesh_.indices.end(), {i, j, k});
    return *this;
}

MeshBuilder& MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    // The normal comes from a, b and c alone, so d should lie in their plane. Corners go round the
    // edge, and the quad is split along a to c.
    Vec3 n = faceNormal(a, b, c);
    // uvs in metres: u along the first edge (a to b), v from that edge toward d
    Vec3 ex = normalizedOrZero(b - a);
    // Removing the part along `ex` keeps v square to u on a skewed quad: with a (0,0,0), b
    // (2,0,0), d (1,0,3), corner d gets uv (1, 3).
    Vec3 ey = normalizedOrZero((d - a) - ex * glm::dot(d - a, ex));
    auto uv = [&](const Vec3& p) { return Vec2(glm::dot(p - a, ex), glm::dot(p - a, ey)); };
    uint32_t i = vertex(a, n, uv(a)), j = vertex(b, n, uv(b)), k = vertex(c, n, uv(c)),
             l = vertex(d, n, uv(d));
    mesh_.indices.insert(mesh_.indices.end(), {i, j, k, i, k, l});
    return *this;
}

MeshBuilder& MeshBuilder::triangleFacing(const Vec3& a, const Vec3& b, const Vec3& c,
                                         const Vec3& outward, const Vec2& ua, const Vec2& ub,
                                         const Vec2& uc) {
    // Just the sign of the dot product counts, so `outward` need not have unit length. When b and
    // c swap, their uvs swap too and stay with their corners.
    if (glm::dot(faceNormal(a, b, c), outward) >= 0)
        triangle(a, b, c, ua, ub, uc);
    else
        triangle(a, c, b, ua, uc, ub);
    return *this;
}

MeshBuilder& MeshBuilder::quadFacing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                                     const Vec3& outward) {
    // Turning the quad over also moves its uv origin: u then runs from d toward c, and v from that
    // edge toward a.
    if (glm::dot(faceNormal(a, b, c), outward) >= 0)
        quad(a, b, c, d);
    else
        quad(d, c, b, a);
    return *this;
}

void MeshBuilder::orientedQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                               const Vec3& inside) {
    // The line from `inside` to the quad's centre stands in for the outward direction. This holds
    // for convex shapes with `inside` truly within them; a hollow shape could get faces turned
    // inward.
    if (glm::dot(faceNormal(a, b, c), (a + b + c + d) * 0.25f - inside) >= 0)
        quad(a, b, c, d);
    else
        quad(d, c, b, a);
}

void MeshBuilder::orientedTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside,
                                   const Vec2& ua, const Vec2& ub, const Vec2& uc) {
    if (glm::dot(faceNormal(a, b, c), (a + b + c) / 3.0f - inside) >= 0)
        triangle(a, b, c, ua, ub, uc);
    else
        triangle(a, c, b, ua, uc, ub);
}

// v[0..3] go round one face and v[4..7] round the opposite one, with v[i + 4] joined to v[i].
// Either turning sense works, but the corners must follow the edge, not cross it.
MeshBuilder& MeshBuilder::hexahedron(const Vec3 v[8]) {
    Vec3 inside(0);
    for (int i = 0; i < 8; ++i) inside += v[i];
    inside /= 8.0f;
    orientedQuad(v[4], v[5], v[6], v[7], inside);
    orientedQuad(v[0], v[1], v[2], v[3], inside);
    for (int i = 0; i < 4; ++i) {
        // The wrap closes the ring: for i = 3 the side is v[3], v[0], v[4], v[7].
        int j = (i + 1) % 4;
        orientedQuad(v[i], v[j], v[4 + j], v[4 + i], inside);
    }
    return *this;
}

MeshBuilder& MeshBuilder::box(const Vec3& c, const Vec3& s, const Quat& r) {
    // `s` holds full sizes, and `r` turns the box about its centre. With s = (2, 1, 4), corner 1
    // is c + r * (1, -0.5, -2).
    Vec3 h = s * 0.5f;
    Vec3 corners[8];
    // This order walks round the rectangle, as `hexahedron` needs.
    const Vec2 xz[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = c + r * Vec3(xz[i].x * h.x, -h.y, xz[i].y * h.z);
        corners[i + 4] = c + r * Vec3(xz[i].x * h.x, h.y, xz[i].y * h.z);
    }
    hexahedron(corners);
    return *this;
}

MeshBuilder& MeshBuilder::sideProfile(const std::vector<Vec2>& o, float wb, float wt,
                                      const Vec3& off) {
    // An outline of fewer than three points encloses nothing and adds nothing.
    if (o.size() < 3) return *this;
    float lo = o[0].y, hi = o[0].y;
    Vec2 mid(0);
    for (const Vec2& p : o) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        mid += p;
    }
    mid /= float(o.size());
    // `wb` and `wt` are half widths at the outline's lowest and highest points: 0.9 and 0.6 give
    // 0.75 midway, 1.5 across in all. An outline without height uses `wb` and avoids dividing by
    // zero.
    auto halfWidth = [&](float y) { return hi > lo ? wb + (wt - wb) * (y - lo) / (hi - lo) : wb; };
    auto at = [&](const Vec2& p, float side) {
        // An outline point's x becomes z and its y stays height, so the profile is seen from the
        // side and widened along x.
        return off + Vec3(side * halfWidth(p.y), p.y, p.x);
    };
    Vec3 inside = off + Vec3(0, mid.y, mid.x);
    size_t n = o.size();
    // Each side is a fan from o[0], n - 2 triangles, which fills the outline properly when it is
    // convex.
    for (size_t i = 1; i + 1 < n; ++i)
        for (float side : {-1.0f, 1.0f}) {
            Vec3 a = at(o[0], side), b = at(o[i], side), c = at(o[i + 1], side);
            orientedTriangle(a, b, c, inside, {a.z, a.y}, {b.z, b.y}, {c.z, c.y});
        }
    // Each outline edge, the closing one from last to first included, becomes a strip joining the
    // two sides.
    for (size_t i = 0; i < n; ++i) {
        const Vec2& p = o[i];
        const Vec2& q = o[(i + 1) % n];
        orientedQuad(at(p, -1), at(q, -1), at(q, 1), at(p, 1), inside);
    }
    return *this;
}

MeshBuilder& MeshBuilder::cylinderX(const Vec3& c, float radius, float width, int segments) {
    segments = std::max(3, segments);
    float hx = width * 0.5f;
    float circumference = kTwoPi * radius;
    // The extra point repeats the first angle, so the last strip can end at u = the full
    // circumference instead of jumping back to 0.
    std::vector<Vec3> ring(size_t(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        float a = kTwoPi * float(i) / float(segments);
        ring[size_t(i)] = Vec3(0, std::cos(a) * radius, std::sin(a) * radius);
    }
    // Tread: smooth normals around, uvs in metres (u around, v across).
    for (int i = 0; i < segments; ++i) {
        const Vec3& ri = ring[size_t(i)];
        const Vec3& rj = ring[size_t(i) + 1];
        // Normals point straight out from the axis, and neighbouring strips get the same ones
        // where they meet, so the tread shades as round although its vertices are not shared.
        Vec3 ni = normalizedOrZero(ri), nj = normalizedOrZero(rj);
        float ui = circumference * float(i) / float(segments),
              uj = circumference * float(i + 1) / float(segments);
        uint32_t a = vertex(c + Vec3(-hx, 0, 0) + ri, ni, {ui, 0});
        uint32_t b = vertex(c + Vec3(hx, 0, 0) + ri, ni, {ui, width});
        uint32_t d = vertex(c + Vec3(-hx, 0, 0) + rj, nj, {uj, 0});
        uint32_t e = vertex(c + Vec3(hx, 0, 0) + rj, nj, {uj, width});
        // The sum of the two edge normals points out through the middle of the strip, and the
        // winding that agrees with it is used.
        if (glm::dot(faceNormal(mesh_.positions[a], mesh_.positions[d], mesh_.positions[e]),
                     ni + nj) > 0)
            mesh_.indices.insert(mesh_.indices.end(), {a, d, e, a, e, b});
        else
            mesh_.indices.insert(mesh_.indices.end(), {a, e, d, a, b, e});
    }
    for (float side : {-1.0f, 1.0f}) {
        Vec3 centre = c + Vec3(side * hx, 0, 0);
        for (int i = 0; i < segments; ++i) {
            const Vec3& ri = ring[size_t(i)];
            const Vec3& rj = ring[size_t(i) + 1];
            // The caps have their own vertices with flat normals, which keeps the rim a hard edge.
            // Their uvs are metres from the axis.
            orientedTriangle(centre, centre + ri, centre + rj, c, {0, 0}, {ri.z, ri.y},
                             {rj.z, rj.y});
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::coneY(const Vec3& base, float rb, float rt, float height, int segments) {
    segments = std::max(3, segments);
    Vec3 top = base + Vec3(0, height, 0);
    // A quarter of the height is the centroid of a pointed cone; with a flat top the middle is
    // used.
    Vec3 inside = base + Vec3(0, height * (rt > 0 ? 0.5f : 0.25f), 0);
    auto ringAt = [&](float r, int i, float y) {
        float a = kTwoPi * float(i) / float(segments);
        return base + Vec3(std::sin(a) * r, y, std::cos(a) * r);
    };
    for (int i = 0; i < segments; ++i) {
        Vec3 b0 = ringAt(rb, i, 0), b1 = ringAt(rb, i + 1, 0);
        // A top radius of zero or less gives one triangle per segment up to the tip; otherwise
        // each segment is a wall quad and a slice of the lid. Neither case makes a bottom disc, so
        // the underside stays open.
        if (rt <= 0.0f) {
            orientedTriangle(b0, b1, top, inside);
        } else {
            Vec3 t0 = ringAt(rt, i, height), t1 = ringAt(rt, i + 1, height);
            orientedQuad(b0, b1, t1, t0, inside);
            orientedTriangle(top, t0, t1, inside);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::grid(const Vec3& c, float sx, float sz, int nx, int nz) {
    nx = std::max(1, nx);
    nz = std::max(1, nz);
    // The mesh may already hold other shapes, so the grid's indices start from here.
    uint32_t first = uint32_t(mesh_.positions.size());
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            Vec3 p = c + Vec3(-sx * 0.5f + sx * float(i) / float(nx), 0,
                              -sz * 0.5f + sz * float(j) / float(nz));
            // uvs come from x and z themselves, not from the grid's corner, so the texture runs on
            // across grids laid side by side.
            vertex(p, kUp, {p.x, p.z});
        }
    // Must match the loop above, where i runs fastest: with nx = 2 a row has 3 vertices, so idx(1,
    // 1) is first + 4.
    auto idx = [&](int i, int j) { return first + uint32_t(j * (nx + 1) + i); };
    // cross((i, j+1) - (i, j), (i+1, j+1) - (i, j)) points up.
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
            mesh_.indices.insert(mesh_.indices.end(),
                                 {idx(i, j), idx(i, j + 1), idx(i + 1, j + 1), idx(i, j),
                                  idx(i + 1, j + 1), idx(i + 1, j)});
    return *this;
}

MeshBuilder& MeshBuilder::append(const Mesh& m, const Mat4& t) {
    uint32_t first = uint32_t(mesh_.positions.size());
    // The inverse transpose keeps normals square to the surface under uneven scaling: stretching x
    // by 2 turns a (1,1,0) normal into the direction (0.5,1,0). It needs a transform that does not
    // flatten the mesh.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(t)));
    bool flip = glm::determinant(glm::mat3(t)) < 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        mesh_.positions.push_back(Vec3(t * Vec4(m.positions[i], 1)));
        // Attributes the source lacks are filled in with an up normal, a zero uv and the current
        // colour, so the arrays stay equally long.
        mesh_.normals.push_back(i < m.normals.size() ? normalizedOrZero(nm * m.normals[i]) : kUp);
        mesh_.uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vec2(0));
        mesh_.colors.push_back(i < m.colors.size() ? m.colors[i] : color_);
    }
    // One or two leftover indices that make no full triangle are dropped.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = first + m.indices[i], b = first + m.indices[i + 1],
                 c = first + m.indices[i + 2];
        if (flip) std::swap(b, c);  // a mirror turns the winding; keep faces outward
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    return *this;
}

MeshPtr MeshBuilder::build(std::string name) const {
    // A copy, so the builder can go on adding without changing meshes already handed out.
    auto m = std::make_shared<Mesh>(mesh_);
    m->name = std::move(name);
    m->revision = 1;
    return m;
}

// Gives each triangle three vertices of its own, since a shared vertex can hold just one normal.
// The normals come from the winding; any in the source are ignored.
Mesh withFlatNormals(const Mesh& src) {
    Mesh m;
    m.name = src.name;
    m.revision = src.revision;
    size_t n = src.positions.size();
    for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        uint32_t ia = src.indices[i], ib = src.indices[i + 1], ic = src.indices[i + 2];
        // A triangle pointing past the vertex array is skipped, so the result can have fewer
        // triangles than the source.
        if (ia >= n || ib >= n || ic >= n) continue;
        Vec3 nrm = faceNormal(src.positions[ia], src.positions[ib], src.positions[ic]);
        for (uint32_t k : {ia, ib, ic}) {
            m.positions.push_back(src.positions[k]);
            m.normals.push_back(nrm);
            // An array absent in the source stays absent; one that is too short is padded, uvs
            // with zero and colours with white.
            if (!src.uvs.empty()) m.uvs.push_back(k < src.uvs.size() ? src.uvs[k] : Vec2(0));
            if (!src.colors.empty())
                m.colors.push_back(k < src.colors.size() ? src.colors[k] : Color{1, 1, 1, 1});
            m.indices.push_back(uint32_t(m.positions.size() - 1));
        }
    }
    return m;
}

}  // namespace lap
