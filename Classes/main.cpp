// Process entry: the host's device and sandbox first (they exist before the process on the
// device), then the shell's early set-up, the command line and the runtime registration, and the
// application object with the controller until the application ends.
#include <signal.h>

#include <string>

#include "Classes/PlayerHostSetup.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Host/app/Application.h"
#include "Host/audiokit/AudioKit.h"

// Sanitizer builds: what the scripting runtime's own allocator still holds when the process ends is
// the runtime's, not a leak of the player's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}

// The sanitizer's guess at the size of a dynamic TLS block (the GL driver's, loaded at run time)
// can read a bogus range and crash its leak check at exit; the player's own thread-local data is
// static TLS, scanned either way.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

#if defined(VELTO_TSAN_SUPPRESSIONS)
// The thread-sanitizer build: what the GL driver's own threads do is not the player's.
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" VELTO_TSAN_SUPPRESSIONS;
}
#endif

namespace
{
// Its address is printed once the modules are registered.
const char kRegisteredModulesMarker[] = "modules";
} // namespace

int main(int argc, char** argv)
{
    int setUpStatus = 0;
    if (!SetUpPlayerHost(argc, argv, std::string(), setUpStatus))
        return setUpStatus;

    ShellEarlyInit();
    if (ShellParseCommandLine(argc, argv) != 1)
        return -1;
    RegisterAotModules();
    ShellSystemLog("-> registered mono modules %p\n", static_cast<const void*>(kRegisteredModulesMarker));
    signal(SIGPIPE, SIG_IGN);

    VeltoAppController controller;
    const int status = Application::Shared().Run(controller);
    // A screenshot or a mix asked for and not written fails the run.
    const bool written = WriteExitScreenshot() && audiokit::OutputFileWritten();
    return !written && status == 0 ? 1 : status;
}
