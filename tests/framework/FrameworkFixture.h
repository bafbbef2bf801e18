#pragma once
// A test world whose stored settings and analytics log live in a fresh temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Profile.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace test {


class FrameworkTest : public TempProfile, public WorldTest {};

}  // namespace test
