#pragma once
// What the physics layer's grids over the ground plane (x, z) share: which cells a
// triangle's footprint touches, and every cell's items kept in one flat list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lap::physics_detail {

// Whether the triangle with corners (px[i], pz[i]), seen from above, touches the square
// [x0, x0 + size] x [z0, z0 + size]. A triangle seen edge-on touches every square of its
// box.
inline bool footprintTouches(const float px[3], const float pz[3], float x0, float z0, float size) {
    float area = (px[1] - px[0]) * (pz[2] - pz[0]) - (pz[1] - pz[0]) * (px[2] - px[0]);
    if (std::abs(area) < 1e-6f) return true;
    const float cx[4] = {x0, x0 + size, x0, x0 + size};
    const float cz[4] = {z0, z0, z0 + size, z0 + size};
    // Apart when all four corners lie beyond one of the triangle's edges.
    for (int e = 0; e < 3; ++e) {
        int a = e, b = (e + 1) % 3, c = (e + 2) % 3;
        float nx = pz[b] - pz[a], nz = px[a] - px[b];
        float side = (px[c] - px[a]) * nx + (pz[c] - pz[a]) * nz;
        bool allOut = true;
        for (int q = 0; q < 4; ++q)
            if (((cx[q] - px[a]) * nx + (cz[q] - pz[a]) * nz) * side >= 0) allOut = false;
        if (allOut) return false;
    }
    return true;
}

// Fills `start` (cells + 1 offsets) and `items` so that cell c holds items[start[c]] up to
// items[start[c + 1]], each cell's items in increasing order. cellsOf(i, add) calls
// add(c) once for every cell c that item i (0 <= i < count) goes into; it is called twice
// per item and must give the same cells both times.
template <class CellsOf>
void fillCells(size_t count, size_t cells, std::vector<uint32_t>& start,
               std::vector<uint32_t>& items, CellsOf&& cellsOf) {
    std::vector<uint32_t> counts(cells, 0);
    for (size_t i = 0; i < count; ++i) cellsOf(i, [&](size_t c) { ++counts[c]; });
    start.assign(cells + 1, 0);
    uint32_t sum = 0;
    for (size_t c = 0; c < cells; ++c) {
        start[c] = sum;
        sum += counts[c];
    }
    start.back() = sum;
    items.assign(sum, 0);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < count; ++i)
        cellsOf(i, [&](size_t c) { items[fill[c]++] = uint32_t(i); });
}

// Sorts each cell's items, keeping the order of equal ones.
template <class Less>
void sortCells(const std::vector<uint32_t>& start, std::vector<uint32_t>& items, Less&& less) {
    for (size_t c = 0; c + 1 < start.size(); ++c)
        std::stable_sort(items.begin() + start[c], items.begin() + start[c + 1], less);
}

}  // namespace lap::physics_detail
