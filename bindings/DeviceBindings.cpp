// Bodies of the device script classes: VeltoEngine.Handheld and VeltoEngine.iPhoneUtils
// (full-screen movies, vibration), VeltoEngine.TouchScreenKeyboard (the on-screen keyboard),
// VeltoEngine.iPhoneSettings (orientation and location), and VeltoEngine.ADBannerView and
// VeltoEngine.ADInterstitialAd (ads). The services are the shell's (DeviceBindingServices) and the
// host's (Host/media); the bodies convert arguments and results.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <random>
#include <string>

#include "Host/app/Device.h"
#include "Host/app/Views.h"
#include "Host/media/AdViews.h"
#include "Host/media/MoviePlayer.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/gfx/gles/ProgramBinaryCache.h"
#include "Runtime/input/PlatformInput.h"
#include "Runtime/platform/NativeEvents.h"
#include "Runtime/player/PlayerSettings.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/MainThreadRelease.h"

namespace
{
IDeviceBindingServices s_DefaultServices;
IDeviceBindingServices* s_Services = &s_DefaultServices;

// The managed keyboard keeps its record's pointer in its field "keyboardWrapper".
MonoClassField* KeyboardField(MonoObject* self)
{
    return self != nullptr ? mono_class_get_field_from_name(mono_object_get_class(self), "keyboardWrapper")
                           : nullptr;
}

KeyboardBindingRecord* GetKeyboardRecord(MonoObject* self)
{
    void* pointer = nullptr;
    if (MonoClassField* field = KeyboardField(self))
        mono_field_get_value(self, field, &pointer);
    return static_cast<KeyboardBindingRecord*>(pointer);
}

void SetKeyboardRecord(MonoObject* self, KeyboardBindingRecord* record)
{
    if (MonoClassField* field = KeyboardField(self))
    {
        void* pointer = record;
        mono_field_set_value(self, field, &pointer);
    }
}

// The managed argument record: five unsigned words, read by name from the runtime's layout.
uint32_t ArgumentWord(MonoClass* klass, void* data, const char* name)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (field == nullptr || data == nullptr)
        return 0;
    // Value-type field offsets count the object header.
    uint32_t value = 0;
    std::memcpy(&value, static_cast<char*>(data) + mono_field_get_offset(field) - sizeof(MonoObject),
                sizeof(value));
    return value;
}

bool PlayMovie(MonoString* path, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    const float channels[4] = {color->r, color->g, color->b, color->a};
    unsigned char bytes[4];
    ConvertColorToBytes(channels, bytes);
    return PlayFullScreenMovie(ScriptingStringToStdString(path), bytes, controlMode, scalingMode);
}

// Handheld.
MonoBoolean Handheld_INTERNAL_CALL_PlayFullScreenMovie(MonoString* path, ColorRGBAf* bgColor, int controlMode,
                                                       int scalingMode)
{
    return PlayMovie(path, bgColor, controlMode, scalingMode) ? 1 : 0;
}

// The system's vibration sound: this host has no vibrator.
void Handheld_Vibrate() {}

MonoBoolean Handheld_get_use32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr && settings->use32BitDisplayBuffer ? 1 : 0;
}

void Handheld_set_use32BitDisplayBuffer(MonoBoolean value)
{
    if (PlayerSettings* settings = GetPlayerSettingsOrNull())
        settings->use32BitDisplayBuffer = value != 0;
}

void Handheld_SetActivityIndicatorStyleImpl(int style)
{
    if (PlayerSettings* settings = GetPlayerSettingsOrNull())
        settings->iosShowActivityIndicatorOnLoading = style;
}

int Handheld_GetActivityIndicatorStyle()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr ? settings->iosShowActivityIndicatorOnLoading : -1;
}

void Handheld_StartActivityIndicator()
{
    s_Services->StartActivityIndicator();
}

void Handheld_StopActivityIndicator()
{
    s_Services->StopActivityIndicator();
}

void Handheld_ClearShaderCache()
{
    ClearShaderCache();
}

int iPhone_get_generation()
{
    return s_Services->GetDeviceGeneration();
}

void iPhone_SetNoBackupFlag(MonoString* path)
{
    SetNoBackupAttribute(core::string(ScriptingStringToStdString(path).c_str()));
}

void iPhone_ResetNoBackupFlag(MonoString* path)
{
    RemoveNoBackupAttribute(core::string(ScriptingStringToStdString(path).c_str()));
}

// A random UUID made on first use and kept for the run.
const std::string& RandomRunIdentifier()
{
    static const std::string s_Identifier = []
    {
        std::random_device device;
        std::mt19937_64 generator((uint64_t(device()) << 32) ^ device());
        unsigned char bytes[16];
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(generator());
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
        char text[40];
        snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                 bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                 bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        return std::string(text);
    }();
    return s_Identifier;
}

MonoString* iPhone_get_vendorIdentifier()
{
    return ScriptingStringNewFromStdString(GetDeviceBindingServices().GetVendorIdentifier());
}

// No advertising identifier manager on this host: the values kept before any answer.
MonoString* iPhone_get_advertisingIdentifier()
{
    return ScriptingStringNew("");
}

MonoBoolean iPhone_get_advertisingTrackingEnabled()
{
    return 0;
}

void iPhoneUtils_INTERNAL_CALL_PlayMovie(MonoString* path, ColorRGBAf* bgColor, int controlMode,
                                         int scalingMode)
{
    PlayMovie(path, bgColor, controlMode, scalingMode);
}

void iPhoneUtils_INTERNAL_CALL_PlayMovieURL(MonoString* url, ColorRGBAf* bgColor, int controlMode,
                                            int scalingMode)
{
    PlayMovie(url, bgColor, controlMode, scalingMode);
}

// TouchScreenKeyboard.
void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(MonoObject* self, void* arguments,
                                                                       MonoString* text,
                                                                       MonoString* textPlaceholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    MonoClass* argumentClass =
        GetScriptingEngineClass("TouchScreenKeyboard_InternalConstructorHelperArguments");
    // The argument arrives unboxed; ArgumentWord takes the header off the field offsets.
    void* data = arguments;
    KeyboardBindingRecord* record = new KeyboardBindingRecord();
    record->keyboardType = static_cast<int>(ArgumentWord(argumentClass, data, "keyboardType"));
    record->autocorrection = ArgumentWord(argumentClass, data, "autocorrection") != 0;
    record->multiline = ArgumentWord(argumentClass, data, "multiline") != 0;
    record->secure = ArgumentWord(argumentClass, data, "secure") != 0;
    record->alert = ArgumentWord(argumentClass, data, "alert") != 0;
    record->placeholder = ScriptingStringToStdString(textPlaceholder);
    delete GetKeyboardRecord(self);
    SetKeyboardRecord(self, record);
    s_Services->ShowKeyboard(*record, ScriptingStringToStdString(text).c_str());
}

// The older keyboard's argument record, passed by value with both strings; checked against the
// module's layout at start-up (its references are pointer-sized here).
struct iPhoneKeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    MonoString* text;
    MonoString* textPlaceholder;
};

void iPhoneKeyboard_iPhoneKeyboard_InternalConstructorHelper(MonoObject* self,
                                                             iPhoneKeyboardArguments arguments)
{
    if (self == nullptr)
        return;
    KeyboardBindingRecord* record = new KeyboardBindingRecord();
    record->keyboardType = static_cast<int>(arguments.keyboardType);
    record->autocorrection = arguments.autocorrection != 0;
    record->multiline = arguments.multiline != 0;
    record->secure = arguments.secure != 0;
    record->alert = arguments.alert != 0;
    record->placeholder = ScriptingStringToStdString(arguments.textPlaceholder);
    delete GetKeyboardRecord(self);
    SetKeyboardRecord(self, record);
    s_Services->ShowKeyboard(*record, ScriptingStringToStdString(arguments.text).c_str());
}

void DeleteKeyboardRecord(void* record)
{
    delete static_cast<KeyboardBindingRecord*>(record);
}

// Also the finalizer's call: the record is then freed on the main thread.
void TouchScreenKeyboard_Destroy(MonoObject* self)
{
    KeyboardBindingRecord* record = GetKeyboardRecord(self);
    if (record == nullptr)
        return;
    SetKeyboardRecord(self, nullptr);
    ReleaseOnMainThread(&DeleteKeyboardRecord, record);
}

MonoString* TouchScreenKeyboard_get_text(MonoObject* self)
{
    if (GetKeyboardRecord(self) == nullptr)
        return ScriptingStringNew("");
    return ScriptingStringNewFromStdString(s_Services->GetKeyboardText());
}

void TouchScreenKeyboard_set_text(MonoObject* self, MonoString* value)
{
    if (GetKeyboardRecord(self) != nullptr)
        s_Services->SetKeyboardText(ScriptingStringToStdString(value).c_str());
}

MonoBoolean TouchScreenKeyboard_get_hideInput()
{
    return s_Services->GetKeyboardHideInput() ? 1 : 0;
}

void TouchScreenKeyboard_set_hideInput(MonoBoolean value)
{
    s_Services->SetKeyboardHideInput(value != 0);
}

MonoBoolean TouchScreenKeyboard_get_active(MonoObject* self)
{
    return GetKeyboardRecord(self) != nullptr && s_Services->IsKeyboardActive() ? 1 : 0;
}

void TouchScreenKeyboard_set_active(MonoObject* self, MonoBoolean value)
{
    if (KeyboardBindingRecord* record = GetKeyboardRecord(self))
        s_Services->SetKeyboardActive(*record, value != 0);
}

MonoBoolean TouchScreenKeyboard_get_done(MonoObject* self)
{
    return GetKeyboardRecord(self) != nullptr && s_Services->IsKeyboardDone() ? 1 : 0;
}

MonoBoolean TouchScreenKeyboard_get_wasCanceled(MonoObject* self)
{
    return GetKeyboardRecord(self) != nullptr && s_Services->WasKeyboardCanceled() ? 1 : 0;
}

MonoBoolean TouchScreenKeyboard_get_visible()
{
    return s_Services->IsKeyboardActive() ? 1 : 0;
}

struct ScriptRect
{
    float x, y, width, height;
};

ScriptRect TouchScreenKeyboard_get_area()
{
    ScriptRect area = {0.0F, 0.0F, 0.0F, 0.0F};
    s_Services->GetKeyboardArea(area.x, area.y, area.width, area.height);
    return area;
}

MonoBoolean TouchScreenKeyboard_Internal_HasOnScreenKeyboard()
{
    return s_Services->HasOnScreenKeyboard() ? 1 : 0;
}

// iPhoneInput: the acceleration queue through the platform input; its touches are Input's.
int iPhoneInput_get_accelerationEventCount()
{
    return GetPlatformInput().GetAccelerationEventCount();
}

// The index is checked against the count read now: the queue may grow between the two calls.
AccelerationRecord iPhoneInput_GetAccelerationEvent(int index)
{
    IPlatformInput& platform = GetPlatformInput();
    if (index < 0 || index >= platform.GetAccelerationEventCount())
        RaiseVeltoException("Index out of bounds.");
    AccelerationRecord event = {};
    platform.GetAccelerationEvent(index, event);
    return event;
}

Vector3f iPhoneInput_get_acceleration()
{
    float acceleration[3] = {0.0F, 0.0F, 0.0F};
    GetPlatformInput().GetAcceleration(acceleration);
    return Vector3f(acceleration[0], acceleration[1], acceleration[2]);
}

MonoBoolean iPhoneInput_get_multiTouchEnabled()
{
    return s_Services->IsMultiTouchEnabled() ? 1 : 0;
}

void iPhoneInput_set_multiTouchEnabled(MonoBoolean value)
{
    s_Services->SetMultiTouchEnabled(value != 0);
}

int iPhoneInput_get_orientation()
{
    return s_Services->GetDeviceOrientation();
}

// iPhoneSettings.
MonoBoolean iPhoneSettings_get_verticalOrientation()
{
    return s_Services->GetScreenOrientation() == 1 ? 1 : 0;
}

int iPhoneSettings_get_screenOrientation()
{
    return s_Services->GetScreenOrientation();
}

void iPhoneSettings_set_screenOrientation(int value)
{
    s_Services->RequestOrientation(value);
}

// The screen manager refuses this request and says so.
void iPhoneSettings_set_verticalOrientation(MonoBoolean value)
{
    s_Services->SetScreenOrientation(value != 0 ? 1 : 3);
}

MonoBoolean iPhoneSettings_get_screenCanDarken()
{
    return GetViewSystemState().idleTimerDisabled ? 0 : 1;
}

void iPhoneSettings_set_screenCanDarken(MonoBoolean value)
{
    GetViewSystemState().idleTimerDisabled = value == 0;
}

MonoString* iPhoneSettings_get_uniqueIdentifier()
{
    return ScriptingStringNewFromStdString(GetDeviceBindingServices().GetVendorIdentifier());
}

MonoString* iPhoneSettings_get_name()
{
    return ScriptingStringNew("iPhone");
}

MonoString* iPhoneSettings_get_systemName()
{
    return ScriptingStringNew("iPhone OS");
}

MonoString* iPhoneSettings_get_systemVersion()
{
    return ScriptingStringNewFromStdString(GetDeviceSettings().systemVersion);
}

MonoString* iPhoneSettings_get_model()
{
    return ScriptingStringNewFromStdString(GetDeviceSettings().model);
}

int iPhoneSettings_get_internetReachability()
{
    return s_Services->GetInternetReachability();
}

int iPhoneSettings_get_locationServiceStatus()
{
    return s_Services->GetLocationStatus();
}

MonoBoolean iPhoneSettings_get_locationServiceEnabledByUser()
{
    return s_Services->IsLocationEnabledByUser() ? 1 : 0;
}

void iPhoneSettings_StartLocationServiceUpdates(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    s_Services->StartLocationUpdates(desiredAccuracyInMeters, updateDistanceInMeters);
}

void iPhoneSettings_StopLocationServiceUpdates()
{
    s_Services->StopLocationUpdates();
}

// ADBannerView: the handle is the AdBanner.
AdBanner* Banner(void* handle)
{
    return static_cast<AdBanner*>(handle);
}

MonoBoolean ADBannerView_Native_BannerTypeAvailable(int type)
{
    return AdBannerTypeAvailable(type) ? 1 : 0;
}

void* ADBannerView_Native_CreateBanner(int type, int layout)
{
    return new AdBanner(s_Services->GetEngineView(), layout, type);
}

void ADBannerView_Native_ShowBanner(void* banner, MonoBoolean show)
{
    if (banner != nullptr)
        Banner(banner)->ShowBanner(show != 0);
}

void ADBannerView_INTERNAL_CALL_Native_MoveBanner(void* banner, Vector2f* pos)
{
    if (banner != nullptr && pos != nullptr)
        Banner(banner)->MoveBanner(pos->y);
}

void ADBannerView_Native_LayoutBanner(void* banner, int layout)
{
    if (banner != nullptr)
        Banner(banner)->LayoutBanner(layout);
}

void ADBannerView_Native_BannerPosition(void* banner, Vector2f* pos)
{
    if (pos == nullptr)
        return;
    *pos = Vector2f(0.0F, 0.0F);
    if (banner != nullptr)
        Banner(banner)->GetPosition(pos->x, pos->y);
}

void ADBannerView_Native_BannerSize(void* banner, Vector2f* size)
{
    if (size == nullptr)
        return;
    *size = Vector2f(0.0F, 0.0F);
    if (banner != nullptr)
        Banner(banner)->GetSize(size->x, size->y);
}

MonoBoolean ADBannerView_Native_BannerAdLoaded(void* banner)
{
    return banner != nullptr && Banner(banner)->IsBannerLoaded() ? 1 : 0;
}

MonoBoolean ADBannerView_Native_BannerAdVisible(void* banner)
{
    return banner != nullptr && Banner(banner)->AdVisible() ? 1 : 0;
}

void DeleteBanner(void* banner)
{
    delete Banner(banner);
}

// The banner's view leaves the view tree on the main thread, also when a finalizer destroys it.
void ADBannerView_Native_DestroyBanner(void* banner)
{
    ReleaseOnMainThread(&DeleteBanner, banner);
}

// ADInterstitialAd: the handle is the AdInterstitial or null.
AdInterstitial* Interstitial(void* handle)
{
    return static_cast<AdInterstitial*>(handle);
}

MonoBoolean ADInterstitialAd_Native_InterstitialAvailable()
{
    return AdInterstitialAvailable() ? 1 : 0;
}

void* ADInterstitialAd_Native_CreateInterstitial(MonoBoolean autoReload)
{
    return CreateAdInterstitial(autoReload != 0);
}

void ADInterstitialAd_Native_ShowInterstitial(void* handle)
{
    if (handle != nullptr)
        Interstitial(handle)->Show();
}

void ADInterstitialAd_Native_ReloadInterstitial(void* handle)
{
    if (handle != nullptr)
        Interstitial(handle)->Reload();
}

MonoBoolean ADInterstitialAd_Native_InterstitialAdLoaded(void* handle)
{
    return handle != nullptr && Interstitial(handle)->IsLoaded() ? 1 : 0;
}

void DeleteInterstitial(void* handle)
{
    delete Interstitial(handle);
}

void ADInterstitialAd_Native_DestroyInterstitial(void* handle)
{
    ReleaseOnMainThread(&DeleteInterstitial, handle);
}

void PauseThroughShell(bool paused)
{
    s_Services->PauseEngine(paused);
}

View* EngineView()
{
    return s_Services->GetEngineView();
}

// The movie pauses the engine into its movie state and resumes it through the pause entry.
void SetMoviePauseState(int state)
{
    if (state == 0)
        s_Services->PauseEngine(false);
    else
        s_Services->SetEnginePauseState(state);
}

void HideKeyboardForMovie()
{
    s_Services->HideKeyboard();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Device)

size_t GetiPhoneKeyboardArgumentsSize()
{
    return sizeof(iPhoneKeyboardArguments);
}

size_t GetiPhoneKeyboardArgumentsOffset(int field)
{
    static const size_t kOffsets[] = {
        offsetof(iPhoneKeyboardArguments, keyboardType),   offsetof(iPhoneKeyboardArguments, autocorrection),
        offsetof(iPhoneKeyboardArguments, multiline),      offsetof(iPhoneKeyboardArguments, secure),
        offsetof(iPhoneKeyboardArguments, alert),          offsetof(iPhoneKeyboardArguments, text),
        offsetof(iPhoneKeyboardArguments, textPlaceholder)};
    return field >= 0 && field < 7 ? kOffsets[field] : 0;
}
VELTO_DEFINE_ICALL_GROUP(Ads)

IDeviceBindingServices::~IDeviceBindingServices() = default;

std::string IDeviceBindingServices::GetVendorIdentifier()
{
    return RandomRunIdentifier();
}

IDeviceBindingServices& GetDeviceBindingServices()
{
    return *s_Services;
}

void SetDeviceBindingServices(IDeviceBindingServices* services)
{
    s_Services = services != nullptr ? services : &s_DefaultServices;
}

void ConvertColorToBytes(const float color[4], unsigned char bytes[4])
{
    for (int i = 0; i < 4; ++i)
    {
        // Written so that not-a-number fails the first test and becomes 0.
        const float clamped = color[i] > 0.0F ? (color[i] < 1.0F ? color[i] : 1.0F) : 0.0F;
        bytes[i] = static_cast<unsigned char>(clamped * 255.0F + 0.5F);
    }
}

void InstallDeviceBindingHooks()
{
    AdHostHooks& ads = GetAdHostHooks();
    ads.raiseEvent = &RaiseNativeEvent;
    ads.pause = &PauseThroughShell;
    ads.parentView = &EngineView;
    MovieHostHooks& movie = GetMovieHostHooks();
    movie.setPaused = &SetMoviePauseState;
    movie.hideKeyboard = &HideKeyboardForMovie;
}
