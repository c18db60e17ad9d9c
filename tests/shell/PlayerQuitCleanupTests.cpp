// The Player's clean-up on a quit waits for nothing the GL driver still has queued: in a child process
// the Player starts as its entry does and, after its first presented frame, runs the shell's clean-up
// under a recording GL table. No call of it may wait for the driver (glFinish, a fence wait): a quit
// in the middle of loading would otherwise wait for every upload and frame still queued.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <unistd.h>

#include "Classes/ShellEntryPoints.h"
#include "Host/gl/GLRecording.h"

namespace
{
void CleanUpUnderARecorder()
{
    GLCallRecorder recorder;
    ShellCleanup();
    player_child::Check(recorder.Total() > 0,
                        "the clean-up went through the GL table (it frees its objects)");
    player_child::Check(recorder.Count("glFinish") == 0, "the clean-up called glFinish");
    player_child::Check(recorder.Count("glClientWaitSync") == 0, "the clean-up waited on a fence");
    player_child::Check(recorder.Count("glReadPixels") == 0, "the clean-up read pixels back");
}

TEST(PlayerQuitCleanupTest, TheCleanUpNeverWaitsForTheDriver)
{
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({}, &CleanUpUnderARecorder)),
                ::testing::ExitedWithCode(0), "");
}
} // namespace
