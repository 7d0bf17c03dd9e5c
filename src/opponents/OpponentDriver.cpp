#include "opponents/OpponentDriver.h"

#include "platform/core/Engine.h"
#include "platform/physics/WheelCollider.h"
#include "race/ScenePlayManager.h"
#include "state/GameManager.h"
#include "state/RaceMenuFlags.h"
#include "state/SceneContract.h"
#include "track/PathNodes.h"
#include "vehicle/DriveInput.h"
#include "vehicle/WheelSpeed.h"
#include "vehicle/WheelVisuals.h"

namespace lap {

void OpponentDriver::visitRefs(RefRemap& r) {
    r(wheelRear);
    r(wheels);
    r(carSound);
    r(path);
    r(nodes);
}

void OpponentDriver::CarSounds() {
    RaceMenuFlags& menu = menuFlags_.get(*this);
    bool silent = engineSilent(menu, GameManager::GM->soundOff);
    carSound->setPitch(silent ? 0.0f : 1.0f);
}

void OpponentDriver::setUp() {
    CarSounds();
    lowerCentreOfMass();
    wheels.clear();
    for (WheelCollider* w : object().getComponentsInChildren<WheelCollider>())
        wheels.emplace_back(w);
    if (wheelShape) attachWheelVisuals(engine(), *wheelShape, wheels);
    nodes = collectPathNodes(*path);
}

void OpponentDriver::brakeFirstFour(float front, float rear) {
    wheels.at(0)->brakeTorque = front;
    wheels.at(1)->brakeTorque = front;
    wheels.at(2)->brakeTorque = rear;
    wheels.at(3)->brakeTorque = rear;
}

void OpponentDriver::aimAhead() {
    float best = 1e30f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Vec3 local = transform().inverseTransformPoint(nodes[i]->position());
        float d = glm::length(local);
        if (local.z > 2.0f && d < best) {
            best = d;
            currentNode = int(i);
        }
    }
}

bool OpponentDriver::nodePassed(const Transform& car, const Vec3& node, const Vec3& next,
                                float reachDistance) {
    float distance = glm::distance(car.position(), node);
    if (distance < reachDistance) return true;
    // A fast car can go past a node in a tight corner farther off than the reach; chasing
    // it then turns the car round at full lock into the barrier. Once the node is behind
    // and the next one is nearer, it has been passed.
    return car.inverseTransformPoint(node).z < 0 && glm::distance(car.position(), next) < distance;
}

void OpponentDriver::driveTail(ScenePlayManager& spm, const bool* slotStop, float reachDistance) {
    wheelRPM = wheelRpmFromRotation(wheelRear->rpm());
    soundRPM = std::abs(wheelRPM);
    if (slotStop && soundRPM > 150) {
        AudioSource& sound = *carSound;
        if (*slotStop) {
            sound.clip = ralenti;
            sound.play();
        } else {
            sound.clip = maxSpeed;
            if (!started) {
                sound.play();
                started = true;
            }
        }
    }

    // Put back on the road by a rescue (no car covers 8 m in one step): aim at the nearest
    // node ahead instead of the one it was chasing.
    Vec3 here = transform().position();
    if (havePosition_ && glm::distance(here, lastPosition_) > 8.0f) aimAhead();
    lastPosition_ = here;
    havePosition_ = true;

    Transform& node = *nodes.at(size_t(currentNode));
    Vec3 p = transform().inverseTransformPoint(node.position());
    float length = glm::length(p);
    DriveInput drive;  // toward the node, always at full throttle
    drive.steer = length > 0 ? p.x / length : 0;
    drive.throttle = 1;
    int next = currentNode + 1 >= int(nodes.size()) ? 0 : currentNode + 1;
    if (nodePassed(transform(), node.position(), nodes.at(size_t(next))->position(), reachDistance))
        currentNode = next;

    for (auto& wheelRef : wheels) {
        WheelCollider& w = *wheelRef;
        if (wheelShape && engine().drawn()) poseVisualWheel(w);
        if (spm.blockAction) return;
        driveWheel(w, drive.steer * maxAngle, drive.throttle * maxTorque);
    }
}

}  // namespace lap
