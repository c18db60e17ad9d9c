#pragma once
// The audio module as the rest of the engine sees it. The module creates its implementation and
// registers it with SetIAudio when its classes are registered; until then the entry is null and
// every caller skips its audio work.
class IAudio
{
public:
    // Operations in slot order.
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    // Listeners, sources and reverb zones, then the audio kit's own update.
    virtual void Update() = 0;
    // At quit.
    virtual void StopVideoTextures() = 0;
    // Once per frame while the graphics device is valid.
    virtual void UpdateVideoTextures() = 0;
    // Before a level is unloaded.
    virtual void LevelLoadVideoTextures() = 0;

    virtual ~IAudio();
};
