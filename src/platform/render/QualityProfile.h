#pragma once
// What each graphics quality level costs and shows. The levels are the engine's
// QualitySettings (0, 1, 2); the renderer applies the profile of the current level.
namespace lap {

struct QualityProfile {
    int level = 2;
    float renderScale = 1.0f;  // 3D scene resolution relative to the window
    int msaaSamples = 0;       // 0: no multisampling
    int shadowMapSize = 0;     // texels per side; 0: no shadow map (blob shadows only)
    int shadowTaps = 1;        // filter taps per shadowed pixel (softness)
    float shadowDistance = 0;  // metres around the view that receive map shadows
    float drawDistance = 300;  // objects beyond are not drawn (the fog hides the edge)
    bool clouds = true;
    int rearViewHeight = 0;     // pixels of a rear-view mirror's live picture; 0: a still one
    float rearViewRange = 250;  // metres the mirror shows (its camera's own range may be less)
    int rearViewEvery = 1;      // the mirror's picture is drawn again every this many frames
};

// The 3D scene's scale at "MEDIUM" on a software renderer, where every pixel is shaded on
// the processor. The scene is scaled up in the window's last pass, which also lays the
// interface over it at full size, so text and gauges stay sharp.
inline constexpr float kSoftwareMediumScale = 0.5f;

// The profile of a level; levels outside 0..2 are clamped. On a software renderer
// multisampling is left out (there 4x takes a frame from about 15 to 40 ms, where a
// graphics card does it for next to nothing), "MEDIUM" draws its scene at
// kSoftwareMediumScale, "HIGHT" and "ULTRA" keep theirs at full size, and the mirror shows
// less far and is drawn every second frame.
QualityProfile qualityProfile(int level, bool softwareRenderer = false);

// The size of the 3D scene's render target for a framebuffer of this size.
void scaledRenderSize(const QualityProfile& q, int fbWidth, int fbHeight, int& width, int& height);

}  // namespace lap

namespace lap {

// The scene's scale driven by the frame time, for renderers too slow for their level: it
// steps down while the frames of a window run past the budget and steps back up when they
// leave room, never below a floor that keeps the picture readable. The median of each
// window decides, so a lone long frame (a shader built mid-race) moves nothing; a step up
// waits for two roomy windows in a row, so the scale does not swing between two sizes.
class DynamicScale {
public:
    static constexpr int kWindow = 30;        // frames per decision
    static constexpr float kStep = 0.125f;    // scale change per decision
    static constexpr float kFloor = 0.5f;     // never smaller
    static constexpr double kSlower = 1.15;   // a window's median past budget x this: down
    static constexpr double kRoomier = 0.65;  // under budget x this, twice running: up

    explicit DynamicScale(double budgetMs = 1000.0 / 60.0) : budgetMs_(budgetMs) {}
    // Takes one frame's time; returns the scale for the next frame, at most `ceiling` (the
    // level's own scale).
    float next(double frameMs, float ceiling);
    float scale(float ceiling) const { return scale_ < ceiling ? scale_ : ceiling; }
    // Back to the level's own scale (a new level, a new window size).
    void reset();

private:
    double budgetMs_;
    float scale_ = 1.0f;
    double frames_[kWindow] = {};
    int count_ = 0;
    int roomy_ = 0;
};

}  // namespace lap
