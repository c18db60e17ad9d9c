// One OnGUI with 200 labels and 50 buttons run through the GUI manager as the player runs it each
// frame: the layout event, then the repaint that draws, on a headless OpenGL ES 3 device.
// "events_per_second" counts both events; "style_draw_share" is the part of the same run's time
// spent inside the native style drawing (backgrounds, text and clipping).
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <memory>
#include <vector>

#include "Host/gl/GLContext.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "bench/gui/GUIBenchSupport.h"

namespace
{
// Drops whatever message it is handed. EnsureSetUp installs it as the console print callback and
// removes it again before it returns.
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Sets the engine up on the first call and remembers the outcome, so later calls cost nothing and
// a failed set-up is not tried again. The context is a static as well, because the graphics device
// made on it is used by every later run of the benchmark.
bool EnsureSetUp()
{
    static std::unique_ptr<GLContext> s_Context;
    static const bool s_Ready = []
    {
        GLContextSettings settings;
        settings.apiLevel = 3;
        settings.width = 640;
        settings.height = 480;
        // The context has to exist before the device is initialized, since the device issues its
        // GL calls to it. Without a context the set-up ends here, with the print callback
        // untouched.
        s_Context.reset(GLContext::Create(settings));
        if (!s_Context)
            return false;
        SetConsolePrintCallback(&Quiet);
        InstallGLESPlatformDeviceFactory();
        const bool device = InitializeGfxDevice();
        EnsureGUIBenchClasses();
        if (GetPersistentManagerPtr() == nullptr)
            InitPersistentManager();
        // Points the library path at the resource file on disk before the built-in resources are
        // registered.
        GetPersistentManagerPtr()->SetPathRemap("library/velto default resources",
                                                VELTO_IMGUI_BUILTIN_RESOURCES);
        RegisterBuiltinResources();
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 640.0F, 480.0F));
        SetConsolePrintCallback(nullptr);
        return device && AreBuiltinResourcesRegistered();
    }();
    return s_Ready;
}

// The benchmark's OnGUI: 200 labels and 50 buttons in a grid.
class BenchBehaviour : public GUIBehaviour
{
public:
    BenchBehaviour()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        texture->InitTexture(12, 12, kTexFormatRGBA32, 0);
        // One opaque grey pixel for each of the 12 × 12 = 144 texels, which is the count
        // SetPixels32 is given below.
        std::vector<ColorRGBAByte> pixels(144, ColorRGBAByte(100, 100, 110, 255));
        texture->SetPixels32(0, pixels.data(), 144);
        texture->Apply(false, false);
        m_Button.states[0].background.instanceID = texture->GetInstanceID();
        // Four pixels on each side of the 12-pixel texture leave a 4 × 4 middle to stretch over
        // the button.
        m_Button.border = RectOffset{4, 4, 4, 4};
        m_Button.padding = RectOffset{6, 6, 3, 3};
        m_Button.alignment = 4;
        m_Label.padding = RectOffset{3, 3, 3, 3};
        for (int i = 0; i < 200; ++i)
        {
            // The texts are built once here, "Label 0" to "Label 199", so that InvokeOnGUI does no
            // string work inside the timed loop.
            m_Labels.emplace_back();
            m_Labels.back().text = UTF16String(("Label " + std::to_string(i)).c_str());
        }
        m_ButtonText.text = UTF16String("Button");
    }
    bool CanRunOnGUI() override { return true; }
    bool UsesGUILayout() override { return true; }
    OwnerGUIState& GetOwnerGUIState() override { return m_Owner; }
    bool InvokeOnGUI(int, bool&) override
    {
        // Eight columns of 80 fill the 640-pixel width and 200 labels make 25 rows. Label 199 has
        // column 7 and row 24, so it lies at x 560, y 432.
        for (int i = 0; i < 200; ++i)
            IMGUI::DoLabel(Rectf(float(i % 8) * 80.0F, float(i / 8) * 18.0F, 78.0F, 18.0F),
                           m_Labels[size_t(i)], m_Label);
        // Ten columns of 64 and five rows of 24, starting at y 360. Button 49 lies at x 576, y 456
        // and ends at 478, inside the 480-pixel window.
        for (int i = 0; i < 50; ++i)
            IMGUI::DoButton(Rectf(float(i % 10) * 64.0F, 360.0F + float(i / 10) * 24.0F, 62.0F, 22.0F),
                            m_ButtonText, m_Button);
        return true;
    }

private:
    OwnerGUIState m_Owner;
    GUIStyle m_Label;
    GUIStyle m_Button;
    std::vector<GUIContent> m_Labels;
    GUIContent m_ButtonText;
};

void BM_OnGUILayoutAndRepaint(benchmark::State& state)
{
    if (!EnsureSetUp())
    {
        state.SkipWithError("no headless GL device or built-in resources");
        return;
    }
    // The manager lives for one run only. Google Benchmark may call this function several times
    // while it settles on an iteration count, so each call creates its own manager and destroys it
    // at the end.
    GUIManager::Create();
    BenchBehaviour behaviour;
    GetGUIManager().AddBehaviour(behaviour);
    GfxDevice& device = GetGfxDevice();
    InputEvent repaint;
    repaint.type = kInputEventRepaint;
    repaint.mousePosition.x = repaint.mousePosition.y = 1.0F;
    // Warm the text-mesh cache and the glyphs.
    GetGUIManager().DoGUIEvent(repaint, false);
    // Reset after the warming pass, so that the style ticks cover the same passes as passTicks.
    IMGUI::ResetStyleDrawTicks();
    uint64_t passTicks = 0;
    for (auto _ : state)
    {
        const uint64_t start = GetAbsoluteTime();
        // Each pass gets a fresh copy, so nothing done to the event carries over to the next
        // iteration.
        InputEvent event = repaint;
        GetGUIManager().DoGUIEvent(event, false);
        // Inside the measured span, so ending the frame counts towards passTicks and lowers the
        // share of the style drawing.
        device.FinishRendering();
        passTicks += GetAbsoluteTime() - start;
    }
    // One iteration is a layout and a repaint event, so 1000 iterations count as 2000 events,
    // which the rate flag divides by the elapsed time.
    state.counters["events_per_second"] =
        benchmark::Counter(double(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
    state.counters["style_draw_share"] =
        passTicks != 0 ? double(IMGUI::GetStyleDrawTicks()) / double(passTicks) : 0.0;
    // The behaviour was added by reference and is a local, so it leaves the manager before the
    // manager is destroyed and before it goes out of scope itself.
    behaviour.Unlink();
    GUIManager::Destroy();
}
BENCHMARK(BM_OnGUILayoutAndRepaint)->Unit(benchmark::kMicrosecond);
} // namespace
