/*
 * Keeps two ordered filter lists for a camera and runs each as a chain of full-screen draws over
 * pooled textures. Prepare takes the camera's two textures, DoRender walks one list per call, and
 * the after-opaque run has to come first because its output can be the final run's source. While a
 * callback runs, s_Blit tells GetBlitSurfaces which source and destination the run uses. The blit
 * functions open a device frame if none is open, bind target and source, draw quads and put the
 * matrices back.
 */
#include "Runtime/camera/effects/ImageFilters.h"

#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture.h"

namespace
{
bool s_WarnedUnsupported = false;
// Instance ID of the shared copy material, looked up on each use; when the lookup gives null,
// BlitWithCopyShader makes a new one.
int s_CopyMaterialID = 0;
BlitTargetObserver s_BlitObserver = nullptr;

// What a run of the filters lends the blits: saved at the start of a run and restored at its end,
// so a filter may render a camera that runs filters of its own.
struct BlitState
{
    // True only while DoRender picks a filter's surfaces and runs its callback; the source's depth
    // is lent only in that window.
    bool insideCallback = false;
    RenderTexture* runSource = nullptr;
    RenderTexture* runDestination = nullptr;
};
BlitState s_Blit;

bool FiltersSupported()
{
    return gGraphicsCaps.npotRenderTextureSupport != kNPOTNone && RenderTexture::IsEnabled();
}

// A null behaviour or one without a game object gives -1 and so sorts ahead of index 0.
int ComponentOrder(Velto::Component* behaviour)
{
    Velto::GameObject* gameObject = behaviour != nullptr ? behaviour->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(behaviour) : -1;
}

// Finds the slot after the last entry whose order is not greater. With orders 0, 2, 5 and a new 2,
// at ends as 2 and the list becomes 0, 2, 2, 5.
void InsertInOrder(DynamicArray<ImageFilter>& list, const ImageFilter& filter)
{
    const int order = ComponentOrder(filter.behaviour);
    uint32_t at = 0;
    for (uint32_t i = 0; i < list.Size(); ++i)
        if (ComponentOrder(list[i].behaviour) <= order)
            at = i + 1;
    list.PushBack(filter);
    for (uint32_t i = list.Size() - 1; i > at; --i)
        list[i] = list[i - 1];
    list[at] = filter;
}

void RemoveFrom(DynamicArray<ImageFilter>& list, Velto::Component* behaviour, ImageFilterCallback callback)
{
    DynamicArray<ImageFilter> kept(kMemDynamicArray);
    for (const ImageFilter& filter : list)
        if (filter.behaviour != behaviour || filter.callback != callback)
            kept.PushBack(filter);
    list = kept;
}

bool Contains(const DynamicArray<ImageFilter>& list, const ImageFilter& filter)
{
    for (const ImageFilter& entry : list)
        if (entry.behaviour == filter.behaviour && entry.callback == filter.callback)
            return true;
    return false;
}

void ReleaseToPool(RenderTexture* texture)
{
    if (texture != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(texture);
}

// Device matrices saved for a blit and put back afterwards.
class MatrixSave
{
public:
    // The copies are taken at construction, so the object must exist before LoadFullScreenOrtho
    // and leave scope after the last quad.
    MatrixSave()
        : m_World(GetGfxDevice().GetWorldMatrix()), m_View(GetGfxDevice().GetViewMatrix()),
          m_Projection(GetGfxDevice().GetProjectionMatrix())
    {
    }
    ~MatrixSave()
    {
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(m_Projection.GetPtr());
        device.SetViewMatrix(m_View.GetPtr());
        device.SetWorldMatrix(m_World.GetPtr());
    }

private:
    Matrix4x4f m_World, m_View, m_Projection;
};

// Begins a device frame when none is open; false when the device cannot draw.
bool BeginBlitFrame(bool& began)
{
    GfxDevice& device = GetGfxDevice();
    began = false;
    // The frame belongs to an outer caller: began stays false, so the blit does not end it.
    if (device.IsInsideFrame())
        return true;
    device.BeginFrame();
    began = true;
    if (device.IsValidState())
        return true;
    device.EndFrame();
    began = false;
    return false;
}

// Asks about the target that is active now, so the blits call it before they bind their own.
bool ActiveTargetIsMultisampled()
{
    RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// "_MainTex", flip and the padded-texture scales of a blit source.
void BindSource(Texture* source, Velto::Material& material, bool& flipped, float& uScale, float& vScale)
{
    static const ShaderLab::FastPropertyName kMainTex("_MainTex");
    flipped = false;
    uScale = vScale = 1.0F;
    if (source == nullptr)
        return;
    if (material.HasProperty(kMainTex))
        material.SetTexture(kMainTex, source);
    flipped = source->GetTexelSizeY() < 0.0F;
    if (source->GetUsageMode() == 6)
    {
        // Limits the coordinates to the part that holds image data. For data 1000 wide in a
        // texture 1024 wide, uScale is about 0.977, so the quad's edge stops before the padding.
        uScale = float(source->GetDataWidth()) / float(source->GetGLWidth());
        vScale = float(source->GetDataHeight()) / float(source->GetGLHeight());
    }
}

// The flip comes before the scale, which keeps a flipped read inside the data: with vScale 0.75, v
// is 0.75 at y 0 and 0 at y 1.
void BlitQuad(bool flipped, float uScale, float vScale)
{
    GfxDevice& device = GetGfxDevice();
    const float corners[4][2] = {{0.0F, 0.0F}, {0.0F, 1.0F}, {1.0F, 1.0F}, {1.0F, 0.0F}};
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0F, 1.0F, 1.0F, 1.0F);
    for (const float* c : corners)
    {
        const float v = flipped ? 1.0F - c[1] : c[1];
        device.ImmediateTexCoordAll(c[0] * uScale, v * vScale, 0.0F);
        device.ImmediateVertex(c[0], c[1], 0.1F);
    }
    device.ImmediateEnd();
}
} // namespace

ImageFilters::ImageFilters()
    : m_AfterOpaque(kMemDynamicArray), m_Final(kMemDynamicArray), m_FirstTexture(nullptr),
      m_SecondTexture(nullptr), m_CurrentTexture(nullptr), m_Abandoned(false)
{
}

ImageFilters::~ImageFilters()
{
    ReleaseTextures();
}

void ImageFilters::AddFilter(const ImageFilter& filter)
{
    InsertInOrder(filter.afterOpaque ? m_AfterOpaque : m_Final, filter);
}

void ImageFilters::RemoveFilter(Velto::Component* behaviour, ImageFilterCallback callback)
{
    RemoveFrom(m_AfterOpaque, behaviour, callback);
    RemoveFrom(m_Final, behaviour, callback);
}

void ImageFilters::ReleaseTextures()
{
    if (GetGfxDeviceUnchecked() == nullptr)
        return;
    ReleaseToPool(m_FirstTexture);
    ReleaseToPool(m_SecondTexture);
    m_FirstTexture = m_SecondTexture = m_CurrentTexture = nullptr;
}

void ImageFilters::Prepare(bool needsIntermediate, bool usingHDR, int sampleCount)
{
    if (!HasFilters() && !needsIntermediate)
        return;
    if (!FiltersSupported())
    {
        if (!s_WarnedUnsupported)
        {
            s_WarnedUnsupported = true;
            VELTO_LOG_ERROR(
                "can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // A render that never reached its final pass (a camera destroyed by its own script) must not
    // keep its textures out of the pool.
    ReleaseToPool(m_FirstTexture);
    ReleaseToPool(m_SecondTexture);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    bool opaqueToLDR = false;
    for (const ImageFilter& filter : m_AfterOpaque)
        opaqueToLDR = opaqueToLDR || filter.transformsToLDR;
    // Only the first texture gets depth; GetBlitSurfaces lends it to the second when that is the
    // run's destination. The second is LDR as soon as one after-opaque filter converts, so an HDR
    // camera with such a filter gets one HDR and one LDR texture.
    m_FirstTexture = GetImageFilterTexture(true, usingHDR, linear, sampleCount);
    m_SecondTexture = GetImageFilterTexture(false, usingHDR && !opaqueToLDR, linear, sampleCount);
}

// Picks the second texture when the after-opaque run wrote there. The test mirrors the destination
// choice in DoRender, and the two must change together, or the final run reads a texture that was
// not filled.
RenderTexture* ImageFilters::GetSourceTexture(bool needsIntermediate, bool straight) const
{
    if (!m_AfterOpaque.Empty() && (!m_Final.Empty() || needsIntermediate) && (needsIntermediate || !straight))
        return m_SecondTexture;
    return m_FirstTexture;
}

void ImageFilters::DoRender(RenderTexture* finalDestination, bool needsIntermediate, bool afterOpaquePass,
                            bool straight, bool usingHDR)
{
    if (!FiltersSupported())
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    m_CurrentTexture = RenderTexture::GetActive();
    RenderTexture* source;
    RenderTexture* destination;
    if (afterOpaquePass)
    {
        source = m_FirstTexture;
        destination =
            (!m_Final.Empty() && !straight) || needsIntermediate ? m_SecondTexture : finalDestination;
    }
    else
    {
        source = GetSourceTexture(needsIntermediate, straight);
        destination = finalDestination;
    }

    const BlitState saved = s_Blit;
    s_Blit.insideCallback = false;
    s_Blit.runSource = source;
    s_Blit.runDestination = destination;
    // The callbacks may add or remove filters: the run walks a copy.
    const DynamicArray<ImageFilter> list(afterOpaquePass ? m_AfterOpaque : m_Final);

    // src is the next filter's input and spare the texture it may overwrite; they swap after each
    // filter. With three filters from S to D, the first allocates T and the draws go S to T, T to
    // S, S to D, so the run's source is overwritten on the way.
    RenderTexture* src = source;
    RenderTexture* spare = nullptr;
    bool hdr = usingHDR;
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        const ImageFilter& filter = list[i];
        const bool last = i + 1 == list.Size();
        RenderTexture* target;
        if (last)
        {
            target = destination;
        }
        else
        {
            // The switch to LDR is made only for a filter that is not the last, because the last
            // writes the given destination, whose format is already fixed.
            if (filter.transformsToLDR && hdr)
            {
                if (spare != nullptr)
                {
                    // An HDR spare is traded for an LDR one. If it was one of the camera's two
                    // textures, the member follows, so the release at the end returns the
                    // replacement and not a texture already given back.
                    RenderTexture* ldr = GetImageFilterTexture(false, false, linear, 1);
                    ReleaseToPool(spare);
                    if (spare == m_FirstTexture)
                        m_FirstTexture = ldr;
                    if (spare == m_SecondTexture)
                        m_SecondTexture = ldr;
                    spare = ldr;
                }
                hdr = false;
            }
            if (spare == nullptr)
                spare = GetImageFilterTexture(false, hdr, linear, 1);
            target = spare;
        }
        // Kept because the swap below overwrites spare; after the last filter this is the texture
        // that may still have to go back to the pool.
        RenderTexture* spareBefore = spare;

        // Set before GetBlitSurfaces, so that the surfaces discarded here are the ones the
        // callback gets when it binds target.
        s_Blit.insideCallback = true;
        RenderSurfaceHandle color = nullptr, depth = nullptr;
        GetBlitSurfaces(target, color, depth);
        GfxDevice& device = GetGfxDevice();
        if (color != nullptr && !color->backBuffer)
            device.DiscardContents(color);
        // Depth that belongs to the run's source is not discarded, since that would lose what was
        // rendered into it.
        const bool sourceDepth = source != nullptr && depth == source->GetDepthSurfaceHandle();
        if (depth != nullptr && !depth->backBuffer && !sourceDepth)
            device.DiscardContents(depth);
        // A filter that an earlier one disabled or destroyed passes its input through.
        const bool registered = Contains(afterOpaquePass ? m_AfterOpaque : m_Final, filter);
        if (registered && filter.callback != nullptr)
            filter.callback(filter.behaviour, src, target);
        s_Blit.insideCallback = false;
        // Leaves before the swap, so src and spare still name the textures in use and the clean-up
        // below can release them.
        if (m_Abandoned)
            break;
        if (!registered)
            BlitWithCopyShader(src, target);

        if (filter.transformsToLDR && usingHDR && !hdr)
        {
            // The HDR input is not read again: back to the pool at once.
            if (src != nullptr && src != target)
            {
                ReleaseToPool(src);
                if (src == m_FirstTexture)
                    m_FirstTexture = nullptr;
                if (src == m_SecondTexture)
                    m_SecondTexture = nullptr;
            }
            spare = nullptr;
        }
        else
        {
            spare = src;
            if (spare != nullptr)
                spare->FixTexelSizeSign(true);
        }
        // After the last filter src is no longer an input: it takes the older spare so that the
        // clean-up finds it.
        src = last ? spareBefore : target;
    }

    if (!afterOpaquePass && needsIntermediate && list.Empty())
    {
        // No final filter exists to move the intermediate image, so a plain copy brings it to the
        // destination.
        BlitWithCopyShader(source, finalDestination);
        m_CurrentTexture = finalDestination;
    }
    else if (!list.Empty())
    {
        m_CurrentTexture = destination;
    }

    // Releases only what the run took for itself; the camera's two textures are handled below. The
    // test of spare against src prevents releasing one texture twice.
    if (src != nullptr && src != m_FirstTexture && src != m_SecondTexture)
        ReleaseToPool(src);
    if (spare != nullptr && spare != src && spare != m_FirstTexture && spare != m_SecondTexture)
        ReleaseToPool(spare);

    // The after-opaque run keeps both textures, as the final run still reads one of them.
    if (!afterOpaquePass)
    {
        ReleaseToPool(m_FirstTexture);
        m_FirstTexture = nullptr;
        ReleaseToPool(m_SecondTexture);
        if (m_CurrentTexture == m_SecondTexture)
            m_CurrentTexture = nullptr;
        m_SecondTexture = nullptr;
    }
    s_Blit = saved;
}

// sRGB read and write is chosen only when linear is set and hdr is not; the other combinations are
// linear. The result is null when the pool gives none.
RenderTexture* GetImageFilterTexture(bool withDepth, bool hdr, bool linear, int sampleCount)
{
    GfxDevice& device = GetGfxDevice();
    const int format =
        hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(
        -1, -1, withDepth ? kDepthFormat24 : kDepthFormatNone, format, 0,
        linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear, sampleCount);
    if (texture != nullptr)
        texture->FixTexelSizeSign(true);
    return texture;
}

void SetBlitTargetObserver(BlitTargetObserver observer)
{
    s_BlitObserver = observer;
}

void GetBlitSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    if (texture == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return;
    }
    if (!texture->IsCreated())
        texture->Create();
    RenderTexture* source = s_Blit.runSource;
    // The sizes must match because colour and depth are bound together: a 1920x1080 destination
    // takes the depth of a 1920x1080 source, while a 960x540 one keeps its own.
    if (s_Blit.insideCallback && texture == s_Blit.runDestination && source != nullptr &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
    {
        if (!source->IsCreated())
            source->Create();
        color = texture->GetColorSurfaceHandle();
        depth = source->GetDepthSurfaceHandle();
        return;
    }
    color = texture->GetColorSurfaceHandle();
    depth = texture->GetDepthSurfaceHandle();
}

void SetBlitRenderTarget(RenderTexture* texture, uint32_t flags)
{
    if (s_BlitObserver != nullptr)
        s_BlitObserver(texture, flags);
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    GetBlitSurfaces(texture, color, depth);
    RenderTexture::SetActiveSurfaces(1, &color, depth, texture, 0, -1, flags);
    ApplySRGBWriteForTarget(texture);
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Velto::Material* material, int pass,
                      bool setTarget)
{
    if (material == nullptr)
        return;
    bool began = false;
    if (!BeginBlitFrame(began))
        return;
    // Read before SetBlitRenderTarget replaces the active target. A multisampled one forces the
    // binding even when setTarget is false.
    const bool msaa = ActiveTargetIsMultisampled();
    if (msaa || setTarget)
        SetBlitRenderTarget(destination, msaa ? 2u : 0u);
    bool flipped;
    float uScale, vScale;
    BindSource(source, *material, flipped, uScale, vScale);
    {
        MatrixSave save;
        LoadFullScreenOrtho(-1.0F, 100.0F);
        const int passCount = material->GetPassCount();
        if (pass == -1)
        {
            for (int i = 0; i < passCount; ++i)
            {
                material->SetPass(i, 0);
                BlitQuad(flipped, uScale, vScale);
            }
        }
        else if (pass >= 0 && pass < passCount)
        {
            material->SetPass(pass, 0);
            BlitQuad(flipped, uScale, vScale);
        }
        else
        {
            VELTO_LOG_ERROR("Invalid pass number for Graphics.Blit");
        }
    }
    if (began)
        GetGfxDevice().EndFrame();
}

void BlitWithCopyShader(Texture* source, RenderTexture* destination)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    Velto::Material* material = PPtr<Velto::Material>::FromInstanceID(s_CopyMaterialID);
    // A material whose shader went away (unloaded with its file) is made again once one is back.
    if (material != nullptr && material->GetShader() == nullptr && shader != nullptr)
    {
        // Done only when a shader is at hand; otherwise each copy would destroy a shaderless
        // material just to make another.
        DestroyObjectChecked(material);
        material = nullptr;
    }
    if (material == nullptr)
    {
        // Without the shader the copy material still exists and draws what a shaderless one draws.
        material = shader != nullptr ? Velto::Material::CreateMaterial(*shader, 13)
                                     : Velto::Material::CreateEmpty(kMemBaseObject, kLoadModeCreatedFromCode);
        if (material == nullptr)
            return;
        material->SetHideFlags(13);
        s_CopyMaterialID = material->GetInstanceID();
    }
    BlitWithMaterial(source, destination, material, -1, true);
}

// Draws one quad per pass with a texture coordinate set for each tap, so one draw can sample the
// source at several offsets. Unlike BlitWithMaterial it binds the destination on each call.
void BlitMultiTap(Texture* source, RenderTexture* destination, Velto::Material* material, int tapCount,
                  const Vector2f* taps)
{
    if (material == nullptr)
        return;
    bool began = false;
    if (!BeginBlitFrame(began))
        return;
    SetBlitRenderTarget(destination, ActiveTargetIsMultisampled() ? 2u : 0u);
    static const ShaderLab::FastPropertyName kMainTex("_MainTex");
    static const ShaderLab::FastPropertyName kBlurOffsets("_BlurOffsets");
    bool flipped = false;
    float texelW = 0.0F, texelH = 0.0F;
    if (source != nullptr)
    {
        if (material->HasProperty(kMainTex))
            material->SetTexture(kMainTex, source);
        flipped = source->GetTexelSizeY() < 0.0F;
        // Turns tap offsets from texels into texture coordinates: a tap of 1.5 on a source 512
        // wide moves u by about 0.0029.
        texelW = 1.0F / float(source->GetGLWidth());
        texelH = 1.0F / float(source->GetGLHeight());
    }
    {
        MatrixSave save;
        LoadFullScreenOrtho(-1.0F, 100.0F);
        GfxDevice& device = GetGfxDevice();
        const float corners[4][2] = {{0.0F, 0.0F}, {0.0F, 1.0F}, {1.0F, 1.0F}, {1.0F, 0.0F}};
        const int passCount = material->GetPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const Vector2f first = tapCount > 0 ? taps[0] : Vector2f(0.0F, 0.0F);
            // The first tap goes in x and y, 0 without taps, and the flip in the last component.
            // It is set before SetPass so that the pass is applied with this value.
            material->SetColor(kBlurOffsets, ColorRGBAf(first.x, first.y, 0.0F, flipped ? 1.0F : 0.0F));
            material->SetPass(pass, 0);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const float* c : corners)
            {
                const float v = flipped ? 1.0F - c[1] : c[1];
                for (int tap = 0; tap < tapCount; ++tap)
                {
                    // v already runs backwards for a flipped source, so the vertical offset is
                    // negated too; otherwise the tap would land on the opposite side of the pixel.
                    const float tapY = flipped ? -taps[tap].y : taps[tap].y;
                    device.ImmediateTexCoord(tap, c[0] + taps[tap].x * texelW, v + tapY * texelH, 0.0F);
                }
                device.ImmediateVertex(c[0], c[1], 0.1F);
            }
            device.ImmediateEnd();
        }
    }
    if (began)
        GetGfxDevice().EndFrame();
}
