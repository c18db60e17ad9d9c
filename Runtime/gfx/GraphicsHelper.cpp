#include "Runtime/gfx/GfxDevice.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/shaders/shaderlab/FastPropertyName.h"

namespace
{
// Values of ordinary (non built-in) properties live in the property sheets, which answer them by
// id; until a sheet is consulted such a property reads as not found: 0 and (0, 0, 0, 0).
float LookupSheetFloat(const ShaderLab::PropertySheet*, int)
{
    return 0.0f;
}

Vector4f LookupSheetVector(const ShaderLab::PropertySheet*, int)
{
    return Vector4f();
}

float ResolveFloat(const GfxDevice& device, const ShaderStateValue& value,
                   const ShaderLab::PropertySheet* props)
{
    if (value.propertyID == -1)
        return value.value;
    ShaderLab::FastPropertyName name;
    name.index = value.propertyID;
    if (name.IsBuiltinVector())
        return device.GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex()).x;
    if (name.IsBuiltin())
        return 0.0f; // matrices and textures have no float value
    return LookupSheetFloat(props, value.propertyID);
}

Vector4f ResolveVector(const GfxDevice& device, int propertyID, const ShaderLab::PropertySheet* props)
{
    ShaderLab::FastPropertyName name;
    name.index = propertyID;
    if (name.IsBuiltinVector())
        return device.GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex());
    if (name.IsBuiltin())
        return Vector4f();
    return LookupSheetVector(props, propertyID);
}

Vector4f ResolveColor(const GfxDevice& device, const ShaderStateColor& color,
                      const ShaderLab::PropertySheet* props)
{
    if (color.colorPropertyID != -1)
        return ResolveVector(device, color.colorPropertyID, props);
    return Vector4f(
        ResolveFloat(device, color.components[0], props), ResolveFloat(device, color.components[1], props),
        ResolveFloat(device, color.components[2], props), ResolveFloat(device, color.components[3], props));
}
} // namespace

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
    if (device.IsRecording())
    {
        device.RecordBlendState(state, alphaRef, props);
        return;
    }
    device.SetBlendState(state, ResolveFloat(device, alphaRef, props));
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
    const Vector4f a = ResolveColor(device, ambient, props);
    const Vector4f d = ResolveColor(device, diffuse, props);
    const Vector4f s = ResolveColor(device, specular, props);
    const Vector4f e = ResolveColor(device, emissive, props);
    device.SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(),
                       ResolveFloat(device, shininess, props));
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
    const Vector4f c = ResolveColor(device, color, props);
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
    GfxFogParams fog;
    fog.mode = fogMode;
    const Vector4f color = ResolveColor(device, fogColor, props);
    for (int i = 0; i < 4; ++i)
        fog.color[i] = color[i];
    fog.start = ResolveFloat(device, fogStart, props);
    fog.end = ResolveFloat(device, fogEnd, props);
    fog.density = ResolveFloat(device, fogDensity, props);
    device.SetFog(fog);
}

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

    // A threadable device takes the programs already resolved. Program variants come with the
    // shader programs; until they exist only the fixed-function case (no programs) can arise.
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        if (programs[type] != nullptr)
        {
            LogMessage("GraphicsHelper::SetShaders: GPU program variants cannot be resolved yet", 0, "",
                       __LINE__, 1);
            return;
        }
    }
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device);
    if (threadable != nullptr)
        threadable->SetShadersThreadable(gpuPrograms, params, buffers);
}
} // namespace GraphicsHelper
