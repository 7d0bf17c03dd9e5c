/*
 * Snaps the camera to the chase or cockpit anchor in update and again just before rendering,
 * without smoothing.
 */
#include "hud/CameraManager.h"

#include "platform/core/Engine.h"
#include "state/SceneContract.h"

namespace lap {

void CameraManager::update() {
    if (SceneObject* tp = find(contract::kCamTP_Pos)) camTP_Pos = &tp->transform();
    if (SceneObject* fp = find(contract::kCamFP_Pos)) camFP_Pos = &fp->transform();
    Transform& anchor = thirdP ? *camTP_Pos : *camFP_Pos;
    transform().setPosition(anchor.position());
    transform().setRotation(anchor.rotation());
}

void CameraManager::onPreRender() {
    // Reuses the anchors update found last; with none the camera keeps its pose.
    Transform* anchor = thirdP ? camTP_Pos.get() : camFP_Pos.get();
    if (anchor) transform().setPositionAndRotation(anchor->position(), anchor->rotation());
}

}  // namespace lap
