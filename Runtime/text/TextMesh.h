#pragma once
// TextMesh (102): a string shown as geometry. It lays its text out with the font's glyphs, turns
// the layout's pixels into local units, writes them into a mesh of its own and hands that mesh to
// the MeshRenderer of its game object, which draws it with the font's material.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/text/Font.h"

class Mesh;

// What the text generator hands back: geometry in pixels, y growing downward, and the extent.
struct TextMeshGeometry
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBAByte> colors;
    std::vector<uint16_t> indices;
    float width = 0.0F;
    float height = 0.0F;
};

struct TextMeshGeneratorSettings
{
    int anchor = 0;
    int alignment = 0;
    float tabSize = 4.0F;
    float lineSpacing = 1.0F;
    bool richText = true;
    ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255);
    int fontSize = 0;
    int fontStyle = 0;
};

// The least generator: caches the glyphs, then one quad per visible glyph.
void GenerateTextMeshGeometry(const std::vector<uint16_t>& text, Font& font,
                              const TextMeshGeneratorSettings& settings, TextMeshGeometry& out);
// The offset that puts the anchor point of a (width W, height H) block at the origin.
Vector2f GetTextOffset(int anchor, float width, float height);

class TextMesh : public Velto::Component
{
    DECLARE_OBJECT_CLASS(TextMesh, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextMesh(int memLabel, int creationMode);
    ~TextMesh() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void Reset() override;

    void ApplyToMesh();
    void SetupMeshRenderer();
    Font* GetFont() const;
    // The generated mesh (hide flags 13), made at the first call; it goes with the TextMesh.
    Mesh* GetMesh();

    const core::string& GetText() const { return m_Text; }
    void SetText(const core::string& text);
    void SetFont(Font* font);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style);
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment);
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor);
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float offset);
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size);
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size);
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText);
    ColorRGBAByte GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAByte& color);

    // The generated geometry in local units, as written into the mesh.
    const TextMeshGeometry& GetGeometry() const { return m_Geometry; }
    // Times the geometry was generated.
    int GetGenerationCount() const { return m_GenerationCount; }
    // The anchor and alignment offset of the last generation, in pixels.
    Vector2f GetLastOffset() const { return m_LastOffset; }
    // The MeshRenderer (exact class) that was handed the geometry, 0 when none.
    int GetMeshRendererInstanceID() const { return m_MeshRendererID; }

private:
    core::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBAByte m_Color;
    bool m_RichText;
    TextMeshGeometry m_Geometry;
    int m_GenerationCount;
    Vector2f m_LastOffset;
    int m_MeshRendererID;
    PPtr<Mesh> m_Mesh;
};

// Installs RebuildAllTextMeshes for the fonts.
void RegisterTextMeshRebuild();
