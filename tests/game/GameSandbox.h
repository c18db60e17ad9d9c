#pragma once
// A sandbox home of its own for each test process, so script code that writes to Documents or tmp
// stays in a temporary folder; it goes when the process ends.
#include <cstdlib>
#include <string>

#include "Host/app/Sandbox.h"

namespace game_test
{
inline void EnsureSandbox()
{
    struct Folder
    {
        std::string path;
        ~Folder()
        {
            if (!path.empty())
                std::system(("rm -rf '" + path + "'").c_str());
        }
    };
    static Folder folder;
    if (!folder.path.empty() || !GetSandboxHome().empty())
        return;
    char pattern[] = "/tmp/velto-game-home-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    folder.path = pattern;
    SetupSandbox(folder.path);
}
} // namespace game_test
