/*
 * Builds a drivable test scene entirely from generated meshes. buildPreviewScene makes one default
 * PreviewTrack and hands it to the terrain, track and prop builders and to the cars, so they all
 * agree on where the road runs. Objects with a mesh are made through withMesh and mat. The cars
 * are posed before the camera is set up, because the camera takes its first view from the first
 * car. loadPreviewScene registers that builder with the engine and runs it, and sceneTriangles
 * measures what is loaded.
 */
#include "PreviewScene.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "PreviewDriver.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowBlob.h"
#include "state/SceneContract.h"

namespace lap::preview {

namespace {

// The mesh pointer can be shared: trees, cones, boards and car parts pass the same one many times,
// so only the object and its material are made per instance. The returned reference lets the
// caller place the object or hang children from it.
SceneObject& withMesh(Scene& s, const std::string& name, MeshPtr mesh, const Material& m,
                      SceneObject* parent = nullptr) {
    SceneObject& o = s.create(name, parent);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material = m;
    return o;
}

// Shadows are on by default; the surfaces lying flat on the ground (road, lines, kerbs, terrain,
// finish line) pass false.
Material mat(Color c, SurfaceKind k, float scale = 1.0f, bool shadow = true) {
    Material m;
    m.color = c;
    m.surface = k;
    m.textureScale = scale;
    m.castsShadow = shadow;
    return m;
}

// Flat near the road, hilly away from it. With the default 11 m width, blend is 0 up to 15.5 m
// from the centre line and 1 from 55.5 m; at 35.5 m it is 0.5, so half the hill height applies.
// The final -0.05 keeps the flat part 5 cm below the road, which lies at y = 0.
float groundHeight(const PreviewTrack& t, float x, float z) {
    float d = t.distanceTo({x, 0, z});
    float blend = std::clamp((d - t.width * 0.5f - 10.0f) / 40.0f, 0.0f, 1.0f);
    blend = blend * blend * (3 - 2 * blend);
    float h = (tileFbm(x / 900.0f + 0.5f, z / 900.0f + 0.5f, 4, 3, 0.5f, 5) - 0.45f) * 28.0f;
    return h * blend - 0.05f;
}

// Road, kerbs and barriers follow the centre line in short steps, in pieces of about 50 m
// so the renderer can leave out what is behind the camera or too far, as with a circuit.
void buildTrack(Scene& s, const PreviewTrack& t) {
    SceneObject& root = s.create("Track");
    MeshBuilder road, kerbs, walls, lines;
    auto flush = [&](int piece) {
        std::string k = std::to_string(piece);
        auto put = [&](const char* name, MeshBuilder& b, const Material& m) {
            // An empty builder makes no object: a piece lying wholly on a straight has no kerbs.
            // The builder is then replaced, or the next piece would repeat these triangles.
            if (b.triangleCount() > 0) withMesh(s, name + k, b.build(name), m, &root);
            b = MeshBuilder();
        };
        put("Road", road, mat({0.92f, 0.92f, 0.95f, 1}, SurfaceKind::Asphalt, 6.0f, false));
        put("Lines", lines, mat({1, 1, 1, 1}, SurfaceKind::Plain, 1.0f, false));
        put("Kerbs", kerbs, mat({1, 1, 1, 1}, SurfaceKind::Kerb, 4.0f, false));
        put("Walls", walls, mat({1, 1, 1, 1}, SurfaceKind::Barrier, 4.0f, true));
    };
    // Whole steps round the loop, so the last one meets the first.
    int n = int(t.length() / 3.0f);
    // The default loop is about 879.8 m, so n is 293 and the step stretches from 3 m to about
    // 3.003 m.
    const float step = t.length() / float(n);
    float hw = t.width * 0.5f;
    for (int i = 0; i < n; ++i) {
        // Runs before step i is added, so piece 1 holds steps 0 to 15, about 48 m.
        if (i > 0 && i % 16 == 0) flush(i / 16);
        // Both ends are computed from the step number instead of being summed up, so the far edge
        // of one step has the same coordinates as the near edge of the next and no cracks open.
        float d0 = float(i) * step, d1 = float(i + 1) * step;
        Vec3 p0 = t.point(d0), p1 = t.point(d1);
        // Up cross travel points to the right: travelling along +z it is +x. On this loop that is
        // the outside, and the left is the infield.
        Vec3 r0 = glm::cross(kUp, t.direction(d0)), r1 = glm::cross(kUp, t.direction(d1));
        // Road: u along the track in metres, v across.
        Vec3 a = p0 - r0 * hw, b = p0 + r0 * hw, c = p1 + r1 * hw, e = p1 - r1 * hw;
        // a and b are the left and right road edges at d0, e and c those at d1; the two triangles
        // share the diagonal from a to c.
        road.triangleFacing(a, e, c, kUp, {d0, 0}, {d1, 0}, {d1, t.width});
        road.triangleFacing(a, c, b, kUp, {d0, 0}, {d1, t.width}, {d0, t.width});
        // White edge lines just inside the kerbs.
        const Vec3 lift(0, 0.01f, 0);
        for (float side : {-1.0f, 1.0f}) {
            // A strip 20 cm wide, from 4.95 to 5.15 m at the default width. The 1 cm lift keeps it
            // out of the road's own plane, where the two would flicker.
            float in = hw - 0.55f, out = hw - 0.35f;
            lines.quadFacing(p0 + r0 * (side * in) + lift, p0 + r0 * (side * out) + lift,
                             p1 + r1 * (side * out) + lift, p1 + r1 * (side * in) + lift, kUp);
        }
        // Kerbs on the bends only, rising towards the outside.
        bool bend = std::abs(p0.z) > t.straight * 0.5f - 1.0f;
        // Only the step's start is tested. With a 220 m straight the limit is |z| = 109: a step
        // starting at 108 gets no kerb although it ends in the bend.
        if (bend)
            for (float side : {-1.0f, 1.0f}) {
                float in = hw, out = hw + 1.2f;
                Vec3 k0 = p0 + r0 * (side * in) + Vec3(0, 0.02f, 0),
                     k1 = p0 + r0 * (side * out) + Vec3(0, 0.10f, 0);
                Vec3 k2 = p1 + r1 * (side * out) + Vec3(0, 0.10f, 0),
                     k3 = p1 + r1 * (side * in) + Vec3(0, 0.02f, 0);
                kerbs.triangleFacing(k0, k3, k2, kUp, {d0, 0}, {d1, 0}, {d1, 1.2f});
                kerbs.triangleFacing(k0, k2, k1, kUp, {d0, 0}, {d1, 1.2f}, {d0, 1.2f});
            }
        // Walls 5 m off the road on both sides, 1 m high, facing the road, with a top.
        for (float side : {-1.0f, 1.0f}) {
            float off = hw + 5.0f;
            Vec3 up(0, 1.0f, 0);
            // The inner face is 10.5 m from the centre line by default, within the band where
            // groundHeight is constant.
            Vec3 in0 = p0 + r0 * (side * off), in1 = p1 + r1 * (side * off);
            Vec3 out0 = in0 + r0 * (side * 0.3f), out1 = in1 + r1 * (side * 0.3f);
            // Gives the inner face its facing; the outer face uses the opposite. The wall has no
            // underside.
            Vec3 towardRoad = -r0 * side;
            walls.triangleFacing(in0, in1, in1 + up, towardRoad, {d0, 0}, {d1, 0}, {d1, 1});
            walls.triangleFacing(in0, in1 + up, in0 + up, towardRoad, {d0, 0}, {d1, 1}, {d0, 1});
            walls.triangleFacing(out0, out1, out1 + up, -towardRoad, {d0, 0}, {d1, 0}, {d1, 1});
            walls.triangleFacing(out0, out1 + up, out0 + up, -towardRoad, {d0, 0}, {d1, 1},
                                 {d0, 1});
            walls.quadFacing(in0 + up, in1 + up, out1 + up, out0 + up, kUp);
        }
    }
    // Writes out the steps left since the last flush in the loop. With 293 steps, pieces 1 to 18
    // are done by then and piece 19 holds the last 5.
    flush(n / 16 + 1);
}

void buildTerrainPiece(Scene& s, SceneObject& root, const PreviewTrack& t, const Vec3& centre,
                       float piece, int cells, float size);

// The ground in 4 x 4 square pieces.
void buildTerrain(Scene& s, const PreviewTrack& t, int cells) {
    SceneObject& root = s.create("Terrain");
    const float size = 900.0f;
    const int pieces = 4;
    // cells counts the whole side, so the default 72 gives 18 per piece, each 12.5 m wide. Integer
    // division drops a remainder: 70 gives 17 per piece, 68 in all. The minimum of 1 keeps small
    // values from giving an empty grid.
    int per = std::max(1, cells / pieces);
    float piece = size / float(pieces);
    for (int pz = 0; pz < pieces; ++pz)
        for (int px = 0; px < pieces; ++px) {
            Vec3 centre(-size * 0.5f + piece * (float(px) + 0.5f), 0,
                        -size * 0.5f + piece * (float(pz) + 0.5f));
            buildTerrainPiece(s, root, t, centre, piece, per, size);
        }
}

// The vertices hold scene coordinates and the object is not moved afterwards. Height and tint
// depend only on x and z, so vertices on an edge shared by two pieces match and no seam opens.
void buildTerrainPiece(Scene& s, SceneObject& root, const PreviewTrack& t, const Vec3& centre,
                       float piece, int cells, float size) {
    MeshBuilder g;
    g.grid(centre, piece, piece, cells, cells);
    Mesh m = g.mesh();
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3& p = m.positions[i];
        p.y = groundHeight(t, p.x, p.z);
        // Broad patches of lusher and drier grass, which the repeating texture cannot give.
        float lush = tileFbm(p.x / size + 0.5f, p.z / size + 0.5f, 6, 3, 0.5f, 7);
        // Worked ends of the range: lush 0 gives {0.861, 0.82, 0.697}, redder than green and so
        // dry; lush 1 gives {1.003, 1.18, 1.003}, brighter and clearly green.
        float tint = 0.82f + 0.36f * lush;
        m.colors[i] = {tint * (1.05f - 0.2f * lush), tint, tint * 0.85f, 1};
    }
    // Faceted low-poly ground: normals per face.
    m.normals.clear();
    // Normals from the level grid no longer fit once the heights have moved, so they are dropped
    // before new ones are made.
    auto mesh = std::make_shared<Mesh>(withFlatNormals(m));
    mesh->name = "terrain";
    mesh->revision = 1;
    withMesh(s, "Ground", mesh, mat({1, 1, 1, 1}, SurfaceKind::Grass, 8.0f, false), &root);
}

// The colours are set part by part in the builder, so a whole tree is one mesh drawn with one
// white material.
MeshPtr treeMesh() {
    MeshBuilder b;
    b.color({0.42f, 0.30f, 0.2f, 1}).coneY(Vec3(0), 0.25f, 0.18f, 1.6f, 6);
    b.color({0.20f, 0.42f, 0.18f, 1}).coneY(Vec3(0, 1.2f, 0), 2.1f, 0.0f, 3.6f, 7);
    b.color({0.24f, 0.50f, 0.21f, 1}).coneY(Vec3(0, 3.1f, 0), 1.5f, 0.0f, 2.9f, 7);
    return b.build("tree");
}

void buildProps(Scene& s, const PreviewTrack& t, const PreviewOptions& o) {
    SceneObject& root = s.create("Props");
    MeshPtr tree = treeMesh();
    Material treeMat = mat({1, 1, 1, 1}, SurfaceKind::Plain);
    // A fixed seed gives the same layout on every run, which keeps timings comparable. The order
    // of the rnd calls matters too: one more call shifts everything placed after it.
    uint32_t seed = 1234;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and
        // stays below 1.
        return float(seed >> 8) / float(1 << 24);
    };
    int placed = 0;
    // A spot too near the road uses up a try without placing a tree. The cap, 4400 tries for 220
    // trees, ends the loop even when there is little room; fewer trees are then placed.
    for (int tries = 0; placed < o.trees && tries < o.trees * 20; ++tries) {
        float x = (rnd() - 0.5f) * 600.0f, z = (rnd() - 0.5f) * 700.0f;
        if (t.distanceTo({x, 0, z}) < t.width * 0.5f + 12.0f) continue;
        float sc = 0.8f + rnd() * 0.7f;
        SceneObject& tr = withMesh(s, "Tree", tree, treeMat, &root);
        tr.transform().setLocalPosition({x, groundHeight(t, x, z), z});
        tr.transform().setLocalScale(Vec3(sc));
        tr.transform().setLocalEulerAngles({0, rnd() * 360.0f, 0});
        ++placed;
    }
    // Grandstand beside the main straight.
    MeshBuilder stand;
    stand.color({0.55f, 0.57f, 0.62f, 1});
    // Each row stands on the ground: the centre rises by 0.6 while the height grows by 1.2, so the
    // bottom stays at 0 and the tops come at 0.8, 2.0, 3.2 m and so on, each row 0.9 m further
    // back.
    for (int r = 0; r < 6; ++r)
        stand.box({0, 0.4f + r * 0.6f, -r * 0.9f}, {40, 0.8f + r * 1.2f, 1.0f});
    stand.color({0.85f, 0.2f, 0.15f, 1}).box({0, 6.2f, -3.0f}, {42, 0.3f, 7.0f});
    stand.color({0.3f, 0.3f, 0.34f, 1});
    for (int i = -2; i <= 2; ++i) stand.box({i * 10.0f, 3.0f, -5.6f}, {0.3f, 6.0f, 0.3f});
    SceneObject& gs = withMesh(s, "Grandstand", stand.build("stand"),
                               mat({1, 1, 1, 1}, SurfaceKind::Plain), &root);
    gs.transform().setLocalPosition({t.radius + t.width * 0.5f + 14.0f, 0, 10});
    // Turns local +z to -x, so the low front row faces the road and the higher rows step away from
    // it.
    gs.transform().setLocalEulerAngles({0, -90, 0});
    // Start gantry over the road with a chequered banner.
    MeshBuilder gantry;
    gantry.color({0.25f, 0.26f, 0.3f, 1});
    // Half the distance between the posts: 7.5 m by default, off the road but inside the walls.
    float span = t.width * 0.5f + 2.0f;
    gantry.box({-span, 3.0f, 0}, {0.5f, 6.0f, 0.5f});
    gantry.box({span, 3.0f, 0}, {0.5f, 6.0f, 0.5f});
    gantry.box({0, 6.2f, 0}, {2 * span + 0.6f, 0.5f, 0.6f});
    SceneObject& gy =
        withMesh(s, "Gantry", gantry.build("gantry"), mat({1, 1, 1, 1}, SurfaceKind::Plain), &root);
    gy.transform().setLocalPosition({t.radius, 0, 40});
    MeshBuilder banner;
    // At 14.4 m wide it fits between the posts with 5 cm to spare on each side, and its top at 5.9
    // m ends just under the beam. It is its own object because the checks need another material,
    // and as a child of the gantry it needs no placing.
    banner.box({0, 5.3f, 0}, {2 * span - 0.6f, 1.2f, 0.15f});
    SceneObject& bn = withMesh(s, "Banner", banner.build("banner"),
                               mat({1, 1, 1, 1}, SurfaceKind::Checker, 1.2f), &gy);
    (void)bn;
    MeshBuilder finish;
    // At 1.5 cm it lies above both the road and the edge lines, which are at 1 cm.
    finish.grid(Vec3(0, 0.015f, 0), t.width, 1.6f, 1, 1);
    withMesh(s, "FinishLine", finish.build("finish"),
             mat({1, 1, 1, 1}, SurfaceKind::Checker, 1.6f, false), &root)
        .transform()
        .setLocalPosition({t.radius, 0, 40});
    // Cones at the bend apexes and boards along the straights.
    MeshBuilder cone;
    cone.color({1.0f, 0.45f, 0.05f, 1}).coneY(Vec3(0), 0.22f, 0.0f, 0.7f, 8);
    cone.color({0.15f, 0.15f, 0.15f, 1}).box({0, 0.02f, 0}, {0.5f, 0.04f, 0.5f});
    MeshPtr coneMesh = cone.build("cone");
    for (int i = 0; i < 40; ++i) {
        // The first 20 cones run from 110 m to 319 m, inside the first bend, which ends near 330
        // m. The others are moved on by one straight and one half circle, which puts them at the
        // same places in the second bend.
        float d = t.straight * 0.5f + float(i % 20) * 11.0f +
                  (i < 20 ? 0 : t.straight + 3.14159f * t.radius);
        Vec3 p = t.point(d), r = glm::cross(kUp, t.direction(d));
        // Minus r is the inner side of the bend; the cones stand 2 m off the road edge.
        Vec3 q = p - r * (t.width * 0.5f + 2.0f);
        withMesh(s, "Cone", coneMesh, mat({1, 1, 1, 1}, SurfaceKind::Plain), &root)
            .transform()
            .setLocalPosition(q);
    }
    MeshBuilder board;
    board.color({0.12f, 0.32f, 0.78f, 1}).box({0, 1.6f, 0}, {6.0f, 1.8f, 0.2f});
    board.color({0.95f, 0.8f, 0.1f, 1}).box({0, 1.6f, -0.12f}, {4.5f, 0.6f, 0.05f});
    board.color({0.3f, 0.3f, 0.3f, 1})
        .box({-2.5f, 0.4f, 0}, {0.2f, 0.8f, 0.2f})
        .box({2.5f, 0.4f, 0}, {0.2f, 0.8f, 0.2f});
    MeshPtr boardMesh = board.build("board");
    for (int i = 0; i < 24; ++i) {
        // Here d is a z coordinate and not a distance along the track: it runs from -100 to 98 in
        // steps of 18.
        float d = float(i % 12) * 18.0f - t.straight * 0.5f + 10.0f;
        bool far = i >= 12;
        // At x = 83 or -83 by default, the boards stand behind the outer wall, whose back is at
        // 80.8.
        Vec3 p = far ? Vec3(-t.radius - t.width * 0.5f - 7.5f, 0, -d)
                     : Vec3(t.radius + t.width * 0.5f + 7.5f, 0, d);
        SceneObject& b =
            withMesh(s, "Board", boardMesh, mat({1, 1, 1, 1}, SurfaceKind::Plain), &root);
        b.transform().setLocalPosition(p);
        b.transform().setLocalEulerAngles({0, far ? 90.0f : -90.0f, 0});
    }
}

// One mesh per material, as a renderer made by withMesh holds a single one. The set is built once
// and shared by all the cars; only the paint differs.
struct CarMeshes {
    MeshPtr body, glass, tyre, hub, lights, rearLights;
};

CarMeshes carMeshes() {
    CarMeshes m;
    MeshBuilder body;
    // Side outline (z forward, y up) of the lower body, then the roof panel and a rear wing.
    body.sideProfile({{-2.0f, 0.28f},
                      {2.0f, 0.28f},
                      {2.08f, 0.52f},
                      {1.8f, 0.74f},
                      {0.7f, 0.86f},
                      {-1.55f, 0.9f},
                      {-2.02f, 0.78f}},
                     0.92f, 0.84f);
    body.sideProfile({{0.02f, 1.25f}, {-0.92f, 1.27f}, {-0.92f, 1.31f}, {0.0f, 1.29f}}, 0.62f,
                     0.62f);
    body.box({-0.75f, 1.0f, -1.85f}, {0.08f, 0.3f, 0.12f});
    body.box({0.75f, 1.0f, -1.85f}, {0.08f, 0.3f, 0.12f});
    body.box({0, 1.16f, -1.88f}, {1.75f, 0.05f, 0.42f});
    m.body = body.build("carBody");
    MeshBuilder glass;
    // The lower corners, at heights 0.84 and 0.88, lie a little below the body's top line there,
    // which closes the joint.
    glass.sideProfile({{0.75f, 0.84f}, {0.05f, 1.26f}, {-0.95f, 1.28f}, {-1.52f, 0.88f}}, 0.84f,
                      0.60f);
    m.glass = glass.build("carGlass");
    MeshBuilder tyre;
    // The radius 0.34 matches PreviewDriver's default wheelRadius and the height of the wheel
    // centres in buildCar. Change all three together, or the tyres sink, float or appear to slip.
    tyre.cylinderX(Vec3(0), 0.34f, 0.26f, 14);
    m.tyre = tyre.build("tyre");
    MeshBuilder hub;
    // On the wheel's outer side (-x here); right-hand wheels are mirrored copies.
    hub.cylinderX(Vec3(-0.12f, 0, 0), 0.22f, 0.04f, 10);
    // The crossed bars break the hub's round shape, so its spin can be seen.
    hub.box({-0.145f, 0, 0}, {0.02f, 0.06f, 0.38f});
    hub.box({-0.145f, 0, 0}, {0.02f, 0.38f, 0.06f});
    m.hub = hub.build("hub");
    MeshBuilder lights;
    lights.box({-0.62f, 0.62f, 2.02f}, {0.42f, 0.12f, 0.1f})
        .box({0.62f, 0.62f, 2.02f}, {0.42f, 0.12f, 0.1f});
    m.lights = lights.build("headlights");
    MeshBuilder rear;
    rear.box({-0.64f, 0.68f, -2.0f}, {0.4f, 0.1f, 0.08f})
        .box({0.64f, 0.68f, -2.0f}, {0.4f, 0.1f, 0.08f});
    m.rearLights = rear.build("taillights");
    return m;
}

// Leaves the driver with its default track and distance; the caller must set those and call pose()
// to put the car on the road.
SceneObject& buildCar(Scene& s, const CarMeshes& m, const Color& paint, const std::string& tag,
                      int index) {
    SceneObject& car = s.create("Car" + std::to_string(index));
    car.setTag(tag);
    withMesh(s, "Body", m.body, mat(paint, SurfaceKind::Paint), &car);
    withMesh(s, "Glass", m.glass, mat({0.08f, 0.1f, 0.13f, 1}, SurfaceKind::Glass), &car);
    withMesh(s, "Lights", m.lights, mat({1.0f, 0.97f, 0.85f, 1}, SurfaceKind::Emissive), &car);
    withMesh(s, "TailLights", m.rearLights, mat({0.85f, 0.05f, 0.05f, 1}, SurfaceKind::Emissive),
             &car);
    car.addComponent<ShadowBlob>();
    auto& driver = car.addComponent<PreviewDriver>();
    // The order must match PreviewDriver::wheels, where the first two are steered.
    const Vec3 wheelPos[4] = {{-0.82f, 0.34f, 1.3f},
                              {0.82f, 0.34f, 1.3f},
                              {-0.82f, 0.34f, -1.25f},
                              {0.82f, 0.34f, -1.25f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& w = withMesh(s, "Wheel", m.tyre,
                                  mat({0.9f, 0.9f, 0.9f, 1}, SurfaceKind::Rubber, 0.5f), &car);
        w.transform().setLocalPosition(wheelPos[i]);
        if (wheelPos[i].x > 0)
            w.transform().setLocalScale({-1, 1, 1});  // mirrored, as the game does
        // Hung from the wheel and not from the car, so it spins with the tyre, and the -1 scale
        // moves it to the outer side on the right.
        withMesh(s, "Hub", m.hub, mat({0.85f, 0.86f, 0.9f, 1}, SurfaceKind::Chrome), &w);
        // The driver changes only the wheel's local rotation, so the position and mirroring set
        // here last.
        driver.wheels[i] = &w.transform();
    }
    return car;
}

}  // namespace

void buildPreviewScene(Scene& s, const PreviewOptions& o) {
    PreviewTrack track;
    SceneObject& env = s.create("RenderSettings");
    env.addComponent<RenderSettings>();
    SceneObject& sun = s.create("Sun");
    auto& light = sun.addComponent<DirectionalLight>();
    light.intensity = 1.05f;
    sun.transform().setLocalEulerAngles({42, 150, 0});

    buildTerrain(s, track, o.terrainCells);
    buildTrack(s, track);
    buildProps(s, track, o);

    CarMeshes meshes = carMeshes();
    const Color paints[5] = {{0.85f, 0.08f, 0.06f, 1},
                             {0.1f, 0.3f, 0.85f, 1},
                             {0.95f, 0.75f, 0.05f, 1},
                             {0.1f, 0.6f, 0.3f, 1},
                             {0.92f, 0.92f, 0.94f, 1}};
    SceneObject* player = nullptr;
    // The limit of 5 guards the paints array; a higher o.cars is cut to it. With none, player
    // stays null and the camera gets no target.
    for (int i = 0; i < o.cars && i < 5; ++i) {
        SceneObject& car =
            buildCar(s, meshes, paints[i], std::string(contract::kCarTags[i]), i + 1);
        auto* d = car.getComponent<PreviewDriver>();
        d->track = track;
        // Player at the back, the others ahead two abreast.
        d->distance = 12.0f + float(i) * 7.5f;
        d->offset = i == 0 ? 0.0f : (i % 2 ? -2.3f : 2.3f);
        d->speed = o.moving ? 16.0f : 0.0f;
        // Places the car at once, since the camera setup below reads the player's transform before
        // any update has run.
        d->pose();
        if (i == 0) player = &car;
    }

    // The checkpoint box ahead of the cars: a translucent red tint as the game sets it.
    MeshBuilder box;
    // By default 21 m wide, the exact gap between the inner wall faces, and 4 m high from y = 0.
    box.box(Vec3(0, 2.0f, 0), {track.width + 10.0f, 4.0f, 1.0f});
    SceneObject& cp = withMesh(s, "Checkpoint", box.build("checkpoint"),
                               mat({255, 0, 0, 0.35f}, SurfaceKind::Plain));
    // 20 m beyond the foremost car. The road still runs along z here, so the box needs no turning.
    cp.transform().setLocalPosition(track.point(62.0f));

    SceneObject& cam = s.create("Main Camera");
    cam.setTag(std::string(contract::kTagMainCamera));
    cam.addComponent<Camera>();
    auto& chase = cam.addComponent<PreviewChaseCamera>();
    // Chase matches neither branch and keeps the camera's own defaults. A negative lookAhead, as
    // for Side, aims behind the car's origin.
    if (o.view == PreviewOptions::View::Side) {
        chase.offset = {-4.2f, 1.1f, 1.2f};
        chase.lookAhead = -0.6f;
    } else if (o.view == PreviewOptions::View::Aerial) {
        chase.offset = {-40.0f, 45.0f, -60.0f};
        chase.lookAhead = 60.0f;
    }
    if (player) {
        chase.target = &player->transform();
        // Sets the view now, so it is right before the first frame. It must follow the choice of
        // offset and target.
        chase.lateUpdate();
    }
}

void loadPreviewScene(Engine& engine, const PreviewOptions& o) {
    // The options are captured by value because the registered builder can outlive the caller's
    // object, which may be the temporary from the default argument.
    engine.registerScene({0, "Preview", [o](Scene& s) { buildPreviewScene(s, o); }, {}});
    engine.loadSceneNow(0);
}

// A shared mesh counts once for each renderer that uses it, so 220 trees add the tree's triangles
// 220 times. Renderers that are inactive or have no mesh add nothing.
long sceneTriangles(Engine& engine) {
    long n = 0;
    engine.forEach<MeshRenderer>([&](MeshRenderer& r) {
        if (r.mesh && r.isActiveAndEnabled()) n += long(r.mesh->triangleCount());
    });
    return n;
}

}  // namespace lap::preview
