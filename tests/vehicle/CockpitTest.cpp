/*
 * Checks when the inside of the car is shown and how the cockpit's moving parts follow the car.
 * The Seat fixture puts a tagged camera on the track and spawns the third player car; lookFrom
 * moves the camera and runs the cockpit's pre-render step, after which the test reads the
 * interior's renderers, the near plane, the mirror and the steering wheel. The other test compares
 * the eye point with the cabin box and needs no track.
 */
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RearView.h"
#include "state/SceneContract.h"
#include "vehicle/Cockpit.h"

using namespace lap;
using lap::test::CarTrack;

namespace {
struct Seat : CarTrack {
    Camera* camera = nullptr;
    Cockpit* cockpit = nullptr;
    Seat() {
        SceneObject& cam = engine.createObject("Main Camera");
        cam.setTag(std::string(contract::kTagMainCamera));
        camera = &cam.addComponent<Camera>();
        spawn(playerCarSpecs().at(2), CarVariant::FirstCircuit);
        cockpit = car->getComponent<Cockpit>();
    }
    void lookFrom(const Vec3& p) {
        engine.mainCamera()->transform().setPosition(p);
        // The view is switched in the pre-render step, so it is run straight after the move.
        cockpit->onPreRender();
    }
    int shown() const {
        int n = 0;
        for (MeshRenderer* r : cockpit->interior->getComponentsInChildren<MeshRenderer>(true))
            n += r->visible;
        return n;
    }
};
}  // namespace

// The inside shows, and the near plane comes close, only while the camera sits at the
// driver's eyes; the steering wheel turns three times the front wheels' angle.
TEST(Cockpit, ShowsFromTheDriversSeatAndTheWheelFollowsTheSteering) {
    Seat t;
    ASSERT_NE(t.cockpit, nullptr);
    t.seconds(0.2);
    // The car has not steered yet and faces +z, so world axes serve for a spot 3 above and 8
    // behind it.
    t.lookFrom(t.car->transform().position() + Vec3(0, 3, -8));
    EXPECT_EQ(t.shown(), 0);
    EXPECT_FLOAT_EQ(t.camera->nearClip, 0.3f);
    ASSERT_NE(t.cockpit->rearView.get(), nullptr);
    EXPECT_FALSE(t.cockpit->rearView->enabled()) << "no mirror picture from outside";

    t.steer(1);
    t.throttle(0.3f);
    t.seconds(0.5);
    t.lookFrom(t.cockpit->eyes->position());
    EXPECT_GE(t.shown(), 5);
    EXPECT_FLOAT_EQ(t.camera->nearClip, t.cockpit->nearClip);
    // The mirror's camera looks back from the mirror, its near plane past the car's tail.
    const RearView& rear = *t.cockpit->rearView;
    EXPECT_TRUE(rear.enabled());
    // Both are unit vectors, so a dot product below -0.99 means opposite directions to within
    // about 8 degrees.
    EXPECT_LT(glm::dot(rear.transform().forward(), t.car->transform().forward()), -0.99f);
    const Vec3 tail = t.car->transform().position() -
                      t.car->transform().forward() * (0.5f * playerCarSpecs().at(2).bodySize.z);
    EXPECT_GT(rear.nearClip, glm::length(tail - rear.transform().position()));
    float steer = t.cockpit->frontWheel->steerAngle;
    // With the wheels straight, the ratio check below would pass as zero against zero.
    ASSERT_GT(steer, 10);
    // The whole angle of the rotation, whatever its axis: front wheels at 25 degrees ask for 75
    // here.
    float turned = glm::degrees(glm::angle(t.cockpit->steeringWheel->localRotation()));
    EXPECT_NEAR(turned, 3 * steer, 0.5f);

    t.lookFrom(t.car->transform().position() + Vec3(0, 3, -8));
    EXPECT_EQ(t.shown(), 0);
    EXPECT_FLOAT_EQ(t.camera->nearClip, 0.3f) << "the camera's own near plane comes back";
}

TEST(Cockpit, TheDriversEyesSitInsideTheCabinOfEveryCar) {
    for (const CarSpec& s : playerCarSpecs()) {
        SCOPED_TRACE(s.name);
        Vec3 e = driverEyes(s);
        Vec3 lo = s.cabinCenter - 0.5f * s.cabinSize, hi = s.cabinCenter + 0.5f * s.cabinSize;
        EXPECT_TRUE(glm::all(glm::greaterThan(e, lo)) && glm::all(glm::lessThan(e, hi)));
        EXPECT_LT(e.x, -0.2f) << "the left seat";
    }
}
