// A game file that reaches past the platform for Bullet: it must not build.
#include <btBulletDynamicsCommon.h>

int probe() {
    return int(sizeof(btRigidBody));
}
