/*
 * Declares a base that manages the life of one effect unit and six filters that supply its type
 * and parameters. Each derived constructor picks the type, and each derived Update maps the fields
 * to parameter numbers through the protected SetParameter. The base calls Update after creating a
 * unit, on loading and on enabling, so a new filter only has to override it and set m_DSPType.
 * Getters read the fields and never ask the unit, so they work before a unit exists.
 */
#pragma once
// AudioFilter: the abstract base of the six filter components, which own one built-in DSP unit
// of the kit each and turn their fields into the unit's numbered parameters. A filter does not
// wire itself into the signal path: the source and the listener on its game object insert the
// unit they get from GetOrCreateDSP. Main thread only.
#include "Host/audiokit/AudioKit.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/objects/Behaviour.h"

class AudioFilter : public Behaviour
{
    DECLARE_ABSTRACT_OBJECT_CLASS(AudioFilter, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        // Marks a filter without a unit type; CreateDSP returns at once for it.
        kNoBuiltInDSP = 0x10000
    };
    AudioFilter(int memLabel, int creationMode);
    ~AudioFilter() override;

    void OnLoaded(int loadMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The filter keeps ownership of the returned unit: callers may insert it into a chain or
    // remove it, but release goes through ReleaseDSP, which also clears the pointer. Null when no
    // unit could be made.
    audiokit::DSP* GetOrCreateDSP();
    // Never creates a unit, so it is null until one has been requested or the filter has been
    // enabled, and again after ReleaseDSP.
    audiokit::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();

protected:
    void CreateDSP();
    // Takes the number the kit gives the parameter for this unit type; the same number means
    // different things in different filters.
    void SetParameter(int index, float value);

    // Read when the unit is created, so changing it later has no effect on an existing unit.
    int m_DSPType;
    // Owned. Null before creation, after a failed creation and after release.
    audiokit::DSP* m_DSP;
};

// Sends cutoff and resonance as parameters 0 and 1, and also carries a level curve that is stored
// with the filter.
class AudioLowPassFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioLowPassFilter(int memLabel, int creationMode);
    ~AudioLowPassFilter() override {}
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value);
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float value);
    // Gives direct access to the member, so edits through it take effect in the curve without a
    // call to Update.
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }

private:
    float m_CutoffFrequency;
    float m_LowpassResonanceQ;
    // CheckConsistency keeps at least one key in it, derived from the cutoff when it is empty.
    AnimationCurve m_LowpassLevelCustomCurve;
};

// Uses the same ranges, defaults and parameter numbers as the low-pass filter, but has no curve.
class AudioHighPassFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioHighPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioHighPassFilter(int memLabel, int creationMode);
    ~AudioHighPassFilter() override {}
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value);
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }
    void SetHighpassResonanceQ(float value);

private:
    float m_CutoffFrequency;
    float m_HighpassResonanceQ;
};

// The delay is held as whole milliseconds; the decay ratio and both mixes run from 0 to 1 after
// CheckConsistency.
class AudioEchoFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioEchoFilter(int memLabel, int creationMode);
    ~AudioEchoFilter() override {}
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    // The script's delay is a float in milliseconds; the field is unsigned.
    float GetDelay() const { return float(m_Delay); }
    void SetDelay(float milliseconds);
    // Returns the exact field, whereas GetDelay goes through float, which holds whole numbers
    // exactly only up to 2^24 (16777216).
    unsigned int GetDelayField() const { return m_Delay; }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float value);
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value);
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float value);

private:
    unsigned int m_Delay;
    float m_DecayRatio;
    float m_DryMix;
    float m_WetMix;
};

// Has a single level from 0 to 1, sent as parameter 0.
class AudioDistortionFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioDistortionFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioDistortionFilter(int memLabel, int creationMode);
    ~AudioDistortionFilter() override {}
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float value);

private:
    float m_DistortionLevel;
};

// Mixes the dry signal with three separately weighted wet ones; its delay is a float here, unlike
// the echo filter's whole number.
class AudioChorusFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioChorusFilter(int memLabel, int creationMode);
    ~AudioChorusFilter() override {}
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value);
    float GetWetMix1() const { return m_WetMix1; }
    void SetWetMix1(float value);
    float GetWetMix2() const { return m_WetMix2; }
    void SetWetMix2(float value);
    float GetWetMix3() const { return m_WetMix3; }
    void SetWetMix3(float value);
    float GetDelay() const { return m_Delay; }
    void SetDelay(float value);
    float GetRate() const { return m_Rate; }
    void SetRate(float value);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value);
    // The script's feedback has no field: it reads 0 and a set does nothing.
    float GetFeedback() const { return 0.0F; }
    void SetFeedback(float) {}

private:
    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    float m_Delay;
    float m_Rate;
    float m_Depth;
};

// Its fields can be filled from a preset row as well as one by one. Every Update applies the
// preset first, so the getters may return the row's values instead of those last set.
class AudioReverbFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbFilter(int memLabel, int creationMode);
    ~AudioReverbFilter() override {}
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset);
    // Changes the fields without sending them; Update calls it and then sends the result.
    void ApplyReverbPreset();

    // Every level, time and frequency by its field; setters store as given and push.
    float GetDryLevel() const { return m_DryLevel; }
    void SetDryLevel(float value) { Store(m_DryLevel, value); }
    float GetRoom() const { return m_Room; }
    void SetRoom(float value) { Store(m_Room, value); }
    float GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(float value) { Store(m_RoomHF, value); }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    void SetRoomRolloff(float value) { Store(m_RoomRolloff, value); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { Store(m_DecayTime, value); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float value) { Store(m_DecayHFRatio, value); }
    float GetReflectionsLevel() const { return m_ReflectionsLevel; }
    void SetReflectionsLevel(float value) { Store(m_ReflectionsLevel, value); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float value) { Store(m_ReflectionsDelay, value); }
    float GetReverbLevel() const { return m_ReverbLevel; }
    void SetReverbLevel(float value) { Store(m_ReverbLevel, value); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float value) { Store(m_ReverbDelay, value); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float value) { Store(m_Diffusion, value); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float value) { Store(m_Density, value); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float value) { Store(m_HFReference, value); }
    float GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(float value) { Store(m_RoomLF, value); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float value) { Store(m_LFReference, value); }

private:
    // Takes the field by reference so that one function serves all the float setters. Update may
    // overwrite the field again when the current preset has a row, so the value given need not be
    // the one that stays.
    void Store(float& field, float value)
    {
        field = value;
        Update();
    }

    float m_DryLevel;
    float m_Room;
    float m_RoomHF;
    float m_RoomRolloff;
    float m_DecayTime;
    float m_DecayHFRatio;
    float m_ReflectionsLevel;
    float m_ReflectionsDelay;
    float m_ReverbLevel;
    float m_ReverbDelay;
    float m_Diffusion;
    float m_Density;
    float m_HFReference;
    float m_RoomLF;
    float m_LFReference;
    // Key for the lookup of the preset row; kReverbPresetUser at the start and after Reset.
    int m_ReverbPreset;
};
