/*
 * Gives rendering its clock and quality level through one replaceable table of function pointers.
 * The getters test the table and their own entry on each call, so a host may leave entries null
 * and get the built-in value for them.
 */
#include "Runtime/camera/RenderingHost.h"

namespace
{
const RenderingHost* s_Host = nullptr;
} // namespace

void SetRenderingHost(const RenderingHost* host)
{
    s_Host = host;
}

double GetRenderTime()
{
    return s_Host != nullptr && s_Host->currentTime != nullptr ? s_Host->currentTime() : 0.0;
}

float GetRenderDeltaTime()
{
    return s_Host != nullptr && s_Host->deltaTime != nullptr ? s_Host->deltaTime() : 1.0F / 30.0F;
}

float GetRenderSmoothDeltaTime()
{
    return s_Host != nullptr && s_Host->smoothDeltaTime != nullptr ? s_Host->smoothDeltaTime() : 1.0F / 30.0F;
}

float GetRenderInverseFrameTime()
{
    const float delta = GetRenderDeltaTime();
    // A delta of 0.02 gives 50; a delta of 0 gives 1 instead of a division by zero.
    return delta > 0.00001F ? 1.0F / delta : 1.0F;
}

RenderQualityValues GetRenderQuality()
{
    RenderQualityValues values;
    if (s_Host != nullptr && s_Host->quality != nullptr)
        s_Host->quality(values);
    return values;
}
