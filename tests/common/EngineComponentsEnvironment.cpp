// Test binaries that make entities with engine components register the
// physics and gameplay libraries with the entity framework once, before any
// test runs, as the game does at start-up.
#include <gtest/gtest.h>

#include "components/ZComponentRegistration.h"
#include "physics/ZPhysicsRegistration.h"

namespace
{
class EngineComponentsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterPhysicsWithEntities();
        RegisterComponentsWithEntities();
    }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new EngineComponentsEnvironment);
} // namespace
