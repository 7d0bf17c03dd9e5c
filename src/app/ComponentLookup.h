#pragma once

#include <string_view>

#include "platform/core/Engine.h"

namespace lap {

// The component of type T on the scene object with this name, or null when the object or
// its component is missing (the runs read the race's objects without stopping on a gap).
template <class T>
T* componentOn(Engine& e, std::string_view name) {
    SceneObject* o = e.find(name);
    return o ? o->getComponent<T>() : nullptr;
}

}  // namespace lap
