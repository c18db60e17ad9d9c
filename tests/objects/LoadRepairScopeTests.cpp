// A batch of loaded objects is repaired, then woken, in load order; an object whose id no longer
// names it by then (an earlier repair deleted or renumbered it, or it was never registered) is
// neither repaired nor woken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/LoadRepairScope.h"
#include "Runtime/objects/Object.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
std::vector<std::string> s_Calls;

// Keeps EditorExtension's class id; its repair may give another object a new id.
class RepairProbe : public EditorExtension
{
public:
    RepairProbe(int memLabel, int creationMode) : EditorExtension(memLabel, creationMode) {}
    void CheckConsistency() override
    {
        s_Calls.push_back("repair " + name);
        if (renumbers != nullptr)
            Object::AssignNewInstanceID(renumbers);
    }
    void OnLoaded(int) override { s_Calls.push_back("wake " + name); }

    std::string name;
    Object* renumbers = nullptr;
};

RepairProbe* NewRepairProbe(const char* name)
{
    RepairProbe* probe =
        static_cast<RepairProbe*>(ProduceObject<RepairProbe>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignNewInstanceID(probe);
    probe->name = name;
    return probe;
}

class LoadRepairScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        s_Calls.clear();
    }
};

TEST_F(LoadRepairScopeTest, AnObjectAnEarlierRepairRenumbersIsNeitherRepairedNorWoken)
{
    RepairProbe* first = NewRepairProbe("first");
    RepairProbe* second = NewRepairProbe("second");
    RepairProbe* third = NewRepairProbe("third");
    first->renumbers = third;
    {
        LoadRepairScope scope;
        RepairAndWakeLoadedObject(first, 0);
        RepairAndWakeLoadedObject(second, 0);
        RepairAndWakeLoadedObject(third, 0);
        scope.Finish();
    }
    // The second one is looked up again after the change to the id map, and still found.
    EXPECT_EQ((std::vector<std::string>{"repair first", "repair second", "wake first", "wake second"}),
              s_Calls);
    for (Object* object :
         {static_cast<Object*>(first), static_cast<Object*>(second), static_cast<Object*>(third)})
        DeleteObject(object);
}

// An id the map does not hold, while nothing leaves the map during the batch.
TEST_F(LoadRepairScopeTest, AnObjectOutsideTheIdMapIsSkipped)
{
    RepairProbe* registered = NewRepairProbe("registered");
    RepairProbe* outside =
        static_cast<RepairProbe*>(ProduceObject<RepairProbe>(kMemBaseObject, kCreateObjectDefault));
    outside->name = "outside";
    outside->SetInstanceID(2000000002);
    ASSERT_EQ(nullptr, Object::IDToPointer(2000000002));
    {
        LoadRepairScope scope;
        RepairAndWakeLoadedObject(registered, 0);
        RepairAndWakeLoadedObject(outside, 0);
    }
    EXPECT_EQ((std::vector<std::string>{"repair registered", "wake registered"}), s_Calls);
    DeleteObject(registered);
    outside->SetInstanceID(0);
    DeleteObjectInternal(outside);
}
} // namespace
