#include "Runtime/terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPi = 6.28318530718F;
const float kPi = 3.14159265359F;

// A missing or broken aspect (flat prefab mesh) draws as a square cell.
float CellAspect(float aspect)
{
    return std::isfinite(aspect) && aspect > 0.0F ? std::min(aspect, 1.0F) : 1.0F;
}

float WrappedDifference(float a, float b)
{
    float d = a - b;
    d -= std::floor(d / kTwoPi) * kTwoPi;
    if (d > kPi)
        d -= kTwoPi;
    return d;
}
} // namespace

TreeImposterLayout ComputeTreeImposterLayout(const std::vector<float>& aspects)
{
    TreeImposterLayout layout;
    float sum = 0.0F;
    for (float aspect : aspects)
        sum += float(kTreeImposterCellHeight) * CellAspect(aspect) + 1.0F;
    const unsigned e = unsigned(sum + 0.5F);
    unsigned f = 1;
    while (f < e && f < (1U << 30))
        f <<= 1;
    unsigned width = (e - f / 2 < f - e) ? f / 2 : f;
    width = std::max(1U, std::min(width, unsigned(kTreeImposterMaxWidth)));
    layout.width = int(width);
    const float g = float(width);
    float offset = 0.0F;
    for (float aspect : aspects)
    {
        const float share = float(kTreeImposterCellHeight) * CellAspect(aspect) / sum;
        layout.cells.push_back(Rectf(offset + 1.0F / g, 0.0F, share - 2.0F / g, 1.0F));
        offset += share;
    }
    return layout;
}

bool TreeImposterNeedsRender(float lastPitch, float lastYaw, float pitch, float yaw)
{
    if (std::isinf(lastPitch) || std::isinf(lastYaw))
        return true;
    const float limit = 0.0017453292F;
    return !(std::fabs(WrappedDifference(pitch, lastPitch)) < limit
             && std::fabs(WrappedDifference(yaw, lastYaw)) < limit);
}

void GetTreeBillboardParameters(float lastPitch, float& pitchTerm, float& squashFactor)
{
    float p = lastPitch * 0.5F / kPi * 360.0F;
    if (p > 90.0F)
        p -= 360.0F;
    pitchTerm = 1.0F - std::cos(p * kPi / 180.0F);
    const float a = std::fabs(p);
    squashFactor = 0.0F;
    if (a >= 40.0F)
    {
        const float x = std::min(1.0F, std::max(0.0F, (a - 40.0F) / 50.0F));
        squashFactor = 3.0F * x * x - 2.0F * x * x * x;
    }
    squashFactor = std::max(squashFactor, 0.1F);
}
