// A game file as it should be: it includes the platform's headers and builds.
#include "platform/core/Engine.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/SdlEventRouter.h"
#include "platform/physics/RigidBody.h"

int probe() {
    return 0;
}
