#pragma once
// The sky dome with its clouds and sun, and the rings of hills on the horizon.
#include <epoxy/gl.h>

#include <string>

#include "platform/core/Math.h"
#include "platform/render/gl/GlProgram.h"

namespace lap::gl {

class SkyDome {
public:
    // The dome stops this far below the horizon (the y of a unit direction): under it the
    // sky is the ground haze's plain colour, which the frame is cleared to, so the part
    // of the view the ground covers anyway is not drawn twice.
    static constexpr float kFloor = -0.3f;

    // Hands the programs to the driver; create() then waits for them and makes the buffers.
    void startPrograms();
    bool create(std::string* error);
    void release();
    // Draws over every pixel still at the far plane; the frame block must be bound and
    // the clouds texture bound on `cloudUnit`.
    void draw(const Mat4& skyViewProj, float cloudAmount, const Vec3& cloudColor, bool hills,
              int cloudUnit);

private:
    void buildDome();
    void buildHills();
    // The clear or the cloudy sky's program, built the first time it is asked for (null if
    // the driver refuses it).
    Program* skyProgram(bool clouds);
    Program sky_, cloudySky_, hills_;
    bool clearRefused_ = false, cloudyRefused_ = false;
    GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0, hillVao_ = 0, hillVbo_ = 0;
    GLsizei skyIndices_ = 0, hillVertices_ = 0;
};

}  // namespace lap::gl
