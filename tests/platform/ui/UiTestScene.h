#pragma once
// A tiny interface scene builder for the tests: a canvas and rectangles placed on it.
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap::uitest {

inline SceneObject& canvas(Engine& e, const char* name = "CANVAS", int sortOrder = 0) {
    SceneObject& o = e.createObject(name);
    o.addComponent<Canvas>().sortOrder = sortOrder;
    return o;
}

// A rectangle with both anchors at `anchor`, its pivot at `pivot`.
inline SceneObject& rect(Engine& e, SceneObject& parent, const char* name, Vec2 anchor, Vec2 pivot,
                         Vec2 pos, Vec2 size) {
    SceneObject& o = e.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, pivot, pos, size);
    return o;
}

inline Button& button(Engine& e, SceneObject& parent, const char* name, Vec2 center, Vec2 size,
                      int* clicks = nullptr) {
    SceneObject& o = rect(e, parent, name, {0, 0}, {0.5f, 0.5f}, center, size);
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    if (clicks) b.onClick = [clicks] { ++*clicks; };
    return b;
}

}  // namespace lap::uitest
