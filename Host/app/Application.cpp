/*
 * Turns termination signals, SDL window events and posted events into ordered calls on one
 * delegate, with a notification after each call, and ends the process. Run registers a source with
 * the main run loop that drains these inputs on its turns, and HandleEvent keeps the state machine
 * that decides which calls are made. Other threads reach it only through a queue under a mutex,
 * and signal handlers only through flags. Once the quit flag is set, a further signal kills the
 * process at once.
 */
#include "Host/app/Application.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Host/app/NotificationCenter.h"
#include "Host/app/RunLoop.h"

#if VELTO_HAVE_SDL2
#include <SDL.h>
#endif

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be local to this file.
const char* const kAppDidFinishLaunchingNotificationName = "UIApplicationDidFinishLaunchingNotification";
const char* const kAppDidBecomeActiveNotificationName = "UIApplicationDidBecomeActiveNotification";
const char* const kAppWillResignActiveNotificationName = "UIApplicationWillResignActiveNotification";
const char* const kAppDidEnterBackgroundNotificationName = "UIApplicationDidEnterBackgroundNotification";
const char* const kAppWillEnterForegroundNotificationName = "UIApplicationWillEnterForegroundNotification";
const char* const kAppWillTerminateNotificationName = "UIApplicationWillTerminateNotification";
const char* const kAppDidReceiveMemoryWarningNotificationName =
    "UIApplicationDidReceiveMemoryWarningNotification";

namespace
{
// Guards s_Posted alone; the delegate and the state belong to the main thread.
std::mutex s_PostedMutex;
std::vector<HostEvent> s_Posted;
// Signal handlers cannot take the lock: they only raise this.
volatile sig_atomic_t s_TerminateSignal = 0;
// Set once the quit has begun; a termination signal then ends the process at once.
volatile sig_atomic_t s_Quitting = 0;

HostExitHook s_ExitHook = nullptr;
const int kMaxExitObservers = 8;
HostExitObserver s_ExitObservers[kMaxExitObservers] = {};
int s_ExitObserverCount = 0;

// The first request quits through the delegate; a second one, while that quit is pending or under
// way, ends the process at once by the signal's own default action.
void OnTerminateSignal(int signalNumber)
{
    if (s_TerminateSignal != 0 || s_Quitting != 0)
    {
        // The default action must be back before the raise, or this handler would be entered
        // again. The signal is blocked while the handler runs, so it takes effect on return.
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    s_TerminateSignal = 1;
}

// The SDL2 window's focus and close, taken without touching the other events in SDL's queue.
void PollWindowEvents(Application& application)
{
#if VELTO_HAVE_SDL2
    // SDL's event pump needs its video part, so nothing is polled until that has been started.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    // Closing the last window can bring both a quit and a close event. The second one finds the
    // application no longer running and does nothing.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0)
        application.HandleEvent(kHostEventTerminate);
    // Window events of other kinds, such as a resize, are also taken out of the queue here and
    // dropped.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0)
    {
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            application.HandleEvent(kHostEventResignActive);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            application.HandleEvent(kHostEventBecomeActive);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            application.HandleEvent(kHostEventTerminate);
            break;
        default:
            break;
        }
    }
#else
    (void)application;
#endif
}
} // namespace

ApplicationDelegate::~ApplicationDelegate() = default;

Application& Application::Shared()
{
    static Application s_Shared;
    return s_Shared;
}

int Application::Run(ApplicationDelegate& delegate, const LaunchOptions& options)
{
    m_Delegate = &delegate;
    // Set before the launch because HandleEvent ignores events while the state is not running.
    m_State = kApplicationInactive;
    RunLoop& runLoop = RunLoop::Main();
    runLoop.AddSource(
        [this]
        {
            DispatchPostedEvents();
            PollWindowEvents(*this);
        });

    if (!delegate.DidFinishLaunching(options))
    {
        m_State = kApplicationNotRunning;
        return 1;
    }
    NotificationCenter::Default().Post(kAppDidFinishLaunchingNotificationName, this);
    // The delegate may have stopped the loop while launching; it is then not activated, and Run
    // returns through the loop.
    if (!runLoop.IsStopped())
        HandleEvent(kHostEventBecomeActive);
    return runLoop.Run(kRunLoopDefaultMode);
}

void Application::Notify(const char* name)
{
    NotificationCenter::Default().Post(name, this);
}

void Application::HandleEvent(HostEvent event)
{
    ApplicationDelegate* delegate = m_Delegate;
    // Also makes termination happen once: the first terminate event leaves the state at not
    // running, so a later one returns here.
    if (delegate == nullptr || m_State == kApplicationNotRunning)
        return;
    switch (event)
    {
    case kHostEventResignActive:
        if (m_State == kApplicationActive)
        {
            // The state changes before the callback here and in the other steps, so the delegate
            // already reads the new state, and a repeat of the event from inside it does nothing.
            m_State = kApplicationInactive;
            delegate->WillResignActive();
            Notify(kAppWillResignActiveNotificationName);
        }
        break;
    case kHostEventBecomeActive:
        // From the background through the foreground first.
        HandleEvent(kHostEventEnterForeground);
        if (m_State != kApplicationActive)
        {
            m_State = kApplicationActive;
            delegate->DidBecomeActive();
            Notify(kAppDidBecomeActiveNotificationName);
        }
        break;
    case kHostEventEnterBackground:
        // An active application resigns first.
        HandleEvent(kHostEventResignActive);
        // From active, the nested call has made the state inactive, so the delegate sees
        // WillResignActive and then DidEnterBackground. From inactive, it sees only the latter.
        if (m_State != kApplicationBackground)
        {
            m_State = kApplicationBackground;
            delegate->DidEnterBackground();
            Notify(kAppDidEnterBackgroundNotificationName);
        }
        break;
    case kHostEventEnterForeground:
        if (m_State == kApplicationBackground)
        {
            // Returning to the foreground stops at inactive; becoming active takes its own event.
            m_State = kApplicationInactive;
            delegate->WillEnterForeground();
            Notify(kAppWillEnterForegroundNotificationName);
        }
        break;
    case kHostEventTerminate:
        // Marked before the delegate's clean-up, so that a signal can still end the process if
        // WillTerminate hangs.
        SetHostQuitting();
        m_State = kApplicationNotRunning;
        delegate->WillTerminate();
        Notify(kAppWillTerminateNotificationName);
        RunLoop::Main().Stop(0);
        break;
    case kHostEventMemoryWarning:
        delegate->DidReceiveMemoryWarning();
        Notify(kAppDidReceiveMemoryWarningNotificationName);
        break;
    default:
        break;
    }
}

void Application::DispatchPostedEvents()
{
    if (s_TerminateSignal != 0)
    {
        // Quitting before the flag clears, so that a second signal never counts as a first.
        SetHostQuitting();
        s_TerminateSignal = 0;
        // Queued, not handled directly, so events posted earlier go first: a waiting resign is
        // applied before the terminate.
        PostHostEvent(kHostEventTerminate);
    }
    std::vector<HostEvent> events;
    {
        std::lock_guard<std::mutex> lock(s_PostedMutex);
        // The swap keeps the lock short. Handlers run without it and may post events themselves;
        // those wait for the next call.
        events.swap(s_Posted);
    }
    for (HostEvent event : events)
        HandleEvent(event);
}

void Application::ResetForTests()
{
    m_Delegate = nullptr;
    m_State = kApplicationNotRunning;
    std::lock_guard<std::mutex> lock(s_PostedMutex);
    s_Posted.clear();
    s_TerminateSignal = 0;
    s_Quitting = 0;
}

void PostHostEvent(HostEvent event)
{
    // kHostEventCount only marks the end of the range and is refused along with anything outside
    // it.
    if (event < 0 || event >= kHostEventCount)
        return;
    {
        std::lock_guard<std::mutex> lock(s_PostedMutex);
        s_Posted.push_back(event);
    }
    // Woken after the lock is released, so the main thread does not wake only to wait for it.
    RunLoop::Main().Wake();
}

void InstallHostSignalHandlers()
{
    // Zeroed flags leave out SA_RESTART, so a blocking system call that one of these signals
    // interrupts can fail with EINTR.
    struct sigaction action = {};
    action.sa_handler = &OnTerminateSignal;
    // The handlers never nest, so two signals can never both count as the first.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void SetHostQuitting()
{
    s_Quitting = 1;
}

void SetHostExitHook(HostExitHook hook)
{
    s_ExitHook = hook;
}

void AddHostExitObserver(HostExitObserver observer)
{
    // A repeated registration is ignored, so an observer runs once per exit. Null, and observers
    // beyond the eighth, are dropped silently.
    for (int i = 0; i < s_ExitObserverCount; ++i)
    {
        if (s_ExitObservers[i] == observer)
            return;
    }
    if (observer != nullptr && s_ExitObserverCount < kMaxExitObservers)
        s_ExitObservers[s_ExitObserverCount++] = observer;
}

void HostExit(int status)
{
    SetHostQuitting();
    for (int i = 0; i < s_ExitObserverCount; ++i)
    {
        // The observer is called before the status is tested, so all of them run even after one
        // has failed. A failure turns 0 into 1, while a status such as 3 is kept.
        if (!s_ExitObservers[i]() && status == 0)
            status = 1;
    }
    if (s_ExitHook != nullptr)
    {
        s_ExitHook(status);
        // With a hook this function returns, so callers must be ready to continue after it.
        RunLoop::Main().Stop(status);
        return;
    }
    // std::exit flushes as well, but only after the atexit handlers; flushing first keeps the
    // output if one of them crashes.
    fflush(stdout);
    std::exit(status);
}
