// Bodies of VeltoEngine.WebCamTexture that need no capture texture: this host has no video
// capture, so the device list is empty and says why. The capture texture itself is not built.
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "bindings/BindingRegistration.h"
#include "bindings/WebCamBindings.h"

namespace
{
MonoArray* WebCamTexture_get_devices()
{
    VELTO_LOG_ERROR(
        "Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
    MonoClass* device = GetCommonScriptingHandles().webCamDevice;
    return device != nullptr ? NewScriptingArray(device, 0) : nullptr;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(WebCamTexture)
