#pragma once
// Pointers and focus for the interface: mouse and touch pointers hit the topmost element
// under them (the reverse of draw order), and the button on it or above it reacts when it
// and every canvas group above it are interactable. Several pointers may hold several
// buttons at once (steering and throttle). Arrow keys / d-pad move a focus between the
// interactable buttons of the topmost canvas that has any; Enter / A presses it.
//
// Pointer coordinates are framebuffer pixels with the origin at the top-left, as SDL
// reports them; the layout works bottom-up and the conversion happens here.
//
// It is an EngineSystem: at the start of every frame it lets go of holds whose button was
// destroyed, hidden or made inert, so a control that disappears under a finger (a pause
// screen opening) never stays pressed.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

namespace lap {

class UiSystem : public EngineSystem {
public:
    static constexpr int64_t kMousePointer = -1;

    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void setFramebufferSize(int width, int height);
    int framebufferWidth() const { return fbWidth_; }
    int framebufferHeight() const { return fbHeight_; }

    void pointerDown(int64_t id, float x, float y);
    void pointerMove(int64_t id, float x, float y);
    void pointerUp(int64_t id, float x, float y);
    // Lets go without a click (a touch the system cancelled, the window losing focus).
    void pointerCancel(int64_t id);
    void releaseAll();
    int pointersDown() const { return int(pointers_.size()); }

    // The topmost element hit at a point, if any (its object), and the button that would
    // react there: null when nothing interactable is on top.
    SceneObject* raycast(float x, float y) const;
    Button* buttonAt(float x, float y) const;

    // Keyboard / controller navigation. dx, dy: -1, 0, 1 with y up the screen.
    void navigate(int dx, int dy);
    // Presses the focused button (its click runs on release, like a tap).
    void submitDown();
    void submitUp();
    Button* focusedButton() const;
    void clearFocus();
    // True from the first arrow / d-pad / Enter press until a pointer goes down: then a
    // button marked preferredFocus takes the focus whenever nothing has it.
    bool keyboardMode() const { return keyboardMode_; }

    void beginFrame(Engine& engine) override;

private:
    struct Pointer {
        Ref<Button> button;  // the button it pressed (or slid onto), if any
        bool inside = false;
    };
    struct Hit {
        SceneObject* object = nullptr;
        Button* button = nullptr;
    };
    Hit hitAt(const std::vector<UiElement>& layout, float x, float y) const;
    std::vector<UiElement> layout() const { return UiLayout::build(engine_, fbWidth_, fbHeight_); }
    static bool usable(const std::vector<UiElement>& layout, Button* b);
    struct Candidate {
        Button* button;
        Vec2 center;
    };
    // The usable, navigable buttons of the topmost canvas that has any.
    static std::vector<Candidate> navigationCandidates(const std::vector<UiElement>& layout);
    void setInside(Pointer& p, bool inside);
    void holdChanged(Button& b);
    int holdCount(const Button* b) const;
    void setFocus(Button* b);

    Engine& engine_;
    int fbWidth_ = 1280, fbHeight_ = 720;
    std::map<int64_t, Pointer> pointers_;
    Ref<Button> focus_;
    Ref<Button> submitting_;
    bool keyboardMode_ = false;
};

}  // namespace lap
