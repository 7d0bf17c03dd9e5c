#pragma once
// Presses the interface the way a player does: pointer events at an element's centre
// (framebuffer pixels, origin top-left, as SDL reports them) through the UiSystem.
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace lap::uiprobe {

// Where an object's element is drawn (its centre, top-left origin); false when it is not
// laid out (inactive).
inline bool centreOf(UiSystem& ui, Engine& engine, const SceneObject& o, Vec2& out) {
    for (const UiElement& e :
         UiLayout::build(engine, ui.framebufferWidth(), ui.framebufferHeight()))
        if (e.object == &o) {
            Vec2 c = e.screenCenter();
            out = {c.x, float(ui.framebufferHeight()) - c.y};
            return true;
        }
    return false;
}

inline void tapAt(UiSystem& ui, Vec2 p, int64_t finger = 1) {
    ui.pointerDown(finger, p.x, p.y);
    ui.pointerUp(finger, p.x, p.y);
}

// Taps the centre of an element (whatever lies on top there gets the tap).
inline void tap(UiSystem& ui, Engine& engine, const SceneObject& o, int64_t finger = 1) {
    Vec2 p;
    ASSERT_TRUE(centreOf(ui, engine, o, p)) << o.name() << " is not on screen";
    tapAt(ui, p, finger);
}

inline void press(UiSystem& ui, Engine& engine, const SceneObject& o, int64_t finger) {
    Vec2 p;
    ASSERT_TRUE(centreOf(ui, engine, o, p)) << o.name() << " is not on screen";
    ui.pointerDown(finger, p.x, p.y);
}

}  // namespace lap::uiprobe
