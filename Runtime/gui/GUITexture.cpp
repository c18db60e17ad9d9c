/*
 * Turns a texture, a rectangle and border widths into a small indexed mesh and draws it through
 * the device's dynamic vertex buffer. The component form places its rectangle from the transform,
 * keeps a material of its own in m_Sheet, and swaps in a pixel projection around the draw. The
 * immediate form, DrawGUITexture, uses the matrices already loaded and either the caller's
 * material or a shared one. Both forms meet in BuildGUITextureGeometry and DrawGeometry, and in
 * both the material must hold the texture and its scale before the draw.
 */
#include "Runtime/gui/GUITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/Texture.h"

namespace
{
// Found on first use and kept until CleanupClass; the sheets of the components are made from the
// same shader.
Shader* s_GUITextureShader = nullptr;
Velto::Material* s_GUITextureMaterial = nullptr;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
float RoundPixel(float v)
{
    return std::floor(v + 0.5F);
}

// Scales 0 to 1 onto 0 to 255 with rounding, so 0.5 gives floor(128.0) = 128 and 1.5 gives 255.
// The clamp comes before the cast because converting a float outside the byte's range is undefined
// in C++.
uint8_t ToByte(float v)
{
    return uint8_t(std::min(255.0F, std::max(0.0F, std::floor(v * 255.0F + 0.5F))));
}

Shader* GetGUITextureShader()
{
    // A failed lookup leaves the pointer null, so the next call tries again.
    if (s_GUITextureShader == nullptr && AreBuiltinResourcesRegistered())
        s_GUITextureShader = DynamicObjectCast<Shader>(
            GetBuiltinResourceTable().GetResource(kClassIDShader, "Internal-GUITexture.shader"));
    return s_GUITextureShader;
}

Velto::Material* GetGUITextureMaterial()
{
    if (s_GUITextureMaterial == nullptr)
        if (Shader* shader = GetGUITextureShader())
            s_GUITextureMaterial = Velto::Material::CreateMaterial(*shader, 13);
    return s_GUITextureMaterial;
}

ShaderLab::FastPropertyName MainTex()
{
    static const ShaderLab::FastPropertyName s_Name("_MainTex");
    return s_Name;
}

// The texture's uv scale, times the used part of a padded non-power-of-two 2D texture.
Vector2f GUITextureScale(Texture& texture, int mipLimit)
{
    Vector2f scale(texture.GetUVScaleX(), texture.GetUVScaleY());
    if (texture.GetDimension() != kTexDim2D)
        return scale;
    int dataW = texture.GetDataWidth(), dataH = texture.GetDataHeight();
    int glW = texture.GetGLWidth(), glH = texture.GetGLHeight();
    if (dataW == glW && dataH == glH)
        return Vector2f(1.0F, 1.0F);
    // With mipmaps the sizes are compared at the level the limit selects, since halving rounds
    // down: 100 texels of 128 give 0.78, but at a limit of 3 they are 12 of 16, which is 0.75.
    if (texture.HasMipMap())
    {
        // Shifting a 32-bit int by 32 or more is undefined, hence the cap at 31.
        const int shift = std::min(mipLimit, 31);
        dataW >>= shift, dataH >>= shift, glW >>= shift, glH >>= shift;
    }
    // A stored size shifted down to 0 would mean a division by zero, so that axis keeps its plain
    // uv scale.
    scale.x *= glW >= 1 ? float(dataW) / float(glW) : 1.0F;
    scale.y *= glH >= 1 ? float(dataH) / float(glH) : 1.0F;
    return scale;
}

// Fills a new chunk with the same data for each pass of the material. The copy is raw, so
// GUITextureVertex must keep the layout that the channel mask asks for: position, colour, then
// uv0.
void DrawGeometry(const std::vector<GUITextureVertex>& vertices, const std::vector<uint16_t>& indices,
                  Velto::Material& material)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const int passes = material.GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        void* outVertices = nullptr;
        uint16_t* outIndices = nullptr;
        // Without a chunk there is nothing to write to, and the remaining passes are given up too.
        if (!vbo.GetChunk(channels, uint32_t(vertices.size()), uint32_t(indices.size()),
                          kDrawIndexedTriangles, &outVertices, &outIndices))
            return;
        std::memcpy(outVertices, vertices.data(), vertices.size() * sizeof(GUITextureVertex));
        std::memcpy(outIndices, indices.data(), indices.size() * sizeof(uint16_t));
        // The chunk is handed back with the counts written before the pass is set, so a pass
        // without bindings skips just its draw.
        vbo.ReleaseChunk(uint32_t(vertices.size()), uint32_t(indices.size()));
        const VertexChannelBindings* bindings = material.SetPassWithShader(pass, material.GetShader(), 0);
        if (bindings != nullptr)
            vbo.DrawChunk(*bindings);
    }
}
} // namespace

// Works from four x and four y lines: the outer edges and the same edges moved inwards by the
// borders. Example across: r.x 10, width 100, left 8, right 12 and a 64 wide texture with the full
// uv range give x at 10, 18, 98, 110 and u at 0, 0.125, 0.8125, 1. The corners thus keep their
// pixel size while the middle stretches.
void BuildGUITextureGeometry(const Rectf& r, const Rectf& s, int left, int right, int top, int bottom,
                             float tw, float th, ColorRGBAByte color, bool topDown,
                             std::vector<GUITextureVertex>& vertices, std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    const float x0 = RoundPixel(r.x), x3 = RoundPixel(r.x + r.width);
    const float y0 = RoundPixel(r.y), y3 = RoundPixel(r.y + r.height);
    // tw and th divide the borders below, so a size of 0 or less becomes 1.
    tw = tw > 0.0F ? tw : 1.0F;
    th = th > 0.0F ? th : 1.0F;
    // The component passes topDown as false and gets the 16 vertex grid even with zero borders;
    // the outer slices then have no area.
    if (topDown && left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        vertices.push_back({x0, y3, 0.0F, color, s.x, s.y});
        vertices.push_back({x3, y3, 0.0F, color, s.x + s.width, s.y});
        vertices.push_back({x0, y0, 0.0F, color, s.x, s.y + s.height});
        vertices.push_back({x3, y0, 0.0F, color, s.x + s.width, s.y + s.height});
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        indices.assign(quad, quad + 6);
        return;
    }
    const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
    const float us[4] = {s.x, s.x + float(left) / tw, s.x + s.width - float(right) / tw, s.x + s.width};
    float ys[4], vs[4];
    // Row 0 carries the lowest v of the source in both cases: with y down that edge is y3, with y
    // up it is y0. The bottom border therefore belongs to row 1 and the top border to row 2.
    if (topDown)
    {
        const float y[4] = {y3, y3 - float(bottom), y0 + float(top), y0};
        const float v[4] = {s.y, s.y + float(bottom) / th, s.y + s.height - float(top) / th, s.y + s.height};
        std::copy(y, y + 4, ys), std::copy(v, v + 4, vs);
    }
    else
    {
        const float y[4] = {y0, y0 + float(bottom), y3 - float(top), y3};
        const float v[4] = {s.y, s.y + float(bottom) / th, s.y + s.height - float(top) / th, s.y + s.height};
        std::copy(y, y + 4, ys), std::copy(v, v + 4, vs);
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices.push_back({xs[column], ys[row], 0.0F, color, us[column], vs[row]});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // k is the cell's first corner and k + 4 the one in the next row; the last cell has k
            // = 10 and reaches vertex 15.
            const uint16_t k = uint16_t(4 * row + column);
            const uint16_t cell[6] = {
                k, uint16_t(k + 4), uint16_t(k + 1), uint16_t(k + 1), uint16_t(k + 4), uint16_t(k + 5)};
            indices.insert(indices.end(), cell, cell + 6);
        }
}

void LoadGUIPixelMatrix(float width, float height)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(0.0F, width, 0.0F, height, -1.0F, 100.0F);
    float deviceProjection[16];
    ToDeviceProjectionMatrix(deviceProjection, projection.GetPtr(), device.GetInvertProjection());
    device.SetProjectionMatrix(deviceProjection);
    Matrix4x4f identity;
    identity.SetIdentity();
    // With view and world set to identity, vertex positions are pixels directly.
    device.SetViewMatrix(identity.GetPtr());
    device.SetWorldMatrix(identity.GetPtr());
}

// The sheet size starts at 0, so the first draw of a texture with a real size rebuilds the sheet.
// The mip limit starts at the global one because OnLoaded can run UpdatePropertySheet before any
// draw.
GUITexture::GUITexture(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_PixelInset(0.0F, 0.0F, 0.0F, 0.0F), m_LeftBorder(0), m_RightBorder(0),
      m_TopBorder(0), m_BottomBorder(0), m_Color(0.5F, 0.5F, 0.5F, 0.5F), m_Sheet(nullptr), m_SheetWidth(0),
      m_SheetHeight(0), m_SheetMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        DestroyObjectChecked(m_Sheet);
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

void GUITexture::InitializeClass()
{
    // Builds the property name at class setup instead of in the first draw.
    MainTex();
}

void GUITexture::CleanupClass()
{
    s_GUITextureShader = nullptr;
    s_GUITextureMaterial = nullptr;
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
}

void GUITexture::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdatePropertySheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    UpdatePropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdatePropertySheet();
}

ColorRGBAByte GUITexture::GetVertexColor() const
{
    return ColorRGBAByte(ToByte(m_Color.r), ToByte(m_Color.g), ToByte(m_Color.b), ToByte(m_Color.a));
}

// Replaces m_Sheet, which this component owns, by a new material holding the texture and its
// scale. With no shader or no texture it returns before touching the old one; RenderGUIElement
// asks again on each draw while m_Sheet is null.
void GUITexture::UpdatePropertySheet()
{
    Shader* shader = GetGUITextureShader();
    Texture* texture = m_Texture;
    if (shader == nullptr || texture == nullptr)
        return;
    if (m_Sheet != nullptr)
        DestroyObjectChecked(m_Sheet);
    m_Sheet = Velto::Material::CreateMaterial(*shader, 13);
    if (m_Sheet == nullptr)
        return;
    m_Sheet->SetTexture(MainTex(), texture);
    m_Sheet->SetTextureScale(MainTex(), GUITextureScale(*texture, m_SheetMipLimit));
    m_Sheet->SetTextureOffset(MainTex(), Vector2f(0.0F, 0.0F));
}

// Position is the centre and scale the size, both as fractions of c; the inset shifts the low
// corner and adds to the size. Example: c 800 by 600, position (0.5, 0.5), scale (0.25, 0.5),
// inset (10, 20, 30, 40) give x = 10 + 800 * 0.375 = 310, width = 500 + 40 - 310 = 230, y = 170,
// height = 340. The x and y of c are not used, so the result is relative to the camera's
// rectangle.
Rectf GUITexture::GetScreenRect(const Rectf& c)
{
    Vector3f p(0.0F, 0.0F, 0.0F), s(1.0F, 1.0F, 1.0F);
    if (Velto::GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
            p = transform->GetPosition(), s = transform->GetLossyScale();
    const Rectf& i = m_PixelInset;
    const float x = i.x + c.width * (p.x - s.x / 2.0F);
    const float width = c.width * (p.x + s.x / 2.0F) + (i.x + i.width) - x;
    const float y = i.y + c.height * (p.y - s.y / 2.0F);
    const float height = c.height * (p.y + s.y / 2.0F) + (i.y + i.height) - y;
    return Rectf(x, y, width, height);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    const int mipLimit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    // The texture's size and the mip limit can change without a call to this component, so they
    // are compared on each draw. The new values are stored first because UpdatePropertySheet reads
    // m_SheetMipLimit.
    if (texture->GetDataWidth() != m_SheetWidth || texture->GetDataHeight() != m_SheetHeight ||
        mipLimit != m_SheetMipLimit || m_Sheet == nullptr)
    {
        m_SheetWidth = texture->GetDataWidth();
        m_SheetHeight = texture->GetDataHeight();
        m_SheetMipLimit = mipLimit;
        UpdatePropertySheet();
    }
    if (m_Sheet == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    float world[16], view[16], projection[16];
    // Copies are taken because LoadGUIPixelMatrix replaces all three matrices; they are put back
    // after the draw for whatever is rendered next.
    std::memcpy(world, device.GetWorldMatrix(), sizeof(world));
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    std::memcpy(projection, device.GetProjectionMatrix(), sizeof(projection));
    LoadGUIPixelMatrix(cameraRect.width, cameraRect.height);
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    BuildGUITextureGeometry(GetScreenRect(cameraRect), Rectf(0.0F, 0.0F, 1.0F, 1.0F), m_LeftBorder,
                            m_RightBorder, m_TopBorder, m_BottomBorder, float(texture->GetDataWidth()),
                            float(texture->GetDataHeight()), GetVertexColor(), false, vertices, indices);
    DrawGeometry(vertices, indices, *m_Sheet);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBAByte color,
                    Velto::Material* material)
{
    if (texture == nullptr)
    {
        VELTO_LOG_ERROR("DrawGUITexture: texture is null");
        return;
    }
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    BuildGUITextureGeometry(screenRect, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder,
                            float(texture->GetDataWidth()), float(texture->GetDataHeight()), color, true,
                            vertices, indices);
    if (material == nullptr)
        material = GetGUITextureMaterial();
    if (material == nullptr)
        return;
    // Texture, scale and offset are written into the material itself, also into one the caller
    // passed, and remain there after the call.
    material->SetTexture(MainTex(), texture);
    material->SetTextureScale(
        MainTex(), GUITextureScale(*texture, texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0));
    material->SetTextureOffset(MainTex(), Vector2f(0.0F, 0.0F));
    DrawGeometry(vertices, indices, *material);
}

// The whole texture without borders: this form ends in the single quad of 4 vertices.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBAByte color, Velto::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBAByte color, Velto::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}
