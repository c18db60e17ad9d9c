/*
 * Decides how the lights touching an object reach its shaders, and uploads the result.
 * ComputeLightImportance ranks the lights; BuildForwardLightsBlock then splits them into one main
 * light, per-pixel lights, per-vertex lights and spherical harmonics, which also collect ambient
 * and probe light. SetupObjectLightShaderParams later reads that block, while the vertex-lit path
 * has its own shorter list and setup. Blocks and lists hold pointers into the ActiveLights array,
 * so that array must stay unchanged for as long as they are used.
 */
#include "Runtime/camera/lighting/LightSelection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightProbes.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/BuiltinShaderParams.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/textures/LightmapSettings.h"

namespace
{
// Indexed by render mode and added to the importance. The gap of 1000 keeps biased lights apart
// from the others while ordinary importances stay well below it; the fades in
// BuildForwardLightsBlock use the same 1000 to recognise a jump between modes.
const float kRenderModeBias[kLightRenderModeCount] = {0.0F, 1000.0F, -1000.0F};

float Luminance(const ColorRGBAf& c)
{
    return 0.3F * c.r + 0.59F * c.g + 0.11F * c.b;
}

// Converts only when rendering in linear space; in gamma space the colour passes through
// unchanged.
ColorRGBAf ActiveSpaceColor(const ColorRGBAf& color)
{
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(color) : color;
}

// Expects a unit vector or zero. Zero, which AddLightToSH passes for a light at the object's
// centre, clears all the linear terms and leaves only out[0] = 0.282 and out[6] = -0.315.
void SHBasis(const Vector3f& d, float out[9])
{
    out[0] = 0.2820948F;
    out[1] = -0.4886025F * d.y;
    out[2] = 0.4886025F * d.z;
    out[3] = -0.4886025F * d.x;
    out[4] = 1.092548F * d.x * d.y;
    out[5] = -1.092548F * d.y * d.z;
    out[6] = 0.9461747F * (d.z * d.z - 1.0F / 3.0F);
    out[7] = -1.092548F * d.x * d.z;
    out[8] = 0.5462742F * (d.x * d.x - d.y * d.y);
}

float Clamp01(float value)
{
    return value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value);
}

int VertexLightOnKeyword()
{
    static const int s_Index = GetShaderKeywordIndex("VERTEXLIGHT_ON");
    return s_Index;
}

// Null when there are no lightmap settings, no probes, or an object of another class, so callers
// need just one test.
LightProbes* SceneLightProbes()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? dynamic_cast<LightProbes*>(settings->GetLightProbes()) : nullptr;
}
} // namespace

// Is 1 at the light itself and falls with the squared distance, without a cut-off at the range.
float LightAttenuation(const Light& light, float squaredDistance)
{
    return 1.0F / (1.0F + ComputeQuadraticAttenuation(light.GetRange()) * squaredDistance);
}

// Each entry keeps its index into the active set, so a ranked position can be mapped back to its
// light after sorting.
void ComputeLightImportance(DynamicArray<LightImportance>& out, const int* indices, int count,
                            const ActiveLights& lights, const Vector3f& center)
{
    out.Clear();
    out.Reserve(uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        const ActiveLight& active = lights.lights[uint32_t(indices[i])];
        const Light& light = *active.light;
        float importance = light.GetIntensity() * Luminance(light.GetColor());
        if (light.GetType() == kLightDirectional)
        {
            // A directional light has no distance falloff, and casting shadows raises it further:
            // white at intensity 2 scores 2, or 32 with shadows.
            if (light.GetShadows() != 0)
                importance *= 16.0F;
        }
        else
            importance *= LightAttenuation(light, SqrMagnitude(light.GetWorldPosition() - center));
        const int mode = light.GetRenderMode();
        importance += mode >= 0 && mode < kLightRenderModeCount ? kRenderModeBias[mode] : 0.0F;
        out.PushBack(LightImportance{indices[i], importance});
    }
    // The stable sort keeps lights of equal importance in their incoming order, so ties do not
    // change the split between otherwise equal inputs.
    std::stable_sort(out.begin(), out.end(),
                     [](const LightImportance& a, const LightImportance& b)
                     { return a.importance > b.importance; });
}

// Adds one light to 27 floats laid out as red, green, blue for each of nine coefficients. It
// accumulates, so sh must be initialised first; weight lets a caller add only part of a light.
void AddLightToSH(const VisibleNode& node, const Light& light, float* sh, float weight)
{
    Vector3f direction;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        direction = -light.GetWorldForward();
    else
    {
        const Vector3f v = light.GetWorldPosition() - node.transformInfo.worldAABB.m_Center;
        const float length = Magnitude(v);
        direction = length > 0.00001F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
        const float invScale = node.transformInfo.invScale != 0.0F ? node.transformInfo.invScale : 1.0F;
        // s is the object's bounding radius in world units: a local extent of length 1.5 with
        // invScale 0.5 gives 3.
        const float s = Magnitude(node.transformInfo.localAABB.m_Extent) / invScale;
        const float range2 = light.GetRange() * light.GetRange();
        // An object larger than the light's range gets only a share of it: s = 20 with range 10
        // scales the intensity by 100/400 = 0.25.
        if (s * s > range2)
            intensity *= range2 / (s * s);
        // Using at least the object's radius as distance stops a light near or inside a big object
        // from lighting all of it at full strength.
        intensity *= LightAttenuation(light, std::max(length * length, s * s));
    }
    const ColorRGBAf color = ActiveSpaceColor(light.GetColor());
    const float k = intensity * 2.0F * weight * 2.956793F;
    const float rgb[3] = {color.r * k, color.g * k, color.b * k};
    float basis[9];
    SHBasis(direction, basis);
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
            sh[i * 3 + c] += rgb[c] * basis[i];
}

// Appends a ForwardLightsBlock followed by its pixel light pointers and then its vertex light
// pointers. The result is a byte offset rather than a pointer, because later appends may move the
// buffer.
uint32_t BuildForwardLightsBlock(DynamicArray<uint8_t>& buffer, const int* indices, int count,
                                 const ActiveLights& lights, const VisibleNode& node,
                                 const ForwardLightsSettings& settings)
{
    int considered = count;
    // The active set lists off-screen lights last and the indices follow set order, so the first
    // off-screen light ends the useful part. Indices for three visible lights and two off-screen
    // ones give considered = 3.
    if (!settings.vertexLitFallback)
        for (int i = 0; i < count; ++i)
            if (lights.lights[uint32_t(indices[i])].offScreen)
            {
                considered = i;
                break;
            }
    DynamicArray<LightImportance> ranked(kMemTempAlloc);
    ComputeLightImportance(ranked, indices, considered, lights, node.transformInfo.worldAABB.m_Center);

    ForwardLightsBlock block;
    std::memset(block.sh, 0, sizeof(block.sh));
    block.mainLight = nullptr;
    block.pixelLightCount = block.vertexLightCount = 0;
    block.lastPixelLightFade = block.lastVertexLightFade = 1.0F;
    const ActiveLight* pixel[kMaxSupportedVertexLights * 8];
    // The extra slot lets a fading pixel light be inserted at the front before the list is cut
    // back to its limit.
    const ActiveLight* vertex[kMaxForwardVertexLights + 1];
    int pixelCount = 0, vertexCount = 0;
    auto activeAt = [&](int position) { return &lights.lights[uint32_t(ranked[uint32_t(position)].index)]; };

    // The fallback stores just the highest ranked lights as vertex lights; the main light stays
    // null and the harmonics stay zero.
    if (settings.vertexLitFallback)
    {
        const int n = std::min(std::min(int(kMaxSupportedVertexLights), 8), considered);
        block.vertexLightCount = n;
        const uint32_t offset = buffer.Size();
        buffer.ResizeFill(offset + sizeof(block) + sizeof(ActiveLight*) * uint32_t(n), 0);
        std::memcpy(buffer.Data() + offset, &block, sizeof(block));
        for (int i = 0; i < n; ++i)
        {
            const ActiveLight* light = activeAt(i);
            std::memcpy(buffer.Data() + offset + sizeof(block) + sizeof(ActiveLight*) * uint32_t(i), &light,
                        sizeof(light));
        }
        return offset;
    }

    // The main light sits first in the active set. It is taken from there and not from the
    // object's indices, so its layer has to be tested here.
    if (lights.hasMainLight && !lights.lights.Empty())
    {
        const ActiveLight& main = lights.lights[0];
        if ((main.cullingMask & settings.layerMask) != 0 && !main.hasCookie &&
            !(settings.usesLightProbes && !settings.dualLightmaps && main.lightmappingMode == 1))
            block.mainLight = &main;
    }
    // 3.544908 is twice the square root of pi, the factor SetSHShaderParams divides out again, so
    // an ambient red of 0.2 arrives as 0.2. This assigns, so it must come before any light is
    // added.
    block.sh[0] = settings.ambient.r * 3.544908F;
    block.sh[1] = settings.ambient.g * 3.544908F;
    block.sh[2] = settings.ambient.b * 3.544908F;

    const int budget = settings.pixelLightBudget;
    int boundary = -1;
    const int maxPixel = int(sizeof(pixel) / sizeof(pixel[0]));
    for (int j = 0; j < considered; ++j)
    {
        const ActiveLight* active = activeAt(j);
        // g marks a light with lightmappingMode 0 on a lightmapped object. Such a light is not
        // absorbed by the main slot in the next two tests and goes on to the pixel test.
        const bool g = settings.lightmapped && active->lightmappingMode == 0;
        const int mode = active->renderMode;
        if (lights.hasMainLight && active == &lights.lights[0] && block.mainLight != nullptr && !g)
            continue;
        // Without a main light, the most important suitable directional light takes the slot. It
        // uses up none of the pixel budget.
        if (block.mainLight == nullptr && active->lightType == kLightDirectional &&
            mode != kLightRenderModeNotImportant && !active->hasCookie && !g)
        {
            block.mainLight = active;
            continue;
        }
        // Important lights ignore the budget but still count towards it: with a budget of 2, three
        // important lights all become pixel lights and no other light does.
        if ((mode == kLightRenderModeImportant ||
             (mode != kLightRenderModeNotImportant && pixelCount < budget)) &&
            !settings.noPixelLights && pixelCount < maxPixel)
        {
            pixel[pixelCount++] = active;
            // Remembers the ranked position that took the last budget slot, the light next in line
            // to lose it. An important light cannot lose its slot, so it sets no boundary.
            if (pixelCount == budget && mode != kLightRenderModeImportant)
                boundary = j;
            continue;
        }
        if (settings.lightmapped)
            continue;
        // Directional lights and those beyond the vertex limit are folded into the harmonics,
        // which cost the same for any number of lights.
        if (active->lightType == kLightDirectional || vertexCount >= kMaxForwardVertexLights)
            AddLightToSH(node, *active->light, block.sh, 1.0F);
        else
            vertex[vertexCount++] = active;
    }

    auto importanceAt = [&](int position) { return ranked[uint32_t(position)].importance; };
    int vertexBoundaryCount = vertexCount;
    // The fade compares the boundary light with both ranked neighbours, so it needs one on each
    // side. Importances 5, 3, 1 give about 2/4 = 0.5. The fade reaches 0 as the light draws level
    // with its successor, so the two can swap places without a visible pop.
    if (boundary >= 1 && boundary < considered - 1)
    {
        const float span = importanceAt(boundary - 1) - importanceAt(boundary + 1);
        if (span < 1000.0F)
        {
            const float fade =
                Clamp01((importanceAt(boundary) - importanceAt(boundary + 1)) / (span + 0.001F));
            block.lastPixelLightFade = fade;
            if (!settings.lightmapped)
            {
                const ActiveLight* active = activeAt(boundary);
                // What the pixel pass loses, 1 - fade, is returned as harmonics for a directional
                // light, or as a vertex light otherwise.
                if (active->lightType == kLightDirectional)
                    AddLightToSH(node, *active->light, block.sh, 1.0F - fade);
                else
                {
                    // The light must land in slot 0, where SetupObjectLightShaderParams applies 1
                    // - lastPixelLightFade.
                    for (int i = vertexCount; i > 0; --i)
                        vertex[i] = vertex[i - 1];
                    vertex[0] = active;
                    ++vertexCount;
                    // If the list was already full, its last light drops out, and the count of
                    // original vertex lights shrinks with it.
                    if (vertexCount > kMaxForwardVertexLights)
                    {
                        vertexCount = kMaxForwardVertexLights;
                        --vertexBoundaryCount;
                    }
                }
            }
        }
    }
    if (vertexCount > 0)
    {
        block.lastVertexLightFade = 1.0F;
        const int k = pixelCount + vertexBoundaryCount - 1;
        // The last vertex light fades by the same neighbour rule; without a neighbour on both
        // sides the fade stays 1.
        if (k >= 1 && k < considered - 1)
        {
            const float span = importanceAt(k - 1) - importanceAt(k + 1);
            if (span < 1000.0F)
                block.lastVertexLightFade =
                    Clamp01((importanceAt(k) - importanceAt(k + 1)) / (span + 0.001F));
        }
    }

    if (settings.usesLightProbes)
        if (LightProbes* probes = SceneLightProbes())
        {
            Renderer* renderer = node.renderer->GetRendererComponent();
            const Vector3f center = node.transformInfo.worldAABB.m_Center;
            const Vector3f position =
                renderer != nullptr ? renderer->GetLightProbeInterpolationPosition(center) : center;
            float sampled[kSHFloatCount];
            float weights[4];
            // -1 makes the lookup start from the cell the renderer remembers. The lookup writes 27
            // floats, so sampled must hold at least that many.
            int cell = -1;
            float t = 0.0F;
            probes->GetInterpolatedLightProbe(position, renderer, sampled, cell, weights, t);
            for (int i = 0; i < kSHFloatCount; ++i)
                block.sh[i] += sampled[i];
        }

    block.pixelLightCount = pixelCount;
    block.vertexLightCount = vertexCount;
    // The block is copied only now, when its counts, fades and harmonics are final.
    const uint32_t offset = buffer.Size();
    const uint32_t lightCount = uint32_t(pixelCount + vertexCount);
    buffer.ResizeFill(offset + sizeof(block) + sizeof(ActiveLight*) * lightCount, 0);
    std::memcpy(buffer.Data() + offset, &block, sizeof(block));
    uint8_t* out = buffer.Data() + offset + sizeof(block);
    std::memcpy(out, pixel, sizeof(ActiveLight*) * uint32_t(pixelCount));
    std::memcpy(out + sizeof(ActiveLight*) * uint32_t(pixelCount), vertex,
                sizeof(ActiveLight*) * uint32_t(vertexCount));
    return offset;
}

// The returned offset is that of the count word; the lights, most important first, start one
// element later.
uint32_t BuildVertexLitLightList(DynamicArray<const ActiveLight*>& buffer, const int* indices, int count,
                                 const ActiveLights& lights, const VisibleNode& node)
{
    DynamicArray<LightImportance> ranked(kMemTempAlloc);
    ComputeLightImportance(ranked, indices, count, lights, node.transformInfo.worldAABB.m_Center);
    const int n = std::min(int(kMaxSupportedVertexLights), count);
    const uint32_t offset = buffer.Size();
    // The count travels as a pointer-sized word in front of the list.
    buffer.PushBack(reinterpret_cast<const ActiveLight*>(uintptr_t(n)));
    for (int i = 0; i < n; ++i)
        buffer.PushBack(&lights.lights[uint32_t(ranked[uint32_t(i)].index)]);
    return offset;
}

// Turns the coefficients into the vectors for a shader's quadratic polynomial in the normal. The
// vectors for red, green and blue are addressed by adding c, so their parameter ids must be
// consecutive.
void SetSHShaderParams(const float* sh, BuiltinShaderParamValues& params)
{
    const float a = std::sqrt(3.14159265358979F);
    const float c1 = std::sqrt(3.0F) / (3.0F * a);
    const float b = std::sqrt(5.0F) / (16.0F * a);
    const float d = std::sqrt(15.0F) / (8.0F * a);
    for (int c = 0; c < 3; ++c)
    {
        auto at = [&](int i) { return sh[i * 3 + c]; };
        // The minus signs cancel those of SHBasis. The -b share of coefficient 6 in w pairs with
        // 3b in the next vector to form b(3z^2 - 1).
        params.SetVectorParam(ShaderLab::kShaderVecSHAr + c,
                              Vector4f(-c1 * at(3), -c1 * at(1), c1 * at(2), at(0) / (2.0F * a) - b * at(6)));
        params.SetVectorParam(ShaderLab::kShaderVecSHBr + c,
                              Vector4f(d * at(4), -d * at(5), 3.0F * b * at(6), -d * at(7)));
    }
    params.SetVectorParam(
        ShaderLab::kShaderVecSHC,
        Vector4f(d / 2.0F * sh[8 * 3 + 0], d / 2.0F * sh[8 * 3 + 1], d / 2.0F * sh[8 * 3 + 2], 1.0F));
}

// Parameters and keywords are device-wide and outlast the object, so each call sets or clears the
// vertex light keyword instead of relying on the previous state.
void SetupObjectLightShaderParams(const ForwardLightsBlock& block)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    SetSHShaderParams(block.sh, params);
    const int n = std::min(block.vertexLightCount, int(kMaxForwardVertexLights));
    if (n > 0)
    {
        // Unused slots keep a black colour and a harmless attenuation of 1, so the shader can
        // evaluate every slot.
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
        const ActiveLight* const* vertexLights = block.GetLights() + block.pixelLightCount;
        for (int i = 0; i < kMaxForwardVertexLights; ++i)
        {
            Vector4f color(0.0F, 0.0F, 0.0F, 0.0F);
            if (i < n)
            {
                const Light& light = *vertexLights[i]->light;
                float scale = 2.0F * light.GetIntensity();
                // An inserted boundary light carries the share its pixel pass gave up: a pixel
                // fade of 0.7 leaves 0.3 here. If slot 0 is also the last one, this branch takes
                // precedence over the vertex fade.
                if (i == 0 && block.lastPixelLightFade != 1.0F)
                    scale *= 1.0F - block.lastPixelLightFade;
                else if (i == n - 1)
                    scale *= block.lastVertexLightFade;
                const Vector3f p = light.GetWorldPosition();
                x[i] = p.x, y[i] = p.y, z[i] = p.z;
                atten[i] = ComputeQuadraticAttenuation(light.GetRange());
                const ColorRGBAf c = ActiveSpaceColor(light.GetColor());
                color = Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale);
            }
            params.SetVectorParam(ShaderLab::kShaderVecLight0Diffuse + i, color);
        }
        // Positions are stored by axis, one vector holding the x of every slot, so a shader can
        // process the lights together.
        params.SetVectorParam(ShaderLab::kShaderVec4LightPosX0, Vector4f(x[0], x[1], x[2], x[3]));
        params.SetVectorParam(ShaderLab::kShaderVec4LightPosY0, Vector4f(y[0], y[1], y[2], y[3]));
        params.SetVectorParam(ShaderLab::kShaderVec4LightPosZ0, Vector4f(z[0], z[1], z[2], z[3]));
        params.SetVectorParam(ShaderLab::kShaderVec4LightAtten0,
                              Vector4f(atten[0], atten[1], atten[2], atten[3]));
        GlobalShaderKeywords.Enable(VertexLightOnKeyword());
    }
    else
        GlobalShaderKeywords.Disable(VertexLightOnKeyword());

    if (block.mainLight == nullptr)
    {
        // A black colour is enough to cancel the main light; its direction, matrix and keyword are
        // left as they were.
        params.SetVectorParam(ShaderLab::kShaderVecLightColor0, Vector4f(0.0F, 0.0F, 0.0F, 0.0F));
        return;
    }
    const Light& main = *block.mainLight->light;
    const Vector3f forward = main.GetWorldForward();
    // Points towards the light; w = 0 marks a direction rather than a position.
    params.SetVectorParam(ShaderLab::kShaderVecWorldSpaceLightPos0,
                          Vector4f(-forward.x, -forward.y, -forward.z, 0.0F));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    main.ComputeLightMatrix(main.GetWorldToLightMatrix(), matrix);
    params.SetMatrixParam(ShaderLab::kShaderMatLightMatrix, matrix);
    main.SetLightKeyword();
    main.SetLightColorAndTexture(1.0F);
}

// Expects the list in order of importance, since lights beyond the supported number are cut from
// its end.
void SetupVertexLitLights(int count, const ActiveLight* const* lights)
{
    GfxDevice& device = GetGfxDevice();
    const int n = std::min(int(kMaxSupportedVertexLights), count);
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->fade);
    device.DisableLights(n);
}

void SetupVertexLightsFromScript(Light* const* lights, int count)
{
    GfxDevice& device = GetGfxDevice();
    ColorRGBAf ambient(0.0F, 0.0F, 0.0F, 1.0F);
    if (RenderSettings* settings = GetRenderSettings())
        ambient = ActiveSpaceColor(settings->GetAmbientLight());
    const float values[4] = {ambient.r * 0.5F, ambient.g * 0.5F, ambient.b * 0.5F, ambient.a};
    device.SetAmbient(values);
    // index counts filled slots, so null entries leave no gap: a light, null and another light
    // fill slots 0 and 1, and DisableLights gets 2.
    int index = 0;
    for (int i = 0; i < count && index < kMaxSupportedVertexLights; ++i)
        if (lights[i] != nullptr)
            lights[i]->SetupVertexLight(index++, 1.0F);
    device.DisableLights(index);
}

// Scales a rectangle in viewport units to pixels. With a viewport 800 wide at x = 100, x 0.25 and
// width 0.5 become 300 and 400, or 200 and 400 when the offset is ignored.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool ignoreViewportOffset,
                         GfxDevice& device)
{
    Rectf pixels(lightRect.x * viewport.width, lightRect.y * viewport.height,
                 lightRect.width * viewport.width, lightRect.height * viewport.height);
    if (!ignoreViewportOffset)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    // Rounding comes first because the flip for the device's vertical direction works on whole
    // pixels.
    RectInt rect = RoundRectToPixels(pixels);
    FlipScreenRectForDevice(device, int(GetScreenHeightForDevice()), rect);
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
}

void SetOrDisableScissor(int enable, const int rect[4], GfxDevice& device)
{
    // Only the value 1 enables the scissor; any other value turns it off, and rect is then not
    // read.
    if (enable == 1)
        device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        device.DisableScissor();
}
