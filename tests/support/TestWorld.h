#pragma once
// A fresh runtime for one test: fixed frame time, a known seed, log lines captured.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/OwnedWorld.h"

namespace test {

class WorldTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    WorldTest() { world.random().InitState(1234); }
    void Frames(int n) { world.RunFrames(n, kFrame); }
    void Seconds(float s) { world.RunSeconds(s, kFrame); }
    engine::SceneObject* Make(const std::string& name = "obj") { return world.CreateObject(name); }

    engine::LogCapture log;
    OwnedWorld world;
};

}  // namespace test
