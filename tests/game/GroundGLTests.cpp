// The running ground on the OpenGL ES device of each API level, from script code
// (GameChecks.GroundBuildChecks): the chunk ring, pit holes and dips, the generation step over a
// long run, the ground rebuilt behind the ring for a rider sent back, pattern inserts, the snapper
// and the ground-conforming mesh.
#include <gtest/gtest.h>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
class GroundGLTest : public bindings_test::RenderingBindingGLTest
{
};

TEST_P(GroundGLTest, ScriptCodeGivesTheExpectedTables)
{
    for (const char* group : {"GroundChunks", "GroundChunkProfile", "GroundPitDip", "GroundGeneration",
                              "GroundBuiltBack", "GroundPatterns", "GroundSnapping", "GroundConforming"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group));
        EXPECT_EQ(0, log.CountLog(kLogTypeWarning, "")) << log.console();
        // The host's tag list lacks the chunks' tag: each builder says so once and builds untagged.
        EXPECT_EQ(
            log.CountLog(kLogTypeError, "the tag Landing is not defined, the ground chunks stay untagged"),
            log.CountLog(kLogTypeError, ""))
            << log.console();
    }
}

TEST_P(GroundGLTest, ARingOfOneChunkIsReportedOnceAndWidened)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", "GroundChunkCount"));
    EXPECT_EQ(1,
              log.CountLog(kLogTypeError, "GroundChunkBuilder ground: chunkCount 1 leaves no ground ahead"))
        << log.console();
    EXPECT_EQ(2, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(GroundGLTest, AStyleWithoutPiecesIsReportedOnce)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", "GroundNoPieces"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError,
                              "GameWorld world: the current terrain style has no pieces, the ground ends"))
        << log.console();
    EXPECT_EQ(0, log.CountLog(kLogTypeWarning, "")) << log.console();
}

INSTANTIATE_TEST_SUITE_P(GLES, GroundGLTest, ::testing::Values(2, 3));
} // namespace
