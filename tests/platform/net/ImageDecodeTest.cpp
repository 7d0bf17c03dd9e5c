#include <gtest/gtest.h>

#include "TestImages.h"
#include "platform/net/ImageDecode.h"

using namespace lap;

TEST(ImageDecode, DecodesAPngIntoRgbaRowsFromTheTop) {
    Texture t;
    std::string error;
    ASSERT_TRUE(decodeImage(testimages::smallPng(), t, error)) << error;
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.height, 4);
    ASSERT_EQ(t.rgba.size(), 8u * 4u * 4u);
    EXPECT_EQ(t.rgba[0], 255);                // top row red
    EXPECT_EQ(t.rgba[8 * 4 * 3 + 2], 255);    // bottom row blue
    EXPECT_EQ(t.revision, 1u);
}

TEST(ImageDecode, RejectsCorruptAndOversizedImagesAndKeepsTheTexture) {
    const std::string png = testimages::smallPng();
    struct Case {
        const char* what;
        std::string bytes;
        int maxSide;
        const char* errorPart;
    };
    const Case cases[] = {
        {"empty", "", kMaxImageSide, "no image"},
        {"not an image", "<html>not found</html>", kMaxImageSide, "not an image"},
        {"cut short", png.substr(0, png.size() / 2), kMaxImageSide, "corrupt"},
        {"declares 5000 x 5000", testimages::withDeclaredSize(png, 5000, 5000), kMaxImageSide, "larger than 4096"},
        {"declares 5000 x 4", testimages::withDeclaredSize(png, 5000, 4), kMaxImageSide, "larger"},
        {"one pixel over the limit", png, 7, "larger than 7 x 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture t;
        t.width = 1;
        t.height = 1;
        t.rgba = {1, 2, 3, 4};
        std::string error;
        EXPECT_FALSE(decodeImage(c.bytes, t, error, c.maxSide));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(t.width, 1);
        EXPECT_EQ(t.rgba.size(), 4u);
        EXPECT_EQ(t.revision, 0u);
    }
    Texture t;
    std::string error;
    EXPECT_TRUE(decodeImage(png, t, error, 8)) << "exactly at the limit is fine";
}
