/*
 * Applies clears, fixed-function state and shader programs to the current graphics device. State
 * values arrive either as constants or as property ids to look up in a property sheet. While the
 * device records, the setters for blend, material, color and fog hand it the unresolved values
 * with the sheet; otherwise they resolve them here and pass plain numbers. Shader programs go
 * whole to a device that is not threadable; for a threadable one their parameter values are first
 * written into temporary buffers. Without a device every entry point returns with nothing done.
 */
#include "Runtime/gfx/GfxDevice.h"

#include <algorithm>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/SubProgram.h"

namespace
{
// Renderer types whose programs keep one variant per fog mode; other renderers use variant 0.
bool HasFogVariants(int renderer)
{
    return renderer == 0 || renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop ||
           renderer == kGfxRendererOpenGLES30;
}

// The parameters of the sub-program to draw with under the fog mode, prepared by the device when
// they are not yet. A fog variant the device could not make leaves its parameters empty; the
// program then draws with variant 0, so the values of variant 0 go with it.
GpuProgramParameters* PrepareVariantParams(GfxThreadableDevice& device, ShaderLab::SubProgram& program,
                                           int fogMode)
{
    GpuProgramParameters* params = program.GetParams(fogMode);
    // Preparing happens at most once per variant that becomes ready; later draws find it ready and
    // skip the device call.
    if (params != nullptr && !params->IsReady())
        device.PrepareProgramParameters(&program, fogMode);
    // The status is read after the prepare call above, so a variant that has just come out empty
    // is caught in the same draw. With fog mode 2, GetParams(2) being null or empty leads to
    // GetParams(0).
    if (fogMode != 0 && (params == nullptr || params->GetStatus() == GpuProgramParameters::kStatusEmpty))
    {
        params = program.GetParams(0);
        if (params != nullptr && !params->IsReady())
            device.PrepareProgramParameters(&program, 0);
    }
    // Still null when the program has no parameters for variant 0 either, so callers must check.
    return params;
}
} // namespace

// A property id of -1 marks a constant, and the sheet is then not touched. Any other id goes
// through the lookup; the result starts at 0, so a lookup that writes nothing yields 0.
float ResolveShaderStateValue(const ShaderStateValue& value, const ShaderLab::PropertySheet* props)
{
    if (value.propertyID == -1)
        return value.value;
    float result = 0.0f;
    const void* location = nullptr;
    GetGpuProgramValueLookups().getFloat(props, value.propertyID, result, location);
    return result;
}

// A property id for the whole color wins over the four components, which are then ignored. With an
// id of -1 each component is resolved on its own, so one color may mix constants and properties,
// such as a constant red of 0.5 beside an alpha read from the sheet.
Vector4f ResolveCombinerColor(const ShaderStateColor& color, const ShaderLab::PropertySheet* props)
{
    if (color.colorPropertyID != -1)
    {
        Vector4f result;
        const void* location = nullptr;
        GetGpuProgramValueLookups().getVector(props, color.colorPropertyID, result.GetPtr(), location);
        return result;
    }
    return Vector4f(ResolveShaderStateValue(color.components[0], props),
                    ResolveShaderStateValue(color.components[1], props),
                    ResolveShaderStateValue(color.components[2], props),
                    ResolveShaderStateValue(color.components[3], props));
}

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!GfxDeviceExists())
        return;
    GetGfxDevice().Clear(clearFlags, color, depth, stencil);
}

void SetBlendState(const DeviceBlendState* state, const ShaderStateValue& alphaRef,
                   const ShaderLab::PropertySheet* props)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // The recording takes the alpha reference with its property id, not a number fixed at this
    // moment, so this test has to come before the value is resolved.
    if (device.IsRecording())
    {
        device.RecordBlendState(state, alphaRef, props);
        return;
    }
    device.SetBlendState(state, ResolveShaderStateValue(alphaRef, props));
}

void SetMaterial(const ShaderStateColor& ambient, const ShaderStateColor& diffuse,
                 const ShaderStateColor& specular, const ShaderStateColor& emissive,
                 const ShaderStateValue& shininess, const ShaderLab::PropertySheet* props)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordMaterial(ambient, diffuse, specular, emissive, shininess, props);
        return;
    }
    const Vector4f a = ResolveCombinerColor(ambient, props);
    const Vector4f d = ResolveCombinerColor(diffuse, props);
    const Vector4f s = ResolveCombinerColor(specular, props);
    const Vector4f e = ResolveCombinerColor(emissive, props);
    device.SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(),
                       ResolveShaderStateValue(shininess, props));
}

void SetColor(const ShaderStateColor& color, const ShaderLab::PropertySheet* props)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordColor(color, props);
        return;
    }
    const Vector4f c = ResolveCombinerColor(color, props);
    device.SetColor(c.GetPtr());
}

void SetFog(int fogMode, const ShaderStateValue& fogStart, const ShaderStateValue& fogEnd,
            const ShaderStateValue& fogDensity, const ShaderStateColor& fogColor,
            const ShaderLab::PropertySheet* props)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordFog(fogMode, fogStart, fogEnd, fogDensity, fogColor, props);
        return;
    }
    // The mode is passed on as given, negative values included; it is SetShaders that reads a
    // negative mode as no fog.
    GfxFogParams fog;
    fog.mode = fogMode;
    const Vector4f color = ResolveCombinerColor(fogColor, props);
    for (int i = 0; i < 4; ++i)
        fog.color[i] = color[i];
    fog.start = ResolveShaderStateValue(fogStart, props);
    fog.end = ResolveShaderStateValue(fogEnd, props);
    fog.density = ResolveShaderStateValue(fogDensity, props);
    device.SetFog(fog);
}

// Binds one program per shader type; a null entry leaves that type without a program. The fog
// variant follows the mode the device holds during this call, so fog that is set afterwards does
// not change the variant chosen here.
void SetShaders(ShaderLab::SubProgram* programs[kShaderTypeCount], const ShaderLab::PropertySheet* props)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsThreadable())
    {
        device.SetShadersMainThread(programs, props);
        return;
    }

    // A device that reports itself threadable but is not of this type gets no programs at all.
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device);
    if (threadable == nullptr)
        return;

    // The variant of a program is its parameters for the fog mode in force; a negative (not set)
    // mode counts as no fog.
    const int fogMode = HasFogVariants(device.GetRenderer()) ? std::max(0, device.GetFogParams().mode) : 0;
    // All three arrays start as nulls, so a shader type that is skipped below reaches the device
    // as null in each of them.
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    uint8_t* buffers[kShaderTypeCount] = {};
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        ShaderLab::SubProgram* program = programs[type];
        if (program == nullptr)
            continue;
        gpuPrograms[type] = program->GetGpuProgram();
        GpuProgramParameters* variantParams = PrepareVariantParams(*threadable, *program, fogMode);
        params[type] = variantParams;
        // A program without parameter values still goes to the device, with a null buffer in its
        // slot.
        if (variantParams == nullptr || variantParams->GetValuesSize() <= 0)
            continue;
        // One buffer per shader type, sized by the chosen variant. Sizes can differ between
        // variants, so the buffer must be measured after the fallback to variant 0 has been
        // settled.
        buffers[type] = static_cast<uint8_t*>(MallocWithLabel(size_t(variantParams->GetValuesSize()), 16,
                                                              kMemTempAlloc, 0, __FILE__, __LINE__));
        if (buffers[type] != nullptr)
            variantParams->PrepareValues(props, buffers[type], buffers[type], nullptr, nullptr);
    }
    // C++ does not convert uint8_t** to const uint8_t**, so the pointers are copied into an array
    // of the const type. The original array keeps the writable pointers for freeing.
    const uint8_t* constBuffers[kShaderTypeCount];
    for (int type = 0; type < kShaderTypeCount; ++type)
        constBuffers[type] = buffers[type];
    threadable->SetShadersThreadable(gpuPrograms, params, constBuffers);
    // The buffers live only for the length of the call above; the device cannot keep pointers into
    // them. They are freed under the label they were allocated with.
    for (uint8_t* buffer : buffers)
    {
        if (buffer != nullptr)
            FreeWithLabel(buffer, kMemTempAlloc);
    }
}
} // namespace GraphicsHelper
