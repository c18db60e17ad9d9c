// The controls written in script code (hold button, images, button strips, choice grids, sliders,
// scroll bars and their laid-out forms) driven through sequences of events as tables of
// GUIFoundationScripts.ControlChecks. The fixture stands in for the GUI dispatch: each event the
// script starts restarts the owner's control ids and the clip stack, as a GUI call does.
#include <gtest/gtest.h>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/input/InputEvent.h"
#include "bindings/GUIStyleBindings.h"
#include "bindings/GraphicsDrawBindings.h"
#include "tests/Mono/support/InsideGUICall.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"

namespace
{
OwnerGUIState& TestOwner()
{
    static OwnerGUIState s_Owner;
    return s_Owner;
}

void BeginTestEvent()
{
    GUIState& state = GetGUIState();
    TestOwner().Reset();
    state.currentOwner = &TestOwner();
    state.clipStack.Begin(state.GetEvent());
}

std::string& StyleDraws()
{
    static std::string s_Draws;
    return s_Draws;
}

void RecordStyleDraw(const ScriptStyleDrawArguments& arguments)
{
    char line[160];
    const Rectf& r = arguments.position;
    std::snprintf(line, sizeof(line), "%lx %g,%g,%g,%g %d%d%d%d",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(arguments.target)), double(r.x),
                  double(r.y), double(r.width), double(r.height), arguments.hoverFlag, arguments.activeFlag,
                  arguments.onFlag, arguments.focusFlag);
    std::string& draws = StyleDraws();
    if (!draws.empty())
        draws += ";";
    draws += line;
}

MonoString* TakeStyleDraws()
{
    MonoString* result = mono_string_new_wrapper(StyleDraws().c_str());
    StyleDraws().clear();
    return result;
}

Texture2D*& TestTextureObject()
{
    static Texture2D* s_Texture = nullptr;
    return s_Texture;
}

// Its pixels stay on this side: with no graphics device, nothing is uploaded.
MonoObject* TestTexture()
{
    Texture2D*& texture = TestTextureObject();
    if (texture == nullptr)
    {
        texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        texture->InitTexture(4, 2, kTexFormatARGB32, 0, 1, 0);
    }
    return GetOrCreateScriptingWrapper(texture);
}

std::vector<ScriptDrawTextureCall>& TextureDraws()
{
    static std::vector<ScriptDrawTextureCall> s_Calls;
    return s_Calls;
}

void RecordTextureDraw(const ScriptDrawTextureCall& call)
{
    TextureDraws().push_back(call);
}

// As inside an OnGUI call of one owner, with both draw hooks installed.
class InsideControlCalls : public mono_test::InsideGUICall
{
public:
    InsideControlCalls()
    {
        static const bool s_Registered = []
        {
            mono_add_internal_call("GUIFoundationScripts.ControlChecks::BeginTestEvent",
                                   reinterpret_cast<const void*>(&BeginTestEvent));
            mono_add_internal_call("GUIFoundationScripts.ControlChecks::TakeStyleDraws",
                                   reinterpret_cast<const void*>(&TakeStyleDraws));
            mono_add_internal_call("GUIFoundationScripts.ControlChecks::TestTexture",
                                   reinterpret_cast<const void*>(&TestTexture));
            return true;
        }();
        (void)s_Registered;
        StyleDraws().clear();
        TextureDraws().clear();
        SetStyleDrawRecorder(&RecordStyleDraw);
        SetDrawTextureRecorder(&RecordTextureDraw);
    }
    ~InsideControlCalls()
    {
        SetStyleDrawRecorder(nullptr);
        SetDrawTextureRecorder(nullptr);
        if (TestTextureObject() != nullptr)
        {
            DestroyObjectChecked(TestTextureObject());
            TestTextureObject() = nullptr;
        }
        GetGUIState().SetOwnEventCurrent();
    }
};

class GUIControlScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GUIControlScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture log;
    InsideControlCalls inside;
    const std::string group = GetParam();
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "ControlChecks", GetParam()));
    if (group == "ChoiceGrid")
    {
        // Zero and negative columns.
        EXPECT_EQ(log.CountLog(kLogTypeError, "A choice grid needs at least one column"), 2) << log.console();
    }
    if (group == "Images")
    {
        // DrawImage refuses the null texture itself (once: the layout event draws nothing); the
        // region form hands it on and the draw call refuses it without reading it.
        EXPECT_EQ(log.CountLog(kLogTypeError, "DrawImage: the texture is null"), 1) << log.console();
        EXPECT_EQ(log.CountLog(kLogTypeError, "Graphics.DrawTexture: texture is null"), 1) << log.console();
        ASSERT_EQ(TextureDraws().size(), 1U);
        const ScriptDrawTextureCall& call = TextureDraws()[0];
        EXPECT_EQ(call.texture, nullptr);
        EXPECT_EQ(call.screenRect, Rectf(1.0F, 2.0F, 3.0F, 4.0F));
        EXPECT_EQ(call.sourceRect, Rectf(0.5F, 0.5F, 0.25F, 0.25F));
    }
    if (group == "ScrollBars" || group == "ButtonStrip")
    {
        EXPECT_EQ(log.CountConsole("Unable to find style"), 0) << log.console();
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, GUIControlScriptTest,
                         ::testing::Values("HoldButton", "ChoiceGrid", "ButtonStrip", "Sliders", "ScrollBars",
                                           "Images", "LayoutControls"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
