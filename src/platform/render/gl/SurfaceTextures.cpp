/*
 * Builds the surface and cloud pictures with their mipmaps on worker threads and hands them to GL
 * on the calling thread, which must have the context current. create() releases the old textures
 * first and release() zeroes the names, so both can be called again. surfaceShading stands apart
 * from the textures: it gives the numbers that kMeshVertex takes in uSurface, in the same order.
 */
#include "platform/render/gl/SurfaceTextures.h"

#include <algorithm>
#include <future>
#include <vector>

#include "platform/render/ProceduralTextures.h"

namespace lap::gl {

SurfaceShading surfaceShading(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Plain:
            return {0.15f, 24, 0, 0};
        case SurfaceKind::Asphalt:
            return {0.10f, 18, 0, 0};
        case SurfaceKind::Grass:
            return {0.03f, 8, 0, 0};
        case SurfaceKind::Kerb:
            return {0.20f, 24, 0, 0};
        case SurfaceKind::Barrier:
            return {0.25f, 32, 0, 0};
        case SurfaceKind::Dirt:
            return {0.03f, 8, 0, 0};
        // The shader scales reflectivity by viewing angle: 0.30 gives 0.075 seen head-on and the
        // full 0.30 at a grazing angle.
        case SurfaceKind::Paint:
            return {0.85f, 90, 0.30f, 0};
        case SurfaceKind::Glass:
            return {1.0f, 140, 0.70f, 0};
        case SurfaceKind::Rubber:
            return {0.05f, 10, 0, 0};
        case SurfaceKind::Chrome:
            return {1.0f, 80, 0.80f, 0};
        case SurfaceKind::Checker:
            return {0.15f, 24, 0, 0};
        // Emission 1 replaces ambient light with the tint and cancels sun and highlights, leaving
        // texture times tint under the fog. Shininess stays above 0 because pow(0, 0) is undefined
        // in GLSL.
        case SurfaceKind::Emissive:
            return {0, 1, 0, 1};
        case SurfaceKind::Boards:
            return {0.25f, 32, 0, 0};
        case SurfaceKind::Crowd:
            return {0.05f, 8, 0, 0};
        case SurfaceKind::Mirror:
            return {0, 1, 0, 1};
    }
    return {0.15f, 24, 0, 0};
}

namespace {

// The next smaller mipmap level: each texel the average of four (an odd last row or column
// is left out).
RgbaImage halve(const RgbaImage& src) {
    // A side that has reached 1 stays there while the other goes on shrinking: 4x1, 2x1, 1x1.
    RgbaImage dst(std::max(1, src.width / 2), std::max(1, src.height / 2));
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) {
            // The clamp matters when a side is 1: both samples then fall on texel 0 instead of
            // reading past the edge.
            int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            int y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
            // Adding 2 before the division rounds to nearest: 10, 10, 11, 11 sum to 42, and 44 / 4
            // gives 11 where plain division gives 10. The sums are made as int, so they cannot
            // overflow a byte.
            for (int c = 0; c < 4; ++c)
                dst.at(x, y)[c] = uint8_t((src.at(x0, y0)[c] + src.at(x1, y0)[c] +
                                           src.at(x0, y1)[c] + src.at(x1, y1)[c] + 2) /
                                          4);
        }
    return dst;
}

}  // namespace

std::vector<RgbaImage> withMipmaps(RgbaImage img) {
    std::vector<RgbaImage> levels;
    levels.push_back(std::move(img));
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(halve(levels.back()));
    return levels;
}

namespace {

GLuint upload(const std::vector<RgbaImage>& levels, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, levels[i].width, levels[i].height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, levels[i].pixels.data());
    // Level numbers start at 0, so the nine levels of a 256x256 picture end at 8.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size() - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    GL_LINEAR_MIPMAP_NEAREST);  // trilinear costs software GL twice the reads
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

}  // namespace

void SurfaceTextures::create() {
    release();
    // The pictures are made on worker threads while the GL thread uploads them in order.
    std::vector<std::future<std::vector<RgbaImage>>> jobs;
    for (int k = 0; k < kSurfaceKindCount; ++k)
        jobs.push_back(std::async(std::launch::async, [k] {
            return withMipmaps(makeSurfaceTexture(SurfaceKind(k), 256));
        }));
    auto clouds =
        std::async(std::launch::async, [] { return withMipmaps(makeCloudTexture(128, 0.45f)); });
    // get() waits for its job and can be called once per future. A slow picture holds up the
    // uploads after it, but not the other workers.
    for (int k = 0; k < kSurfaceKindCount; ++k) textures_[k] = upload(jobs[size_t(k)].get(), true);
    clouds_ = upload(clouds.get(), true);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SurfaceTextures::release() {
    for (GLuint& t : textures_)
        if (t) {
            glDeleteTextures(1, &t);
            t = 0;
        }
    if (clouds_) glDeleteTextures(1, &clouds_);
    clouds_ = 0;
}

}  // namespace lap::gl
