// Test programs that run the game object with its menus register the menus
// library with the game once, before any test runs, as the program does.
#include <gtest/gtest.h>

#include "ui/ZUIRegistration.h"

namespace
{
class UIEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterUIWithGame(); }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UIEnvironment);
} // namespace
