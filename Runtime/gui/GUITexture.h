#pragma once
// GUITexture (131): a texture drawn into a rectangle of the camera's viewport (its Transform's
// position and scale as fractions, plus a pixel inset), optionally as nine slices whose borders
// keep their pixel size. DrawGUITexture is the immediate form the GUI code and scripts use.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/gui/GUIElement.h"
#include "Runtime/objects/PPtr.h"

class Texture;
namespace Velto
{
class Material;
}

// One vertex of a GUI quad: 24 bytes, position, colour, uv0.
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBAByte color;
    float u, v;
};

// The slice geometry of a rectangle (y up, r.y its bottom): 16 vertices and 54 indices, or with
// all borders 0 and topDown set one quad of 4 vertices and 6 indices. Edges are rounded to whole
// pixels; tw, th the texture's size; source the uv rectangle.
void BuildGUITextureGeometry(const Rectf& r, const Rectf& source, int left, int right, int top, int bottom,
                             float tw, float th, ColorRGBAByte color, bool topDown,
                             std::vector<GUITextureVertex>& vertices, std::vector<uint16_t>& indices);

class GUITexture : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUITexture(int memLabel, int creationMode);
    ~GUITexture() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void OnLoaded(int loadMode) override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    // The colour the vertices get, 8 bits a channel.
    ColorRGBAByte GetVertexColor() const;

    Rectf m_PixelInset;
    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;

private:
    void UpdatePropertySheet();

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Velto::Material* m_Sheet;
    int m_SheetWidth;
    int m_SheetHeight;
    int m_SheetMipLimit;
};

// Draws a texture into a GUI-space rectangle (y down, r.y its top) with the current matrices;
// a null material means the shared GUI texture material.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBAByte color,
                    Velto::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBAByte color,
                    Velto::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBAByte color, Velto::Material* material);

// Loads a projection that maps (0, 0, width, height) pixels onto the viewport, y up.
void LoadGUIPixelMatrix(float width, float height);

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}
