/*
 * Manages the device surfaces behind a render texture: color, depth and, for multisampling with an
 * explicit resolve, a second color surface to sample from. The setters edit a description that is
 * largely frozen while surfaces exist; Create checks it against the device's capabilities,
 * allocates the surfaces and adds their size to a shared total, which DestroySurfaces reduces
 * again. SetActive creates a texture on first use and passes its surfaces to SetActiveSurfaces,
 * which resolves the multisampled target being left, binds the new one and sets viewport and
 * projection. OnLoaded enters the object in a shared list, through which ReleaseAll reaches the
 * loaded textures.
 */
#include "Runtime/textures/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
// Bytes per pixel, indexed by the color format number, so the order must follow the format enum. A
// format added without an entry here would count as 0 bytes.
const int kRenderTextureFormatBytes[] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
const int kDepthFormatBytes[] = {0, 2, 4};

bool s_RenderTexturesEnabled = true;
// Sum of the m_AccountedMemory values of the textures that hold surfaces now; Create adds and
// DestroySurfaces subtracts.
int64_t s_AccountedMemory = 0;
int s_GrabCount = 0;

// Every render texture after its OnLoaded, in the order they joined.
std::vector<RenderTexture*>& AllRenderTextures()
{
    static std::vector<RenderTexture*> s_List;
    return s_List;
}

bool IsPowerOfTwoSize(int value)
{
    // A power of two has a single set bit, so clearing the lowest set bit leaves 0: 64 & 63 is 0,
    // while 96 & 95 is 64. The first test keeps 0 and negative values out.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsValidAntiAliasing(int samples)
{
    return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}

// Both OpenGL ES devices leave the projection alone for render textures: GL's texture origin is
// already the bottom row.
bool DeviceNeverInvertsProjection(const GfxDevice& device)
{
    const int renderer = device.GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop ||
           renderer == kGfxRendererOpenGLES30;
}

// Without an automatic resolve a multisampled texture needs two color surfaces, one to draw into
// and one that carries the texture id for sampling.
bool NeedsExplicitResolve()
{
    return !gGraphicsCaps.hasMultiSampleAutoResolve;
}

void DefaultWindowRect(int outRect[4])
{
    // The rectangle stays empty when there is no device or no back buffer yet.
    outRect[0] = outRect[1] = 0;
    outRect[2] = outRect[3] = 0;
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        if (RenderSurfaceHandle backBuffer = device->GetBackBufferColorSurface())
        {
            outRect[2] = backBuffer->width;
            outRect[3] = backBuffer->height;
        }
}

bool NoCurrentCamera(int outRect[4])
{
    outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0;
    return false;
}

// In force until other hooks are installed and again after null is passed, so s_ContextHooks
// always points at a table.
const RenderTargetContextHooks kDefaultContextHooks = {&DefaultWindowRect, &NoCurrentCamera};
const RenderTargetContextHooks* s_ContextHooks = &kDefaultContextHooks;

void ReportSetterRefusal(const char* message, const Object* texture)
{
    ReportTextureError(message, texture);
}
} // namespace

// Shared guard of the setters: true means the caller must leave its value alone, because the
// existing surfaces were allocated from the current description and would no longer match it.
bool RenderTexture::RefusedOnceCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    ReportSetterRefusal(message, this);
    return true;
}

int GetRenderTextureFormatBytes(int format)
{
    const int count = int(sizeof(kRenderTextureFormatBytes) / sizeof(kRenderTextureFormatBytes[0]));
    // A number outside the table, such as one from a damaged file, gives 0 instead of reading past
    // the array.
    return format >= 0 && format < count ? kRenderTextureFormatBytes[format] : 0;
}

bool IsDepthRenderTextureFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHalfOrDepthRenderTextureFormat(int format)
{
    return IsDepthRenderTextureFormat(format) || format == kRTFormatRGBAHalf || format == kRTFormatRGHalf ||
           format == kRTFormatRHalf;
}

void SetRenderTargetContextHooks(const RenderTargetContextHooks* hooks)
{
    // Only the pointer is kept, so the caller's table must live for as long as it is installed.
    s_ContextHooks = hooks ? hooks : &kDefaultContextHooks;
}

const RenderTargetContextHooks& GetRenderTargetContextHooks()
{
    return *s_ContextHooks;
}

void ApplySRGBWriteForTarget(RenderTexture* texture)
{
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Outside linear color space the conversion is off for every target. In linear space the back
    // buffer gets it, and a texture gets it only if it is marked sRGB.
    GetGfxDevice().SetSRGBWrite(linear && (texture == nullptr || texture->GetSRGBReadWrite()));
}

// ---------------------------------------------------------------------------------------------
// Lifetime

RenderTexture::RenderTexture(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1),
      m_ColorFormat(kRTFormatRGBA32), m_DepthFormat(kDepthFormat24), m_Dimension(kTextureDimension2D),
      m_MipMap(false), m_GenerateMips(true), m_SRGB(false), m_EnableRandomWrite(false),
      m_CreatedFromScript(false), m_DepthOption(false), m_FlipWhenActive(true), m_DepthTextureUsed(false),
      m_DepthTexID(0), m_ColorHandle(nullptr), m_ResolvedColorHandle(nullptr), m_DepthHandle(nullptr),
      m_AccountedMemory(0), m_InList(false)
{
    m_TextureSettings.m_WrapMode = 1;
    // The depth texture's id is reserved here, long before Create decides whether the depth
    // surface will use it. It stays 0 when there is no device, and the destructor then has nothing
    // to give back.
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        m_DepthTexID = TextureID(device->AllocateTextureId());
}

RenderTexture::~RenderTexture()
{
    // The surfaces go before the ids, since the depth surface may have been created on
    // m_DepthTexID and must be gone when that id is returned to the device.
    Release();
    if (m_InList)
    {
        std::vector<RenderTexture*>& list = AllRenderTextures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_InList = false;
    }
    if (m_DepthTexID != 0)
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->ReleaseTextureId(int(m_DepthTexID));
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

void RenderTexture::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    m_Width = std::max(1, m_Width);
    m_Height = std::max(1, m_Height);
    m_VolumeDepth = std::max(1, m_VolumeDepth);
    RepairLoadedSurfaceValues();
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, and the width wins: a stored 256 × 128 cube becomes 256 × 256.
    if (m_Dimension == kTextureDimensionCube)
        m_Height = m_Width;
    // Wrap mode 0 is kept only when both sides are powers of two; a 300 × 256 texture stored with
    // mode 0 is changed to mode 1.
    if ((!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    if (IsHalfOrDepthRenderTextureFormat(m_ColorFormat) && !gGraphicsCaps.hasHalfFloatLinearFilter)
        m_TextureSettings.m_FilterMode = 0;
    // OnLoaded may run more than once on an object; the flag keeps it in the list a single time.
    if (!m_InList)
    {
        AllRenderTextures().push_back(this);
        m_InList = true;
    }
    ResetTexelSize();
}

// Values a damaged file can hold and the setters would refuse: the largest valid sample count not
// above the stored one, and the default depth buffer.
void RenderTexture::RepairLoadedSurfaceValues()
{
    if (!IsValidAntiAliasing(m_AntiAliasing))
    {
        // Doubles for as long as the next count still fits: a stored 6 gives 4, 100 gives 8, and 0
        // or a negative value gives 1.
        int samples = 1;
        while (samples < 8 && samples * 2 <= m_AntiAliasing)
            samples *= 2;
        ReportTextureError(
            FormatString("RenderTexture '%s' has an invalid antiAliasing value %d (must be 1, 2, 4 "
                         "or 8); it uses %d",
                         GetName(), m_AntiAliasing, samples)
                .c_str(),
            this);
        m_AntiAliasing = samples;
    }
    if (m_DepthFormat < kDepthFormatNone || m_DepthFormat > kDepthFormat24)
    {
        ReportTextureError(
            FormatString("RenderTexture '%s' has an invalid depth format %d (must be 0, 1 or 2); it "
                         "uses a 24-bit depth buffer",
                         GetName(), m_DepthFormat)
                .c_str(),
            this);
        m_DepthFormat = kDepthFormat24;
    }
}

// An estimate from the description alone. For 256 × 256 with 4 color bytes and 4 depth bytes it is
// 262144 + 262144 = 524288. With mipmaps the color part grows to 349525 and the sum to 611669, and
// with 4 samples the result is 2446676.
int64_t RenderTexture::ComputeMemorySize(int width, int height, int colorFormat, int depthFormat,
                                         int dimension, int volumeDepth, bool mipMap, int antiAliasing)
{
    int64_t colorBytes = GetRenderTextureFormatBytes(colorFormat);
    // A depth format with native support lives entirely in the depth surface, so it has no color
    // bytes to count.
    if ((colorFormat == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
        (colorFormat == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap))
        colorBytes = 0;
    int64_t size = colorBytes * width * height;
    if (dimension == kTextureDimensionCube)
        size *= 6;
    else if (dimension == kTextureDimension3D)
        size *= volumeDepth;
    // Each mip level has a quarter of the pixels of the one before, and 1/4 + 1/16 + ...
    // approaches a third.
    if (gGraphicsCaps.hasRenderTextureMipmaps && mipMap)
        size += size / 3;
    const int depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kDepthFormatBytes[depthFormat] : 0;
    // Depth is added after the face, slice and mip factors, so it counts once at full size.
    size += int64_t(width) * height * depthBytes;
    return size * antiAliasing;
}

int RenderTexture::GetRuntimeMemorySize() const
{
    const int64_t size = ComputeMemorySize(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_Dimension,
                                           m_VolumeDepth, m_MipMap, m_AntiAliasing);
    // The sum is computed in 64 bits because it can pass the int range: 16384 × 16384 with 4 color
    // and 4 depth bytes is 2147483648, one more than INT32_MAX.
    return int(std::min<int64_t>(size, INT32_MAX));
}

void RenderTexture::InitializeClass()
{
    CreateTempBufferPool();
}

void RenderTexture::CleanupClass()
{
    DestroyTempBufferPool();
}

int64_t RenderTexture::GetTotalAccountedMemory()
{
    return s_AccountedMemory;
}

int RenderTexture::GetGrabCount()
{
    return s_GrabCount;
}

// Also undoes a negative texel height left by FixTexelSizeSign, since the values set here are
// positive.
void RenderTexture::ResetTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    NotifyUVScaleChanged();
    // SetWidth and SetHeight store what they are given, including 0; the test prevents a division
    // by zero and leaves the old texel size in place.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

void RenderTexture::ApplySettings()
{
    // The stored setting itself is changed, so the anisotropy stays 0 afterwards even if the
    // texture is later created without a depth texture.
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_DepthTextureUsed)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(int(m_TexID), GetDimension(), m_MipMap, colorSpace);
    // The depth texture is a separate device texture with its own id, so it needs the same
    // sampling settings applied a second time.
    if (m_DepthTextureUsed)
        m_TextureSettings.Apply(int(m_DepthTexID), GetDimension(), m_MipMap, colorSpace);
    GetTexEnvUsers().SetMipBias(m_TextureSettings.m_MipBias);
}

// ---------------------------------------------------------------------------------------------
// Surfaces

bool RenderTexture::IsMipMapInEffect() const
{
    // Cube and volume render textures take mips wherever the device takes them for 2D ones.
    return m_MipMap && gGraphicsCaps.hasRenderTextureMipmaps;
}

// Once past the first two tests the old surfaces are gone, so a later failure leaves the texture
// without surfaces, and SetActive then falls back to the back buffer. All checks come before the
// first allocation, so only the final test has anything to clean up.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    if (!GfxDeviceExists())
    {
        ReportTextureError("RenderTexture.Create failed: there is no graphics device yet.", this);
        return false;
    }
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();

    if (m_Width < 1 || m_Height < 1)
    {
        ReportTextureError("RenderTexture.Create failed: width & height must be larger than 0", this);
        return false;
    }
    if (m_Dimension == kTextureDimensionCube &&
        (!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height) || m_Width != m_Height))
    {
        ReportTextureError(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height", this);
        return false;
    }
    // Halves both sides until the device accepts the size, but only for power-of-two sizes; others
    // fail at once. No side ends below 4: 8192 × 16 becomes 4096 × 8, then 2048 × 4, then 1024 ×
    // 4. The reduced size replaces m_Width and m_Height for good.
    while (!device.IsRenderTextureSizeSupported(m_Width, m_Height, m_Dimension, m_ColorFormat))
    {
        if (!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height))
        {
            ReportTextureError("RenderTexture.Create failed: requested size is too large.", this);
            return false;
        }
        // The halving below never goes under 4, so a device limit of 3 or less could not be met.
        if (gGraphicsCaps.maxRenderTextureSize <= 3)
        {
            ReportTextureError("RenderTexture.Create failed: maxRenderTextureSize is too small", this);
            return false;
        }
        const int width = std::max(4, m_Width / 2);
        const int height = std::max(4, m_Height / 2);
        // A device that refuses even the smallest size would keep this loop going.
        if (width == m_Width && height == m_Height)
        {
            ReportTextureError("RenderTexture.Create failed: requested size is too large.", this);
            return false;
        }
        m_Width = width;
        m_Height = height;
    }
    // The range test must come first, because the format is then used as an array index.
    if (m_ColorFormat < 0 || m_ColorFormat >= kGraphicsCapsRenderTextureFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ReportTextureError("RenderTexture.Create failed: format unsupported.", this);
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    if (gGraphicsCaps.npotRenderTextureSupport == kNPOTNone && !powerOfTwo)
    {
        ReportTextureError("RenderTexture.Create failed: non-power-of-two sizes not supported.", this);
        return false;
    }
    if (m_Dimension == kTextureDimensionCube &&
        (!gGraphicsCaps.hasRenderToCubemap || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        ReportTextureError("RenderTexture.Create failed: cubemap not supported.", this);
        return false;
    }
    if (m_Dimension == kTextureDimension3D && !gGraphicsCaps.has3DTexture)
    {
        ReportTextureError("RenderTexture.Create failed: volume texture not supported.", this);
        return false;
    }

    const bool mipMaps = IsMipMapInEffect();
    int samples = std::max(1, std::min(8, m_AntiAliasing));
    // Cube and volume textures, and devices without multisampling, silently get a single sample.
    if (!gGraphicsCaps.hasMultiSample || m_Dimension != kTextureDimension2D)
        samples = 1;

    // m_TexID, the id the texture is sampled through, goes to just one surface: to depth for a
    // native depth format, to the resolved surface when multisampling needs an explicit resolve,
    // and otherwise to color.
    int colorTexID = 0, resolveTexID = 0, depthTexID = 0;
    const bool nativeDepth = (m_ColorFormat == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
                             (m_ColorFormat == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap);
    m_DepthTextureUsed = false;
    if (nativeDepth)
        depthTexID = int(m_TexID);
    else
    {
        if (samples > 1 && NeedsExplicitResolve())
            resolveTexID = int(m_TexID);
        else
            colorTexID = int(m_TexID);
        // A single-sampled 2D color texture can also offer its depth buffer for sampling, under
        // the id reserved in the constructor. ApplySettings looks at the flag to decide whether
        // that second texture needs settings.
        if (m_Dimension == kTextureDimension2D && m_DepthFormat != kDepthFormatNone &&
            gGraphicsCaps.hasRenderTargetDepthTexture && samples == 1)
        {
            depthTexID = int(m_DepthTexID);
            m_DepthTextureUsed = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mipMaps && powerOfTwo && samples == 1)
        colorFlags |= kSurfaceCreateMipmaps;
    if (m_GenerateMips)
        colorFlags |= kSurfaceAutoResolveMips;
    if (m_SRGB)
        colorFlags |= kSurfaceSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= 0x10;
    // One sample and no color id means a native depth format: a color surface object is still
    // created, because the success test below wants both handles, but it gets no storage. A
    // multisampled surface can also lack an id, yet it is drawn into and needs its storage.
    if (colorTexID == 0 && samples == 1)
        colorFlags |= kSurfaceNoColorStorage;

    m_ColorHandle = device.CreateRenderColorSurface(colorTexID, m_Width, m_Height, samples, m_VolumeDepth,
                                                    m_Dimension, m_ColorFormat, colorFlags);
    if (samples > 1 && NeedsExplicitResolve())
        m_ResolvedColorHandle =
            device.CreateRenderColorSurface(resolveTexID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                            m_ColorFormat, colorFlags & ~uint32_t(kSurfaceNoColorStorage));
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceShadowCompare;
    if (m_DepthOption)
        depthFlags |= 0x20;
    m_DepthHandle = device.CreateRenderDepthSurface(depthTexID, m_Width, m_Height, samples, m_Dimension,
                                                    m_DepthFormat, depthFlags);
    if (!m_ColorHandle || !m_DepthHandle)
    {
        // Whatever was allocated is returned and the handles are cleared, so that no partial set
        // of surfaces stays behind.
        ReportTextureError("RenderTexture.Create failed", this);
        if (m_ColorHandle)
            device.DestroyRenderSurface(m_ColorHandle);
        if (m_ResolvedColorHandle)
            device.DestroyRenderSurface(m_ResolvedColorHandle);
        if (m_DepthHandle)
            device.DestroyRenderSurface(m_DepthHandle);
        m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
        m_DepthTextureUsed = false;
        return false;
    }

    // The amount is remembered, so that DestroySurfaces takes off exactly what was added here even
    // if the description has changed by then.
    m_AccountedMemory = GetRuntimeMemorySize();
    s_AccountedMemory += m_AccountedMemory;
    SetColorSpaceNoApply(m_SRGB ? 1 : 0);
    // These two come last: the settings depend on m_DepthTextureUsed, decided above, and the texel
    // size on a width and height that the halving loop may have reduced.
    ApplySettings();
    ResetTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    // Create and Release call this without checking first; without surfaces nothing happens and
    // the memory total is left alone.
    if (!IsCreated())
        return;
    s_AccountedMemory -= m_AccountedMemory;
    m_AccountedMemory = 0;
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle)
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle)
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle)
        device.DestroyRenderSurface(m_DepthHandle);
    m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
}

void RenderTexture::Release()
{
    // The destructor also comes through here and may run when the device no longer exists, hence
    // the getter that can return null.
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (!device)
        return;
    // The device must not keep pointing at a texture whose surfaces, or the object itself, are
    // about to disappear.
    if (device->GetActiveRenderTexture() == this)
    {
        ReportTextureError("Releasing render texture that is set to be RenderTexture.active!", this);
        device->SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        if (m_ColorHandle)
            device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle)
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (depth && m_DepthHandle)
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::MarkRestoreExpected()
{
    GfxDevice& device = GetGfxDevice();
    device.MarkSurfaceRestoreExpected(m_ColorHandle);
    device.MarkSurfaceRestoreExpected(m_DepthHandle);
    device.MarkSurfaceRestoreExpected(m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    // Create can fail; no handle is set then, and the return below skips the grab.
    if (!IsCreated())
        Create();
    RenderSurfaceHandle source = m_AntiAliasing > 1 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!source)
        return;
    // A negative start cuts off the part outside the source: x = -10 with width 100 becomes x = 0
    // with width 90. The same is done for y and the height.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GetGfxDevice().GrabIntoRenderTexture(source, m_DepthHandle, x, y, width, height);
    ++s_GrabCount;
}

// Gives the texel height the requested sign and keeps its size. On the OpenGL ES devices nothing
// is changed and the answer is true. Elsewhere it is true only if the height was negative and
// positive is false: -1/256 stays as it is and returns true, but with positive set it becomes
// 1/256 and returns false.
bool RenderTexture::FixTexelSizeSign(bool positive)
{
    if (DeviceNeverInvertsProjection(GetGfxDevice()))
        return true;
    const float y = GetTexelSizeY();
    const bool wasNegative = y < 0.0f;
    if (y != 0.0f)
        SetTexelSize(GetTexelSizeX(), positive ? (y < 0.0f ? -y : y) : (y > 0.0f ? -y : y));
    return wasNegative && !positive;
}

void RenderTexture::SetGlobalShaderProperty(const char* propertyName)
{
    ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties();
    if (!global)
        return;
    const ShaderLab::FastPropertyName name(propertyName);
    global->SetTexture(name, this);
    // The lookup follows SetTexture so that it finds the entry for this name. Its matrix, scale
    // and offset are then reset, so nothing from an earlier use of the name is applied to this
    // texture.
    ShaderLab::TexEnv* texEnv = global->FindTexEnv(name);
    if (!texEnv)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    texEnv->matrixProperty = -1;
    texEnv->SetMatrix(identity);
    texEnv->identityMatrix = 1;
    texEnv->SetScale(1.0f, 1.0f);
    texEnv->SetOffset(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Setters

void RenderTexture::SetWidth(int width)
{
    if (RefusedOnceCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    ResetTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (RefusedOnceCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    ResetTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (RefusedOnceCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (RefusedOnceCreated("Changing format of render texture that is loaded not supported!"))
        return;
    // Without a device (a render texture made before graphics start) the defaults are ARGB32 and
    // ARGBHalf, as a device that has no preference answers.
    GfxDevice* device = GetGfxDeviceUnchecked();
    // The two default formats are replaced by a concrete one before storing, so the size table and
    // the capability lookup in Create work on a real format number.
    if (format == kRTFormatDefault)
        format = device != nullptr ? device->GetDefaultRenderTextureFormat() : 0;
    else if (format == kRTFormatDefaultHDR)
        format = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : 2;
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    // Comparing first lets a caller set the current value again on a created texture without an
    // error.
    if (dimension == m_Dimension)
        return;
    if (RefusedOnceCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth)
        return;
    if (RefusedOnceCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (!IsValidAntiAliasing(samples))
    {
        ReportSetterRefusal("Invalid antiAliasing value (must be 1, 2, 4 or 8)", this);
        return;
    }
    if (samples == m_AntiAliasing)
        return;
    if (RefusedOnceCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The capability is applied before the comparison: on a device without render texture mipmaps
    // a request for true counts as false, so with m_MipMap already false it is no change and
    // reports nothing.
    const bool effective = mipMap && gGraphicsCaps.hasRenderTextureMipmaps;
    if (effective == m_MipMap)
        return;
    if (RefusedOnceCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = effective;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    if (RefusedOnceCreated("Can't change mipmap generation of already created RenderTexture"))
        return;
    // A refusal leaves automatic generation on. The test uses the mipmap and depth values held at
    // this moment.
    if (!generate && m_MipMap && m_DepthFormat != kDepthFormatNone)
    {
        LogMessage("Mipmapped RenderTextures with manual mip generation can't have depth buffer", 0, "",
                   __LINE__, 0x200, GetInstanceID());
        return;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefusedOnceCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    GfxDevice* device = GetGfxDeviceUnchecked();
    // The color format is compared now, so it should be set before this call. The flag sticks only
    // in linear color space and never for the device's default HDR format.
    const bool hdr = device && m_ColorFormat == device->GetDefaultHDRRenderTextureFormat();
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && !hdr;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite)
        return;
    if (RefusedOnceCreated("Can't change random write mode of already created render texture!"))
        return;
    m_EnableRandomWrite = enable;
}

// ---------------------------------------------------------------------------------------------
// The active target

bool RenderTexture::IsEnabled()
{
    return gGraphicsCaps.hasRenderToTexture && s_RenderTexturesEnabled;
}

void RenderTexture::SetEnabled(bool enabled)
{
    // Enabling creates nothing by itself; a texture gets its surfaces back when SetActive or
    // GrabPixels next needs them.
    if (!enabled)
        ReleaseAll();
    s_RenderTexturesEnabled = enabled;
}

void RenderTexture::ReleaseAll()
{
    // Binding the back buffer first means that no Release below finds its texture active and
    // reports an error.
    SetActive(nullptr, 0, -1, 0);
    // Release does not change the list, but a copy keeps the walk safe whatever it calls.
    const std::vector<RenderTexture*> textures = AllRenderTextures();
    for (RenderTexture* texture : textures)
        texture->Release();
}

RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    return device ? device->GetActiveRenderTexture() : nullptr;
}

bool RenderTexture::SupportsStencil(const RenderTexture* texture)
{
    // A null texture asks about the back buffer.
    if (!gGraphicsCaps.hasRenderTargetStencil)
        return false;
    // The back buffer here always has a 24-bit depth buffer with stencil.
    return texture ? texture->m_DepthFormat == kDepthFormat24 : true;
}

// Null, disabled render textures and a failed Create all lead to the back buffer, so drawing
// always has a target. The caller learns of a failed Create only through the error it reports.
bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    if (texture && IsEnabled())
    {
        if (!texture->IsCreated())
            texture->Create();
        if (!texture->IsCreated())
            texture = nullptr;
    }
    else
        texture = nullptr;

    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    if (texture)
    {
        color = texture->m_ColorHandle;
        depth = texture->m_DepthHandle;
        // Without mipmaps level 0 is the only one there is to draw into.
        if (!texture->m_MipMap)
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActiveSurfaces(1, &color, depth, texture, mipLevel, face, flags);
}

bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colorSurfaces,
                                      RenderSurfaceHandle depthSurface, RenderTexture* texture, int mipLevel,
                                      int face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // Holds the single color target that replaces the caller's list while render textures are
    // disabled; it must outlive the SetRenderTarget call below.
    RenderSurfaceHandle backBufferOnly[1];
    if (!IsEnabled())
    {
        backBufferOnly[0] = device.GetBackBufferColorSurface();
        colorSurfaces = backBufferOnly;
        count = 1;
        depthSurface = device.GetBackBufferDepthSurface();
    }
    RenderSurfaceHandle first = count > 0 ? colorSurfaces[0] : nullptr;
    const bool firstIsTexture = first != nullptr && !first->backBuffer;
    // The back buffer counts as 1 × 1, which has one mip level, so the clamp below always gives it
    // level 0.
    const int surfaceWidth = firstIsTexture ? first->width : 1;
    const int surfaceHeight = firstIsTexture ? first->height : 1;
    if (mipLevel < 0)
        mipLevel = 0;
    else
        mipLevel = std::min(mipLevel, ComputeMipCount(surfaceWidth, surfaceHeight, 1) - 1);

    // Read before SetRenderTarget replaces them; the comparisons below need the old targets.
    RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
    RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
    // Leaving a multisampled texture copies its samples into the surface that is sampled, which
    // would otherwise miss what was just drawn. This has to happen while the device still names it
    // as active. The flag with value 2 forces the resolve even when the color target stays the
    // same.
    if (first != previousColor || (flags & 2u))
    {
        RenderTexture* previous = device.GetActiveRenderTexture();
        if (previous && previous->m_AntiAliasing > 1 && previous->m_ColorHandle &&
            previous->m_ResolvedColorHandle)
            device.ResolveColorSurface(previous->m_ColorHandle, previous->m_ResolvedColorHandle);
    }

    // Moves the caller's bits to the device's positions: value 2 becomes 8, and values 4 and 8
    // become 1 and 2. Flags of 6 give 8 + 1 = 9.
    const uint32_t deviceFlags = ((flags & 2u) << 2) | ((flags >> 2) & 3u);
    device.SetRenderTarget(count, colorSurfaces, depthSurface, mipLevel, face, deviceFlags);

    // Binding the same texture surfaces again keeps the current viewport and projection state. The
    // back buffer never leaves here, so its window rectangle is applied on each call.
    if (first == previousColor && depthSurface == previousDepth && firstIsTexture)
        return false;

    device.SetActiveRenderTexture(texture);
    const bool neverInvert = DeviceNeverInvertsProjection(device);
    // Surfaces bound without a RenderTexture object are not inverted, as no m_FlipWhenActive is
    // there to ask for it.
    const bool invert = firstIsTexture && texture && texture->m_FlipWhenActive && !neverInvert;
    // The flag with value 1 leaves the viewport to the caller; the inversion still has to follow
    // the new target.
    if (flags & 1u)
    {
        device.SetInvertProjection(invert);
        return true;
    }
    if (firstIsTexture)
        device.SetViewport(0, 0, std::max(1, surfaceWidth >> mipLevel),
                           std::max(1, surfaceHeight >> mipLevel));
    else
    {
        // GL's viewport origin is the bottom-left corner, as the window rectangle's is.
        int window[4];
        GetRenderTargetContextHooks().getWindowRect(window);
        device.SetViewport(window[0], window[1], window[2], window[3]);
    }
    device.SetInvertProjection(invert);
    return true;
}
