#pragma once
// Small image files for the image tests: real PNGs and JPEGs in several layouts, and a
// PNG with its header claiming another size.
#include <stb_image_write.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
// clang-format on

#include <cstdint>
#include <string>
#include <vector>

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
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
        },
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

// A PNG written by libpng in any layout. `sample(x, y, channel)` gives each stored sample
// (palette images: the index; their palette is index i -> (i * 40, 255 - i * 40, 7), with
// index 0 transparent when `transparentZero`).
template <class Sample>
std::string pngWith(int w, int h, int colorType, int depth, bool interlaced, Sample sample,
                    bool transparentZero = false) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        for (int i = 0; i < 4; ++i) palette[i] = {png_byte(i * 40), png_byte(255 - i * 40), 7};
        png_set_PLTE(png, info, palette, 4);
        if (transparentZero) {
            png_byte alpha[1] = {0};
            png_set_tRNS(png, info, alpha, 1, nullptr);
        }
    }
    png_write_info(png, info);
    if (depth == 16) png_set_swap(png);  // samples below are given in the machine's order
    const int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : colorType == PNG_COLOR_TYPE_RGBA       ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    std::vector<std::vector<png_byte>> rows(size_t(h),
                                            std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = unsigned(sample(x, y, c));
                const int bit = (x * channels + c) * depth;
                if (depth == 16) {
                    rows[size_t(y)][size_t(bit / 8)] = png_byte(v & 0xff);
                    rows[size_t(y)][size_t(bit / 8 + 1)] = png_byte(v >> 8);
                } else if (depth == 8) {
                    rows[size_t(y)][size_t(bit / 8)] = png_byte(v);
                } else {
                    rows[size_t(y)][size_t(bit / 8)] |= png_byte(v << (8 - depth - bit % 8));
                }
            }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of w x h, colour or grey, baseline or progressive: red on the top half, blue below.
inline std::string jpegOf(int w, int h, bool grey = false, bool progressive = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(w) * (grey ? 1 : 3));
    while (c.next_scanline < c.image_height) {
        const bool top = int(c.next_scanline) < h / 2;
        for (int x = 0; x < w; ++x) {
            if (grey) {
                row[size_t(x)] = top ? 230 : 20;
            } else {
                row[size_t(x) * 3] = top ? 255 : 0;
                row[size_t(x) * 3 + 1] = 0;
                row[size_t(x) * 3 + 2] = top ? 0 : 255;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

}  // namespace lap::testimages
