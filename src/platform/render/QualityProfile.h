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
    int rearViewHeight = 0;  // pixels of a rear-view mirror's live picture; 0: a still one
};

// The 3D scene's scale at "MEDIUM" on a software renderer, where every pixel is shaded on
// the processor. The scene is scaled up in the window's last pass, which also lays the
// interface over it at full size, so text and gauges stay sharp.
inline constexpr float kSoftwareMediumScale = 0.5f;

// The profile of a level; levels outside 0..2 are clamped. On a software renderer
// multisampling is left out (there 4x takes a frame from about 15 to 40 ms, where a
// graphics card does it for next to nothing), "MEDIUM" draws its scene at
// kSoftwareMediumScale, and "HIGHT" and "ULTRA" keep theirs at full size.
QualityProfile qualityProfile(int level, bool softwareRenderer = false);

// The size of the 3D scene's render target for a framebuffer of this size.
void scaledRenderSize(const QualityProfile& q, int fbWidth, int fbHeight, int& width, int& height);

}  // namespace lap
