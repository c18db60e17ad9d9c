// The Shader asset, the runtime shader's queues, light modes and level of detail, the script
// mapper and program text assets, on both API levels.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/CGProgram.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"
#include "tests/shaders/runtime/ShaderTestSupport.h"

using namespace ShaderLab;
using namespace shader_test;

namespace
{
// Follows shader text into a runtime shader and checks what happens when parsing fails, is put off
// or has to be done again. Shaders that cannot be used share the default runtime shader, so
// comparing pointers with it reveals a fallback. Several tests read the captured log as proof that
// work was or was not done, so the capture must be alive during the call. Make records its shader
// in m_Shaders; one created another way is added there, and one deleted by hand is taken out
// first.
typedef ShaderTest ShaderAssetTest;

TEST_P(ShaderAssetTest, AnUnparsableTextFallsBackToTheErrorShaderUnderTheNameItRead)
{
    LogCapture log;
    // The name comes before the invalid ZTest value, so it has been read by the time parsing
    // fails.
    Shader* shader = Make("Shader \"Broken/One\" { SubShader { Pass { ZTest Sometimes } } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetShaderLabShader());
    EXPECT_STREQ("Broken/One", shader->GetName());
    const std::string text = log.Text();
    const size_t warning =
        text.find("WARNING: Shader Unsupported: 'Broken/One' - Setting to default shader.\n");
    EXPECT_NE(std::string::npos, warning) << text;
}

TEST_P(ShaderAssetTest, TheErrorShaderRunsButReportsUnsupported)
{
    ASSERT_NE(nullptr, m_ErrorShader->GetShaderLabShader());
    EXPECT_EQ(1, m_ErrorShader->GetShaderLabShader()->GetSubShaderCount());
    EXPECT_STREQ("Hidden/InternalErrorShader", m_ErrorShader->GetName());
    EXPECT_FALSE(m_ErrorShader->IsSupported());
    // Its one pass has a vertex program for this level.
    const Pass& pass = *m_ErrorShader->GetShaderLabShader()->GetSubShader(0).GetPass(0);
    ASSERT_NE(nullptr, pass.GetState().GetProgram(kShaderVertex));
    EXPECT_EQ(1, pass.GetState().GetProgram(kShaderVertex)->GetSubProgramCount());
}

TEST_P(ShaderAssetTest, NameComesFromTheTextAndAWrittenShaderReadsBackBaked)
{
    Shader* shader = Make("Shader \"Text/Name\" { SubShader { Pass { } } }");
    shader->SetName("Asset name");
    // The name in the text wins over the one given through SetName.
    EXPECT_STREQ("Text/Name", shader->GetName());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_FALSE(shader->GetShaderIsBaked());

    DynamicArray<uint8_t> bytes;
    {
        // Writing finishes inside this block, so bytes is complete before the reader below opens
        // it.
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.SetFlagsAndTargetPlatform(0, BinaryWriteTransfer::kNativeTargetPlatform);
        transfer.GetCachedWriter().Init(&cacher);
        shader->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    Shader* copy = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    // Recorded before anything is read, so the copy is cleaned up however the checks turn out.
    m_Shaders.push_back(copy);
    {
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        copy->TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
    }
    // The flag comes from reading the binary form, not from the source shader, which is not baked.
    // It is already set before OnLoaded.
    EXPECT_TRUE(copy->GetShaderIsBaked());
    // The text travels with the asset, which gives OnLoaded something to parse.
    EXPECT_EQ(shader->GetScript(), copy->GetScript());
    copy->OnLoaded(0);
    EXPECT_STREQ("Text/Name", copy->GetName());
    EXPECT_TRUE(copy->IsSupported());
}

TEST_P(ShaderAssetTest, AShaderMadeByTheLoadingThreadParsesWhenFirstAskedFor)
{
    Shader* shader = static_cast<Shader*>(
        Object::CreateByClassID(kClassIDShader, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    m_Shaders.push_back(shader);
    // Only stores the text; parsing waits until the runtime shader is needed.
    shader->SetScriptRaw("Shader \"Late\" { SubShader { Tags { \"Queue\" = \"Transparent+1\" } Pass { } } }");
    shader->OnLoadedOnLoaderThread();
    EXPECT_TRUE(shader->NeedsParse());
    // This getter does not start the parse, so it still returns null here.
    EXPECT_EQ(nullptr, shader->GetShaderLabShader());
    // Asking for the active subshader is what triggers the parse; the pointer and the queue are
    // available from here on.
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    EXPECT_FALSE(shader->NeedsParse());
    ASSERT_NE(nullptr, shader->GetShaderLabShader());
    // Transparent is 3000, and the tag adds 1.
    EXPECT_EQ(3001, shader->GetShaderLabShader()->GetQueue());
}

TEST(RenderQueueText, NamesWithOffsets)
{
    struct Case
    {
        const char* text;
        bool parses;
        int queue;
    };
    // Names match in any letter case, as background shows, and a signed number may follow. A sign
    // without digits, extra letters after the name and an unknown name are refused.
    const Case cases[] = {
        {"Transparent+1", true, 3001}, {"Geometry+1", true, 2001}, {"Overlay", true, 4000},
        {"Transparent-1", true, 2999}, {"background", true, 1000}, {"AlphaTest", true, 2450},
        {"Geometry-", false, 0},       {"Geometryx", false, 0},    {"Opaque", false, 0},
    };
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(c.parses, ParseRenderQueue(c.text, queue)) << c.text;
        // The queue is compared only after a successful parse, so the table promises nothing about
        // its value on failure.
        if (c.parses)
        {
            EXPECT_EQ(c.queue, queue) << c.text;
        }
    }
}

// The runtime shaders hold programs of the device that made them: when it goes they go with it
// (while its context is current), and under the next device every shader parses again, the error
// shader first, so nothing keeps a name of the old context.
TEST_P(ShaderAssetTest, ANewDeviceParsesEveryShaderAgain)
{
    Shader* own = Make("Shader \"Own\" { SubShader { Pass { } } }");
    Shader* broken = Make("Shader \"Broken\" { SubShader { Pass { Blend Nonsense } } } }");
    ASSERT_TRUE(own->IsSupported());
    // Both old pointers serve for comparison only. The runtime shaders go with the device, so
    // these must not be dereferenced after the delete.
    const IntShader* oldOwn = own->GetShaderLabShader();
    const IntShader* oldDefault = Shader::GetDefaultRuntimeShader();
    ASSERT_NE(nullptr, oldDefault);
    ASSERT_EQ(oldDefault, broken->GetShaderLabShader());

    delete m_Device;
    // Cleared at once, so the fixture is not left with a dangling pointer if the assertion below
    // stops the test.
    m_Device = nullptr;
    EXPECT_EQ(nullptr, Shader::GetDefaultRuntimeShader())
        << "the default runtime shader went with the device";
    ASSERT_TRUE(InitializeGfxDevice());
    // Hands the new device to the fixture, which would otherwise go on with a null one.
    m_Device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());

    ASSERT_NE(nullptr, Shader::GetDefaultRuntimeShader());
    EXPECT_NE(oldOwn, own->GetShaderLabShader());
    EXPECT_TRUE(own->IsSupported());
    // Both the broken shader and the error shader asset must point at the new default, not at the
    // one that was freed.
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), broken->GetShaderLabShader());
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), m_ErrorShader->GetShaderLabShader());
}

TEST_P(ShaderAssetTest, QueueTagsAndLightModes)
{
    {
        LogCapture log;
        Shader* shader = Make("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"Geometry-\" } Pass { } } }");
        EXPECT_TRUE(log.Contains("Undefined Queue: 'Geometry-'")) << log.Text();
        // The tag is refused because no digits follow the sign, and the shader gets 2000, the same
        // as without a tag.
        EXPECT_EQ(2000, shader->GetShaderLabShader()->GetQueue());
    }
    LogCapture log;
    Shader* shader = Make("Shader \"L\" {\n"
                          "SubShader { Pass { Tags { \"LightMode\" = \"forwardbase\" } } }\n"
                          "SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } } }\n"
                          "SubShader { Pass { } Pass { Tags { \"LightMode\" = \"Always\" } } } }");
    EXPECT_TRUE(log.Contains("Invalid lightMode: Deferred")) << log.Text();
    IntShader& runtime = *shader->GetShaderLabShader();
    // The tag is written in lower case here, so the match ignores case.
    EXPECT_EQ(kLightModeForwardBase, runtime.GetSubShader(0).GetPass(0)->GetLightMode());
    // An unknown light mode is reported and then treated as Always.
    EXPECT_EQ(kLightModeAlways, runtime.GetSubShader(1).GetPass(0)->GetLightMode());
    // Bit n stands for render path n. ForwardBase serves path 2 alone, giving 4, while Always
    // serves paths 0 and 2, giving 1 + 4 = 5.
    EXPECT_EQ(4, runtime.GetSubShader(0).GetRenderPathFlags());
    EXPECT_EQ(5, runtime.GetSubShader(1).GetRenderPathFlags());
    EXPECT_EQ(5, runtime.GetSubShader(2).GetRenderPathFlags());
}

// The light mode is looked up once, not on every draw; writing the tags or switching the
// lighting resolves it again.
TEST_P(ShaderAssetTest, APassResolvesItsLightModeOnceUntilItsTagsOrLightingChange)
{
    Shader* shader = Make("Shader \"R\" {\n"
                          "SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } } Pass { } } }");
    Pass& tagged = *shader->GetShaderLabShader()->GetSubShader(0).GetPass(0);
    Pass& plain = *shader->GetShaderLabShader()->GetSubShader(0).GetPass(1);
    // The first call resolves the mode and reports the bad name before the capture starts, so
    // silence in the loop shows that the stored result is used.
    tagged.GetLightMode();
    {
        LogCapture log;
        for (int draw = 0; draw < 3; ++draw)
            EXPECT_EQ(kLightModeAlways, tagged.GetLightMode());
        EXPECT_FALSE(log.Contains("Invalid lightMode")) << log.Text();
    }
    // The tag name is given in capitals but reaches the tag written as LightMode, because tag ids
    // ignore case.
    tagged.GetTags()[GetShaderTagID("LIGHTMODE")] = GetShaderTagID("ShadowCaster");
    EXPECT_EQ(kLightModeShadowCaster, tagged.GetLightMode());
    EXPECT_EQ(kLightModeAlways, plain.GetLightMode());
    // Without a LightMode tag the mode depends on the lighting state: Always while it is off,
    // Vertex once it is on.
    plain.GetState().lighting = true;
    EXPECT_EQ(kLightModeVertex, plain.GetLightMode());
}

TEST_P(ShaderAssetTest, LevelOfDetailChoosesTheActiveSubShaderAndRenderPaths)
{
    Shader* shader = Make("Shader \"LOD\" {\n"
                          "SubShader { LOD 300 Pass { Tags { \"LightMode\" = \"ForwardBase\" } } }\n"
                          "SubShader { LOD 100 Pass { Tags { \"LightMode\" = \"Vertex\" } } } }");
    IntShader& runtime = *shader->GetShaderLabShader();
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    // The first subshader whose level does not exceed the maximum is taken: 300 is above 200, so
    // the choice moves on to 100 at index 1.
    shader->SetMaximumLOD(200);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    EXPECT_EQ(1, runtime.GetRenderPathSubShader(0));
    // Only subshader 0 has a ForwardBase pass, and the maximum rules it out, so nothing serves
    // path 2.
    EXPECT_EQ(-1, runtime.GetRenderPathSubShader(2));

    // A lower path served by an earlier subshader keeps a later path from a later one.
    Shader* paths = Make("Shader \"Paths\" {\n"
                         "SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } } }\n"
                         "SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }");
    EXPECT_EQ(0, paths->GetShaderLabShader()->GetRenderPathSubShader(0));
    EXPECT_EQ(-1, paths->GetShaderLabShader()->GetRenderPathSubShader(2));
}

TEST_P(ShaderAssetTest, TheGlobalMaximumLODReselectsOnlyWhenItChanges)
{
    // Every selection reports the queue it cannot read, so the log counts selections.
    LogCapture setup;
    Make("Shader \"G\" { SubShader { Tags { \"Queue\" = \"Nowhere\" } Pass { } } }");
    const int initial = GetGlobalMaximumLOD();
    EXPECT_EQ(INT_MAX, initial);
    {
        LogCapture log;
        SetGlobalMaximumLOD(initial);
        EXPECT_FALSE(log.Contains("Undefined Queue")) << log.Text();
    }
    {
        LogCapture log;
        SetGlobalMaximumLOD(150);
        EXPECT_TRUE(log.Contains("Undefined Queue: 'Nowhere'")) << log.Text();
    }
    // The maximum is global and outlives the test, so it is put back for the others.
    SetGlobalMaximumLOD(initial);
}

TEST_P(ShaderAssetTest, ProgramsThatFailAtDrawTimeSwitchTheShaderOnce)
{
    Shader* shader = Make("Shader \"Fails\" { SubShader { Pass { } } }");
    ASSERT_TRUE(shader->IsSupported());
    Shader::QueueForErrorShader(shader);
    // Queued twice on purpose: a shader may be reported more than once before the queue is
    // processed. It is only switched by ProcessQueuedErrorShaders.
    Shader::QueueForErrorShader(shader);
    ProcessQueuedErrorShaders();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetShaderLabShader());

    // A reload parses every shader but the error shader again.
    IntShader* errorRuntime = m_ErrorShader->GetShaderLabShader();
    Shader::ReloadAllShaders();
    // The text itself is valid, so parsing it again undoes the switch made above.
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(errorRuntime, m_ErrorShader->GetShaderLabShader());
}

TEST_P(ShaderAssetTest, ScriptMapperFindsShadersByNameAndOldName)
{
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(kClassIDScriptMapper));
    ASSERT_NE(nullptr, mapper);
    Shader* transparent = Make("Shader \"Transparent/Diffuse\" { SubShader { Pass { } } }");
    Shader* diffuse = Make("Shader \"Diffuse\" { SubShader { Pass { } } }");
    Shader* first = Make("Shader \"Twice\" { SubShader { Pass { } } }");
    Shader* second = Make("Shader \"Twice\" { SubShader { Pass { } } }");
    Shader* gone = Make("Shader \"Gone\" { SubShader { Pass { } } }");
    mapper->AddShader(PPtr<Shader>(transparent), "Transparent/Diffuse");
    mapper->AddShader(PPtr<Shader>(diffuse), "Diffuse");
    mapper->AddShader(PPtr<Shader>(first), "Twice");
    mapper->AddShader(PPtr<Shader>(second), "Twice");
    mapper->AddShader(PPtr<Shader>(gone), "Gone");
    // Make put gone last in the list, so pop_back removes exactly that entry and the fixture will
    // not delete it a second time. Keep gone as the last shader made.
    m_Shaders.pop_back();
    DeleteObject(gone);

    // The old prefix Alpha/ is looked up as Transparent/.
    EXPECT_EQ(transparent, mapper->FindShader("Alpha/Diffuse"));
    // A leading space is ignored, but a trailing one is part of the name and finds nothing.
    EXPECT_EQ(diffuse, mapper->FindShader(" Diffuse"));
    EXPECT_EQ(nullptr, mapper->FindShader("Diffuse "));
    // The mapper still has the entry, but its reference no longer leads to an object, so the
    // search gives null.
    EXPECT_EQ(nullptr, mapper->FindShader("Gone"));
    // Map order is instance-id order.
    Shader* earlier = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    Shader* later = earlier == first ? second : first;
    EXPECT_EQ(later, mapper->FindShader("Twice"));
    // With 0x8 among the flags the shader is passed over and the earlier one is found; 0x1 and 0x4
    // without it do not hide it from the search.
    later->SetHideFlags(0x1 | 0x4 | 0x8);
    EXPECT_EQ(earlier, mapper->FindShader("Twice"));
    later->SetHideFlags(0x1 | 0x4);
    EXPECT_EQ(later, mapper->FindShader("Twice"));
    // The mapper is not in m_Shaders, so the test deletes it itself.
    DeleteObject(mapper);
}

TEST(CGProgramAsset, IsATextAssetWithItsOwnClass)
{
    // This test has no fixture to do the setup, so the classes are registered here before one is
    // created by id.
    EnsureShaderClassesRegistered();
    Object* program = Object::CreateByClassID(kClassIDCGProgram);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->IsDerivedFrom(kClassIDTextAsset));
    EXPECT_EQ(109, program->GetClassIdSlot());
    EXPECT_EQ("", std::string(static_cast<CGProgram*>(program)->GetScriptClassText().c_str()));
    DeleteObject(program);
}

// Applies to the TEST_P cases only; the plain TEST ones run once and need no parameter.
INSTANTIATE_TEST_SUITE_P(GLES, ShaderAssetTest, ::testing::Values(2, 3));
} // namespace
