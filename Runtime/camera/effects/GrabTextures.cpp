// The textures of grab passes: taken from the render-texture pool, filled from the current
// camera's target and handed back when that camera's rendering ends.
#include "Runtime/camera/effects/GrabTextures.h"

#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/gfx/gles/TextureUnitsGLES.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
// Kept by reference, so that a texture the pool destroyed meanwhile is simply gone.
PPtr<RenderTexture> s_Unnamed;
std::vector<std::pair<int, PPtr<RenderTexture>>> s_Named;

void ReleaseToPool(PPtr<RenderTexture> texture)
{
    if (RenderTexture* live = texture)
        GetTempBufferPool().ReleaseTempBuffer(live);
}

// Copies the whole active render texture, or with none active the camera's pixel rectangle. Null
// when the pool has no texture to give.
RenderTexture* GrabCurrentTarget(const Camera& camera)
{
    RenderTexture* active = RenderTexture::GetActive();
    const Rectf pixelRect = camera.GetPixelRect();
    // Adding 0.5 before the cast rounds to the nearest pixel: a width of 799.6 gives 800.
    const int width = active != nullptr ? active->GetWidth() : int(pixelRect.width + 0.5F);
    const int height = active != nullptr ? active->GetHeight() : int(pixelRect.height + 0.5F);
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(
        width, height, kDepthFormat24, camera.GetUsingHDR() ? kRTFormatDefaultHDR : kRTFormatDefault, 0,
        kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    const RectInt rect = active != nullptr ? RectInt{0, 0, width, height} : RoundRectToPixels(pixelRect);
    texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->FixTexelSizeSign(false);
    return texture;
}

// A nameID of -1 grabs afresh on every call; any other ID is grabbed once and shared until Release
// or Reset. The projection is written only on success.
Texture* Grab(int nameID, Matrix4x4f& projection)
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return nullptr;
    RenderTexture* texture = nullptr;
    if (nameID == -1)
    {
        // Returned before the new grab, so the pool can hand the same texture out again.
        ReleaseToPool(s_Unnamed);
        texture = GrabCurrentTarget(*camera);
        s_Unnamed = PPtr<RenderTexture>(texture);
    }
    else
    {
        // There is no early exit, so the last match wins. If an entry's texture was destroyed, the
        // replacement appended later takes precedence over it.
        for (const auto& entry : s_Named)
            if (entry.first == nameID)
                texture = entry.second;
        if (texture == nullptr)
        {
            texture = GrabCurrentTarget(*camera);
            // A failed grab is not recorded, so the next call with this ID tries again.
            if (texture != nullptr)
                s_Named.emplace_back(nameID, PPtr<RenderTexture>(texture));
        }
    }
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kTexFilterBilinear);
    projection = camera->GetProjectionMatrix();
    return texture;
}

void Release()
{
    ReleaseToPool(s_Unnamed);
    s_Unnamed = PPtr<RenderTexture>();
    for (const auto& entry : s_Named)
        ReleaseToPool(entry.second);
    s_Named.clear();
}

// Unlike Release, this forgets the textures without handing them to the pool.
void Reset()
{
    s_Unnamed = PPtr<RenderTexture>();
    s_Named.clear();
}

// Has static lifetime, because the hooks are registered by address.
const ShaderLab::GrabPassHooks kGrabHooks = {&Grab, &Release, &Reset};
} // namespace

void InstallGrabPassHooks()
{
    ShaderLab::SetGrabPassHooks(&kGrabHooks);
}
