// The built Player on a bundle of its own whose behaviour, at quit, leaves the engine's script
// wrappers queued for finalization behind a finalizer that holds the runtime's finalizer thread:
// their finalizers run before the engine is destroyed, and the quit ends cleanly.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <fstream>
#include <string>

#if defined(VELTO_QUIT_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;

class QuitFinalizerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("quit-finalizers");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/QuitScene", VELTO_ENGINE_DLL, {VELTO_QUIT_SCRIPTS_DLL});
    }
};
} // namespace

// An asynchronous operation finalized once the scripting manager is gone faults on the finalizer
// thread; the other wrappers would hand their records to a main thread that never runs again.
TEST_F(QuitFinalizerRun, WrappersPendingAtQuitAreFinalizedBeforeTheEngineGoes)
{
    const ChildRun run = RunPlayer({"--frames", "5", "--screen", "64x64@1"});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("quit probe: 400 wrappers made")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("quit probe: the gate is closed and the wrappers are dropped"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("quit probe: the gate lets the finalizers go"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
}
#endif
