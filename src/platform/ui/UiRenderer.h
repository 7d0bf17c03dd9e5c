#pragma once
// Draws every active canvas over whatever is already in the framebuffer (the 3D scene),
// with OpenGL 3.3 core through libepoxy; the shaders keep to what OpenGL ES 3.0 offers.
// The window host calls it as its last pass:
//     UiRenderer ui;  ui.init();            // once, with the GL context current
//     ui.draw(engine, fbWidth, fbHeight);   // every frame, after the 3D pass
//     ui.shutdown();                        // before the context goes
// It changes blending, depth test, culling and scissor for its pass and puts them back.
//
// The interface is drawn into a screen-sized layer that is kept from frame to frame: only
// the parts whose quads changed since the last frame (a clock's digits, a moving marker)
// are cleared and drawn again, and the layer is laid over the scene only on the tiles the
// interface covers. Shading every panel, shadow and glyph each frame would cost a software
// renderer more than the 3D scene.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/ShaderWarmUp.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiMeshBuilder.h"

namespace lap {

class Engine;
namespace gl {
class Program;
}

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs a current GL context; bakes the two fonts. False (with a logged error) when the
    // shaders or the fonts fail; draw() then does nothing.
    bool init();
    // Bakes both fonts (the costly part of init(), about 160 ms each) in parallel and
    // without GL; run it on another thread while the window opens, then call init().
    // Returns false when a face cannot be baked (init() then reports it).
    bool preloadFonts();
    // Where baked fonts are kept between starts ("" keeps none); set before the fonts load.
    void setFontCacheDir(std::string dir) { fontCacheDir_ = std::move(dir); }
    // Puts the scene that waits in its own target in the window with the given layer over
    // it; false when the scene is in the window already.
    using ScenePresenter = std::function<bool(unsigned layer, const LayerRects* rects)>;
    // With a presenter, the kept layer goes to the window in the scene's own last pass
    // (each window pixel written once) when the scene still waits; otherwise it is laid
    // over the window's scene on the tiles it covers.
    void draw(Engine& engine, int fbWidth, int fbHeight, const ScenePresenter& presentScene = {});
    // Draws the interface's programs with each kind of texture and target it uses, with no
    // pixel changed and the GL state left as it was, so a software driver builds their code
    // now. draw() does this by itself when the engine's gl::ShaderWarmUp service asks.
    void warmUp(int fbWidth, int fbHeight);
    void shutdown();
    bool ready() const { return program_ != nullptr; }

    // Textures an Image names by `texture` (icons, the house banner...).
    void registerTexture(const std::string& name, TexturePtr texture);
    TexturePtr texture(const std::string& name) const;

    const FontAtlas& boldFont() const { return bold_; }
    const FontAtlas& regularFont() const { return regular_; }

    struct Stats {
        int drawCalls = 0;
        int quads = 0;
        int64_t redrawnPixels = 0;  // layer pixels drawn again this frame
        int64_t shownPixels = 0;    // screen pixels the layer was laid over
        bool withScene = false;     // laid over in the scene's last pass
    };
    const Stats& lastFrame() const { return stats_; }

private:
    struct GpuTexture {
        unsigned id = 0;
        uint64_t revision = 0;
        bool repeat = false;
        std::weak_ptr<Texture> source;
    };
    // A quad's pixel box and a digest of everything that decides its pixels.
    struct QuadMark {
        uint64_t digest = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct Box {
        int x0, y0, x1, y1;
    };
    unsigned textureFor(const UiTextureSlot& slot);
    unsigned uploadFont(const FontAtlas& f);
    bool ensureLayer(int w, int h);
    void markQuads(int w, int h);
    std::vector<Box> changedBoxes(int w, int h) const;
    void redrawLayer(const std::vector<Box>& boxes, int w, int h);
    // Marks the tiles the layer covers; then the rectangles over runs of tiles in a row
    // that are covered (or clear), with their pixel count.
    void markTiles(int w, int h);
    int64_t tileRuns(int w, int h, bool covered, std::vector<float>& out) const;
    void showLayer(int w, int h);
    // Plans drawing the interface's programs unseen with each kind of texture and target
    // it uses, so a software driver builds their code ahead of use (see gl/ShaderWarmUp.h).
    void planWarmUp(int w, int h);

    FontAtlas bold_, regular_;
    std::string fontCacheDir_;
    std::unique_ptr<gl::Program> program_;
    unsigned vao_ = 0, vbo_ = 0;
    unsigned boldTex_ = 0, regularTex_ = 0, whiteTex_ = 0;
    int uViewport_ = -1, uTex_ = -1;
    size_t vboCapacity_ = 0;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<std::string, TexturePtr> named_;
    // Kept from frame to frame so its vertex and command lists keep their room.
    UiMeshBuilder mesh_;
    Stats stats_;
    // The kept layer and what it holds.
    std::unique_ptr<gl::Program> show_;
    int uLayer_ = -1, uShowViewport_ = -1;
    unsigned layerFbo_ = 0, layerTex_ = 0, showVao_ = 0, showVbo_ = 0;
    int layerW_ = 0, layerH_ = 0;
    bool layerStale_ = true;
    bool layerRefused_ = false;  // the driver gave no layer: draw straight to the screen
    std::vector<QuadMark> marks_, shownMarks_;
    std::vector<float> showVertices_;
    LayerRects rects_;
    std::vector<uint8_t> tiles_;
    int warmUpSeen_ = 0;
    bool warmed_ = false;
    gl::WarmUpSteps warmUpSteps_{"interface"};
};

}  // namespace lap
