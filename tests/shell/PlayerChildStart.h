#pragma once
// The Player's own start-up inside a child process of a test: the host set up as the Player's entry
// does (host options, sandbox, the built bundle, the shell's early start-up), then the application
// controller starts the engine on the built Data folder. After the first presented frame the check
// runs and the child exits 0 when no Check failed.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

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
#include "Runtime/core/files/FileSystem.h"
#include "tests/support/TempRoot.h"

namespace player_child
{
inline std::string BundleFolder()
{
    const std::string player = VELTO_PLAYER_PATH;
    return player.substr(0, player.rfind('/'));
}

// Each failed check is printed for the parent and counted.
inline int& Failures()
{
    static int s_Failures = 0;
    return s_Failures;
}

inline void Check(bool ok, const char* what)
{
    if (!ok)
    {
        fprintf(stderr, "FAILED: %s\n", what);
        ++Failures();
    }
}

// `options` are the host options and engine flags after the program name; the return value is the child's
// exit status when the Player never reaches its first frame (2: set-up failed, 3: ended before it).
// `bundle` is the folder of the bundle's Player and Data; by default the built demo bundle.
inline int RunPlayerUntilFirstFrame(const std::vector<std::string>& options,
                                    const std::function<void()>& check,
                                    const std::string& bundle = BundleFolder())
{
    test_support::TempName pattern("velto-player-child-XXXXXX");
    const char* home = mkdtemp(pattern);
    std::vector<const char*> argv = {"Player"};
    for (const std::string& option : options)
        argv.push_back(option.c_str());
    std::string error;
    if (home == nullptr || !ParseHostOptions(int(argv.size()), argv.data(), GetHostOptions(), error) ||
        !SetupSandbox(home, &error))
        return 2;
    if (!Bundle::Main().Load(bundle, &error))
        return 2;
    SetApplicationFolders(bundle.c_str(), GetSandboxDocumentsFolder().c_str(),
                          GetSandboxCachesFolder().c_str());
    SetDisplayLinksPaced(false);
    GLESWindowSettings window;
    window.width = GetDeviceSettings().screenWidth;
    window.height = GetDeviceSettings().screenHeight;
    SetGLESWindowSettings(window);

    ShellEarlyInit();
    ShellParseCommandLine(int(argv.size()), argv.data());
    RegisterAotModules();
    VeltoAppController controller;
    bool checked = false;
    RunLoop::Main().AddSource(
        [&]
        {
            if (checked || controller.GetPresentedFrameCount() < 1)
                return;
            checked = true;
            check();
            fflush(stderr);
            RemovePath(core::string(home));
            _exit(Failures() == 0 ? 0 : 1);
        });
    Application::Shared().Run(controller);
    fprintf(stderr, "FAILED: the player ended before its first frame\n");
    RemovePath(core::string(home));
    return 3;
}
} // namespace player_child
