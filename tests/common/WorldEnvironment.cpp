// The world test binary installs the world's answers to the tile
// collision's queries once, before any test runs, as the program does at
// start-up.
#include <gtest/gtest.h>

#include "game/world/WorldRegistration.h"

namespace
{
class WorldEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterWorldWithPhysics(); }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WorldEnvironment);
} // namespace
