#pragma once
// What rendering reads of the layers above it: the time manager's clock and the current quality
// level. The player installs both; until then the clock stands at zero with a 1/30 s step and the
// quality level is the default one.
#include <cstdint>

struct RenderQualityValues
{
    int antiAliasing = 0;
    int shadows = 0;
    int pixelLightCount = 0;
    float shadowDistance = 15.0F;
    uint8_t softVegetation = 0; // a mask of shader options; bit 0 soft vegetation
    int shadowResolution = 0;
    int shadowProjection = 1; // 0 close fit, 1 stable fit
    int shadowCascades = 1;
    bool softParticles = false;
};

struct RenderingHost
{
    double (*currentTime)();
    float (*deltaTime)();
    float (*smoothDeltaTime)();
    void (*quality)(RenderQualityValues& out);
};

// Null restores the built-in values. The caller keeps the table.
void SetRenderingHost(const RenderingHost* host);
double GetRenderTime();
float GetRenderDeltaTime();
float GetRenderSmoothDeltaTime();
// 1 / delta time, or 1 when the delta is at most 0.00001.
float GetRenderInverseFrameTime();
RenderQualityValues GetRenderQuality();
