/*
 * Keeps a stack of nested GUI rectangles and fits the current event and the device state to the
 * innermost one. Begin stores the event's absolute mouse position and lays down a base entry, Push
 * and Pop nest inside it, and End puts the absolute mouse back, so the calls must come in that
 * order and balance. Changes of entry or matrix go through Apply, which recomputes from the stored
 * absolute values and at repaint also sets the projection and the clip texture matrix. That matrix
 * is shared with the GUI materials through a file-wide variable.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/shaders/Material.h"

#include <cmath>

#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"

namespace
{
// The base clip runs from -10000 to 30000 on both axes, so positions off the screen still count as
// inside. That includes the (-10000, -10000) GUIManager gives the mouse while the cursor is
// locked, because the lower edge is inclusive.
const float kBaseOrigin = -10000.0F;
const float kBaseSize = 40000.0F;
Texture2D* s_ClipTexture = nullptr;
Matrix4x4f s_CurrentClipTextureMatrix = MakeGUIClipTextureMatrix(Rectf(0.0F, 0.0F, 1.0F, 1.0F));

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Left and top edges count as inside, right and bottom do not: a point on the border of two
// adjoining rects belongs to just one, and a rect of width or height 0 contains nothing.
bool InsideRect(const Vector2f& p, const Rectf& r)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

const ShaderLab::FastPropertyName& ClipTextureName()
{
    static const ShaderLab::FastPropertyName s_Name("_GUIClipTexture");
    return s_Name;
}
} // namespace

Vector2f TransformPointProjective(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7F)
        return Vector2f(0.0F, 0.0F);
    return Vector2f(x / w, y / w);
}

GUIClipStack::GUIClipStack()
    : m_Matrix(Identity()), m_InverseMatrix(Identity()), m_AbsoluteMousePosition(0.0F, 0.0F),
      m_PreviousAbsoluteMousePosition(0.0F, 0.0F), m_Enabled(0)
{
}

void GUIClipStack::Begin(InputEvent& event)
{
    m_AbsoluteMousePosition = Vector2f(event.mousePosition.x, event.mousePosition.y);
    // Apply overwrites the event's delta, so the earlier position is kept instead: a mouse at 120
    // with delta 5 gives 115, and End gets the 5 back as 120 - 115.
    m_PreviousAbsoluteMousePosition =
        Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix = Identity();
    m_InverseMatrix = Identity();
    m_Entries.Clear();
    ClipEntry base;
    base.physicalRect = Rectf(kBaseOrigin, kBaseOrigin, kBaseSize, kBaseSize);
    base.pushedRect = base.physicalRect;
    // The offset cancels the base origin, -10000 + 10000 = 0, so local coordinates equal screen
    // coordinates until something is pushed. The global offset starts at 0 because children add it
    // to their own.
    base.scrollOffset = Vector2f(-kBaseOrigin, -kBaseOrigin);
    base.globalScrollOffset = Vector2f(0.0F, 0.0F);
    base.renderOffset = Vector2f(0.0F, 0.0F);
    m_Entries.PushBack(base);
    Apply(event, m_Entries.Back());
}

void GUIClipStack::Push(InputEvent& event, const Rectf& r, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Entries.Empty())
    {
        VELTO_LOG_ERROR("GUIClip pushing empty stack not allowed.");
        return;
    }
    const ClipEntry& parent = m_Entries.Back();
    Vector2f s = scrollOffset;
    // From parent-local to screen: in a parent at x 100 with scroll 0, a rect at x -20 of width
    // 100 gives x = 80 and right = 180.
    float x = r.x + parent.physicalRect.x + parent.scrollOffset.x;
    float y = r.y + parent.physicalRect.y + parent.scrollOffset.y;
    float right = parent.scrollOffset.x + parent.physicalRect.x + r.x + r.width;
    float bottom = parent.scrollOffset.y + parent.physicalRect.y + r.y + r.height;
    if (x < parent.physicalRect.x)
    {
        // The part cut off on the left goes into the scroll offset, so that the content does not
        // shift. In the example x rises from 80 to 100 and s.x falls from 0 to -20, hence screen
        // 100 is still local 20.
        s.x += x - parent.physicalRect.x;
        x = parent.physicalRect.x;
    }
    if (y < parent.physicalRect.y)
    {
        s.y += y - parent.physicalRect.y;
        y = parent.physicalRect.y;
    }
    right = std::min(right, parent.physicalRect.x + parent.physicalRect.width);
    bottom = std::min(bottom, parent.physicalRect.y + parent.physicalRect.height);
    ClipEntry entry;
    // The max keeps sizes from going negative when the rect lies wholly outside the parent: x =
    // 500 against a right edge cut to 300 gives width 0, not -200.
    entry.physicalRect = Rectf(x, y, std::max(x, right) - x, std::max(y, bottom) - y);
    entry.pushedRect = r;
    entry.scrollOffset = s;
    entry.globalScrollOffset = Vector2f(s.x + parent.globalScrollOffset.x, s.y + parent.globalScrollOffset.y);
    // A reset cancels the clip's place on the screen, so that Apply draws local (0, 0) at the
    // target's top left: with x = 100, s.x = -20 and a passed offset of 0, this stores 80 and rx
    // becomes 20, the same as the scrolled origin. Otherwise the parent's offset carries on, which
    // keeps nested clips relative to the same origin.
    entry.renderOffset = resetOffset ? Vector2f(renderOffset.x + s.x + x, renderOffset.y + s.y + y)
                                     : Vector2f(renderOffset.x + parent.renderOffset.x,
                                                renderOffset.y + parent.renderOffset.y);
    // The parent reference points into m_Entries, and growing the array may move its storage, so
    // parent must not be read after this.
    m_Entries.PushBack(entry);
    Apply(event, m_Entries.Back());
}

void GUIClipStack::Pop(InputEvent& event)
{
    if (m_Entries.Size() < 2)
    {
        VELTO_LOG_ERROR("Invalid GUIClip stack popping");
        return;
    }
    m_Entries.PopBack();
    Apply(event, m_Entries.Back());
}

void GUIClipStack::End(InputEvent& event)
{
    // Ignored and used events skip the balance check. After too many pushes one entry is popped
    // here and the rest wait for the next Begin to clear them; the early return on an empty stack
    // leaves the event's mouse as it is.
    if (m_Entries.Size() != 1 && event.type != kInputEventIgnore && event.type != kInputEventUsed)
    {
        if (m_Entries.Size() >= 2)
            VELTO_LOG_ERROR("GUI Error: You are pushing more GUIClips than you are popping. Make sure they "
                            "are balanced)");
        else
        {
            VELTO_LOG_ERROR("GUI Error: You are popping more GUIClips than you are pushing. Make sure they "
                            "are balanced)");
            return;
        }
    }
    if (!m_Entries.Empty())
        m_Entries.PopBack();
    event.delta.x = m_AbsoluteMousePosition.x - m_PreviousAbsoluteMousePosition.x;
    event.delta.y = m_AbsoluteMousePosition.y - m_PreviousAbsoluteMousePosition.y;
    event.mousePosition.x = m_AbsoluteMousePosition.x;
    event.mousePosition.y = m_AbsoluteMousePosition.y;
}

void GUIClipStack::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverting into a local first keeps m_Matrix and m_InverseMatrix a matching pair even when
    // the new matrix is refused.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(matrix, inverse))
    {
        VELTO_LOG_ERROR(
            "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
            "you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Entries.Empty())
        Apply(event, m_Entries.Back());
}

void GUIClipStack::Reapply(InputEvent& event)
{
    if (!m_Entries.Empty())
        Apply(event, m_Entries.Back());
}

Vector2f GUIClipStack::Unclip(const Vector2f& point) const
{
    if (m_Entries.Empty())
        return Vector2f(0.0F, 0.0F);
    const ClipEntry& top = m_Entries.Back();
    const Vector2f p = TransformPointProjective(m_Matrix, point);
    return Vector2f(p.x + top.scrollOffset.x + top.physicalRect.x,
                    p.y + top.scrollOffset.y + top.physicalRect.y);
}

Vector2f GUIClipStack::Clip(const Vector2f& point) const
{
    if (m_Entries.Empty())
        return Vector2f(0.0F, 0.0F);
    const ClipEntry& top = m_Entries.Back();
    // The GUI matrix is undone before the clip's origin is taken off: a scale of 2 brings screen
    // 300 to 150, and a clip at 100 with scroll 0 makes that local 50.
    const Vector2f p = TransformPointProjective(m_InverseMatrix, point);
    return Vector2f(p.x - top.scrollOffset.x - top.physicalRect.x,
                    p.y - top.scrollOffset.y - top.physicalRect.y);
}

Rectf GUIClipStack::Unclip(const Rectf& rect) const
{
    if (m_Entries.Empty())
        return Rectf();
    const ClipEntry& top = m_Entries.Back();
    // Moves the rect without the GUI matrix, unlike the point version, so the size stays the same.
    return Rectf(rect.x + top.scrollOffset.x + top.physicalRect.x,
                 rect.y + top.scrollOffset.y + top.physicalRect.y, rect.width, rect.height);
}

Rectf GUIClipStack::Clip(const Rectf& rect) const
{
    if (m_Entries.Empty())
        return Rectf();
    const ClipEntry& top = m_Entries.Back();
    return Rectf(rect.x - top.globalScrollOffset.x - top.physicalRect.x,
                 rect.y - top.globalScrollOffset.y - top.physicalRect.y, rect.width, rect.height);
}

Rectf GUIClipStack::GetTopRect() const
{
    return m_Entries.Empty() ? Rectf() : m_Entries.Back().pushedRect;
}

Rectf GUIClipStack::GetTopmostRect() const
{
    return m_Entries.Empty() ? Rectf() : m_Entries.Back().physicalRect;
}

void GUIClipStack::Apply(InputEvent& event, const ClipEntry& entry)
{
    // Clip reads the top of the stack, not the entry parameter, so callers must pass
    // m_Entries.Back().
    const Vector2f mouse = Clip(m_AbsoluteMousePosition);
    event.mousePosition.x = mouse.x;
    event.mousePosition.y = mouse.y;
    m_Enabled =
        InsideRect(TransformPointProjective(m_InverseMatrix, m_AbsoluteMousePosition), entry.physicalRect)
            ? ~int32_t(0)
            : 0;
    // A wheel event's delta is the wheel's amount, not a mouse movement, so recomputing it from
    // positions would destroy it.
    if (event.type != kInputEventScrollWheel)
    {
        const Vector2f previous = Clip(m_PreviousAbsoluteMousePosition);
        event.delta.x = mouse.x - previous.x;
        event.delta.y = mouse.y - previous.y;
    }
    m_VisibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.physicalRect.width,
                          entry.physicalRect.height);
    if (event.type != kInputEventRepaint)
        return;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;

    // Adding 0.5 before the floor rounds to the nearest whole pixel: 10.5 becomes 11.
    const float rx = std::floor(entry.physicalRect.x - entry.renderOffset.x + 0.5F);
    const float ry = std::floor(entry.physicalRect.y - entry.renderOffset.y + 0.5F);
    float W = 0.0F, H = 0.0F;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        W = float(active->GetWidth());
        H = float(active->GetHeight());
    }
    else if (RenderManager* renderManager = GetRenderManager())
    {
        W = renderManager->GetWindowRect().width;
        H = renderManager->GetWindowRect().height;
    }
    if (W <= 0.0F || H <= 0.0F)
        return;
    SetDeviceViewport(Rectf(0.0F, 0.0F, W, H));

    // One pixel a unit over the whole target: the clip's pixel origin through the GUI matrix,
    // then the scrolled origin at the target's top left. Built directly rather than through the
    // clip's own size, so that a clip of width or height 0 leaves no division by zero behind.
    const Vector2f p = TransformPointProjective(m_Matrix, Vector2f(rx, ry));
    const Vector2f q =
        TransformPointProjective(m_Matrix, Vector2f(-entry.scrollOffset.x, -entry.scrollOffset.y));
    Matrix4x4f ortho;
    // Bottom is passed larger than top, so y grows downwards. With an identity GUI matrix local l
    // lands on pixel l + p - q: at clip origin 100 and scroll -20, local 20 gives 20 + 100 - 20 =
    // 100, the clip's left edge.
    ortho.SetOrtho(q.x, q.x + W, q.y + H, q.y, -1.0F, 100.0F);
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(p.x, p.y, 0.0F));
    Matrix4x4f projection = ortho;
    projection *= translate;
    projection *= m_Matrix;
    float deviceProjection[16];
    ToDeviceProjectionMatrix(deviceProjection, projection.GetPtr(), device->GetInvertProjection());
    device->SetProjectionMatrix(deviceProjection);
    const Matrix4x4f identity = Identity();
    // The projection already holds the whole transform, so a leftover view or world matrix would
    // move the GUI a second time.
    device->SetViewMatrix(identity.GetPtr());
    device->SetWorldMatrix(identity.GetPtr());
    SetGUIClipTextureMatrix(m_VisibleRect);
}

Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& v)
{
    Matrix4x4f m = Identity();
    if (v.width <= 0.0F || v.height <= 0.0F)
    {
        // Nothing is visible: every position reads the zero border texel.
        m.Get(0, 0) = 0.0F;
        m.Get(1, 1) = 0.0F;
        m.Get(0, 3) = 0.0F;
        m.Get(1, 3) = 0.0F;
    }
    else
    {
        // 0.875 is 14/16 and 0.0625 is 1/16, the share of the inner texels and of one border
        // texel. For a visible rect at x 20 of width 80, local 20 maps to 0.0625 and local 100 to
        // 0.9375; anything outside falls towards the zero border.
        m.Get(0, 0) = 0.875F / v.width;
        m.Get(1, 1) = 0.875F / v.height;
        m.Get(0, 3) = 0.0625F - m.Get(0, 0) * v.x;
        m.Get(1, 3) = 0.0625F - m.Get(1, 1) * v.y;
    }
    m.Get(2, 2) = 0.0F;
    m.Get(2, 3) = 1.0F;
    return m;
}

void SetGUIClipTextureMatrix(const Rectf& visibleRect)
{
    const Matrix4x4f m = MakeGUIClipTextureMatrix(visibleRect);
    s_CurrentClipTextureMatrix = m;
    // A built-in matrix: programs and texture environments read it from the device's built-in
    // values, never from the global sheet.
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->GetBuiltinParamValues().SetMatrixParam(ShaderLab::kShaderMatGUIClip, m);
    // The GUI's own materials hold the value their shaders read: a material's own values
    // shadow the global ones.
    for (Velto::Material* material : {GetGUIBlendMaterialIfMade(), GetGUITextMaterialIfMade()})
        if (material != nullptr)
            SetGUIClipRect(*material, m);
}

void SetGUIClipRect(Velto::Material& material, const Matrix4x4f& m)
{
    static const ShaderLab::FastPropertyName s_ClipRect("_GUIClipRect");
    // Packs the two scales into red and green and the two translations into blue and alpha, so a
    // shader gets the clip coordinate as position * rg + ba.
    material.SetColor(s_ClipRect, ColorRGBAf(m.Get(0, 0), m.Get(1, 1), m.Get(0, 3), m.Get(1, 3)));
}

const Matrix4x4f& GetCurrentGUIClipTextureMatrix()
{
    return s_CurrentClipTextureMatrix;
}

Texture2D* GetGUIClipTexture()
{
    return s_ClipTexture;
}

Texture2D* InitializeGUIClipTexture()
{
    if (s_ClipTexture != nullptr)
        return s_ClipTexture;
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(13);
    // On failure s_ClipTexture is still null, so the next call tries again from the start.
    if (!texture->InitTexture(16, 16, kTexFormatAlpha8, 0))
    {
        DestroyObjectChecked(texture);
        return nullptr;
    }
    uint8_t* texels = texture->GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[y * 16 + x] = (x == 0 || y == 0 || x == 15 || y == 15) ? 0 : 255;
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_WrapMode = 1;
    texture->Apply(false, false);
    s_ClipTexture = texture;
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        global->SetTexture(ClipTextureName(), texture);
        // Shaders that bind the clip texture read the matrix SetGUIClipTextureMatrix writes into
        // the device's built-in values.
        static const ShaderLab::FastPropertyName s_ClipMatrix("_GUIClipTextureMatrix");
        if (ShaderLab::TexEnv* environment = global->FindTexEnv(ClipTextureName()))
            environment->SetMatrixProperty(s_ClipMatrix.index);
    }
    return texture;
}

void ForgetGUIClipTextureForTests()
{
    if (s_ClipTexture != nullptr)
        DestroyObjectChecked(s_ClipTexture);
    s_ClipTexture = nullptr;
}
