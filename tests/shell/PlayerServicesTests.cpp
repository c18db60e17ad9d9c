// The services that the player loop, the quality levels and level loads ask of the shell, seen
// through the Player's own start-up: in a child process of the test the host is set up as the
// Player's entry does, and the application controller launches and starts the engine on the built
// bundle. A start-up that leaves any of them on its built-in default fails here.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <mono/metadata/mono-gc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Classes/ScreenManager.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Host/app/Application.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/gl/GLESContext.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/player/PlayerLoopServices.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"

namespace
{
using player_child::Check;

// Runs on the first run-loop turn after the first presented frame.
void CheckServices()
{
    ScreenManager& screen = GetScreenManager();

    // The loop's screen size is the screen manager's, not 0 x 0.
    int width = 0, height = 0;
    GetPlayerLoopServices().GetScreenSize(width, height);
    Check(width == screen.GetWidth() && height == screen.GetHeight(),
          "the loop's screen size is the screen's");
    Check(width == 750 && height == 1334, "the screen has the device's size");

    // A pending request is applied by the next frame.
    screen.RequestResolution(640, 960, true, 60);
    ShellPlayerLoop();
    Check(screen.requestedWidth == -1 && screen.requestedHeight == -1 && screen.requestedFullscreen == -1,
          "the frame applied the requested resolution");

    // A vertical-sync change asks for the screen again.
    QualitySettings& quality = GetQualitySettings();
    quality.SetVSyncCount(quality.GetCurrent().vSyncCount == 0 ? 1 : 0);
    Check(screen.requestedWidth == screen.GetWidth() && screen.requestedHeight == screen.GetHeight(),
          "a v-sync change requested the current resolution again");
    ShellPlayerLoop();

    // A level load ends with a script collection.
    core::string levelPath, assetPath;
    int levelIndex = -1;
    Check(PlayerGetLevelFiles("", 1, levelPath, assetPath, levelIndex), "the second level is in the build");
    const int collections = mono_gc_collection_count(0);
    PreloadLevelOperation* operation = LoadLevelAsync(levelPath, assetPath, levelIndex, kLoadLevel, false);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    Check(operation->IsDone(), "the level loaded");
    operation->Release();
    Check(mono_gc_collection_count(0) > collections, "the level load collected the script garbage");
}

TEST(PlayerServicesTest, TheStartUpInstallsTheScreenQualityAndScriptCollectionServices)
{
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({}, &CheckServices)),
                ::testing::ExitedWithCode(0), "");
}
} // namespace
