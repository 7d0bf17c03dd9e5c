#pragma once
// A camera: the renderer draws from the active object tagged "MainCamera" that carries one.
// It looks along its object's forward axis (z), with x to the right and y up.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lap {

class Camera : public Cloneable<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1500.0f;
    Color clearColor{0.53f, 0.71f, 0.9f, 1.0f};
};

// The sun: a directional light along its object's forward axis.
class DirectionalLight : public Cloneable<DirectionalLight> {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.42f, 0.48f, 0.58f, 1.0f};
};

}  // namespace lap
