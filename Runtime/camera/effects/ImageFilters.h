#pragma once
// A camera's full-screen image filters (script behaviours with OnRenderImage on its game object)
// and the blits they and the loops draw with. Filters marked "ImageEffectOpaque" run right after
// the opaque geometry, the others at the end of the camera's render; each list ping-pongs between
// pooled textures and its last filter writes the list's final destination. Main thread only.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

class RenderTexture;
class Texture;
namespace Velto
{
class Component;
class Material;
} // namespace Velto

// Called with the owning behaviour, the texture to read and the one to write (null: back buffer).
typedef void (*ImageFilterCallback)(Velto::Component* behaviour, RenderTexture* source,
                                    RenderTexture* destination);

struct ImageFilter
{
    Velto::Component* behaviour;
    ImageFilterCallback callback;
    bool transformsToLDR;
    bool afterOpaque;
};

class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Kept in component order; an entry of equal order goes after the ones already there.
    void AddFilter(const ImageFilter& filter);
    void RemoveFilter(Velto::Component* behaviour, ImageFilterCallback callback);
    bool HasFilters() const { return !m_AfterOpaque.Empty() || !m_Final.Empty(); }
    const DynamicArray<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const DynamicArray<ImageFilter>& GetFinalFilters() const { return m_Final; }

    // Takes the two pooled textures the camera renders into.
    void Prepare(bool needsIntermediate, bool usingHDR, int sampleCount);
    RenderTexture* GetTargetTexture() const { return m_FirstTexture; }
    RenderTexture* GetSecondTexture() const { return m_SecondTexture; }
    RenderTexture* GetSourceTexture(bool needsIntermediate, bool straight) const;
    RenderTexture* GetCurrentTexture() const { return m_CurrentTexture; }

    // Runs one list; the final pass gives both textures back to the pool.
    void DoRender(RenderTexture* finalDestination, bool needsIntermediate, bool afterOpaquePass,
                  bool straight, bool usingHDR);
    // Gives back whatever a render left (a camera destroyed mid-render).
    void ReleaseTextures();
    // The camera was destroyed by a filter: the run calls no further filter.
    void Abandon() { m_Abandoned = true; }

private:
    DynamicArray<ImageFilter> m_AfterOpaque;
    DynamicArray<ImageFilter> m_Final;
    RenderTexture* m_FirstTexture;
    RenderTexture* m_SecondTexture;
    RenderTexture* m_CurrentTexture;
    bool m_Abandoned;
};

// A pooled texture of the current camera's size for the filters.
RenderTexture* GetImageFilterTexture(bool withDepth, bool hdr, bool linear, int sampleCount);

// Copies through the "Hidden/BlitCopy" material (made on first use, kept for the process).
void BlitWithCopyShader(Texture* source, RenderTexture* destination);
// One full-screen quad per pass (pass -1: every pass) with the source as "_MainTex". A pass outside
// the material logs "Invalid pass number for Graphics.Blit" and draws nothing.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Velto::Material* material, int pass,
                      bool setTarget);
// taps are offsets in texels, one per texture unit.
void BlitMultiTap(Texture* source, RenderTexture* destination, Velto::Material* material, int tapCount,
                  const Vector2f* taps);
// Makes the texture (null: the back buffer) the active render target with sRGB writes to match.
void SetBlitRenderTarget(RenderTexture* texture, uint32_t flags);
// Inside a filter callback the run's destination borrows the source's depth when they match in size.
void GetBlitSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);

// Sees the flags of every blit target binding (tests); null: none.
typedef void (*BlitTargetObserver)(RenderTexture* texture, uint32_t flags);
void SetBlitTargetObserver(BlitTargetObserver observer);
