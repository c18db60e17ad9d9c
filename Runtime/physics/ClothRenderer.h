#pragma once
// ClothRenderer: draws the simulated mesh of the InteractiveCloth on its game object from one
// interleaved dynamic buffer, refilled only when the simulation produced new data or the channels
// asked for change. The cloth's vertices are world positions, so it draws with an identity world
// matrix. It can suspend the cloth while no camera sees it.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/meshes/renderers/Renderer.h"

class InteractiveCloth;
class VBO;

class ClothRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kChannelPosition = 1,
        kChannelNormal = 2,
        kChannelColor = 4,
        kChannelUV0 = 8,
        kChannelUV1 = 16,
        kChannelTangent = 32,
    };

    ClothRenderer(int memLabel, int creationMode);
    ~ClothRenderer() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }

    uint32_t GetChannelsInBuffer() const { return m_ChannelsInBuffer; }
    uint32_t GetChannelsMissing() const { return m_ChannelsMissing; }
    const AABB& GetClothBounds() const { return m_ClothBounds; }
    bool IsPausedByVisibility() const { return m_PausedByVisibility; }

    // Refills the buffer when the channels asked for (the bits above) are not all in it, when the
    // cloth has new data or when the device lost the buffer; otherwise touches nothing.
    void RenderChannels(uint32_t requested);
    void UpdateClothData();
    // The buffer filled and drawn; load makes one on the device when there is a device.
    VBO* GetVertexBuffer() const { return m_VBO; }
    void SetVertexBuffer(VBO* vbo);

private:
    InteractiveCloth* GetCloth() const;
    void FillBuffer(InteractiveCloth& cloth, uint32_t requested);

    VBO* m_VBO;
    uint32_t m_ChannelsInBuffer;
    uint32_t m_ChannelsMissing;
    AABB m_ClothBounds;
    bool m_PauseWhenNotVisible;
    bool m_PausedByVisibility;
    bool m_BoundsDirty;
};
