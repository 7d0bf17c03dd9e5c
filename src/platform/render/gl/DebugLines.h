#pragma once
// The debug view's lines and wire spheres, drawn over the finished scene: bright where
// they are in front of the geometry, faint where something hides them.
#include <epoxy/gl.h>

#include <vector>

#include "platform/core/DebugDraw.h"
#include "platform/render/gl/GlProgram.h"

namespace lap::gl {

class DebugLines {
public:
    void startProgram();  // hands the program to the driver; create() waits for it
    bool create(std::string* error);
    void release();
    // Adds everything recorded in `d` to this frame's batch.
    void gather(const DebugDraw& d);
    size_t vertexCount() const { return verts_.size(); }
    // Draws and empties the batch; the frame block must be bound.
    void draw();

private:
    struct Vertex {
        float pos[3];
        uint8_t color[4];
    };
    void push(const Vec3& p, const Color& c);
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
    std::vector<Vertex> verts_;
};

}  // namespace lap::gl
