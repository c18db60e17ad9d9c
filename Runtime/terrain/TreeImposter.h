#pragma once
// The layout and turn rules of the tree imposter: one cell per tree prototype side by side in a
// texture 256 high, re-rendered only when the camera turns by 0.1 degree or more.
#include <vector>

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
