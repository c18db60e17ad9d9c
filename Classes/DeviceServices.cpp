/*
 * Connects the script bindings to the shell. With the scripting runtime built in, one object
 * implements the binding interface and forwards each call to the keyboard, location, orientation,
 * indicator or player code, converting types where the two sides differ. It holds no state of its
 * own. InstallDeviceBindingServices registers that object, applies the reported platform and
 * starts the check for due notifications. Without the runtime the same function does nothing.
 */
#include "Classes/DeviceServices.h"

#if VELTO_HAVE_SCRIPTING_RUNTIME
#include "Classes/ActivityIndicator.h"
#include "Classes/DeviceIdentification.h"
#include "Classes/Keyboard.h"
#include "Classes/ScreenManager.h"
#include "Classes/Sensors.h"
#include "Classes/TouchInput.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Host/app/Device.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Views.h"
#include "Host/services/NotificationServices.h"
#include "Runtime/player/PlayerState.h"
#include "Host/app/HostOptions.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/ReportedPlatform.h"

namespace
{
// Copies the binding's fields one by one into the backend's own record type; a field added to one
// has to be added here to get through.
KeyboardBackendRecord BackendRecord(const KeyboardBindingRecord& record)
{
    KeyboardBackendRecord backend;
    backend.keyboardType = record.keyboardType;
    backend.placeholder = record.placeholder;
    backend.autocorrection = record.autocorrection;
    backend.multiline = record.multiline;
    backend.secure = record.secure;
    backend.alert = record.alert;
    return backend;
}

class ShellDeviceBindingServices : public IDeviceBindingServices
{
public:
    void ShowKeyboard(const KeyboardBindingRecord& record, const char* text) override
    {
        // The text is not part of the record and travels beside it. The copy lives only for the
        // duration of this call.
        KeyboardBackendRecord backend = BackendRecord(record);
        KeyboardBackendCreate(backend, text, record.keyboardType, record.autocorrection, record.multiline,
                              record.secure, record.alert, record.placeholder.c_str());
    }
    void SetKeyboardActive(const KeyboardBindingRecord& record, bool active) override
    {
        KeyboardBackendSetActive(BackendRecord(record), active);
    }
    bool IsKeyboardActive() override { return KeyboardBackendIsActive(); }
    bool HasOnScreenKeyboard() override { return GetDeviceSettings().onscreenKeyboard; }
    bool IsKeyboardDone() override { return KeyboardBackendIsDone(); }
    bool WasKeyboardCanceled() override { return KeyboardBackendWasCanceled(); }
    std::string GetKeyboardText() override { return KeyboardBackendGetText(); }
    void SetKeyboardText(const char* text) override { KeyboardBackendSetText(text); }
    void GetKeyboardArea(float& x, float& y, float& width, float& height) override
    {
        // The backend reports whole numbers through int references, so the values go through
        // locals before they become floats.
        int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
        KeyboardBackendGetArea(areaX, areaY, areaWidth, areaHeight);
        x = float(areaX);
        y = float(areaY);
        width = float(areaWidth);
        height = float(areaHeight);
    }
    void SetKeyboardHideInput(bool hide) override { KeyboardDelegate::SetHideInputRequest(hide); }
    bool GetKeyboardHideInput() override { return KeyboardDelegate::GetHideInputRequest(); }
    void HideKeyboard() override { HideKeyboardIfShown(); }

    // The leading :: selects the free function. Without it the name would find this method, which
    // would call itself without end. The other methods written this way need it for the same
    // reason.
    int GetLocationStatus() override { return ::GetLocationStatus(); }
    bool IsLocationEnabledByUser() override { return IsLocationServiceEnabledByUser(); }
    void StartLocationUpdates(float desiredAccuracy, float distanceFilter) override
    {
        // The accuracy and distance are set first, so that the service starts with the requested
        // values.
        SetLocationServiceParameters(desiredAccuracy, distanceFilter);
        StartLocationService();
    }
    void StopLocationUpdates() override { StopLocationService(); }

    std::string GetVendorIdentifier() override { return DeviceUniqueIdentifierString(); }
    bool IsMultiTouchEnabled() override { return ::IsMultiTouchEnabled(); }
    void SetMultiTouchEnabled(bool enabled) override { ::SetMultiTouchEnabled(enabled); }
    int GetDeviceOrientation() override
    {
        // Set at each query, before the orientation is read, so a script that asks for the
        // orientation also turns its notifications on.
        GetViewSystemState().generatesDeviceOrientationNotifications = true;
        return ::GetDeviceOrientation();
    }

    int GetScreenOrientation() override { return GetScreenManager().GetScreenOrientation(); }
    void RequestOrientation(int orientation) override { GetScreenManager().RequestOrientation(orientation); }
    void SetScreenOrientation(int orientation) override
    {
        GetScreenManager().SetScreenOrientation(orientation);
    }

    int GetDeviceGeneration() override { return ::GetDeviceGeneration(); }
    int GetInternetReachability() override { return ::GetInternetReachability(); }
    void StartActivityIndicator() override { StartLoadingIndicator(); }
    void StopActivityIndicator() override { StopLoadingIndicator(); }

    View* GetEngineView() override { return GetAppVeltoView(); }
    // Takes a yes or no and goes through the shell, whereas SetEnginePauseState hands its number
    // directly to the player.
    void PauseEngine(bool paused) override { ShellPause(paused); }
    void SetEnginePauseState(int state) override { PlayerSetPaused(state); }
};

// Has static storage, because the bindings are given its address and may use it long after the
// install function has returned.
ShellDeviceBindingServices s_DeviceBindingServices;
} // namespace

void InstallDeviceBindingServices()
{
    SetDeviceBindingServices(&s_DeviceBindingServices);
    // A negative option leaves the reported platform as it is; 0 is a valid choice.
    if (GetHostOptions().reportedPlatform >= 0)
        SetReportedPlatform(GetHostOptions().reportedPlatform);
    // Scheduled local notifications fire by the host's clock, checked at every run-loop turn.
    static bool s_NotificationClock = false;
    // Installing again may repeat the steps above, but a second source would check for due
    // notifications twice per turn, so it is added only once.
    if (!s_NotificationClock)
    {
        s_NotificationClock = true;
        RunLoop::Main().AddSource(
            [] { NotificationServices::Shared().FireDueLocalNotifications(NotificationServices::Now()); });
    }
}
#else
// Lets callers install the services unconditionally in either build.
void InstallDeviceBindingServices() {}
#endif
