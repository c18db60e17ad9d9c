// Bodies of VeltoEngine.Microphone over the audio manager's recording operations. A device is
// named by its text name and turned into a driver index first (an unknown name is driver 0).
// Without an audio manager there are no devices, no clip and position 0.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioManager.h"
#include "bindings/BindingRegistration.h"

namespace
{
int DeviceIndex(AudioManager& manager, MonoString* name)
{
    return manager.GetMicrophoneDeviceID(name != nullptr ? ScriptingStringToEngineString(name)
                                                         : core::string());
}

MonoObject* Microphone_Start(MonoString* deviceName, MonoBoolean loop, int lengthSec, int frequency)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    AudioClip* clip =
        manager->StartRecording(DeviceIndex(*manager, deviceName), loop != 0, lengthSec, frequency);
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}

void Microphone_End(MonoString* deviceName)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->EndRecording(DeviceIndex(*manager, deviceName));
}

MonoArray* Microphone_get_devices()
{
    AudioManager* manager = GetAudioManagerIfExists();
    const std::vector<core::string> names =
        manager != nullptr ? manager->GetRecordDevices() : std::vector<core::string>();
    MonoArray* array = NewScriptingArray(mono_get_string_class(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayStringElement(array, int(i), ScriptingStringNewFromEngineString(names[i]));
    return array;
}

MonoBoolean Microphone_IsRecording(MonoString* deviceName)
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && manager->IsRecording(DeviceIndex(*manager, deviceName));
}

int Microphone_GetPosition(MonoString* deviceName)
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? int(manager->GetRecordPosition(DeviceIndex(*manager, deviceName))) : 0;
}

// A failure leaves both values as the caller had them.
void Microphone_GetDeviceCaps(MonoString* deviceName, int* minFreq, int* maxFreq)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || minFreq == nullptr || maxFreq == nullptr)
        return;
    manager->GetRecordDeviceCaps(DeviceIndex(*manager, deviceName), *minFreq, *maxFreq);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Microphone)
