/*
 * Turns a component's text and settings into a triangle mesh and gives it to the MeshRenderer on
 * the same game object. Loading an active object or changing a setting leads to ApplyToMesh, which
 * lays the text out through GenerateTextMeshGeometry, moves it for anchor and alignment, scales it
 * and refills the mesh that GetMesh keeps. InitializeClass registers the hooks that connect a
 * renderer when components are added and that regenerate the text meshes after a font texture
 * rebuild.
 */
#include "Runtime/text/TextMesh.h"

#include <algorithm>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/text/TextMeshGenerator.h"

namespace
{
// UTF-8 to UTF-16 as the text generator reads it; a malformed sequence becomes U+FFFD.
std::vector<uint16_t> ToUTF16(const core::string& text)
{
    const UTF16String converted(text);
    return std::vector<uint16_t>(converted.text, converted.text + converted.length);
}

// Covers a MeshRenderer added after the text mesh: the renderer gets the existing mesh without
// generating the text again.
void HandleDidAddComponent(Object* receiver, int, MessageData*)
{
    if (TextMesh* textMesh = DynamicObjectCast<TextMesh>(receiver))
        textMesh->SetupMeshRenderer();
}

// Regenerates each text mesh found, whichever font it uses. The cast relies on the search
// returning TextMesh objects only.
void RebuildEveryTextMesh()
{
    DynamicArray<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDTextMesh, objects, false);
    for (size_t i = 0; i < objects.Size(); ++i)
        static_cast<TextMesh*>(objects[i])->ApplyToMesh();
}

// Accepts null, so callers can pass GetGameObject() straight in.
MeshRenderer* FindMeshRenderer(Velto::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
}
} // namespace

// Anchors count row by row from the upper left, 0 to 8, with y pointing up. For a text of 100 by
// 20, anchor 4 gives (-50, 10) and anchor 8 gives (-100, 20).
Vector2f GetTextOffset(int anchor, float width, float height)
{
    const int column = anchor % 3, row = anchor / 3;
    const float x = column == 1 ? -width / 2.0F : (column == 2 ? -width : 0.0F);
    const float y = row == 1 ? height / 2.0F : (row == 2 ? height : 0.0F);
    return Vector2f(x, y);
}

// Produces the layout's own unscaled coordinates. The anchor in the settings is not used here;
// ApplyToMesh applies it once the size is known.
void GenerateTextMeshGeometry(const std::vector<uint16_t>& text, Font& font,
                              const TextMeshGeneratorSettings& settings, TextMeshGeometry& out)
{
    out = TextMeshGeometry();
    TextLayoutSettings layoutSettings;
    // The layout borrows the characters, so text must stay alive and unchanged until
    // GenerateTextLayout returns.
    layoutSettings.text = UTF16String::Borrow(text.data(), int(text.size()));
    layoutSettings.font = &font;
    layoutSettings.color = settings.color;
    // A font that is not dynamic cannot render other sizes or styles, so both are passed as 0.
    layoutSettings.fontSize = font.IsDynamic() ? settings.fontSize : 0;
    layoutSettings.fontStyle = font.IsDynamic() ? settings.fontStyle : 0;
    layoutSettings.alignment = settings.alignment;
    layoutSettings.richText = settings.richText;
    layoutSettings.pixelCorrect = false;
    layoutSettings.tabSize = int(settings.tabSize);
    layoutSettings.lineSpacing = settings.lineSpacing;
    TextLayout layout;
    GenerateTextLayout(layoutSettings, layout);
    out.vertices = layout.vertices;
    out.uvs = layout.uvs;
    out.colors = layout.colors;
    // The layout's separate index lists are joined in order, because ApplyToMesh sets a single
    // index list on the mesh.
    for (const std::vector<uint16_t>& list : layout.indices)
        out.indices.insert(out.indices.end(), list.begin(), list.end());
    out.width = layout.rect.width;
    out.height = layout.rect.height;
}

TextMesh::TextMesh(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_OffsetZ(0.0F), m_Alignment(0), m_Anchor(0), m_CharacterSize(1.0F),
      m_LineSpacing(1.0F), m_TabSize(4.0F), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255),
      m_RichText(true), m_GenerationCount(0), m_LastOffset(0.0F, 0.0F), m_MeshRendererID(0)
{
}

// Through the reference: a mesh already destroyed (at shut-down, say) is not touched again.
TextMesh::~TextMesh()
{
    if (Mesh* mesh = m_Mesh)
        DeleteObject(mesh);
}

// Creates the mesh on first use, and again if the reference no longer leads to a live object. The
// text mesh owns it and deletes it in its destructor. The result is null when creation fails,
// which ApplyToMesh checks.
Mesh* TextMesh::GetMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        mesh = DynamicObjectCast<Mesh>(Object::CreateByClassID(kClassIDMesh, 0, kMemBaseObject));
        if (mesh != nullptr)
        {
            mesh->Reset();
            mesh->OnLoaded(kLoadModeCreatedFromCode);
            mesh->SetHideFlags(13);
        }
        m_Mesh = mesh;
    }
    return mesh;
}

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The order of these calls is the order of the fields in serialized data, so moving or adding
    // one changes the format.
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    // The bool before this takes a single byte; aligning puts the font reference back on a
    // boundary.
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

void TextMesh::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDTextMesh, kOnDidAddComponent, &HandleDidAddComponent,
                                               kClassIDComponent);
    RegisterTextMeshRebuild();
    RegisterTextMeshCache();
}

// Supplies the function behind RebuildAllTextMeshes, which the font code calls after a texture
// rebuild without depending on TextMesh.
void RegisterTextMeshRebuild()
{
    SetRebuildAllTextMeshesFunction(&RebuildEveryTextMesh);
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0F;
    m_CharacterSize = 1.0F;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
}

// An inactive object generates nothing at load, which saves layout work and glyph space.
void TextMesh::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

// Falls back to the built-in font when none is set or the reference is dead.
Font* TextMesh::GetFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : GetBuiltinFont();
}

// Does nothing while the object is inactive or has no MeshRenderer. It hands over the mesh without
// generating any text.
void TextMesh::SetupMeshRenderer()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (MeshRenderer* renderer = FindMeshRenderer(gameObject))
    {
        m_MeshRendererID = renderer->GetInstanceID();
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
    }
}

// Regenerates everything from the current settings. Without a font the geometry stays empty and
// the mesh ends up cleared, so no old text remains visible.
void TextMesh::ApplyToMesh()
{
    ++m_GenerationCount;
    TextMeshGeometry geometry;
    Font* font = GetFont();
    if (font != nullptr)
    {
        TextMeshGeneratorSettings settings;
        settings.anchor = m_Anchor;
        settings.alignment = m_Alignment;
        settings.tabSize = m_TabSize;
        settings.lineSpacing = m_LineSpacing;
        settings.richText = m_RichText;
        settings.color = m_Color;
        settings.fontSize = m_FontSize;
        settings.fontStyle = m_FontStyle;
        GenerateTextMeshGeometry(ToUTF16(m_Text), *font, settings, geometry);
    }
    const float w = geometry.width, h = geometry.height;
    Vector2f offset = GetTextOffset(m_Anchor, w, h);
    // Centred text gets half the width back and right-aligned text all of it. With anchor 4,
    // alignment 1 and width 100, x becomes -50 + 50 = 0.
    if (m_Alignment == 1)
        offset.x += w / 2.0F;
    else if (m_Alignment == 2)
        offset.x += w;
    m_LastOffset = offset;
    const float k = m_CharacterSize * (font != nullptr ? font->GetPixelScale() : 0.1F);
    // Subtracting v.y turns the layout's downward y into the mesh's upward y. With k 0.1 and
    // offset (-50, 10), the layout origin lands at (-5, 1). m_OffsetZ is added unscaled.
    for (Vector3f& v : geometry.vertices)
        v = Vector3f(k * (offset.x + v.x), k * (offset.y - v.y), m_OffsetZ + k * v.z);
    m_Geometry = geometry;
    Mesh* mesh = GetMesh();
    if (mesh != nullptr)
    {
        // Cleared first: fewer vertices than the old indices reference would be refused.
        mesh->Clear(false);
        const uint32_t count = uint32_t(geometry.vertices.size());
        if (count != 0)
        {
            mesh->SetVertices(geometry.vertices.data(), count);
            // Texture coordinates and colours are set only when there is one for each vertex.
            if (geometry.uvs.size() == count)
                mesh->SetUV(0, geometry.uvs.data(), count);
            if (geometry.colors.size() == count)
                mesh->SetColors32(geometry.colors.data(), count);
            // With 16-bit indices, one text mesh can address at most 65536 vertices.
            mesh->SetIndices(geometry.indices.data(), uint32_t(geometry.indices.size()), 0,
                             kPrimitiveTriangles, kIndices16Bit);
        }
        // Runs for empty text too, so the bounds of the previous text do not linger.
        mesh->RecalculateBounds();
    }
    // Done on each generation, as the renderer may have been added or replaced since the last one.
    if (MeshRenderer* renderer = FindMeshRenderer(GetGameObject()))
    {
        m_MeshRendererID = renderer->GetInstanceID();
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
    }
}

// An unchanged value returns early and saves a full regeneration. Each real change regenerates at
// once, so setting three properties lays the text out three times.
#define VELTO_TEXTMESH_SETTER(Name, Type, Member)                                                            \
    void TextMesh::Name(Type value)                                                                          \
    {                                                                                                        \
        if (Member == value)                                                                                 \
            return;                                                                                          \
        Member = value;                                                                                      \
        ApplyToMesh();                                                                                       \
    }
VELTO_TEXTMESH_SETTER(SetFontSize, int, m_FontSize)
VELTO_TEXTMESH_SETTER(SetFontStyle, int, m_FontStyle)
VELTO_TEXTMESH_SETTER(SetOffsetZ, float, m_OffsetZ)
VELTO_TEXTMESH_SETTER(SetCharacterSize, float, m_CharacterSize)
VELTO_TEXTMESH_SETTER(SetLineSpacing, float, m_LineSpacing)
VELTO_TEXTMESH_SETTER(SetTabSize, float, m_TabSize)
VELTO_TEXTMESH_SETTER(SetRichText, bool, m_RichText)
VELTO_TEXTMESH_SETTER(SetColor, const ColorRGBAByte&, m_Color)
#undef VELTO_TEXTMESH_SETTER

void TextMesh::SetAlignment(int alignment)
{
    // The argument is narrowed before the comparison, as it is when stored. Compared as an int,
    // 65537 would never equal the stored 1, and each call would regenerate the mesh.
    if (m_Alignment == int16_t(alignment))
        return;
    m_Alignment = int16_t(alignment);
    ApplyToMesh();
}

void TextMesh::SetAnchor(int anchor)
{
    if (m_Anchor == int16_t(anchor))
        return;
    m_Anchor = int16_t(anchor);
    ApplyToMesh();
}

void TextMesh::SetText(const core::string& text)
{
    if (m_Text == text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(Font* font)
{
    // Compares instance IDs, with 0 for no font, so the stored reference need not be resolved.
    // Passing null makes GetFont use the built-in font.
    const int id = font != nullptr ? font->GetInstanceID() : 0;
    if (m_Font.GetInstanceID() == id)
        return;
    m_Font = font;
    ApplyToMesh();
}
