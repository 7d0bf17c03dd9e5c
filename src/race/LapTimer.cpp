#include "race/LapTimer.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "race/ScenePlayManager.h"
#include "state/SceneContract.h"

namespace lap {

void LapTimer::afterReading() {
    SceneObject* env = require(find(contract::kEnvironment), "ENVIRONMENT");
    ScenePlayManager& spm =
        *require(env->getComponent<ScenePlayManager>(), "ScenePlayManager on ENVIRONMENT");
    if (spm.restartTimer) {
        restartNow();
        spm.restartTimer = false;
    }
}

}  // namespace lap
