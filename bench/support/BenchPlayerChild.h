// For benchmarks that time Player starts in child processes: one sandbox home shared by every child
// (made by the parent before its first fork, removed by the parent at exit), and the host set up in a
// child as the Player's entry sets it up.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Classes/ShellStartup.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/Sandbox.h"
#include "Host/gl/GLESContext.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"

namespace bench_support
{
inline std::string& BenchHomePath()
{
    static std::string s_Home;
    return s_Home;
}

inline pid_t& BenchHomeOwner()
{
    static pid_t s_Owner = 0;
    return s_Owner;
}

inline void RemoveBenchHome()
{
    if (getpid() == BenchHomeOwner())
        RemovePath(core::string(BenchHomePath().c_str()));
}

// The home under /tmp named from the prefix; empty when the folder cannot be made.
inline const std::string& BenchHome(const char* prefix)
{
    std::string& home = BenchHomePath();
    if (home.empty())
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr)
        {
            home = pattern;
            BenchHomeOwner() = getpid();
            atexit(&RemoveBenchHome);
        }
    }
    return home;
}

// The host as the Player's entry sets it up, on the bundle in appDir, with the given arguments (kept
// by the shell for the process's life). Exits the child with status 2 on bad options or sandbox.
inline void SetUpPlayerChild(const char* appDir, const char* home, int argc, const char* const* argv)
{
    std::string error;
    if (!ParseHostOptions(argc, argv, GetHostOptions(), error) || !SetupSandbox(home, &error))
        _exit(2);
    Bundle::Main().Load(appDir);
    SetApplicationFolders(appDir, GetSandboxDocumentsFolder().c_str(), GetSandboxCachesFolder().c_str());
    SetDisplayLinksPaced(false);
    GLESWindowSettings window;
    window.width = GetDeviceSettings().screenWidth;
    window.height = GetDeviceSettings().screenHeight;
    SetGLESWindowSettings(window);
    ShellEarlyInit();
    ShellParseCommandLine(argc, argv);
    RegisterAotModules();
}
} // namespace bench_support
