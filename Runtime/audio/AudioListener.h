#pragma once
// AudioListener: the component that hears. Every frame or fixed step it hands the kit the
// position, velocity and orientation of its game object as kit listener 0 (each enabled listener
// in turn, so the last one updated wins), and it puts the filters on its game object on the
// "FX_IgnoreVol" group, which everything that does not bypass listener effects passes.
// Main thread only.
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/core/math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioListener(int memLabel, int creationMode);
    ~AudioListener() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void ApplyListenerFilters();
    void ReleaseListenerFilters();

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

private:
    friend class AudioManager;
    void UpdateListener();

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    AudioLink m_Node;
};
