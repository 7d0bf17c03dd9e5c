#pragma once
// Small PNG files for the image tests: a real one, and the same with its header
// claiming another size.
#include <stb_image_write.h>

#include <cstdint>
#include <string>

namespace lap::testimages {

inline uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// An 8 x 4 RGBA PNG: red on the top row, blue below.
inline std::string smallPng() {
    unsigned char px[8 * 4 * 4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = &px[(y * 8 + x) * 4];
            p[0] = y == 0 ? 255 : 0;
            p[1] = 0;
            p[2] = y == 0 ? 0 : 255;
            p[3] = 255;
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
        &out, 8, 4, 4, px, 8 * 4);
    return out;
}

// `png` with the width and height in its header replaced (CRC fixed up).
inline std::string withDeclaredSize(std::string png, uint32_t w, uint32_t h) {
    // 8-byte signature, then the IHDR chunk: length, "IHDR", width, height, ...
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, w);
    put(20, h);
    uint32_t crc = crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17);
    put(29, crc);
    return png;
}

}  // namespace lap::testimages
