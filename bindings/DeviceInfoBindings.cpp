// Bodies of VeltoEngine.SystemInfo (the device and its graphics capabilities),
// VeltoEngine.Profiler (not part of this player: fixed answers and the memory manager's totals),
// VeltoEngineInternal.Reproduction and VeltoEngine.CrashReport (the device's report store). A body
// raises before it creates anything with a destructor.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Host/app/CrashReportStore.h"
#include "Host/app/Device.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/textures/RenderTexture.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/DeviceInfoBindings.h"

namespace
{
const int kLogModeError = 1;
// Index into gGraphicsCaps.supportsRenderTextureFormat for the shadow query, so it has to stay
// below kRenderTextureFormatCount.
const int kDepthRenderTextureFormat = 1;
// Exclusive upper bound for a format passed in by a script: 0 to 20 are accepted. The capability
// table is indexed right after that check, so it needs at least this many entries.
const unsigned kRenderTextureFormatCount = 21;

// Callers may pass a C string, which converts to std::string on the way in, so it must not be
// null.
MonoString* NewString(const std::string& text)
{
    return ScriptingStringNewFromStdString(text);
}

// SystemInfo

MonoString* SystemInfo_get_operatingSystem()
{
    struct utsname name;
    // The fields of name are read only after uname succeeds; on failure they hold nothing usable.
    if (uname(&name) != 0)
        return NewString("Linux");
    return NewString(std::string(name.sysname) + " " + name.release);
}

MonoString* SystemInfo_get_processorType()
{
    struct utsname name;
    // An empty machine name gets the same answer as a failed call. The array is copied into a
    // std::string before name goes out of scope.
    return NewString(uname(&name) == 0 && name.machine[0] != '\0' ? name.machine : "UNKNOWN");
}

int SystemInfo_get_processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf reports failure as -1, so a script that divides work by this count always gets at
    // least 1.
    return count > 0 ? int(count) : 1;
}

int SystemInfo_get_systemMemorySize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // A failed query gives -1, which the unsigned casts below would turn into a huge size.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The casts come before the multiplication because long can be 32 bits wide: 262144 pages of
    // 16384 bytes make 2^32, which would overflow it. In 64 bits the shift, applied after the
    // product, gives 4096 megabytes.
    const unsigned long long megabytes = (unsigned long long)pages * (unsigned long long)pageSize >> 20;
    return megabytes > (unsigned long long)INT_MAX ? INT_MAX : int(megabytes);
}

int SystemInfo_get_graphicsMemorySize()
{
    return int(gGraphicsCaps.videoMemoryMB);
}

MonoString* SystemInfo_get_graphicsDeviceName()
{
    return ScriptingStringNewFromEngineString(gGraphicsCaps.rendererString);
}

MonoString* SystemInfo_get_graphicsDeviceVendor()
{
    return ScriptingStringNewFromEngineString(gGraphicsCaps.vendorString);
}

int SystemInfo_get_graphicsDeviceID()
{
    return gGraphicsCaps.rendererID;
}

int SystemInfo_get_graphicsDeviceVendorID()
{
    return gGraphicsCaps.vendorID;
}

MonoString* SystemInfo_get_graphicsDeviceVersion()
{
    return ScriptingStringNewFromEngineString(gGraphicsCaps.versionString);
}

int SystemInfo_get_graphicsShaderLevel()
{
    return gGraphicsCaps.shaderLevel;
}

int SystemInfo_get_graphicsPixelFillrate()
{
    return -1;
}

MonoBoolean SystemInfo_get_supportsRenderTextures()
{
    return RenderTexture::IsEnabled() ? 1 : 0;
}

// Shadows are drawn into depth render textures.
MonoBoolean SystemInfo_get_supportsShadows()
{
    // RenderTexture::IsEnabled() overrides the capability table here and in the other render
    // texture queries: when it is false the answer is no, whatever the table says.
    return RenderTexture::IsEnabled() && gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat]
               ? 1
               : 0;
}

MonoBoolean SystemInfo_get_supportsRenderToCubemap()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToCubemap ? 1 : 0;
}

MonoBoolean SystemInfo_get_supportsImageEffects()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.shaderLevel > 0 ? 1 : 0;
}

MonoBoolean SystemInfo_get_supports3DTextures()
{
    return gGraphicsCaps.has3DTexture ? 1 : 0;
}

MonoBoolean SystemInfo_get_supportsComputeShaders()
{
    return gGraphicsCaps.hasComputeShader ? 1 : 0;
}

MonoBoolean SystemInfo_get_supportsInstancing()
{
    return gGraphicsCaps.hasInstancing ? 1 : 0;
}

MonoBoolean SystemInfo_get_supportsSparseTextures()
{
    // The size doubles as the capability flag: zero means no sparse textures.
    return gGraphicsCaps.maxSparseTextureSize != 0 ? 1 : 0;
}

int SystemInfo_get_supportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0;
}

int SystemInfo_get_supportsStencil()
{
    return gGraphicsCaps.hasStencil ? 1 : 0;
}

MonoBoolean SystemInfo_AlwaysTrue()
{
    return 1;
}

MonoBoolean SystemInfo_AlwaysFalse()
{
    return 0;
}

MonoBoolean SystemInfo_SupportsRenderTextureFormat(int format)
{
    // The unsigned cast rejects negative values with the same comparison: -1 becomes 4294967295,
    // far above 20. The check has to precede the table read below.
    if (unsigned(format) >= kRenderTextureFormatCount)
        RaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return RenderTexture::IsEnabled() && gGraphicsCaps.supportsRenderTextureFormat[format] ? 1 : 0;
}

int SystemInfo_get_npotSupport()
{
    return gGraphicsCaps.npotSupport;
}

// The device's vendor identifier, as the shell keeps it for the installation.
MonoString* SystemInfo_get_deviceUniqueIdentifier()
{
    return NewString(GetDeviceBindingServices().GetVendorIdentifier().c_str());
}

MonoString* SystemInfo_get_deviceName()
{
    // Only the pad idiom is told apart; every other value is reported as a phone.
    return NewString(GetDeviceSettings().idiom == kDeviceIdiomPad ? "iPad" : "iPhone");
}

MonoString* SystemInfo_get_deviceModel()
{
    return NewString(GetDeviceSettings().model);
}

int SystemInfo_get_deviceType()
{
    return 1;
}

int SystemInfo_get_maxTextureSize()
{
    return gGraphicsCaps.maxTextureSize;
}

// Profiler

void LogProfilerNotSupported()
{
    // __LINE__ is expanded in this helper, so each caller's entry carries the same line number.
    LogMessage("Profiler is not supported in this build", 0, "", __LINE__, kLogModeError);
}

MonoBoolean Profiler_False()
{
    return 0;
}

MonoString* Profiler_get_logFile()
{
    return nullptr;
}

void Profiler_set_logFile(MonoString*)
{
    // The path is dropped, so get_logFile still returns null afterwards.
    LogProfilerNotSupported();
}

void Profiler_set_flag(MonoBoolean)
{
    // The value is not looked at: switching a flag off logs the error too.
    LogProfilerNotSupported();
}

// Unlike the setters, these four stay silent; logging here would add an entry for every sample a
// script begins or ends.
void Profiler_AddFramesFromFile(MonoString*) {}
void Profiler_BeginSample(MonoString*, MonoObject*) {}
void Profiler_BeginSampleOnly(MonoString*) {}
void Profiler_EndSample() {}

uint32_t Profiler_Zero()
{
    return 0;
}

int Profiler_GetRuntimeMemorySize(MonoObject*)
{
    return 0;
}

// The memory manager counts in 64 bits; the script value stops at the largest 32-bit signed
// total instead of wrapping negative.
uint32_t Saturated(size_t bytes)
{
    // The comparison is made in size_t, before narrowing. 2147483647 passes unchanged, while
    // 3221225472 (3 GiB) comes back as 2147483647.
    return bytes > size_t(INT32_MAX) ? uint32_t(INT32_MAX) : uint32_t(bytes);
}

uint32_t Profiler_GetTotalAllocatedMemory()
{
    return Saturated(GetMemoryManager().GetTotalAllocatedMemory());
}

uint32_t Profiler_GetTotalReservedMemory()
{
    return Saturated(GetMemoryManager().GetTotalReservedMemory());
}

uint32_t Profiler_GetTotalUnusedReservedMemory()
{
    // Each total is clamped on its own, so differences between the three stop being meaningful
    // once one reaches the limit.
    return Saturated(GetMemoryManager().GetTotalUnusedReservedMemory());
}

// Reproduction

void Reproduction_CaptureScreenshot()
{
    RaiseVeltoException("This method only works with internal development builds.");
}

// CrashReport

MonoArray* CrashReport_GetReports()
{
    const std::vector<std::string> names = ListCrashReports();
    // The array is sized from the list already taken, so the loop fills every slot; with no
    // reports the length is 0.
    MonoArray* array = NewScriptingArray(mono_get_string_class(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayStringElement(array, int(i), NewString(names[i]));
    return array;
}

// The outputs are managed locals of the caller: the text goes in through the write barrier.
void CrashReport_GetReportData(MonoString* id, double* secondsSinceEpoch, MonoString** text)
{
    double seconds = 0.0;
    std::string report;
    // The locals take the result first, so a failed read leaves both of the caller's outputs
    // untouched.
    if (!ReadCrashReport(ScriptingStringToStdString(id), seconds, report))
    {
        // Failure is reported on the console and not raised, as report is alive here and has a
        // destructor.
        ConsolePrintf("CrashReporter: failed to init crash report\n");
        return;
    }
    *secondsSinceEpoch = seconds;
    mono_gc_wbarrier_generic_store(text, reinterpret_cast<MonoObject*>(NewString(report)));
}

MonoBoolean CrashReport_RemoveReport(MonoString* id)
{
    return RemoveCrashReport(ScriptingStringToStdString(id)) ? 1 : 0;
}
} // namespace

// This stands in the same source file as the bodies because the unnamed namespace hides them from
// every other one.
VELTO_DEFINE_ICALL_GROUP(DeviceInfo)

// Test hooks over the same bodies.
uint32_t SaturatedScriptMemoryTotal(size_t bytes)
{
    // Saturated has internal linkage, so tests reach the clamp through this function.
    return Saturated(bytes);
}
