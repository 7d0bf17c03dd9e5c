/*
 * Turns a circuit's JSON text into a CircuitData, refusing one whose values or shape would not
 * work as a track. Parsing goes from the top-level fields to the road, then the centre line, grid
 * and scenery, because the limits on later fields depend on the road width read earlier. Only then
 * is a temporary CentreLine built from the result, to check what single fields cannot show, such
 * as corner radius or the track meeting itself. Loading from a file puts a small cache, shared
 * between callers and guarded by a mutex, in front of that parse.
 */
#include "scenes/circuit/CircuitData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/AssetDir.h"
#include "platform/core/JsonLines.h"
#include "scenes/circuit/CentreLine.h"

namespace lap {

namespace {

using json = nlohmann::json;

using Fields = JsonFields;

std::string number(float v) {
    return JsonFields::number(v);
}

// Takes the index of a choice, so the lists passed to choice() must keep "left" first and "right"
// second.
Side sideFrom(int i) {
    return i == 0 ? Side::Left : Side::Right;
}

void readCentreLine(const Fields& top, CircuitData& c) {
    const json& pts = top.list("centreLine");
    if (pts.size() < 4)
        top.fail("centreLine",
                 "needs at least 4 control points, has " + std::to_string(pts.size()));
    // Depends on c.roadWidth being read already. A 10 m road allows 5 - 1.2 = 3.8 m either way;
    // the 6 m minimum width still leaves 1.8 m.
    const float maxLine = c.roadWidth * 0.5f - 1.2f;
    for (size_t i = 0; i < pts.size(); ++i) {
        Fields p = top.element("centreLine", i);
        p.onlyKnown({"x", "z", "height", "bank", "line"});
        ControlPoint cp;
        cp.xz = {p.num("x", -5000, 5000), p.num("z", -5000, 5000)};
        // Without a height the point keeps ControlPoint's own initial value, whereas a missing
        // bank or line becomes 0.
        if (p.has("height")) cp.height = p.num("height", -200, 200);
        cp.bank = p.num("bank", -15, 15, 0);
        cp.line = p.num("line", -maxLine, maxLine, 0);
        c.centreLine.push_back(cp);
        // Grows in step with centreLine, so checkShape can use one index for both and name the
        // point's line in the file.
        c.controlPointLines.push_back(p.line());
    }
    for (size_t i = 0; i < c.centreLine.size(); ++i) {
        // The modulo closes the loop: of 4 points, the last (i = 3) is measured against point 0,
        // and a failure there is reported on point 0.
        size_t j = (i + 1) % c.centreLine.size();
        float d = glm::length(c.centreLine[j].xz - c.centreLine[i].xz);
        if (d < 1.0f)
            top.failItem("centreLine", j,
                         "lies " + number(d) +
                             " m from the control point before it; "
                             "keep them at least 1 m apart");
    }
}

void readGrid(const Fields& top, CircuitData& c) {
    Fields g = top.child("grid");
    g.onlyKnown({"rearGap", "slotSpacing", "lateral", "poleSide", "playerSlot", "opponentSlots"});
    GridData& grid = c.grid;
    grid.rearGap = g.num("rearGap", 4, 40, grid.rearGap);
    grid.slotSpacing = g.num("slotSpacing", 5, 20, grid.slotSpacing);
    grid.lateral = g.num("lateral", 0, c.roadWidth * 0.5f - 1.2f, grid.lateral);
    grid.poleSide = sideFrom(g.choice("poleSide", {"left", "right"}, 0));
    // The 0 to 4 range also keeps the index into `used` below within its five entries.
    grid.playerSlot = g.integer("playerSlot", 0, 4);
    const json& opp = g.list("opponentSlots");
    if (opp.size() != 4)
        g.fail("opponentSlots",
               "needs 4 slots (opponents 1 to 4), has " + std::to_string(opp.size()));
    // One player and four opponents fill all five slots exactly once, whatever number of cars the
    // race has.
    std::vector<bool> used(5, false);
    used[size_t(grid.playerSlot)] = true;
    for (size_t i = 0; i < opp.size(); ++i) {
        // The checks below count on this not returning: a value that failed the range test would
        // otherwise index `used` out of bounds.
        auto bad = [&](const std::string& why) { g.failItem("opponentSlots", i, why); };
        if (!opp[i].is_number_integer()) bad("must be a slot number 0 to 4");
        // Read wide and narrowed only after the range check; 4294967296 taken straight into a
        // 32-bit int could pass as slot 0.
        long long s = opp[i].get<long long>();
        if (s < 0 || s > 4) bad("must be a slot number 0 to 4, not " + std::to_string(s));
        if (used[size_t(s)]) bad("slot " + std::to_string(s) + " is already taken");
        used[size_t(s)] = true;
        grid.opponentSlots.push_back(int(s));
    }
}

void readScenery(const Fields& top, CircuitData& c) {
    if (!top.has("scenery")) return;
    Fields s = top.child("scenery");
    s.onlyKnown({"seed", "trees", "billboards", "cones", "hills", "grandstands"});
    SceneryData& sc = c.scenery;
    if (s.has("seed")) sc.seed = uint64_t(s.integer("seed", 0, 2147483647));
    sc.trees = s.integer("trees", 0, 400, sc.trees);
    sc.billboards = s.integer("billboards", 0, 40, sc.billboards);
    sc.cones = s.integer("cones", 0, 100, sc.cones);
    sc.hills = s.num("hills", 0, 60, sc.hills);
    if (s.has("grandstands")) {
        const json& gs = s.list("grandstands");
        for (size_t i = 0; i < gs.size(); ++i) {
            Fields g = s.element("grandstands", i);
            g.onlyKnown({"at", "side", "length"});
            GrandstandData d;
            d.at = g.num("at", -5000, 5000);
            d.side = sideFrom(g.choice("side", {"left", "right"}, 0));
            d.length = g.num("length", 10, 120, d.length);
            sc.grandstands.push_back(d);
        }
    }
}

// Checks of the shape itself, once the centre line is built: problems a designer makes by
// moving control points, reported at the control point nearest to the trouble.
void checkShape(const CircuitData& c) {
    // A 1 m step, coarser than the default 0.5 m, serves for these checks; the line is discarded
    // when they end.
    CentreLine line(c, 1.0f);
    // Throws, so only the first problem found is reported.
    auto failAt = [&](float s, const std::string& problem) {
        size_t k = line.controlPointNear(s);
        std::string field = "centreLine[" + std::to_string(k) + "]";
        throw CircuitDataError(c.source, c.controlPointLines[k], field,
                               problem + " (" + number(s) + " m from the finish line)");
    };
    const float L = line.length();
    if (L < 200) failAt(0, "the lap is only " + number(L) + " m long; it needs at least 200 m");

    // The inside of every corner needs room for the road, the narrowest run-off and the
    // barrier, or the edges fold over.
    const float inner = line.halfWidth() + CentreLine::kMinRunoff + CentreLine::kBarrierThickness;
    // With a half width of 5 m, inner is 5 + 1.5 + 0.8 = 7.3 m and the tightest radius accepted is
    // 7.3 / 0.85, about 8.6 m. On a straight k is 0, which passes, so 1 / k is never taken of
    // zero.
    for (float s = 0; s < L; s += 1.0f) {
        float k = std::abs(line.curvatureAt(s));
        if (k * inner > 0.85f)
            failAt(s, "corner too tight: radius " + number(1 / k) + " m, the road needs at least " +
                          number(inner / 0.85f) + " m");
    }

    // Parts of the track that are far apart along the lap must keep their barriers apart.
    const float span = line.halfWidth() + c.runoffWidth + CentreLine::kBarrierThickness;
    std::vector<TrackFrame> f;
    for (float s = 0; s < L; s += 2.0f) f.push_back(line.frameAt(s));
    // Each frame's barrier offsets, left and right, looked up once rather than per pair.
    std::vector<std::array<float, 2>> offset(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        offset[i] = {line.barrierOffsetAt(f[i].s, Side::Left),
                     line.barrierOffsetAt(f[i].s, Side::Right)};
    auto offsetOf = [&](size_t i, Side side) { return offset[i][side == Side::Left ? 0 : 1]; };
    // No pair needs more room than this: a pair further apart than it along x or z is clear.
    float widest = 0;
    for (const auto& o : offset) widest = std::max({widest, o[0], o[1]});
    const float mostNeeded = widest + widest + 2 * CentreLine::kBarrierThickness + 1.0f;
    for (size_t i = 0; i < f.size(); ++i) {
        for (size_t j = i + 1; j < f.size(); ++j) {
            // The shorter way round the closed lap: on a 1000 m lap, stations 10 and 990 are 20 m
            // apart, not 980.
            float along = std::min(f[j].s - f[i].s, L - (f[j].s - f[i].s));
            // Neighbouring stretches are naturally close and would all fail the distance test.
            // With 5 m half width and 5 m run-off, span is 10.8 m, so pairs under 64.8 m apart
            // along the lap are passed over.
            if (along < 6 * span) continue;
            Vec3 d = f[j].position - f[i].position;
            // Skips no failing pair: the horizontal distance is at least |d.x| and |d.z|, and no
            // pair's need exceeds mostNeeded.
            if (std::abs(d.x) >= mostNeeded || std::abs(d.z) >= mostNeeded) continue;
            // Height is left out, so a track crossing over itself on a bridge is rejected as well.
            float dist = std::hypot(d.x, d.z);
            // Picks the side of each frame that faces the other, since run-off widths can differ
            // left and right; d is reversed for frame j.
            Side si = glm::dot(d, f[i].flatRight) >= 0 ? Side::Right : Side::Left;
            Side sj = glm::dot(-d, f[j].flatRight) >= 0 ? Side::Right : Side::Left;
            // Two facing offsets of 10 m need 10 + 10 + 1.6 + 1 = 22.6 m between the centres.
            float need =
                offsetOf(i, si) + offsetOf(j, sj) + 2 * CentreLine::kBarrierThickness + 1.0f;
            if (dist < need)
                failAt(f[i].s, "the track comes within " + number(dist) + " m of itself at " +
                                   number(f[j].s) + " m; its barriers need " + number(need) + " m");
        }
    }

    // Over a crest the road falls away; a car at 18 m/s must stay on it with grip to spare.
    const float topSpeed = 18.0f, allowed = 0.7f * 9.81f / (topSpeed * topSpeed);
    for (float s = 0; s < L; s += 1.0f) {
        // Negated so that crests count as positive; dips come out negative and always pass. The
        // limit is 0.7 * 9.81 / 324, about 0.021 per metre, or a crest radius of some 47 m.
        float kv = -line.verticalCurvatureAt(s);
        if (kv > allowed)
            failAt(s,
                   "crest too sharp: a car at 18 m/s would leave the ground; make the change "
                   "of grade gentler or the height smoothing longer");
    }

    // The whole grid sits between the finish line and the first checkpoint.
    float pole = c.grid.rearGap + 4 * c.grid.slotSpacing;
    // With a rear gap of 10 m and 8 m spacing the pole is at 42 m, and 48 m must fit before the
    // first checkpoint; a 600 m lap with 10 checkpoints has it at 60 m.
    float first = L / float(c.checkpoints);
    if (pole + 6.0f > first)
        throw CircuitDataError(c.source, 0, "grid",
                               "the grid reaches " + number(pole) +
                                   " m past the finish line, "
                                   "beyond the first checkpoint at " +
                                   number(first) + " m");
}

}  // namespace

CircuitData parseCircuitData(std::string_view text, const std::string& source) {
    JsonWithLines doc = parseDataFile(text, source);
    CircuitData c;
    c.source = source;
    Fields top(doc, c.source);
    top.onlyKnown({"name", "title", "cars", "laps", "checkpoints", "road", "smoothing",
                   "centreLine", "grid", "scenery"});
    c.name = top.text("name");
    c.title = top.text("title");
    c.cars = top.integer("cars", 3, 5);
    // The range above lets 4 through, so it is refused separately.
    if (c.cars == 4) top.fail("cars", "a race has 3 or 5 cars");
    c.laps = top.integer("laps", 1, 20);
    c.checkpoints = top.integer("checkpoints", 3, 40);

    Fields road = top.child("road");
    road.onlyKnown({"width", "runoff", "barrier"});
    // Must be set before readCentreLine and readGrid, which derive their lateral limits from it.
    c.roadWidth = road.num("width", 6, 20);
    c.runoffWidth = road.num("runoff", 2, 12);
    c.barrier = road.choice("barrier", {"tyres", "rails"}, 0) == 0 ? BarrierStyle::Tyres
                                                                   : BarrierStyle::Rails;
    if (top.has("smoothing")) {
        Fields sm = top.child("smoothing");
        sm.onlyKnown({"height", "bank", "line"});
        c.heightSmoothing = sm.num("height", 0, 200, c.heightSmoothing);
        c.bankSmoothing = sm.num("bank", 0, 200, c.bankSmoothing);
        c.lineSmoothing = sm.num("line", 0, 200, c.lineSmoothing);
    }
    readCentreLine(top, c);
    readGrid(top, c);
    readScenery(top, c);
    // Comes last because it needs the finished centre line, run-off, smoothing, checkpoint count
    // and grid.
    checkShape(c);
    return c;
}

CircuitData loadCircuitFile(const std::string& path) {
    // A path without a slash works too: npos + 1 wraps to 0, which keeps the whole string.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CircuitDataError(name, 0, "", "cannot be opened (" + path + ")");
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read fault stops here; an empty file goes on to the parser as empty text.
    if (in.bad()) throw CircuitDataError(name, 0, "", "cannot be read (" + path + ")");
    // The game checks both circuits at start-up and reads one again for each race: the
    // same text of the same file parses to the same circuit, so it is parsed once.
    struct Parsed {
        std::string name, text;
        CircuitData data;
    };
    static std::mutex lock;
    static std::vector<Parsed> parsed;
    std::string body = text.str();
    {
        std::lock_guard<std::mutex> hold(lock);
        // Comparing the text as well as the name means a file edited while the game runs is parsed
        // afresh. The copy returned is made while the lock is held.
        for (const Parsed& p : parsed)
            if (p.name == name && p.text == body) return p.data;
    }
    // Parsed outside the lock, so other callers are not held up. Two threads may then both parse
    // and store the same text, which only costs a duplicate entry. If parsing throws, nothing is
    // cached and the next load checks the file again.
    CircuitData data = parseCircuitData(body, name);
    std::lock_guard<std::mutex> hold(lock);
    // Holds at most four entries and drops the one stored first, however recently it was used.
    if (parsed.size() >= 4) parsed.erase(parsed.begin());
    parsed.push_back({name, std::move(body), data});
    return data;
}

std::string circuitFilePath(int circuitNumber) {
    // Circuit numbers are the race scenes' build indices: 2 is the first circuit.
    char file[32];
    // Number 2 gives circuit01.json and 3 gives circuit02.json.
    std::snprintf(file, sizeof file, "circuit%02d.json", circuitNumber - 1);
    return assetPath(std::string("circuits/") + file);
}

CircuitData loadCircuit(int circuitNumber) {
    return loadCircuitFile(circuitFilePath(circuitNumber));
}

}  // namespace lap
