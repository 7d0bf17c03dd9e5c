/*
 * Checks how steering and throttle are drawn from two input layers, the devices and the virtual
 * one, and how the result is classed as forward or coasting. Each case sets both axes on both
 * layers and compares the DriveInput that comes back; the second test writes a drive to the
 * virtual axes and reads it again.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "state/SceneContract.h"
#include "vehicle/DriveInput.h"

using namespace lap;

// The player's two drivers put together, as the cars read them from the input axes.
TEST(DriveInput, DevicesFirstAxisByAxisAndForwardFromEither) {
    struct Case {
        float deviceSteer, deviceThrottle, virtualSteer, virtualThrottle;
        float steer, throttle;
        bool forward, coasting;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, false, true},
        {0, 0, -0.4f, 0.7f, -0.4f, 0.7f, true, false},  // the autopilot alone
        {1, 0, -0.4f, 0.7f, 1, 0.7f, true, false},      // a key steers, the autopilot drives
        {0, -0.5f, 0, 0.7f, 0, -0.5f, true, false},     // braking by key, yet forward pressed
        {0, 0, 0, -1, 0, -1, false, false},             // reverse: no push, no coasting
        {0, 0.2f, 0, -1, 0, 0.2f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceThrottle << " / " << c.virtualThrottle);
        Input in;
        in.device.setAxis(contract::kAxisHorizontal, c.deviceSteer);
        in.device.setAxis(contract::kAxisVertical, c.deviceThrottle);
        in.virtualLayer.setAxis(contract::kAxisHorizontal, c.virtualSteer);
        in.virtualLayer.setAxis(contract::kAxisVertical, c.virtualThrottle);
        // Each axis is chosen by itself, a non-zero device value first. In the last row the
        // device's 0.2 beats the virtual -1, so the throttle is 0.2 and counts as forward.
        DriveInput d = playerDriveInput(&in);
        EXPECT_EQ(d.steer, c.steer);
        EXPECT_EQ(d.throttle, c.throttle);
        EXPECT_EQ(d.forward, c.forward);
        EXPECT_EQ(coasting(d), c.coasting);
    }
    // Without an input service the drive is neutral.
    DriveInput none = playerDriveInput(nullptr);
    EXPECT_TRUE(coasting(none));
    EXPECT_FALSE(none.forward);
}

TEST(DriveInput, TheAutopilotsDriveReachesTheVirtualAxesClamped) {
    Input in;
    DriveInput d;
    d.steer = -0.25f;
    d.throttle = 3;
    setVirtualDrive(in, d);
    EXPECT_EQ(in.virtualAxis(contract::kAxisHorizontal), -0.25f);
    EXPECT_EQ(in.virtualAxis(contract::kAxisVertical), 1);
    // The device layer must stay untouched, or the autopilot's drive would pass for a pressed key.
    EXPECT_EQ(in.deviceAxis(contract::kAxisVertical), 0);
    EXPECT_EQ(playerDriveInput(&in).throttle, 1);
}
