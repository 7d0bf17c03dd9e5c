#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"

using namespace lap;

TEST(EngineSmoke, SceneLoadsAndRuns) {
    Engine engine;
    engine.registerScene({0, "Start", [](Scene& s) { s.create("A"); }, {}});
    ASSERT_TRUE(engine.loadSceneNow(0));
    HeadlessHost host(engine);
    host.runFrames(3);
    EXPECT_NE(engine.find("A"), nullptr);
}
