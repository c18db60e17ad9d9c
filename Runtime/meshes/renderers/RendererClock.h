#pragma once
// The game clock as trails and wind read it. The time manager lives with the player above this
// library, which installs the clock (null: time stands at 0).
struct RendererClock
{
    // "Time.time": the game time of the frame.
    float (*time)();
    // "Time.timeSinceLevelLoad".
    float (*timeSinceLevelLoad)();
};

void SetRendererClock(const RendererClock* clock);
float GetRendererGameTime();
float GetRendererTimeSinceLevelLoad();
