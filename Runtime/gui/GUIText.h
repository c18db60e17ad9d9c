#pragma once
// GUIText (132): one string placed by its Transform in the camera's viewport (0 to 1), laid out
// and cached by the text-mesh generator and drawn with a font material.
#include <cstdint>
#include <utility>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gui/GUIElement.h"
#include "Runtime/objects/PPtr.h"

class Font;
class TextMeshCacheEntry;
namespace Velto
{
class Material;
}

class GUIText : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUIText(int memLabel, int creationMode);
    ~GUIText() override;

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // Both or neither: a missing font or material comes from the default font.
    std::pair<Font*, Velto::Material*> GetFontAndMaterial();
    Velto::Material* GetMaterial();
    void SetMaterial(Velto::Material* material);
    void SetFont(Font* font);

    core::string m_Text;
    int16_t m_Anchor;
    int16_t m_Alignment;
    Vector2f m_PixelOffset;
    float m_LineSpacing;
    float m_TabSize;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBAByte m_Color;
    bool m_PixelCorrect;
    bool m_RichText;

private:
    TextMeshCacheEntry* GetTextMesh(Font* font);
    // The draw offset of the cached mesh: the anchor point plus the alignment shift.
    Vector2f GetDrawOffset(const TextMeshCacheEntry& entry) const;

    PPtr<Font> m_Font;
    PPtr<Velto::Material> m_Material;
};

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Alignment, "m_Alignment", 0x800);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}
