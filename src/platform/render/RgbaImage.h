#pragma once
// An RGBA8 picture in memory, rows from the top: generated textures and screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace lap {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, row 0 at the top

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// Writes a PNG; false (and one logged error) when the file cannot be written.
bool writePng(const std::string& path, const RgbaImage& image);

}  // namespace lap
