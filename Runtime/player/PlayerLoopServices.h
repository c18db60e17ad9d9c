#pragma once
// What the player loop asks of the player's own services and of the scripting host, the loading
// thread and the platform layer: the is-playing flag, the loading thread's main-thread step, the
// screen manager, the build settings' mouse-event switch, the script mouse events and the Game
// Center signal flush. Every operation of the base class answers as a player without those
// services would (playing, nothing to do), so the loop runs before they exist; start-up installs
// an implementation with SetPlayerLoopServices. Main thread only.
class IPlayerLoopServices
{
public:
    virtual ~IPlayerLoopServices();

    // The application's is-playing flag; in the player it is set for the whole run.
    virtual bool IsApplicationPlaying() { return true; }
    // PreloadManager::StepFromMainThread.
    virtual void PreloadManagerStepFromMainThread() {}
    // The screen size in pixels.
    virtual void GetScreenSize(int& width, int& height)
    {
        width = 0;
        height = 0;
    }
    // The screen manager's mouse-on-screen state.
    virtual void SetMouseOnScreen(bool /*onScreen*/) {}
    // The screen manager applies a pending resolution request; true when it applied one.
    virtual bool ApplyRequestedResolution() { return false; }
    // usesOnMouseEvents of the build settings.
    virtual bool UsesOnMouseEvents() { return false; }
    // The script method DoSendMouseEvents of the class SendMouseEvents, with its two integers.
    virtual void SendMouseEvents(int /*eventUsed*/, int /*second*/) {}
    // Delivers the Game Center signals queued since the last frame.
    virtual void FlushGameCenterCallbacks() {}
};

// The installed implementation, or the built-in one.
IPlayerLoopServices& GetPlayerLoopServices();
// Null restores the built-in one. The caller keeps ownership.
void SetPlayerLoopServices(IPlayerLoopServices* services);
