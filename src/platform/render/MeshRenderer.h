#pragma once
// Draws a mesh with its own material at its object's world pose.
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace lap {

class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    MeshPtr mesh;       // shared between copies (geometry is not duplicated)
    Material material;  // copied per renderer
    bool visible = true;

    // The colour of this renderer's own material.
    const Color& color() const { return material.color; }
    void setColor(const Color& c) { material.color = c; }
};

}  // namespace lap
