// Looks at circuit files while they are being designed: checks and generates each one,
// prints its measurements, and writes its top-down picture, a plot of its height profile
// and, with --views, software previews of the generated geometry.
//
//   lapline_circuit_pictures [--out DIR] [--views] [--verbose] assets/circuits/circuit01.json ...
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "scenes/circuit/CircuitGeometry.h"
#include "tools/circuit/Picture.h"

using namespace lap;
using namespace lap::tools;

namespace {

// Cuts after the last slash and then at the first dot, so assets/circuits/circuit01.json gives
// circuit01. With no slash, npos + 1 wraps to 0 and the whole path is taken as the name.
std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

// The ground probe's level band: steeper than this reads as a climb or a descent.
const float kLevelBand = std::asin(0.05f) * kRadToDeg;

// The frame's grade is rise over run, so a slope of 0.05 comes out as about 2.86 degrees. Climbs
// are positive and descents negative.
float gradeDegrees(const CentreLine& line, float s) {
    return std::atan(line.frameAt(s).grade) * kRadToDeg;
}

// Measures the lap by sampling it once per metre, then the line the opponents drive, then the
// generated meshes. The millis value is passed in because the caller times the generation.
void printStats(const CircuitGeometry& g, double millis, bool verbose) {
    const CentreLine& line = g.centre;
    const float L = line.length();
    float hMin = 1e9f, hMax = -1e9f, up = 0, down = 0, upRun = 0, downRun = 0, runUp = 0,
          runDown = 0;
    float minR = 1e9f, minRAt = 0;
    for (float s = 0; s < L; s += 1) {
        float h = line.heightAt(s), gd = gradeDegrees(line, s);
        hMin = std::min(hMin, h);
        hMax = std::max(hMax, h);
        up = std::max(up, gd);
        down = std::min(down, gd);
        // Samples are 1 m apart, so counting consecutive ones gives the run's length in metres.
        // The first sample back within 3 degrees resets the count, and the longest run is kept
        // below.
        runUp = gd > 3 ? runUp + 1 : 0;
        runDown = gd < -3 ? runDown + 1 : 0;
        upRun = std::max(upRun, runUp);
        downRun = std::max(downRun, runDown);
        float k = std::abs(line.curvatureAt(s));
        // A straight has a curvature near zero, so it is left out before dividing to get a radius.
        if (k > 1e-6f && 1 / k < minR) {
            minR = 1 / k;
            minRAt = s;
        }
    }
    std::printf("%s \"%s\" (%s): %d cars, %d laps, %d checkpoints\n", g.data.name.c_str(),
                g.data.title.c_str(), g.data.source.c_str(), g.data.cars, g.data.laps,
                g.data.checkpoints);
    std::printf("  lap %.1f m: %.0f s at 12 m/s, %.0f s at 15 m/s, %.0f s at 18 m/s\n", L, L / 12,
                L / 15, L / 18);
    std::printf(
        "  heights %.2f .. %.2f m; steepest climb %.1f deg, descent %.1f deg; longest runs beyond "
        "3 deg: "
        "%.0f m up, %.0f m down\n",
        hMin, hMax, up, down, upRun, downRun);
    std::printf("  tightest radius %.1f m at %.0f m\n", minR, minRAt);
    // The opponents' line: the tightest bend on it sets their cornering speed.
    float lineR = 1e9f, lineRAt = 0;
    // Shifts the centre line sideways by the frame's racingLine offset and drops the height, so
    // the radius is measured in plan.
    auto racing = [&](float s) {
        TrackFrame f = line.frameAt(s);
        return Vec2(f.position.x, f.position.z) + Vec2(f.flatRight.x, f.flatRight.z) * f.racingLine;
    };
    for (float s = 0; s < L; s += 1) {
        // Three points 3 m apart along the lap define a circle. Near both ends of the lap s - 3 or
        // s + 3 falls outside 0 to L, so frameAt has to accept such stations.
        Vec2 a = racing(s - 3), b = racing(s), c = racing(s + 3);
        // This cross product is twice the triangle's area. The circle's radius is the product of
        // the sides over four times the area, hence the 2 below: sides 3, 4 and 5 give 12 here and
        // 60 / 24 = 2.5.
        float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        // Points in a straight line have no circle, and dividing by their area would blow up.
        if (area < 1e-6f) continue;
        float r = glm::length(b - a) * glm::length(c - b) * glm::length(c - a) / (2 * area);
        if (r < lineR) lineR = r, lineRAt = s;
    }
    // Cornering at 1 g allows a speed of sqrt(g r), so a 20 m radius gives about 14 m/s.
    std::printf("  racing line tightest radius %.1f m at %.0f m: %.1f m/s at 1 g\n", lineR, lineRAt,
                std::sqrt(9.81f * lineR));
    if (verbose) {
        for (size_t i = 0; i < line.controlPointCount(); ++i) {
            float s0 = line.controlPointStation(i);
            float k = 0;
            // Takes the sharpest curvature within 8 m either side, because the bend may peak a
            // little away from the control point itself.
            for (float t = -8; t <= 8; t += 1) k = std::max(k, std::abs(line.curvatureAt(s0 + t)));
            std::printf(
                "    point %2zu at %6.1f m: radius %6.1f m  height %5.2f m  grade %5.1f deg  line "
                "%5.2f\n",
                i, s0, k > 1e-5f ? 1 / k : 9999.0f, line.heightAt(s0), gradeDegrees(line, s0),
                line.frameAt(s0).racingLine);
        }
    }
    // Adds up triangles by part name across all chunks, and the map then prints the names in
    // sorted order.
    std::map<std::string, size_t> parts;
    size_t verts = 0;
    for (auto& c : g.chunks)
        for (auto& p : c.parts) {
            parts[p.name] += p.mesh->triangleCount();
            verts += p.mesh->positions.size();
        }
    std::printf("  drawn: %zu triangles, %zu vertices in %zu chunks:", g.visualTriangleCount(),
                verts, g.chunks.size());
    for (auto& [name, n] : parts) std::printf(" %s %zu", name.c_str(), n);
    std::printf(
        "\n  physics: ground %zu triangles, %zu barrier boxes; %zu path nodes; generated in %.1f "
        "ms\n",
        g.groundCollision->triangleCount(), g.barriers.size(), g.pathNodes.size(), millis);
}

// Draws two panels over one distance axis: height on top, grade in degrees below. The grid goes
// down first, then the level band and checkpoints, and the coloured curves after them so that they
// stay visible.
void writeProfile(const CircuitGeometry& g, const std::string& path) {
    const CentreLine& line = g.centre;
    const float L = line.length();
    const int W = 1200, H = 640;
    Picture pic(W, H, {255, 255, 255, 255});
    const Rgba ink{40, 40, 48, 255}, grid{225, 227, 232, 255}, up{214, 84, 40, 255},
        down{40, 110, 200, 255}, level{90, 150, 80, 255};
    const float left = 70, right = W - 20;
    // Spreads the lap over x = 70 to 1180, so the halfway point lands at 625.
    auto sx = [&](float s) { return left + (right - left) * s / L; };

    float hMin = 1e9f, hMax = -1e9f;
    for (float s = 0; s <= L; s += 1) {
        hMin = std::min(hMin, line.heightAt(s));
        hMax = std::max(hMax, line.heightAt(s));
    }
    // Rounds outwards to even metres and adds a 2 m margin: heights from 0.5 to 9.3 give -2 to 12.
    // The margin also keeps hi - lo at 4 or more, so a flat circuit doesn't divide by zero in sy1.
    float lo = std::floor(hMin / 2) * 2 - 2, hi = std::ceil(hMax / 2) * 2 + 2;
    const float top1 = 50, bot1 = 380, top2 = 430, bot2 = 600;
    auto sy1 = [&](float h) { return bot1 - (bot1 - top1) * (h - lo) / (hi - lo); };
    const float gLim = 12;
    // Rows grow downwards, so climbs are subtracted from the panel's middle at 515. A grade of 12
    // degrees reaches the top edge at 430, and 6 degrees lands at 472.5.
    auto sy2 = [&](float d) { return 0.5f * (top2 + bot2) - (bot2 - top2) * 0.5f * d / gLim; };

    pic.text(left, 12, g.data.title + " (" + g.data.name + "): height along the lap", ink, 20);
    for (float s = 0; s <= L; s += 100) {
        pic.line({sx(s), top1}, {sx(s), bot1}, grid);
        pic.line({sx(s), top2}, {sx(s), bot2}, grid);
        char b[16];
        std::snprintf(b, sizeof b, "%.0f m", s);
        pic.text(sx(s) - 14, bot2 + 8, b, ink, 14);
    }
    // Wider height ranges get a coarser grid so the labels don't crowd.
    float hStep = (hi - lo) > 16 ? 4 : 2;
    for (float h = lo; h <= hi + 0.01f; h += hStep) {
        pic.line({left, sy1(h)}, {right, sy1(h)}, grid);
        char b[16];
        std::snprintf(b, sizeof b, "%.0f m", h);
        pic.text(8, sy1(h) - 8, b, ink, 14);
    }
    for (float d : {-9.0f, -6.0f, -3.0f, 0.0f, 3.0f, 6.0f, 9.0f}) {
        pic.line({left, sy2(d)}, {right, sy2(d)}, grid);
        char b[16];
        std::snprintf(b, sizeof b, "%+.0f deg", d);
        pic.text(4, sy2(d) - 8, b, ink, 13);
    }
    // The ground probe's level band.
    pic.fillRect(int(left), int(sy2(kLevelBand)), int(right), int(sy2(-kLevelBand)),
                 {90, 150, 80, 40});
    for (const CheckpointVolume& cp : g.checkpoints) {
        // Station 0 and station L are the same place on the closed lap, and a checkpoint there is
        // drawn at the right-hand end, as the finish.
        float x = sx(cp.s == 0 ? L : cp.s);
        pic.line({x, top1}, {x, bot1}, {150, 150, 160, 255}, 1);
    }
    pic.line({sx(0), top1}, {sx(0), bot1}, ink, 2);
    pic.line({sx(L), top1}, {sx(L), bot1}, ink, 2);
    for (float s = 0; s < L; s += 1) {
        float d0 = gradeDegrees(line, s);
        // Each metre takes its colour from the grade at its start, using the same band as the
        // shaded strip. The last piece may end just past L, so the line is read beyond its length
        // there.
        Rgba c = d0 > kLevelBand ? up : d0 < -kLevelBand ? down : level;
        pic.line({sx(s), sy1(line.heightAt(s))}, {sx(s + 1), sy1(line.heightAt(s + 1))}, c, 3);
        pic.line({sx(s), sy2(d0)}, {sx(s + 1), sy2(gradeDegrees(line, s + 1))}, c, 2);
    }
    pic.text(left + 4, top1 + 4, "finish", ink, 14);
    pic.text(left, top2 - 22, "grade", ink, 16);
    float lx = right - 430;
    pic.fillRect(int(lx), 18, int(lx + 18), 30, up);
    pic.text(lx + 24, 14, "climb", ink, 14);
    pic.fillRect(int(lx + 90), 18, int(lx + 108), 30, down);
    pic.text(lx + 114, 14, "descent", ink, 14);
    pic.fillRect(int(lx + 200), 18, int(lx + 218), 30, level);
    // The 2.9 is kLevelBand rounded and written out by hand, so it has to be changed together with
    // that constant.
    pic.text(lx + 224, 14, "level (within 2.9 deg)", ink, 14);
    pic.writePng(path);
}

// Copies the map texture pixel by pixel into a Picture, which can write itself as a PNG. The
// texture holds four bytes per pixel, row after row: at width 256, pixel (3, 2) starts at byte (2
// * 256 + 3) * 4 = 2060.
void writeMap(const CircuitGeometry& g, const std::string& path) {
    const Texture& t = *g.map.picture;
    Picture pic(t.width, t.height, {0, 0, 0, 0});
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const unsigned char* p = &t.rgba[size_t((y * t.width + x) * 4)];
            pic.at(x, y) = {p[0], p[1], p[2], p[3]};
        }
    pic.writePng(path);
}

// Renders each view into its own Picture, named from the stem and a suffix. The last three are
// placed by the steepest climb and descent, so the search for those has to come before them.
void writeViews(const CircuitGeometry& g, const std::string& dir, const std::string& stem) {
    // From above, the whole circuit.
    {
        float extent = g.map.extent();
        Picture pic(1024, 1024);
        PreviewCamera cam;
        cam.eye = Vec3(g.map.centre().x, 500, g.map.centre().y);
        // Makes the picture's side span the map's extent, which the scale F for the node dots
        // relies on.
        cam.orthoMetres = extent;
        renderPreview(pic, g, cam);
        // The opponents' path nodes, the first one larger.
        float F = 1024.0f / extent;
        for (size_t i = 0; i < g.pathNodes.size(); ++i) {
            const Vec3& n = g.pathNodes[i];
            // Puts +x to the right and +z up the picture. With an extent of 512 m, F is 2, so a
            // node 100 m north of the centre lands on row 512 - 200 = 312.
            Vec2 p(512 + (n.x - cam.eye.x) * F, 512 - (n.z - cam.eye.z) * F);
            // A line from a point to itself leaves a dot of the given width.
            pic.line(p, p, {255, 230, 40, 255}, i == 0 ? 7.0f : 3.5f);
        }
        pic.writePng(dir + "/" + stem + "-overview.png");
    }
    // Behind the grid, looking down the straight; and a high view over the circuit.
    {
        CircuitPose p = g.playerStart();
        Vec3 fwd = p.rotation * kForward;
        Picture pic(1280, 720);
        PreviewCamera cam;
        cam.eye = p.position - fwd * 9.0f + Vec3(0, 3.2f, 0);
        cam.target = p.position + fwd * 30.0f;
        renderPreview(pic, g, cam);
        pic.writePng(dir + "/" + stem + "-grid-preview.png");
    }
    {
        float extent = g.map.extent();
        Vec3 c(g.map.centre().x, 0, g.map.centre().y);
        Picture pic(1280, 720);
        PreviewCamera cam;
        // Scales the distance with the circuit, so small and large ones are framed alike: an
        // extent of 400 m puts the eye 220 m back along both x and z and 180 m up.
        cam.eye = c + Vec3(-0.55f * extent, 0.45f * extent, -0.55f * extent);
        cam.target = c;
        renderPreview(pic, g, cam, false);
        pic.writePng(dir + "/" + stem + "-aerial-preview.png");
    }
    // A driver's eye view before the steepest climb and before the steepest descent.
    float upAt = 0, downAt = 0, up = 0, down = 0;
    // Looks at every second metre and compares plain slopes, since degrees would give the same
    // order. A circuit without a climb or a descent leaves that station at 0.
    for (float s = 0; s < g.length(); s += 2) {
        float gr = g.centre.frameAt(s).grade;
        if (gr > up) up = gr, upAt = s;
        if (gr < down) down = gr, downAt = s;
    }
    {
        // From the side, low, across the steepest climb: shows the relief.
        TrackFrame f = g.centre.frameAt(upAt);
        Picture pic(1280, 720);
        PreviewCamera cam;
        cam.eye = f.position + f.flatRight * 140.0f + Vec3(0, 25, 0) - f.tangent * 40.0f;
        cam.target = f.position + f.tangent * 20.0f;
        renderPreview(pic, g, cam, false);
        pic.writePng(dir + "/" + stem + "-side-preview.png");
    }
    // Starts short of each slope so that it lies ahead in the picture. A climb steepest at 20 m
    // gives -40, so frameAt has to take stations before the start.
    const std::pair<const char*, float> spots[2] = {{"climb", upAt - 60}, {"descent", downAt - 50}};
    for (auto [name, s] : spots) {
        TrackFrame f = g.centre.frameAt(s);
        Picture pic(1280, 720);
        PreviewCamera cam;
        // Lifts the eye along the road's own up direction, so it stays above the surface on a
        // slope, and aims at the road 40 m further on.
        cam.eye = f.position + f.up * 2.2f - f.tangent * 6.0f;
        cam.target = g.centre.frameAt(s + 40).position + Vec3(0, 1.0f, 0);
        renderPreview(pic, g, cam);
        pic.writePng(dir + "/" + stem + "-" + name + "-preview.png");
    }
}

}  // namespace

// Handles arguments strictly in order, so an option affects only the files named after it: in
// "a.json --views b.json" only b gets previews.
int main(int argc, char** argv) {
    std::string out = ".";
    bool views = false, verbose = false;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The bounds check keeps the step to the next argument inside argv.
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
            continue;
        }
        if (a == "--verbose") {
            verbose = true;
            continue;
        }
        if (a == "--views") {
            views = true;
            continue;
        }
        // Each file has its own try block, so one that fails is reported and counted while the
        // rest still run. Pictures written before the failure stay on disk.
        try {
            auto t0 = std::chrono::steady_clock::now();
            CircuitData data = loadCircuitFile(a);
            CircuitGeometry g = generateCircuitGeometry(data);
            // The time covers reading the file as well as generating the geometry, but not the
            // drawing that follows.
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            printStats(g, ms, verbose);
            std::string stem = stemOf(a);
            writeMap(g, out + "/" + stem + "-map.png");
            writeProfile(g, out + "/" + stem + "-profile.png");
            if (views) writeViews(g, out, stem);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
        }
    }
    // One failed file is enough for a non-zero exit, which lets a script notice it.
    return failures ? 1 : 0;
}
