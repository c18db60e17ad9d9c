#pragma once
// The layout and turn rules of the tree imposter: one cell per tree prototype side by side in a
// texture 256 high, re-rendered only when the camera turns by 0.1 degree or more.
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"

struct TreeImposterLayout
{
    int width = 0;            // texture width in pixels, a power of two up to 2048
    std::vector<Rectf> cells; // normalized, one texel inset on each side
};

enum
{
    kTreeImposterCellHeight = 256,
    kTreeImposterMaxWidth = 2048,
};

// One cell per prototype aspect (width over height), in order.
TreeImposterLayout ComputeTreeImposterLayout(const std::vector<float>& aspects);
// Angles in radians; a last angle of +infinity means never rendered.
bool TreeImposterNeedsRender(float lastPitch, float lastYaw, float pitch, float yaw);
// From the pitch of the last render (radians): 1 - cos(pitch), and how far billboards squash
// towards the ground seen from above (0.1 to 1).
void GetTreeBillboardParameters(float lastPitch, float& pitchTerm, float& squashFactor);

class Camera;
class RenderTexture;
class TreeDatabase;
struct TreePrototypeData;

// One picture of every tree prototype of a database as seen from the rendering camera's angles,
// rendered by its own orthographic camera into a render texture. Without render-texture support
// it is invalid: no camera, no texture, no cells.
class TreeImposter
{
public:
    explicit TreeImposter(TreeDatabase& database);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // Re-renders when the camera turned by 0.1 degree or more; true when the texture was made anew.
    bool Update(Camera& renderingCamera);
    void GetBillboardParameters(float& pitchTerm, float& squashFactor) const
    {
        GetTreeBillboardParameters(m_LastPitch, pitchTerm, squashFactor);
    }
    bool IsValid() const { return m_Valid; }
    RenderTexture* GetTexture() const { return m_Texture; }
    Camera* GetCamera() const;
    const std::vector<Rectf>& GetCells() const { return m_Cells; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    int GetRenderCount() const { return m_RenderCount; }

private:
    RenderTexture* CreateTexture(int width);
    void RenderPrototype(Camera& camera, const TreePrototypeData& record, const Rectf& cell);

    TreeDatabase& m_Database;
    std::vector<Rectf> m_Cells;
    // By instance id: the scene's unload may destroy the camera's game object before the imposter.
    int m_CameraID = 0;
    RenderTexture* m_Texture = nullptr;
    bool m_Valid = false;
    float m_LastPitch;
    float m_LastYaw;
    Matrix4x4f m_CameraToWorld;
    int m_RenderCount = 0;
};
