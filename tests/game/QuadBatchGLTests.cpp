// The quad batch on the OpenGL ES device of each API level, from script code (GameChecks.QuadChecks):
// its pool, lists, placing, drawing order, frame animation and per-frame commit to one mesh.
#include <gtest/gtest.h>

#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
class QuadBatchGLTest : public bindings_test::RenderingBindingGLTest
{
};

TEST_P(QuadBatchGLTest, ScriptCodeGivesTheExpectedTables)
{
    for (const char* group :
         {"QuadPool", "QuadMembership", "QuadPlacing", "QuadDrawOrder", "QuadAnimation", "QuadCommit"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
        EXPECT_EQ(0, log.CountLog(kLogTypeWarning, "")) << log.console();
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, QuadBatchGLTest, ::testing::Values(2, 3));
} // namespace
