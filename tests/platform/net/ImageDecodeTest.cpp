/*
 * Checks that PNG and JPEG data decode to RGBA pixels, and that anything else, damaged or over a
 * limit, is refused with a message and leaves the target texture as it was. Pictures are built in
 * memory by the testimages helpers, so each test knows which pixels to expect. Most of the tests
 * call decodeImage directly with a texture, an error string and, where needed, limits or a stop
 * callback. The last one goes through ImageDecodeJob, which does the work on a thread and is
 * polled with done().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestImages.h"
#include "platform/net/ImageDecode.h"

using namespace lap;

namespace {

// Takes ints so that values above 127, such as 0x89, can be listed without a narrowing error, and
// appends them one at a time so that zero bytes stay in the string.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(char(v));
    return s;
}

// Pixel (x, y) of a decoded texture, RGBA.
std::array<int, 4> pixel(const Texture& t, int x, int y) {
    // Rows are packed without padding, 4 bytes a pixel: in an 8 pixel wide texture, (7, 3) is
    // pixel 31 and starts at byte 124. The position is not checked, so x and y must lie inside the
    // picture.
    const unsigned char* p = &t.rgba[size_t(y * t.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(ImageDecode, DecodesAPngIntoRgbaRowsFromTheTop) {
    Texture t;
    std::string error;
    ASSERT_TRUE(decodeImage(testimages::smallPng(), t, error)) << error;
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.height, 4);
    ASSERT_EQ(t.rgba.size(), 8u * 4u * 4u);
    EXPECT_EQ(t.rgba[0], 255);              // top row red
    // Byte 98: three rows of 32 bytes, then the blue channel of the first pixel in the last row.
    EXPECT_EQ(t.rgba[8 * 4 * 3 + 2], 255);  // bottom row blue
    EXPECT_EQ(t.revision, 1u);
}

TEST(ImageDecode, EveryPngLayoutComesOutAsRgba) {
    using testimages::pngWith;
    struct Case {
        const char* what;
        std::string png;
        std::array<int, 4> topLeft, bottomRight;
    };
    // Samples vary by position, so a wrong row order or a lost interlace pass shows.
    auto corner = [](int x, int y) { return x == 0 && y == 0; };
    // Odd sizes are used where samples are smaller than a byte: 9 pixels of 1 bit, or 11 of 2
    // bits, end in the middle of a byte, so a decoder that mixes up row bytes and pixels fails.
    // The expected palette colours follow the entry number i as (40i, 255 - 40i, 7): entry 3 gives
    // 120, 135, 7. The last argument of the first palette case makes entry 0 transparent, hence
    // its alpha of 0.
    const Case cases[] = {
        {"grey, 1 bit",
         pngWith(9, 5, PNG_COLOR_TYPE_GRAY, 1, false,
                 [&](int x, int y, int) { return corner(x, y) ? 1 : 0; }),
         {255, 255, 255, 255},
         {0, 0, 0, 255}},
        {"palette with a transparent entry",
         pngWith(
             6, 3, PNG_COLOR_TYPE_PALETTE, 8, false,
             [&](int x, int y, int) { return corner(x, y) ? 0 : 3; }, true),
         {0, 255, 7, 0},
         {120, 135, 7, 255}},
        {"palette, 2 bits, interlaced",
         pngWith(11, 9, PNG_COLOR_TYPE_PALETTE, 2, true,
                 [&](int x, int y, int) { return corner(x, y) ? 1 : 2; }),
         {40, 215, 7, 255},
         {80, 175, 7, 255}},
        {"16-bit colour, interlaced",
         pngWith(13, 7, PNG_COLOR_TYPE_RGB, 16, true,
                 [&](int x, int y, int c) {
                     // 16-bit samples come down to 8 bits: 0xffff becomes 255 and 0x8000 becomes
                     // 128.
                     return corner(x, y) ? (c == 0 ? 0xffff : 0) : (c == 2 ? 0x8000 : 0);
                 }),
         {255, 0, 0, 255},
         {0, 0, 128, 255}},
        {"grey with alpha",
         pngWith(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
                 [&](int x, int y, int c) { return c == 1 ? (corner(x, y) ? 10 : 200) : 60; }),
         {60, 60, 60, 10},
         {60, 60, 60, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture t;
        std::string error;
        ASSERT_TRUE(decodeImage(c.png, t, error)) << error;
        ASSERT_EQ(t.rgba.size(), size_t(t.width * t.height * 4));
        EXPECT_EQ(pixel(t, 0, 0), c.topLeft);
        // The far corner is found from the decoded size, so a swapped width and height would read
        // another pixel or fail.
        EXPECT_EQ(pixel(t, t.width - 1, t.height - 1), c.bottomRight);
    }
}

TEST(ImageDecode, DecodesBaselineProgressiveAndGreyJpegs) {
    for (bool grey : {false, true})
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(std::string(grey ? "grey" : "colour") +
                         (progressive ? ", progressive" : ""));
            Texture t;
            std::string error;
            ASSERT_TRUE(decodeImage(testimages::jpegOf(16, 16, grey, progressive), t, error))
                << error;
            EXPECT_EQ(t.width, 16);
            EXPECT_EQ(t.height, 16);
            // Both points lie well inside their 8 x 8 block, the first and the last of the 16 x 16
            // picture, away from the edge between the two colours. JPEG is lossy, so the values
            // below are compared with some room instead of exactly.
            auto top = pixel(t, 3, 2), bottom = pixel(t, 12, 13);
            EXPECT_EQ(top[3], 255);
            if (grey) {
                EXPECT_NEAR(top[0], 230, 6);
                EXPECT_NEAR(bottom[0], 20, 6);
                // Grey has one channel in the file; it must be copied to red and blue alike.
                EXPECT_EQ(top[0], top[2]);
            } else {
                EXPECT_GT(top[0], 240);
                EXPECT_LT(top[2], 15);
                EXPECT_GT(bottom[2], 240);
                EXPECT_LT(bottom[0], 15);
            }
        }
}

TEST(ImageDecode, RefusesEveryFormatButPngAndJpegBeforeDecoding) {
    // Each of these is a whole, valid file in its format.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"BMP",
         bytes({'B', 'M', 58,   0,    0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1,    0,
                0,   0,   1,    0,    0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0x13, 0x0b,
                0,   0,   0x13, 0x0b, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0})},
        {"TGA", bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0, 0, 255})},
        {"16-bit PGM", std::string("P5\n1 1\n65535\n") + bytes({0x12, 0x34})},
        {"HDR", std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") +
                    bytes({128, 64, 32, 129})},
        {"GIF", bytes({'G', 'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0, 0,
                       0,   255, 255, 255, 0x21, 0xf9, 4, 1, 0, 0,    0,    0, 0x2c, 0, 0,
                       0,   0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3b})},
        {"a web page", "<html>not found</html>"},
        {"a PNG signature alone", bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texture t;
        std::string error;
        EXPECT_FALSE(decodeImage(c.data, t, error));
        EXPECT_FALSE(error.empty());
        // The texture started empty and must still be empty: a refused file leaves no pixels
        // behind.
        EXPECT_TRUE(t.rgba.empty());
    }
    EXPECT_EQ(imageFormatOf(cases[0].data), ImageFormat::Unknown);
    EXPECT_EQ(imageFormatOf(testimages::smallPng()), ImageFormat::Png);
    EXPECT_EQ(imageFormatOf(testimages::jpegOf(8, 8)), ImageFormat::Jpeg);
}

TEST(ImageDecode, RejectsCorruptAndOversizedImagesAndKeepsTheTexture) {
    const std::string png = testimages::smallPng();
    const std::string jpeg = testimages::jpegOf(16, 16);
    const std::string progressive = testimages::jpegOf(16, 16, false, true);
    // The PNG is 8 x 4, so a side of 7 and a count of 31 are each exactly one below what it needs,
    // 8 and 32. Each of these limits changes one field only, so the error shows which check
    // refused the picture.
    ImageLimits side7;
    side7.maxSide = 7;
    ImageLimits pixels31;
    pixels31.maxPixels = 31;
    ImageLimits memory;
    memory.maxDecoderBytes = 4096;
    ImageLimits scans2;
    scans2.maxScans = 2;
    struct Case {
        const char* what;
        std::string bytes;
        ImageLimits limits;
        const char* errorPart;
    };
    // The cut at 20 bytes falls inside the header: 8 bytes of signature, 4 of length, 4 of type
    // and 4 of width, with the height gone. 5000 x 4 is only 20000 pixels, so it must fail on the
    // side alone. 2^31 x 2^31 at 4 bytes a pixel is 2^64 bytes, which wraps to 0 in 64 bits, so a
    // check on the product alone would let it through.
    const Case cases[] = {
        {"empty", "", {}, "no image"},
        {"not an image", "<html>not found</html>", {}, "not an image"},
        {"PNG cut short", png.substr(0, png.size() / 2), {}, "ends early"},
        {"PNG cut in its header", png.substr(0, 20), {}, "no image header"},
        {"PNG declares 5000 x 5000",
         testimages::withDeclaredSize(png, 5000, 5000),
         {},
         "larger than 4096"},
        {"PNG declares 5000 x 4", testimages::withDeclaredSize(png, 5000, 4), {}, "larger"},
        {"PNG declares 0 x 4", testimages::withDeclaredSize(png, 0, 4), {}, "without pixels"},
        {"PNG declares 2^31 x 2^31",
         testimages::withDeclaredSize(png, 0x80000000u, 0x80000000u),
         {},
         "larger"},
        {"one pixel over the side", png, side7, "larger than 7 x 7"},
        {"one pixel over the count", png, pixels31, "more than 31 pixels"},
        {"PNG over the decoder's memory", png, memory,
         "PNG needs more decoder memory than the 4 KiB"},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() * 2 / 3), {}, "ends early"},
        {"JPEG over the side", jpeg, side7, "larger than 7 x 7"},
        {"JPEG with more scans than allowed", progressive, scans2, "scans"},
        {"progressive JPEG over the decoder's memory", testimages::jpegOf(128, 128, false, true),
         memory, "JPEG needs more decoder memory than the 4 KiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture t;
        // A picture of one pixel is already in place. Its size, its bytes and its revision of 0
        // must outlive every failure, which also holds for files that break off after some rows
        // were read.
        t.width = 1;
        t.height = 1;
        t.rgba = {1, 2, 3, 4};
        std::string error;
        EXPECT_FALSE(decodeImage(c.bytes, t, error, c.limits));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(t.width, 1);
        EXPECT_EQ(t.rgba.size(), 4u);
        EXPECT_EQ(t.revision, 0u);
    }
    ImageLimits side8;
    // Both limits equal the picture's own size, 8 and 8 x 4 = 32, so the comparisons must refuse
    // only what is greater.
    side8.maxSide = 8;
    side8.maxPixels = 32;
    Texture t;
    std::string error;
    EXPECT_TRUE(decodeImage(png, t, error, side8)) << "exactly at the limits is fine: " << error;
}

TEST(ImageDecode, AStopRequestEndsTheDecodeAtTheNextRow) {
    int rows = 0;
    // Answers false twice and true on the third call. A count of exactly 3 afterwards shows that
    // the decoder asked no further once told to stop; with 4 rows in the PNG and 16 in the JPEG,
    // neither had reached its end.
    auto stopAtThird = [&] { return ++rows > 2; };
    for (const std::string& image : {testimages::smallPng(), testimages::jpegOf(16, 16)}) {
        rows = 0;
        Texture t;
        std::string error;
        EXPECT_FALSE(decodeImage(image, t, error, {}, stopAtThird));
        EXPECT_NE(error.find("stopped"), std::string::npos) << error;
        EXPECT_EQ(rows, 3);
    }
}

TEST(ImageDecodeJob, DecodesOnItsOwnThreadAndFailsPastItsTimeLimit) {
    // A minute leaves room for a slow machine, so only a decode that really fails can leave the
    // texture null.
    ImageDecodeJob good(testimages::jpegOf(64, 48), std::chrono::seconds(60));
    while (!good.done()) std::this_thread::yield();
    ASSERT_NE(good.texture(), nullptr) << good.error();
    EXPECT_EQ(good.texture()->width, 64);

    ImageDecodeJob bad("GIF89a", std::chrono::seconds(60));
    while (!bad.done()) std::this_thread::yield();
    EXPECT_EQ(bad.texture(), nullptr);
    EXPECT_NE(bad.error().find("not an image"), std::string::npos) << bad.error();

    // A limit already over: the job fails at once, whatever the thread has got to.
    ImageDecodeJob late(testimages::smallPng(), std::chrono::milliseconds(0));
    // There is no waiting loop here: done() has to be true on the first call. The small PNG may
    // well be decoded by then, but the texture must stay null, so being late outweighs a finished
    // result. The message quotes the limit that was passed in.
    EXPECT_TRUE(late.done());
    EXPECT_EQ(late.texture(), nullptr);
    EXPECT_EQ(late.error(), "decoding took longer than 0 ms");
}
