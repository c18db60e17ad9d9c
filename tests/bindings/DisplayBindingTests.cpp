// The Display class over the display services: the start-up list, the engine's list reports and
// change events, what a display answers with and without installed services; and the inert
// platform stubs and debug lines.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "bindings/DisplayBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallDisplayProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("DisplayProbes"), nullptr, method, nullptr, 0);
}

// Two screens of known sizes and buffers; every resolution request is recorded.
class FakeDisplays : public IDisplayBindingServices
{
public:
    struct Request
    {
        void* display;
        int width;
        int height;
    };

    void GetRenderingExtent(void* display, int* width, int* height) override
    {
        const auto found = sizes.find(display);
        if (found == sizes.end())
            return;
        *width = found->second.first;
        *height = found->second.second;
    }
    void GetRenderingBuffers(void* display, void** color, void** depth) override
    {
        if (sizes.count(display) == 0)
            return;
        *color = reinterpret_cast<void*>(uintptr_t(display) + 1);
        *depth = reinterpret_cast<void*>(uintptr_t(display) + 2);
    }
    void SetRenderingResolution(void* display, int width, int height) override
    {
        requests.push_back({display, width, height});
    }

    std::map<void*, std::pair<int, int>> sizes;
    std::vector<Request> requests;
};

class DisplayBindingTest : public BindingSceneTest
{
protected:
    void TearDown() override
    {
        SetDisplayBindingServices(nullptr);
        BindingSceneTest::TearDown();
    }

    static MonoClass* DisplayClass() { return GetMonoManager().GetEngineClass("Display", false); }

    // What the shell does when its screens change.
    static void ReportScreens(const std::vector<void*>& screens)
    {
        MonoArray* handles = NewScriptingArray(mono_get_intptr_class(), int(screens.size()));
        for (size_t i = 0; i < screens.size(); ++i)
            GetScriptingArrayElement<void*>(handles, int(i)) = screens[i];
        void* arguments[] = {handles};
        MonoException* exception = nullptr;
        CallStaticMethod(DisplayClass(), "RecreateDisplayList", arguments, &exception);
        EXPECT_EQ(exception, nullptr);
    }

    static void FireDisplaysUpdated()
    {
        MonoException* exception = nullptr;
        CallStaticMethod(DisplayClass(), "FireDisplaysUpdated", nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
    }
};

// One test, in order: the list is static state of the loaded module.
TEST_F(DisplayBindingTest, TheStartUpDisplayTheEnginesReportsAndTheListEvent)
{
    ASSERT_NE(DisplayClass(), nullptr);
    // Before any report: one display standing for no screen; without services it answers zeros.
    EXPECT_EQ(CallDisplayProbe("MainDisplay"), "1|True|0x0|0x0|0/0|0/0");
    EXPECT_EQ(CallDisplayProbe("SecondDisplayResolution"), "done");
    // Nobody listens yet.
    FireDisplaysUpdated();

    FakeDisplays fake;
    void* first = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* second = reinterpret_cast<void*>(uintptr_t(0x2000));
    fake.sizes[first] = {640, 960};
    fake.sizes[second] = {1920, 1080};
    SetDisplayBindingServices(&fake);
    // The start-up display's zero handle is no screen.
    EXPECT_EQ(CallDisplayProbe("MainDisplay"), "1|True|0x0|0x0|0/0|0/0");

    // A report replaces the list; the main display is its first screen, system extent equals
    // rendering extent, the buffers carry the screen's handles.
    ReportScreens({first, second});
    EXPECT_EQ(CallDisplayProbe("MainDisplay"), "2|True|640x960|640x960|0/4097|0/4098");
    EXPECT_EQ(CallDisplayProbe("SecondDisplayResolution"), "done");
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(fake.requests[0].display, second);
    EXPECT_EQ(fake.requests[0].width, 320);
    EXPECT_EQ(fake.requests[0].height, 480);

    // An empty report keeps the list: the main screen is always in it.
    ReportScreens({});
    EXPECT_EQ(CallDisplayProbe("MainDisplay"), "2|True|640x960|640x960|0/4097|0/4098");

    // The event reaches a subscriber once per fire, and no more after it leaves.
    EXPECT_EQ(CallDisplayProbe("Subscribe"), "done");
    FireDisplaysUpdated();
    EXPECT_EQ(CallDisplayProbe("Unsubscribe"), "1");
    FireDisplaysUpdated();
    EXPECT_EQ(CallDisplayProbe("Subscribe"), "done");
    EXPECT_EQ(CallDisplayProbe("Unsubscribe"), "0");

    ReportScreens({second});
    EXPECT_EQ(CallDisplayProbe("MainDisplay"), "1|True|1920x1080|1920x1080|0/8193|0/8194");
}

TEST_F(DisplayBindingTest, PlatformStubsDoNothingOrRaiseAndDebugLinesDrawNothing)
{
    const char kNotSupported[] = "System.NotSupportedException";
    EXPECT_EQ(CallDisplayProbe("Stubs"), std::string("none|none|") + kNotSupported + "|" + kNotSupported +
                                             "|" + kNotSupported + "|" + kNotSupported + "|none");
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallDisplayProbe("DebugLines"), "none");
    // LogError without a context takes the placeholder for a null message.
    EXPECT_EQ(log.CountLog(kLogTypeError, "Null"), 1);
}
} // namespace
