/*
 * Checks that objects enter a shared list on construction, copying included, and leave it on
 * destruction, and that the list can be destroyed before its members and comes back empty on next
 * use.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/ZRegisteredInstance.h"

namespace
{

class Prompt : public ZRegisteredInstance
{
public:
    Prompt(std::string* log, char name) : log(log), name(name) {}
    void Invalidate() override { *log += name; }

    std::string* log;
    char name;
};

void InvalidateAll()
{
    ZArray<ZRegisteredInstance*>& list = ZRegisteredInstance::GetInstanceList()->instances;
    for (u32 i = 0; i < list.Count(); ++i)
        list[i]->Invalidate();
}

TEST(RegisteredInstanceTest, InstancesAreInvalidatedInOrderOfRegistration)
{
    // Drops any list left by earlier code, so the log holds only the prompts made here.
    ZRegisteredInstance::DestroyInstanceList();
    std::string log;
    Prompt a(&log, 'A');
    auto b = std::make_unique<Prompt>(&log, 'B');
    Prompt c(&log, 'C');
    InvalidateAll();
    EXPECT_EQ(log, "ABC");

    b.reset();
    log.clear();
    InvalidateAll();
    EXPECT_EQ(log, "AC");

    Prompt copy(a);
    log.clear();
    InvalidateAll();
    // The copy registers itself at the end and carries the name of its source, hence the second A.
    EXPECT_EQ(log, "ACA");
}

TEST(RegisteredInstanceTest, InstanceOutlivingTheListLeavesANewEmptyList)
{
    std::string log;
    auto a = std::make_unique<Prompt>(&log, 'A');
    ZRegisteredInstance::DestroyInstanceList();
    // The destructor runs when its list is already gone and must cope with that.
    a.reset();
    EXPECT_EQ(ZRegisteredInstance::GetInstanceList()->instances.Count(), 0u);
}

} // namespace
