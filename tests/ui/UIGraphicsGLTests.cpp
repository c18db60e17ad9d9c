// The canvas graphics' script checks on the OpenGL ES device of each API level: sprites, textures
// and stencil materials need a device. Every object a group left behind goes before the device does.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/Shader.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/Mono/ScriptMessageTestSupport.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

namespace
{
// Collects instance ids rather than pointers, so a set taken earlier can still be compared after
// some of its objects have been destroyed.
std::set<int> LiveObjects()
{
    std::set<int> ids;
    for (int classID :
         {kClassIDMaterial, kClassIDShader, kClassIDTexture, kClassIDSprite, kClassIDGameObject})
    {
        DynamicArray<int> found;
        Object::FindAllDerivedObjects(classID, &found, false);
        for (size_t i = 0; i < found.Size(); ++i)
            ids.insert(found[i]);
    }
    return ids;
}

class UIGraphicsGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        mono_test::GetLoadedMonoManager();
        message_test::EnsureEngineClassesInitialized();
        // TearDown runs this manager's queue, so it has to exist even if no script ever queues a
        // call.
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
            SetGameManagerByIndex(kDelayedCallManagerSlot,
                                  CreateGameManagerFromCode(kClassIDDelayedCallManager));
        InitializeShaderRuntime();
        // Taken last, so whatever the device, the script classes and the shader runtime created
        // during set-up counts as present before and survives TearDown.
        m_Before = LiveObjects();
    }

    void TearDown() override
    {
        // Assets the scripts let go of are destroyed by delayed calls.
        DelayedCallManager& calls = GetDelayedCallManager();
        // Both modes are run, so that calls queued for either phase are carried out before the
        // leftovers are listed.
        calls.Update(kRunDynamicFrameRate);
        calls.Update(kEndOfFrame);
        // Game objects go first, in a pass of their own, while the materials, textures and sprites
        // they may use still exist.
        for (int id : LiveObjects())
        {
            // Null for an id from before the test, and also for one whose object has already gone
            // along with another destroyed in this loop.
            Object* object = m_Before.count(id) == 0 ? Object::IDToPointer(id) : nullptr;
            if (object != nullptr && object->GetClassID() == kClassIDGameObject)
                DestroyObjectChecked(object);
        }
        // The list is taken afresh, since the first pass changed it; what is left here are mainly
        // assets, destroyed by id.
        for (int id : LiveObjects())
            if (m_Before.count(id) == 0 && Object::IDToPointer(id) != nullptr)
                DestroyObjectByInstanceID(id);
        // The device goes last, because the objects destroyed above may hold resources on it.
        GLESDeviceTest::TearDown();
    }

    std::set<int> m_Before;
};

struct GroupCase
{
    const char* group;
    // The log entries of one type the group's script code is expected to write; other errors fail it.
    int logType;
    // The exact number of entries of logType that contain part. With kLogTypeError, 0 and an empty
    // part, a single error of whatever text fails the group.
    int count;
    const char* part;
};

const GroupCase kGroups[] = {
    {"SpriteGeometry", kLogTypeError, 0, ""},
    {"SpriteSettings", kLogTypeError, 0, ""},
    {"AlphaHits", kLogTypeError, 0, ""},
    {"UnreadableHits", kLogTypeError, 1, "needs a sprite texture whose pixels can be read"},
    {"TextureGraphic", kLogTypeError, 0, ""},
    {"Masks", kLogTypeWarning, 2, "Material Test/Plain has no "},
};

TEST_P(UIGraphicsGLTest, ScriptCodeGivesTheExpectedTable)
{
    // All groups share one device and one snapshot, so objects left by one group stay alive during
    // the following ones until TearDown.
    for (const GroupCase& expected : kGroups)
    {
        SCOPED_TRACE(expected.group);
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(
            mono_test::RunManagedCheckGroup("UIScripts", "UIChecks", expected.group));
        EXPECT_EQ(expected.count, capture.CountLog(expected.logType, expected.part)) << capture.console();
        // For Masks the count above covers warnings only, so errors need a check of their own.
        if (expected.logType != kLogTypeError)
        {
            EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
        }
        EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
    }
}

// The whole fixture, set-up and clean-up included, runs once for each API level.
INSTANTIATE_TEST_SUITE_P(GLES, UIGraphicsGLTest, ::testing::Values(2, 3));
} // namespace
