#pragma once
// Sprite (213): a rectangle of a Texture2D shown as a small 2D mesh around a pivot. The render data
// is ready to draw: positions in world units, 16-bit triangle indices, the part of the texture the
// mesh covers, packing bits and the transform from positions to texture pixels.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/SpriteVertex.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/textures/Texture2D.h"

enum SpriteSettingsBits
{
    kSpritePacked = 1 << 0,
    kSpritePackingRectangle = 1 << 1, // 0: tight packing
    kSpritePackingRotationShift = 2,  // four bits
    kSpriteTightMesh = 1 << 6,        // 0: a quad over m_Rect
    kSpriteUVsFromTransform = 1 << 7,
};

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // pixel x = pos.x * x + y, pixel y = pos.y * z + w
    Vector4f uvTransform = Vector4f(1.0F, 0.0F, 1.0F, 0.0F);
    bool needsUVUpdate = true; // not serialized

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", Vector2f::kTransferMetaFlags);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", Vector4f::kTransferMetaFlags);
    }

    bool IsTightlyPacked() const
    {
        return (settingsRaw & (kSpritePacked | kSpritePackingRectangle)) == kSpritePacked;
    }
    // rect r and pivot offset o in pixels, p pixels per unit.
    void GenerateQuadMesh(const Rectf& r, const Vector2f& o, float p);
    void UpdateUVs();
};

// Told when the sprite it watches changes (event 1) or goes away (event 0).
struct SpriteUser
{
    void (*notify)(SpriteUser& user, int event) = nullptr;
    SpriteUser* next = nullptr;
    SpriteUser* previous = nullptr;
};

class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Sprite(int memLabel, int creationMode);
    ~Sprite() override;

    void OnLoaded(int loadMode) override;
    // A stored mesh whose indices reach past its vertices is dropped, with an error.
    void CheckConsistency() override;

    // pivot: 0..1 across the rectangle; meshType: SpriteMeshType.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                    unsigned extrude, int meshType, const Vector4f& border);

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    unsigned GetExtrude() const { return m_Extrude; }

    // Local bounds; depth runs from -0.1 to 0.1.
    void GetBounds(Vector3f& center, Vector3f& extents, const Vector2f& extraOffset = Vector2f()) const;
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;
    // The texture rectangle and its offset mean nothing for a tightly packed sprite: false then.
    bool GetTextureRect(Rectf& rect) const;
    bool GetTextureRectOffset(Vector2f& offset) const;

    // Outline paths in world units around the pivot; extrude < 0 takes m_Extrude. False when the
    // texture could not be read.
    bool GenerateOutline(float detail, unsigned alphaTolerance, bool holeDetection,
                         std::vector<DynamicArray<Vector2f>>& paths, int extrude) const;

    void AddUser(SpriteUser& user);
    void RemoveUser(SpriteUser& user);

    void SetDeviceHandle(int handle)
    {
        m_DeviceHandle = handle;
        m_HasDeviceHandle = 1;
    }
    void ReleaseDeviceHandle();

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    int32_t m_DeviceHandle;    // not serialized
    int32_t m_HasDeviceHandle; // not serialized
    SpriteUser* m_Users;       // not serialized
};

// The message the script accessors raise for a tightly packed sprite's texture rectangle.
extern const char* const kSpriteNotRectanglePackedMessage;

// The vertex channels a sprite supplies: position, colour and first UV, plus normal and tangent
// when asked for.
uint32_t GetSpriteShaderChannels(uint32_t requested);
// Makes every loaded sprite recompute its UVs at its next OnLoaded (after textures go up again).
void MarkAllSpritesForUVUpdate();

// Attaches Sprite to its class row; a master texture limit change then re-arms the sprites' UVs.
void RegisterSpriteClasses();
