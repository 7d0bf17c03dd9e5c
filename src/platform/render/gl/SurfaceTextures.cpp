#include "platform/render/gl/SurfaceTextures.h"

#include <algorithm>
#include <future>
#include <vector>

#include "platform/render/ProceduralTextures.h"

namespace lap::gl {

SurfaceShading surfaceShading(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Plain: return {0.15f, 24, 0, 0};
        case SurfaceKind::Asphalt: return {0.10f, 18, 0, 0};
        case SurfaceKind::Grass: return {0.03f, 8, 0, 0};
        case SurfaceKind::Kerb: return {0.20f, 24, 0, 0};
        case SurfaceKind::Barrier: return {0.25f, 32, 0, 0};
        case SurfaceKind::Dirt: return {0.03f, 8, 0, 0};
        case SurfaceKind::Paint: return {0.85f, 90, 0.30f, 0};
        case SurfaceKind::Glass: return {1.0f, 140, 0.70f, 0};
        case SurfaceKind::Rubber: return {0.05f, 10, 0, 0};
        case SurfaceKind::Chrome: return {1.0f, 80, 0.80f, 0};
        case SurfaceKind::Checker: return {0.15f, 24, 0, 0};
        case SurfaceKind::Emissive: return {0, 1, 0, 1};
    }
    return {0.15f, 24, 0, 0};
}

namespace {

GLuint upload(const RgbaImage& img, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);  // trilinear costs software GL twice the reads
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
    std::vector<std::future<RgbaImage>> jobs;
    for (int k = 0; k < kSurfaceKindCount; ++k)
        jobs.push_back(std::async(std::launch::async, [k] { return makeSurfaceTexture(SurfaceKind(k), 256); }));
    auto clouds = std::async(std::launch::async, [] { return makeCloudTexture(256, 0.45f); });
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
