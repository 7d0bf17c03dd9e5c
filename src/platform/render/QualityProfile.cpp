#include "platform/render/QualityProfile.h"

#include <algorithm>
#include <cmath>

namespace lap {

QualityProfile qualityProfile(int level, bool softwareRenderer) {
    QualityProfile q;
    q.level = std::clamp(level, 0, 2);
    switch (q.level) {
        case 0:  // the cheapest: blob shadows only, a clear sky, a short view
            q.renderScale = 0.75f;
            q.msaaSamples = 0;
            q.shadowMapSize = 0;
            q.shadowTaps = 0;
            q.shadowDistance = 0;
            q.drawDistance = 300;
            q.clouds = false;
            break;
        case 1:
            q.renderScale = 1.0f;
            q.msaaSamples = 2;
            q.shadowMapSize = 1024;
            q.shadowTaps = 1;  // one filtered tap: a 2 x 2 soft edge
            q.shadowDistance = 50;
            q.drawDistance = 550;
            q.clouds = true;
            q.rearViewHeight = 48;
            break;
        default:
            q.renderScale = 1.0f;
            q.msaaSamples = 4;
            q.shadowMapSize = 2048;
            q.shadowTaps = 4;  // four filtered taps: soft shadow edges
            q.shadowDistance = 80;
            q.drawDistance = 1000;
            q.clouds = true;
            q.rearViewHeight = 64;
            break;
    }
    if (softwareRenderer) {
        q.msaaSamples = 0;
        // Half the size in each direction shades a quarter of the scene's pixels; scaling
        // the scene up costs one pass over the window, which lays the interface over it too.
        q.renderScale = q.level == 0 ? kSoftwareMediumScale : 1.0f;
        // The mirror's cost is mostly the far meshes it transforms, not its few pixels:
        // measured at "ULTRA", a 250 m mirror cost 6-10% of the cockpit view's processor
        // time, a 120 m one under 1%; every second frame halves what is left.
        q.rearViewRange = 120;
        q.rearViewEvery = 2;
    }
    return q;
}

void scaledRenderSize(const QualityProfile& q, int fbWidth, int fbHeight, int& width, int& height) {
    width = std::max(1, int(std::lround(fbWidth * q.renderScale)));
    height = std::max(1, int(std::lround(fbHeight * q.renderScale)));
}

}  // namespace lap

namespace lap {

float DynamicScale::next(double frameMs, float ceiling) {
    scale_ = std::min(scale_, ceiling);
    frames_[count_++] = frameMs;
    if (count_ < kWindow) return scale_;
    count_ = 0;
    std::nth_element(frames_, frames_ + kWindow / 2, frames_ + kWindow);
    const double median = frames_[kWindow / 2];
    if (median > budgetMs_ * kSlower) {
        roomy_ = 0;
        scale_ = std::max(kFloor, scale_ - kStep);
    } else if (median < budgetMs_ * kRoomier && scale_ < ceiling) {
        if (++roomy_ >= 2) {
            roomy_ = 0;
            scale_ = std::min(ceiling, scale_ + kStep);
        }
    } else {
        roomy_ = 0;
    }
    return scale_;
}

void DynamicScale::reset() {
    scale_ = 1.0f;
    count_ = 0;
    roomy_ = 0;
}

}  // namespace lap
