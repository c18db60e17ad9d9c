#include "Classes/PlayerHostSetup.h"

#include <signal.h>
#include <stdio.h>

#include <algorithm>
#include <string>

#include "Classes/VeltoAppController.h"
#include "Host/app/Bundle.h"
#include "Host/app/CrashReporter.h"
#include "Host/app/Device.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/Sandbox.h"
#include "Host/app/UserDefaults.h"
#include "Host/audiokit/AudioKit.h"
#include "Host/gl/GLESContext.h"
#include "Host/input/HostInput.h"
#include "Host/media/CameraCapture.h"
#include "Host/peerkit/ServiceEndpoints.h"
#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/input/KeyCodes.h"
#include "Runtime/player/TimeManager.h"

namespace
{
// The null audio device of a frame-exact run mixes the frames' stepped time, from 0 at its start.
double SteppedAudioClock()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetSteppedClock() : 0.0;
}

// The engine's key names, for the input script; the tables come and go with the input manager.
bool IsEngineKeyName(const std::string& name)
{
    const bool made = !KeyNameTablesExist();
    if (made)
        CreateKeyNameTables();
    const bool known = KeyCodeFromName(name.c_str()) != 0;
    if (made)
        DestroyKeyNameTables();
    return known;
}

const char kDefaultBundleIdentifier[] = "com.velto.player";

} // namespace

bool SetUpPlayerHost(int argc, const char* const* argv, const std::string& bundleFolder, int& exitStatus)
{
    // A file grown past the size limit (prlimit --fsize) fails its write with EFBIG, which the writer
    // names, instead of ending the Player without a word.
    signal(SIGXFSZ, SIG_IGN);
    HostOptions& options = GetHostOptions();
    std::string error;
    // A wrong command line is a usage fault, status 2 as for every tool.
    exitStatus = 2;
    if (!ParseHostOptions(argc, argv, options, error))
    {
        fprintf(stderr, "Player: %s\n%s", error.c_str(), GetHostOptionsUsage());
        return false;
    }
    if (options.help)
    {
        fputs(GetHostOptionsUsage(), stdout);
        exitStatus = 0;
        return false;
    }
    // A start that fails past the command line fails as the engine's own start-up does.
    exitStatus = 1;
    // The audio kit's device: SDL2 playback when asked, else the null device. SDL2 is the one driver
    // even when it finds no device yet (no sound server, no default device): the kit then plays
    // silently and opens the device once it is there.
    audiokit::DeviceConfig audio;
    audio.useSDL = options.audioSDL;
    audio.driverCount = options.audioSDL ? std::max(1, audiokit::CountSDLPlaybackDevices()) : 0;
    audio.outputFile = options.audioOut;
    for (const std::string& name : options.fakeMicrophones)
    {
        audiokit::RecordDriverConfig microphone;
        microphone.name = name;
        audio.recordDrivers.push_back(microphone);
    }
    if (options.audioSDL)
        audiokit::AddSDLRecordDrivers(audio);
    audiokit::SetDeviceConfig(audio);
    // The multiplayer services the options name (checked when they were parsed).
    const std::pair<const std::string*, PeerService> services[] = {
        {&options.masterServer, kMasterServerService},
        {&options.facilitator, kFacilitatorService},
        {&options.proxy, kProxyService},
        {&options.connectionTester, kConnectionTesterService}};
    for (const auto& service : services)
    {
        ServiceEndpoint endpoint;
        if (ParseServiceEndpoint(*service.first, endpoint))
            SetServiceEndpoint(service.second, endpoint);
    }
    if (options.fixedDt > 0.0)
        audiokit::SetClock(&SteppedAudioClock, true);
    // The capture class is there; its cameras are the synthetic ones asked for.
    media::CaptureConfig capture;
    for (const HostOptions::CameraSize& size : options.fakeCameras)
    {
        media::CaptureDeviceDesc camera;
        camera.localizedName = "Fake Camera";
        camera.width = size.width;
        camera.height = size.height;
        capture.devices.push_back(camera);
    }
    media::SetCaptureConfig(capture);
    // Without the module the physics SDK is not created: physics runs inert.
    NxSetPhysicsDisabled(options.noPhysics);
    Bundle& bundle = Bundle::Main();
    if (!bundle.Load(bundleFolder.empty() ? GetExecutableFolder() : bundleFolder, &error))
        fprintf(stderr, "Player: %s; the bundle's settings take their defaults\n", error.c_str());
    const std::string identifier = bundle.GetString("CFBundleIdentifier").value_or(kDefaultBundleIdentifier);
    // Each application has a sandbox of its own: a bundle beside the game never shares the game's.
    std::string sandboxName;
    if (options.home.empty() &&
        !GetSandboxNameForIdentifier(identifier, kDefaultBundleIdentifier, sandboxName, &error))
    {
        fprintf(stderr, "Player: %s\n", error.c_str());
        return false;
    }
    if (!SetupSandbox(options.home, &error, sandboxName))
    {
        fprintf(stderr, "Player: the sandbox could not be made: %s\n", error.c_str());
        return false;
    }
    std::string warning;
    if (!LockSandbox(&error, &warning))
    {
        fprintf(stderr, "Player: %s\n", error.c_str());
        return false;
    }
    for (size_t from = 0; from < warning.size();)
    {
        const size_t end = std::min(warning.find('\n', from), warning.size());
        fprintf(stderr, "Player: %s\n", warning.substr(from, end - from).c_str());
        from = end + 1;
    }

    if (!SetStandardUserDefaultsLocation(GetSandboxHome(), identifier, &error))
        fprintf(stderr, "Player: preferences stay in memory: %s\n", error.c_str());
    SetApplicationFolders(bundle.GetPath().c_str(), GetSandboxDocumentsFolder().c_str(),
                          GetSandboxCachesFolder().c_str());

    // "--frames" runs the frames back to back.
    SetDisplayLinksPaced(options.frames == 0);
    const DeviceSettings& device = GetDeviceSettings();
    GLESWindowSettings window;
    window.window = options.window;
    window.width = device.screenWidth;
    window.height = device.screenHeight;
    window.screenDrawnOnDemand = options.noScreenPixels;
    SetGLESScreenDrawn(!options.noScreenPixels);
    SetGLESWindowSettings(window);

    HostInput::Shared().SetKeyNameCheck(&IsEngineKeyName);
    if (!options.input.empty() && !HostInput::Shared().LoadScriptFile(options.input, error))
    {
        fprintf(stderr, "Player: %s\n", error.c_str());
        return false;
    }
    HostInput::Shared().SetWindowEventsEnabled(options.window);

    InstallHostSignalHandlers();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers report crashes themselves.
    InstallCrashReporter();
#endif
    AddHostExitObserver(&WriteExitScreenshot);
    // A mix asked for and not written fails the run as a screenshot does.
    AddHostExitObserver(&audiokit::OutputFileWritten);
    return true;
}
