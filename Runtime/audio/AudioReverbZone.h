#pragma once
// AudioReverbZone: a spherical region that reverberates. Each enabled zone owns one 3D reverb of
// the kit at the zone's world position with an inner and outer distance, and keeps its
// properties in step: a preset row of the reverb table, or the zone's own fields for the user
// preset. Main thread only.
#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/objects/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbZone(int memLabel, int creationMode);
    ~AudioReverbZone() override;

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The per-frame step: the position and the two distances.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void ActivateZoneReverb();
    void ReleaseReverb();
    audiokit::ReverbProperties ZoneReverbProperties() const;
    void ApplyZonePreset();
    void PushZoneToKit();
    void ClampZoneProperties();
    audiokit::Reverb3D* GetKitReverb() const { return m_Reverb; }

    // Script properties: setters store, clamp and push; the preset setter applies the row only.
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float value) { StoreAndPush(m_MinDistance, value); }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float value) { StoreAndPush(m_MaxDistance, value); }
    int GetRoom() const { return m_Room; }
    void SetRoom(int value) { StoreAndPush(m_Room, value); }
    int GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(int value) { StoreAndPush(m_RoomHF, value); }
    int GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(int value) { StoreAndPush(m_RoomLF, value); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { StoreAndPush(m_DecayTime, value); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float value) { StoreAndPush(m_DecayHFRatio, value); }
    int GetReflections() const { return m_Reflections; }
    void SetReflections(int value) { StoreAndPush(m_Reflections, value); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float value) { StoreAndPush(m_ReflectionsDelay, value); }
    int GetReverb() const { return m_Reverb_; }
    void SetReverb(int value) { StoreAndPush(m_Reverb_, value); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float value) { StoreAndPush(m_ReverbDelay, value); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float value) { StoreAndPush(m_HFReference, value); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float value) { StoreAndPush(m_LFReference, value); }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    void SetRoomRolloffFactor(float value) { StoreAndPush(m_RoomRolloffFactor, value); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float value) { StoreAndPush(m_Diffusion, value); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float value) { StoreAndPush(m_Density, value); }

private:
    friend class AudioManager;
    template <class T> void StoreAndPush(T& field, T value)
    {
        field = value;
        ClampZoneProperties();
        PushZoneToKit();
    }

    AudioLink m_Node;
    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    int m_Room;
    int m_RoomHF;
    int m_RoomLF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb_;
    float m_ReverbDelay;
    float m_HFReference;
    float m_LFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;
    audiokit::Reverb3D* m_Reverb;
};
