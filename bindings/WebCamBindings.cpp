// Bodies of VeltoEngine.WebCamTexture: creation, playback, the capture request, the device list
// and pixel read-back of the camera texture. A body raises before it creates anything with a
// destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"
#include "Runtime/video/CameraDevices.h"
#include "Runtime/video/VideoTexture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/WebCamBindings.h"

namespace
{
const char kNotRunning[] = "Cannot get pixels when webcam is not running";
const char kNotReadable[] = "Cannot get pixels when webcam is non-readable";

// Returns a reference with no null test of its own, so it relies on ToNativeOrThrow to raise
// instead of returning null. Bodies call it first, before they touch any other argument.
WebCamTexture& CamOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<WebCamTexture>(self);
}

// A plain function without captures or arguments, so that its address can be handed to
// SetVideoScreenOrientationQuery when a texture is created.
int ScreenOrientation()
{
    return GetDeviceBindingServices().GetScreenOrientation();
}

// The running and readable checks of the pixel reads, with their errors.
bool CanReadPixels(const WebCamTexture& texture)
{
    // Tested first, so a stopped texture that is also non-readable logs the not-running message
    // alone.
    if (!texture.IsRunning())
    {
        VELTO_LOG_ERROR(kNotRunning);
        return false;
    }
    // The buffer pointer is tested besides the flag because ReadPixel and ReadWebCamPixels index
    // it without a check of their own.
    if (!texture.IsReadable() || texture.GetImageBuffer() == nullptr)
    {
        VELTO_LOG_ERROR(kNotReadable);
        return false;
    }
    return true;
}

// Pixel (x, y) of the picture in the image buffer (BGRA), outside it by the wrap mode.
ColorRGBAf ReadPixel(const WebCamTexture& texture, int x, int y)
{
    // Both sizes must be above zero: the remainders below divide by them.
    const int width = texture.GetVideoWidth();
    const int height = texture.GetVideoHeight();
    // Mode 0 repeats the picture; every other mode clamps to its edge.
    if (texture.GetWrapMode() == 0)
    {
        x %= width;
        y %= height;
        // The C++ remainder keeps the sign of x, so a negative one is shifted up by one width.
        // With width 640, x = -1 stays -1 after the remainder and becomes 639, while x = 640
        // becomes 0.
        x = x < 0 ? x + width : x;
        y = y < 0 ? y + height : y;
    }
    else
    {
        // With width 640, x = -5 reads column 0 and x = 700 reads column 639.
        x = x < 0 ? 0 : (x >= width ? width - 1 : x);
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
    }
    // The offset is counted in whole pixels, before the cast to bytes. Rows are stepped by the
    // buffer's row width, which may differ from the picture's: with a row width of 1024, pixel (3,
    // 2) is element 2051.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(texture.GetImageBuffer() +
                                                        size_t(y) * size_t(texture.GetBufferRowWidth()) + x);
    return ColorRGBAf(p[2] / 255.0F, p[1] / 255.0F, p[0] / 255.0F, p[3] / 255.0F);
}

void WebCamTexture_Internal_CreateWebCamTexture(MonoObject* self, MonoString* device, int requestedWidth,
                                                int requestedHeight, int requestedFPS)
{
    const std::string name = ScriptingStringToStdString(device);
    // The rotation angle reads the screen orientation through the device services.
    SetVideoScreenOrientationQuery(&ScreenOrientation);
    // A registered capture name gets its texture from its own factory; any other name, known or
    // not, gets the plain class. The cast is unchecked and relies on the class ID matching the
    // type.
    WebCamTexture* texture =
        IsRegisteredCaptureTextureName(name)
            ? CreateRegisteredCaptureTexture(name)
            : static_cast<WebCamTexture*>(Object::CreateByClassID(kClassIDWebCamTexture));
    if (texture == nullptr)
        return;
    // The script's request values are stored after Reset and OnLoaded, so whatever those two steps
    // set, the requested values stand.
    texture->Reset();
    BindScriptingWrapper(self, texture);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    texture->SetRequestedFPS(float(requestedFPS));
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    // Only creation passes the name through DefaultCameraDeviceName; the deviceName setter stores
    // the script's string as given.
    texture->SetDeviceName(DefaultCameraDeviceName(name));
}

void WebCamTexture_INTERNAL_CALL_Play(MonoObject* self)
{
    CamOrThrow(self).Play();
}
void WebCamTexture_INTERNAL_CALL_Pause(MonoObject* self)
{
    CamOrThrow(self).Pause();
}
void WebCamTexture_INTERNAL_CALL_Stop(MonoObject* self)
{
    CamOrThrow(self).Stop();
}
MonoBoolean WebCamTexture_get_isPlaying(MonoObject* self)
{
    return CamOrThrow(self).IsPlaying() ? 1 : 0;
}
MonoString* WebCamTexture_get_deviceName(MonoObject* self)
{
    return ScriptingStringNewFromStdString(CamOrThrow(self).GetDeviceName());
}
void WebCamTexture_set_deviceName(MonoObject* self, MonoString* name)
{
    // Resolved before the string is converted, so no std::string is alive if this raises.
    WebCamTexture& texture = CamOrThrow(self);
    texture.SetDeviceName(ScriptingStringToStdString(name));
}
float WebCamTexture_get_requestedFPS(MonoObject* self)
{
    return CamOrThrow(self).GetRequestedFPS();
}
void WebCamTexture_set_requestedFPS(MonoObject* self, float fps)
{
    CamOrThrow(self).SetRequestedFPS(fps);
}
int WebCamTexture_get_requestedWidth(MonoObject* self)
{
    return CamOrThrow(self).GetRequestedWidth();
}
void WebCamTexture_set_requestedWidth(MonoObject* self, int width)
{
    CamOrThrow(self).SetRequestedWidth(width);
}
int WebCamTexture_get_requestedHeight(MonoObject* self)
{
    return CamOrThrow(self).GetRequestedHeight();
}
void WebCamTexture_set_requestedHeight(MonoObject* self, int height)
{
    CamOrThrow(self).SetRequestedHeight(height);
}
MonoBoolean WebCamTexture_get_isReadable(MonoObject* self)
{
    return CamOrThrow(self).IsReadable() ? 1 : 0;
}
void WebCamTexture_MarkNonReadable(MonoObject* self)
{
    // No body here turns the flag on again. While it is off, CanReadPixels refuses every pixel
    // read.
    CamOrThrow(self).SetReadable(false);
}

MonoArray* WebCamTexture_get_devices()
{
    std::vector<CameraDeviceEntry> list = EnumerateCameraDevices();
    AppendRegisteredCaptureDevices(list);
    MonoClass* device = GetCommonScriptingHandles().webCamDevice;
    // Without the device class the script receives null, whereas an empty device list still asks
    // for an array of length 0.
    MonoArray* array = device != nullptr ? NewScriptingArray(device, int(list.size())) : nullptr;
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The elements are structs stored inline in the array, so the native record must match the
        // managed one in size and field order.
        ScriptingWebCamDevice* entry = static_cast<ScriptingWebCamDevice*>(
            ScriptingArrayElementAddress(array, int(i), int(sizeof(ScriptingWebCamDevice))));
        // The string reference is written into the managed heap, where the garbage collector has
        // to be told of it; the integer flags need no barrier.
        mono_gc_wbarrier_generic_store(
            &entry->m_Name, reinterpret_cast<MonoObject*>(ScriptingStringNewFromStdString(list[i].name)));
        entry->m_Flags = list[i].flags;
    }
    return array;
}

ColorRGBAf WebCamTexture_GetPixel(MonoObject* self, int x, int y)
{
    const WebCamTexture& texture = CamOrThrow(self);
    // A refused read gives transparent black and a log entry, not an exception.
    return CanReadPixels(texture) ? ReadPixel(texture, x, y) : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

MonoArray* WebCamTexture_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    const WebCamTexture& texture = CamOrThrow(self);
    // Keeps the int product below from overflowing. For blockWidth 65536 the limit is 32767 rows,
    // so 32768 rows, a product of 2^31, are refused. The blockWidth > 0 test also prevents a
    // division by zero.
    if (blockWidth < 0 || blockHeight < 0 || (blockWidth > 0 && blockHeight > 0x7FFFFFFF / blockWidth))
    {
        VELTO_LOG_ERROR("GetPixels: the block size is out of range");
        return NewScriptingArray(GetCommonScriptingHandles().color, 0);
    }
    MonoArray* colors = NewScriptingArray(GetCommonScriptingHandles().color, blockWidth * blockHeight);
    // An empty block returns before the camera is checked, so it logs nothing. A refused read
    // still returns an array of the full block size, with no pixel written.
    if (colors == nullptr || blockWidth == 0 || blockHeight == 0 || !CanReadPixels(texture))
        return colors;
    // The block may reach outside the picture, since ReadPixel wraps or clamps each position. For
    // a 2x2 block at (3, 5), element 3 is row 1, column 1, which is pixel (4, 6).
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            *static_cast<ColorRGBAf*>(
                ScriptingArrayElementAddress(colors, row * blockWidth + column, int(sizeof(ColorRGBAf)))) =
                ReadPixel(texture, x + column, y + row);
    return colors;
}

// The picture into target as 32-bit RGBA rows, bottom row first.
bool ReadWebCamPixels(const WebCamTexture& texture, uint8_t* target, size_t targetSize)
{
    if (!CanReadPixels(texture))
        return false;
    const int width = texture.GetVideoWidth();
    const int height = texture.GetVideoHeight();
    // A 640x480 picture needs 1228800 bytes. A larger target is accepted and its tail is left
    // untouched.
    if (targetSize < size_t(width) * 4 * size_t(height))
    {
        VELTO_LOG_ERROR("Buffer is too small to get image data");
        return false;
    }
    for (int y = 0; y < height; ++y)
    {
        // Source rows advance by the buffer's row width and target rows by the picture's width, so
        // the copy cannot be one continuous run.
        const uint8_t* source = reinterpret_cast<const uint8_t*>(
            texture.GetImageBuffer() + size_t(y) * size_t(texture.GetBufferRowWidth()));
        uint8_t* destination = target + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, source += 4, destination += 4)
        {
            // Swaps red and blue: bytes 10, 20, 30, 255 become 30, 20, 10, 255.
            destination[0] = source[2];
            destination[1] = source[1];
            destination[2] = source[0];
            destination[3] = source[3];
        }
    }
    return true;
}

MonoArray* WebCamTexture_GetPixels32(MonoObject* self, MonoArray* colors)
{
    const WebCamTexture& texture = CamOrThrow(self);
    // The array is measured by the data size, but ReadWebCamPixels copies by the video size; its
    // own size test covers the case where the picture needs more room than the array has.
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    if (colors != nullptr)
    {
        const int length = ScriptingArrayLength(colors);
        // Multiplied in 64 bits so that the product cannot wrap and match a wrong length by
        // chance.
        if (int64_t(length) != int64_t(width) * height)
        {
            char message[160];
            snprintf(message, sizeof(message),
                     "Input color array length needs to match width * height, but %d != %d * %d", length,
                     width, height);
            VELTO_LOG_ERROR(message);
            return nullptr;
        }
    }
    else
    {
        colors = NewScriptingArray(GetCommonScriptingHandles().color32, width * height);
        if (colors == nullptr)
            return nullptr;
    }
    const int length = ScriptingArrayLength(colors);
    // An empty array has no element 0 to address. The result is ignored: after a refused read the
    // array is still returned, its contents unchanged, and the log holds the reason.
    if (length > 0)
        ReadWebCamPixels(texture, static_cast<uint8_t*>(ScriptingArrayElementAddress(colors, 0, 4)),
                         size_t(length) * 4);
    return colors;
}

int WebCamTexture_get_videoRotationAngle(MonoObject* self)
{
    return CamOrThrow(self).GetVideoRotationAngle();
}
MonoBoolean WebCamTexture_get_videoVerticallyMirrored(MonoObject* self)
{
    return CamOrThrow(self).IsVideoVerticallyMirrored() ? 1 : 0;
}
MonoBoolean WebCamTexture_get_didUpdateThisFrame(MonoObject* self)
{
    return CamOrThrow(self).DidUpdateThisFrame() ? 1 : 0;
}
} // namespace

// The bodies above have internal linkage, so only code in this file, below them, can refer to them
// by name.
VELTO_DEFINE_ICALL_GROUP(WebCamTexture)
