#pragma once
// The procedural textures on the GPU: one per surface kind, and the sky's clouds.
#include <epoxy/gl.h>

#include <vector>

#include "platform/render/Material.h"
#include "platform/render/RgbaImage.h"

namespace lap::gl {

// How a surface kind reflects light: specular strength, shininess, sky reflection and
// emission (1: drawn at its own colour, unlit).
struct SurfaceShading {
    float specular, shininess, reflectivity, emission;
};
SurfaceShading surfaceShading(SurfaceKind kind);

// A picture with its whole mipmap chain down to 1x1, each level the average of four texels
// of the one above. Made on the processor: software GL makes mipmaps by drawing, which costs
// far more, and the first time for each shape of picture also builds code for it.
std::vector<RgbaImage> withMipmaps(RgbaImage img);

class SurfaceTextures {
public:
    // Generates and uploads every texture (a few milliseconds at start).
    void create();
    void release();
    GLuint texture(SurfaceKind kind) const { return textures_[int(kind)]; }
    GLuint clouds() const { return clouds_; }

private:
    GLuint textures_[kSurfaceKindCount] = {};
    GLuint clouds_ = 0;
};

}  // namespace lap::gl
