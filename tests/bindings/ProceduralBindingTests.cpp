// Procedural material and texture bindings from script code on both API levels: inputs by name
// and their neutral answers, the cache and loading settings, the generator thread's priority,
// the generated textures and their pixels, and handles of the wrong kind.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>

#include <string>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
using bindings_test::RenderingBindingGLTest;

// The test expectations depend on these numbers. The diffuse output is a solid fill from input 1,
// so its colour 0.2, 0.4, 0.6, 1 comes back as the bytes 51, 102, 153, 255 (0.2 × 255 = 51).
const char kPackage[] = "VPKG 1\n"
                        "graph Bricks\n"
                        "input 1 color 3 0 1 0.2 0.4 0.6 1\n"
                        "input 2 $randomseed 4 0 1000 7\n"
                        "input 3 flag 0 0 1 0\n"
                        "input 4 picture 5 0 0\n"
                        "input 5 pattern 4 0 10 5\n"
                        "output 10 diffuse 0 0 4 4 solid 1\n"
                        "output 11 height 0 0 4 4 noise 2\n"
                        "end\n";

class ProceduralBindingGLTest : public RenderingBindingGLTest
{
protected:
    // The base runs first because it records which objects are alive. The material is made after
    // that record, so it counts as new in the base's cleanup.
    void SetUp() override
    {
        RenderingBindingGLTest::SetUp();
        SetProceduralCacheRoot("");
        CreateSubstanceSystem();
        // sizeof counts the closing zero of the literal, so 1 is taken off to pass just the text.
        m_Archive = CreateSubstanceArchive("bricks", kPackage, sizeof(kPackage) - 1);
        ASSERT_NE(nullptr, m_Archive);
        m_Material.reset(ProceduralMaterial::CreateFromPackage(m_Archive, "Bricks", "Bricks"));
        ASSERT_NE(nullptr, m_Material);
        // What the package format has no words for: display texts, kinds and choices.
        SubstanceInput* color = m_Material->FindInput("color");
        color->label = "Colour";
        color->group = "Look";
        // The kind set here is what script code sees: 6 reads back as Color4, and the 7 given to
        // pattern below as Enum.
        color->type = 6;
        color->componentLabels = {"R", "G", "B", "A"};
        m_Material->FindInput("flag")->step = 0.25f;
        SubstanceInput* pattern = m_Material->FindInput("pattern");
        pattern->type = 7;
        pattern->enumValues = {SubstanceEnumItem{3, "three"}, SubstanceEnumItem{5, "five"}};
        // Textures follow the order of the package's outputs, so index 1 is height. The diffuse
        // one is left alone and must read back as Unknown.
        m_Material->GetTextures()[1]->SetOutputType(3);
    }
    // Undoes SetUp in reverse: the material goes before the archive it was built from, and both
    // before the system. The base comes last, since its sweep destroys leftover objects by ID and
    // must not meet a material that m_Material still holds.
    void TearDown() override
    {
        m_Material.reset();
        DestroySubstanceArchive(m_Archive);
        DestroySubstanceSystem();
        RenderingBindingGLTest::TearDown();
    }

    // Mono takes a reference argument as the object pointer itself, so the wrapper goes straight
    // into the array. A value type such as int needs its address instead, as in the processor
    // usage test.
    static std::string Call(const char* method, MonoObject* argument)
    {
        void* arguments[] = {argument};
        return bindings_test::Invoke(bindings_test::ProbeClass("ProceduralProbes"), nullptr, method,
                                     arguments, 1);
    }
    std::string CallOnMaterial(const char* method)
    {
        return Call(method, GetOrCreateScriptingWrapper(m_Material.get()));
    }

    // Owned by the fixture as a raw pointer and freed in TearDown. One archive can serve several
    // materials, as the wrong-handle test shows.
    SubstanceArchive* m_Archive = nullptr;
    ProceduralMaterialPtr m_Material;
};

// The answer is the input count, then one record per input. An input without a label shows its
// name instead, and the flag before the limits is False just for picture, whose limits are both 0.
TEST_P(ProceduralBindingGLTest, DescriptionsCopyEveryInputInOrder)
{
    EXPECT_EQ(CallOnMaterial("Descriptions"), "5|color,Colour,Look,Color4,True,0,1,0,,R/G/B/A|"
                                              "$randomseed,$randomseed,,Float,True,0,1000,0,,|"
                                              "flag,flag,,Float,True,0,1,0.25,,|"
                                              "picture,picture,,Texture,False,0,0,0,,|"
                                              "pattern,pattern,,Enum,True,0,10,0,three/five,");
}

TEST_P(ProceduralBindingGLTest, InputsTakeAndGiveTheirValuesByName)
{
    // The capture opens before the first probe, so the zero counts at the end cover both calls.
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallOnMaterial("Values"),
              "False|True|0|0.125,0.25,0.5,0.75|0.75,0.5,0.25,0.125|1|1|1|0|True|True")
        << log.console();
    // Unknown names answer neutrally and say nothing.
    EXPECT_EQ(CallOnMaterial("UnknownNames"), "True|False|False|False|0|0,0,0,0|-1|True|False");
    EXPECT_EQ(log.CountLog(kLogTypeError, ""), 0);
    EXPECT_EQ(log.CountLog(kLogTypeWarning, ""), 0);
}

// In the expected text, 1230 is the four cache size answers written one after another.
TEST_P(ProceduralBindingGLTest, CacheLoadingAndPresetSettings)
{
    // Cache sizes 0, 1, 3 and 4 read back as 1, 2, 3 and 0.
    EXPECT_EQ(CallOnMaterial("Settings"),
              "True|False|1230|-5|False,DoNothing|True,Generate|True|False|False");
    EXPECT_EQ(CallOnMaterial("Presets"), "<sbspresets formatversion=\"1.0\" count=\"1\">|9|9");
}

TEST_P(ProceduralBindingGLTest, ProcessorUsageSetsTheGeneratorThreadPriority)
{
    struct Case
    {
        int usage;
        int priority;
    };
    // Each case expects a different priority from the one before it, so a call that changed
    // nothing would fail at the next step.
    for (const Case& c :
         {Case{2, kNormalPriority}, Case{1, kLowPriority}, Case{3, kNormalPriority}, Case{0, kLowPriority}})
    {
        const std::string usage = c.usage == 0   ? "Unsupported"
                                  : c.usage == 1 ? "One"
                                  : c.usage == 2 ? "Half"
                                                 : "All";
        int argument = c.usage;
        void* arguments[] = {&argument};
        EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("ProceduralProbes"), nullptr,
                                        "ProcessorUsage", arguments, 1),
                  "True|" + usage);
        // Read without any wait, so the new priority has to be in place when the script call
        // returns.
        EXPECT_EQ(GetSubstanceSystem()->GetThread().GetPriority(), c.priority) << c.usage;
    }
}

TEST_P(ProceduralBindingGLTest, GeneratedTexturesAndTheirPixels)
{
    EXPECT_EQ(CallOnMaterial("GeneratedTextures"),
              "2|Bricks_diffuse:True;Bricks_height:True;|True|True|True|Unknown|Height|True|RGBA32|False");
    // Opened after the GeneratedTextures call, so that nothing logged there can enter the exact
    // counts below.
    mono_test::MonoLogCapture log;
    // Before: one zero colour and the readable warning; after: the solid input colour, zero past
    // the 4 × 4 output's edge.
    EXPECT_EQ(CallOnMaterial("PixelsBeforeAndAfterGeneration"),
              "1:0,0,0,0:0|False|True|4|51,102,153,255;0,0,0,0;0,0,0,0;0,0,0,0;")
        << log.console();
    // A block of this size would hold 10,000,000,000 pixels, more than a 32-bit count can express.
    // It has to end in one error and no pixels.
    EXPECT_EQ(log.CountLog(kLogTypeError, "GetPixels32: the block 100000x100000 is larger than any texture"),
              1);
    // Exactly one: the read before generation warns, and the successful read after it must not add
    // a second.
    EXPECT_EQ(log.CountLog(kLogTypeWarning,
                           "The isReadable property of Substance Bricks should be set to true in "
                           "order to use GetPixels32 on its texture outputs."),
              1);
}

// The rebuild and the wait come first so that earlier work is finished. What the probe then sees
// pending is what it queued itself, and the stop must clear it.
TEST_P(ProceduralBindingGLTest, StopRebuildsDropsQueuedWork)
{
    m_Material->RebuildTexturesImmediately();
    GetSubstanceSystem()->WaitForWorkerToSleep();
    EXPECT_EQ(CallOnMaterial("StopRebuilds"), "True|False");
}

TEST_P(ProceduralBindingGLTest, HandlesOfOtherKindsRaiseNullReference)
{
    ProceduralMaterialPtr gone(ProceduralMaterial::CreateFromPackage(m_Archive, "Bricks", "Gone"));
    ASSERT_NE(nullptr, gone);
    // The wrapper has to be made while the material is alive. The reset then destroys the native
    // object and leaves a script handle with nothing behind it.
    MonoObject* wrapper = GetOrCreateScriptingWrapper(gone.get());
    gone.reset();
    EXPECT_EQ(Call("WrongHandles", wrapper),
              "NullReferenceException:|NullReferenceException:|NullReferenceException|"
              "NullReferenceException:|NullReferenceException:");
}

// Runs each test above twice, once with API level 2 and once with 3.
INSTANTIATE_TEST_SUITE_P(GLES, ProceduralBindingGLTest, ::testing::Values(2, 3));
} // namespace
