#pragma once
// The GUI clip stack: nested rectangles (groups, scroll views, windows) turned into the event's
// mouse position in the innermost rectangle's local coordinates, the projection that maps those
// coordinates onto the screen through the GUI matrix, and the clip region that the GUI shaders
// enforce with a small clip texture. Rebuilt for every OnGUI call and every window.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"

class InputEvent;

struct ClipEntry
{
    Rectf physicalRect; // visible part in screen coordinates, cut to the parent's
    Rectf pushedRect;   // as pushed, in the parent's local coordinates
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

class GUIClipStack
{
public:
    GUIClipStack();

    void Begin(InputEvent& event);
    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void End(InputEvent& event);
    void Clear() { m_Entries.Clear(); }
    // A singular matrix is refused and logged; the stored state stays.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    void Reapply(InputEvent& event);

    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& point) const;
    Rectf Unclip(const Rectf& rect) const;
    Rectf Clip(const Rectf& rect) const;
    Rectf GetTopRect() const;
    Rectf GetTopmostRect() const;
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsEnabled() const { return m_Enabled != 0; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    uint32_t GetCount() const { return m_Entries.Size(); }
    const ClipEntry& GetTop() const { return m_Entries.Back(); }

private:
    void Apply(InputEvent& event, const ClipEntry& entry);

    DynamicArray<ClipEntry> m_Entries;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_PreviousAbsoluteMousePosition;
    Rectf m_VisibleRect; // the top clip's visible area in its own local coordinates
    int32_t m_Enabled;   // all bits set while the absolute mouse lies inside the top clip
};

// (X / W, Y / W) of rows 0, 1 and 3 applied to (x, y, 0, 1); (0, 0) when |W| <= 1e-7.
Vector2f TransformPointProjective(const Matrix4x4f& m, const Vector2f& p);

// The clip-texture matrix that maps the visible rect onto texels 1 to 15 of the 16-texel clip
// texture. An empty rect maps everything onto the zero border texel instead of dividing by zero.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& visibleRect);
// Writes the matrix into the device's built-in "_GUIClipTextureMatrix", and its scale and
// translation, which is what the GUI shaders read, into the "_GUIClipRect" of the GUI's blend and
// text materials (a material's own values shadow the global ones).
void SetGUIClipTextureMatrix(const Rectf& visibleRect);
namespace Velto
{
class Material;
}
void SetGUIClipRect(Velto::Material& material, const Matrix4x4f& clipTextureMatrix);
// The last matrix written; a GUI material made later starts with it.
const Matrix4x4f& GetCurrentGUIClipTextureMatrix();

// Once per process: the 16 x 16 single-channel clip texture, zero on its outermost texels, set
// as the global "_GUIClipTexture". Null before the texture classes exist.
class Texture2D;
Texture2D* InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();
// Destroys the clip texture so that the next request makes it again (tests).
void ForgetGUIClipTextureForTests();
