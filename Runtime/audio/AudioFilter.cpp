/*
 * Keeps the fields of each effect filter and the one mixing unit it owns in step. Setters, loading
 * and enabling all end in the virtual Update, which sends the fields by parameter number through
 * SetParameter; without a unit those calls do nothing and the fields alone hold the state. The
 * unit is made late, by GetOrCreateDSP or on enabling, and gets the whole set of fields at that
 * point, so nothing set earlier is lost. Setters do not apply the field ranges, which are kept by
 * CheckConsistency. Disabling bypasses the unit but keeps it, while ReleaseDSP drops it.
 */
#include "Runtime/audio/AudioFilter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/ReverbPresets.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// A NaN comes out as the high bound, because std::min returns its first argument when the
// comparison fails: Clamp(NaN, 0, 1) is 1.
float Clamp(float value, float low, float high)
{
    return std::max(low, std::min(high, value));
}

// Failures are logged and not passed on, so a caller that depends on the result has to test it as
// well, as CreateDSP does.
void LogKitError(int code)
{
    if (code != audiokit::kOK)
        VELTO_LOG_ERROR(audiokit::ErrorText(code));
}
} // namespace

// ---- AudioFilter ----

AudioFilter::AudioFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_DSPType(kNoBuiltInDSP), m_DSP(nullptr)
{
    // A new filter is enabled; a loaded one takes its file's flag.
    m_Enabled = 1;
}

AudioFilter::~AudioFilter()
{
    // The filter owns its unit, so the unit goes with it; a filter that never made one passes
    // through, as ReleaseDSP tests for null.
    ReleaseDSP();
}

template <class TransferFunction> void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)

void AudioFilter::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loading fills the fields without the setters, so a unit that already exists gets the new
    // values here. Without a unit this still matters for the reverb filter, whose Update copies
    // the preset into the fields.
    Update();
}

// Leaves m_DSP null when the filter has no unit type, when there is no manager or system, and when
// the kit fails, so callers test the pointer afterwards. It sends no parameters: both callers
// follow it with Update.
void AudioFilter::CreateDSP()
{
    if (m_DSP != nullptr || m_DSPType == kNoBuiltInDSP)
        return;
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    const int result = manager->GetSystem()->CreateDSPByType(m_DSPType, &m_DSP);
    if (result != audiokit::kOK)
    {
        LogKitError(result);
        // Null lets the next request try again instead of using whatever the failed call left in
        // the pointer.
        m_DSP = nullptr;
        return;
    }
    // The unit of a disabled filter can be requested too; it starts bypassed and is opened by
    // AddToManager.
    m_DSP->SetBypass(!GetEnabled());
}

// May return null. An existing unit is returned without sending the fields again.
audiokit::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
    {
        CreateDSP();
        // A fresh unit gets the fields at once.
        if (m_DSP != nullptr)
            Update();
    }
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        LogKitError(m_DSP->Release());
    // Cleared even when the release reported an error, so the old pointer is neither used nor
    // released a second time.
    m_DSP = nullptr;
}

void AudioFilter::AddToManager()
{
    if (m_DSP == nullptr)
        CreateDSP();
    // Sent before the bypass is lifted, so the unit does not run with outdated parameters when it
    // becomes audible.
    Update();
    if (m_DSP != nullptr)
        m_DSP->SetBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    // The unit stays where the source or listener inserted it, so enabling again needs no new
    // wiring.
    if (m_DSP != nullptr)
        m_DSP->SetBypass(true);
}

// Without a unit the value is dropped here; it survives in the caller's field and goes out with
// the Update that follows the unit's creation.
void AudioFilter::SetParameter(int index, float value)
{
    if (m_DSP != nullptr)
        LogKitError(m_DSP->SetParameter(index, value));
}

// ---- AudioLowPassFilter ----

AudioLowPassFilter::AudioLowPassFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_CutoffFrequency(5000.0F), m_LowpassResonanceQ(1.0F)
{
    // Replaces the base constructor's kNoBuiltInDSP, with which CreateDSP would make nothing. The
    // unit itself is not made until it is requested or the filter is enabled.
    m_DSPType = audiokit::kDSPLowPass;
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    // The serialized name lacks the m_ prefix that the other fields carry, so it cannot be derived
    // from the member's name.
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamped before the curve below reads it, so a first key made there lies between 0 (cutoff
    // 22000) and just under 1 (cutoff 10). The default 5000 gives 1 - 5000 / 22000, about 0.77.
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10.0F, 22000.0F);
    m_LowpassResonanceQ = Clamp(m_LowpassResonanceQ, 1.0F, 10.0F);
    // Without keys the curve starts at the cutoff's level.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0F, 1.0F - m_CutoffFrequency / 22000.0F));
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0F;
    m_LowpassResonanceQ = 1.0F;
    // The old keys have to go first: CheckConsistency adds the starting key only to an empty
    // curve, and would otherwise leave the old curve in place.
    m_LowpassLevelCustomCurve.RemoveKeys(0, m_LowpassLevelCustomCurve.GetKeyCount());
    CheckConsistency();
}

// The level curve is not among the parameters; the unit gets the single cutoff value.
void AudioLowPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_LowpassResonanceQ);
}

// The value is stored and sent unclamped: 30000 reaches the unit as 30000, and the field is cut to
// 22000 at the next CheckConsistency.
void AudioLowPassFilter::SetCutoffFrequency(float value)
{
    m_CutoffFrequency = value;
    Update();
}

void AudioLowPassFilter::SetLowpassResonanceQ(float value)
{
    m_LowpassResonanceQ = value;
    Update();
}

// ---- AudioHighPassFilter ----

AudioHighPassFilter::AudioHighPassFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_CutoffFrequency(5000.0F), m_HighpassResonanceQ(1.0F)
{
    m_DSPType = audiokit::kDSPHighPass;
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10.0F, 22000.0F);
    m_HighpassResonanceQ = Clamp(m_HighpassResonanceQ, 1.0F, 10.0F);
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0F;
    m_HighpassResonanceQ = 1.0F;
}

void AudioHighPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

void AudioHighPassFilter::SetCutoffFrequency(float value)
{
    m_CutoffFrequency = value;
    Update();
}

void AudioHighPassFilter::SetHighpassResonanceQ(float value)
{
    m_HighpassResonanceQ = value;
    Update();
}

// ---- AudioEchoFilter ----

AudioEchoFilter::AudioEchoFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Delay(500), m_DecayRatio(0.5F), m_DryMix(1.0F), m_WetMix(1.0F)
{
    m_DSPType = audiokit::kDSPEcho;
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    // Wet is transferred before dry, the reverse of their declaration and of their parameter
    // numbers.
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The delay is compared as a signed value, so a wrapped one lands on the minimum.
    const int delay = int(m_Delay);
    // A field of 4294967040, the most SetDelay stores, reads as -256 when signed and becomes 10;
    // 500 stays 500 and 7000 becomes 5000.
    m_Delay = unsigned(std::max(10, std::min(5000, delay)));
    m_DecayRatio = Clamp(m_DecayRatio, 0.0F, 1.0F);
    m_WetMix = Clamp(m_WetMix, 0.0F, 1.0F);
    m_DryMix = Clamp(m_DryMix, 0.0F, 1.0F);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5F;
    m_WetMix = m_DryMix = 1.0F;
}

void AudioEchoFilter::Update()
{
    SetParameter(0, float(m_Delay));
    SetParameter(1, m_DecayRatio);
    // Index 2 is left out: no field feeds it, so the unit keeps its own value there.
    SetParameter(3, m_DryMix);
    SetParameter(4, m_WetMix);
}

// The fraction is cut off, so 12.9 is stored as 12. The upper limit 4294967040 is the largest
// float below 2^32; the next float up would no longer fit the unsigned field. The narrower range
// of 10 to 5000 is not applied here.
void AudioEchoFilter::SetDelay(float milliseconds)
{
    // Converting a negative or NaN float to unsigned is undefined: clamp at 0 first (and at the
    // field's top).
    if (!(milliseconds > 0.0F))
        m_Delay = 0;
    else if (milliseconds >= 4294967040.0F)
        m_Delay = 4294967040u;
    else
        m_Delay = unsigned(milliseconds);
    Update();
}

void AudioEchoFilter::SetDecayRatio(float value)
{
    m_DecayRatio = value;
    Update();
}

void AudioEchoFilter::SetDryMix(float value)
{
    m_DryMix = value;
    Update();
}

void AudioEchoFilter::SetWetMix(float value)
{
    m_WetMix = value;
    Update();
}

// ---- AudioDistortionFilter ----

AudioDistortionFilter::AudioDistortionFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_DistortionLevel(0.5F)
{
    m_DSPType = audiokit::kDSPDistortion;
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = Clamp(m_DistortionLevel, 0.0F, 1.0F);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5F;
}

void AudioDistortionFilter::Update()
{
    SetParameter(0, m_DistortionLevel);
}

void AudioDistortionFilter::SetDistortionLevel(float value)
{
    m_DistortionLevel = value;
    Update();
}

// ---- AudioChorusFilter ----

AudioChorusFilter::AudioChorusFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_DryMix(0.5F), m_WetMix1(0.5F), m_WetMix2(0.5F), m_WetMix3(0.5F),
      m_Delay(40.0F), m_Rate(0.8F), m_Depth(0.03F)
{
    m_DSPType = audiokit::kDSPChorus;
}

template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = Clamp(m_DryMix, 0.0F, 1.0F);
    m_WetMix1 = Clamp(m_WetMix1, 0.0F, 1.0F);
    m_WetMix2 = Clamp(m_WetMix2, 0.0F, 1.0F);
    m_WetMix3 = Clamp(m_WetMix3, 0.0F, 1.0F);
    // The lowest delay is 0.1 and not 0, unlike the rate and the depth, so a stored 0 is raised to
    // 0.1.
    m_Delay = Clamp(m_Delay, 0.1F, 100.0F);
    m_Rate = Clamp(m_Rate, 0.0F, 20.0F);
    m_Depth = Clamp(m_Depth, 0.0F, 1.0F);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5F;
    m_Delay = 40.0F;
    m_Rate = 0.8F;
    m_Depth = 0.03F;
}

// The numbers follow the order of the fields without a gap; moving a field in the class must not
// change its number here.
void AudioChorusFilter::Update()
{
    SetParameter(0, m_DryMix);
    SetParameter(1, m_WetMix1);
    SetParameter(2, m_WetMix2);
    SetParameter(3, m_WetMix3);
    SetParameter(4, m_Delay);
    SetParameter(5, m_Rate);
    SetParameter(6, m_Depth);
}

// Defines one setter per use by pasting the name: VELTO_CHORUS_SETTER(Rate, m_Rate) becomes
// SetRate, which stores into m_Rate and sends all seven parameters.
#define VELTO_CHORUS_SETTER(Name, field)                                                                     \
    void AudioChorusFilter::Set##Name(float value)                                                           \
    {                                                                                                        \
        field = value;                                                                                       \
        Update();                                                                                            \
    }
VELTO_CHORUS_SETTER(DryMix, m_DryMix)
VELTO_CHORUS_SETTER(WetMix1, m_WetMix1)
VELTO_CHORUS_SETTER(WetMix2, m_WetMix2)
VELTO_CHORUS_SETTER(WetMix3, m_WetMix3)
VELTO_CHORUS_SETTER(Delay, m_Delay)
VELTO_CHORUS_SETTER(Rate, m_Rate)
VELTO_CHORUS_SETTER(Depth, m_Depth)
#undef VELTO_CHORUS_SETTER

// ---- AudioReverbFilter ----

AudioReverbFilter::AudioReverbFilter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_DryLevel(0.0F), m_Room(0.0F), m_RoomHF(0.0F), m_RoomRolloff(10.0F),
      m_DecayTime(1.0F), m_DecayHFRatio(0.5F), m_ReflectionsLevel(-10000.0F), m_ReflectionsDelay(0.0F),
      m_ReverbLevel(0.0F), m_ReverbDelay(0.04F), m_Diffusion(100.0F), m_Density(100.0F),
      m_HFReference(5000.0F), m_RoomLF(0.0F), m_LFReference(250.0F), m_ReverbPreset(kReverbPresetUser)
{
    m_DSPType = audiokit::kDSPSFXReverb;
}

template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = Clamp(m_DryLevel, -10000.0F, 0.0F);
    m_Room = Clamp(m_Room, -10000.0F, 0.0F);
    m_RoomHF = Clamp(m_RoomHF, -10000.0F, 0.0F);
    m_RoomRolloff = Clamp(m_RoomRolloff, -10000.0F, 0.0F);
    m_DecayTime = Clamp(m_DecayTime, 0.1F, 20.0F);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1F, 2.0F);
    // Reflections and reverb may rise above 0, to 1000 and 2000, while the dry and room levels
    // stop at 0.
    m_ReflectionsLevel = Clamp(m_ReflectionsLevel, -10000.0F, 1000.0F);
    m_ReverbLevel = Clamp(m_ReverbLevel, -10000.0F, 2000.0F);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0.0F, 0.1F);
    m_Diffusion = Clamp(m_Diffusion, 0.0F, 100.0F);
    m_Density = Clamp(m_Density, 0.0F, 100.0F);
    m_HFReference = Clamp(m_HFReference, 20.0F, 20000.0F);
    m_RoomLF = Clamp(m_RoomLF, -10000.0F, 0.0F);
    m_LFReference = Clamp(m_LFReference, 20.0F, 10000.0F);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = m_Room = m_RoomHF = 0.0F;
    m_RoomRolloff = 10.0F;
    m_DecayTime = 1.0F;
    m_DecayHFRatio = 0.5F;
    m_ReflectionsLevel = -10000.0F;
    m_ReflectionsDelay = 0.0F;
    m_ReverbLevel = 0.0F;
    m_ReverbDelay = 0.04F;
    m_Diffusion = m_Density = 100.0F;
    m_HFReference = 5000.0F;
    m_RoomLF = 0.0F;
    m_LFReference = 250.0F;
    // The preset is reset along with the values: an old one that has a row would overwrite them at
    // the next Update.
    m_ReverbPreset = kReverbPresetUser;
}

// Copies the preset's row over the fields and sends nothing itself. A preset without a row leaves
// the fields as they are, which is how individually set values persist. The dry level is not taken
// from the row and keeps its own value.
void AudioReverbFilter::ApplyReverbPreset()
{
    const audiokit::ReverbProperties* row = ::GetReverbPreset(m_ReverbPreset);
    if (row == nullptr)
        return;
    // The levels are converted to float here for the fields; the times, ratios and frequencies
    // below are assigned directly.
    m_Room = float(row->room);
    m_RoomHF = float(row->roomHF);
    m_RoomLF = float(row->roomLF);
    m_ReflectionsLevel = float(row->reflections);
    m_ReverbLevel = float(row->reverb);
    m_DecayTime = row->decayTime;
    m_DecayHFRatio = row->decayHFRatio;
    m_ReverbDelay = row->reverbDelay;
    m_HFReference = row->hfReference;
    m_LFReference = row->lfReference;
    m_Diffusion = row->diffusion;
    m_Density = row->density;
}

void AudioReverbFilter::Update()
{
    // Runs before the sends so that they carry the preset's values. A preset with a row therefore
    // wins over the setters: SetRoom(-500) stores -500, but the row's room replaces it here before
    // index 1 is sent.
    ApplyReverbPreset();
    SetParameter(0, m_DryLevel);
    SetParameter(1, m_Room);
    SetParameter(2, m_RoomHF);
    SetParameter(3, m_DecayTime);
    SetParameter(4, m_DecayHFRatio);
    SetParameter(5, m_ReflectionsLevel);
    SetParameter(6, m_ReflectionsDelay);
    SetParameter(7, m_ReverbLevel);
    SetParameter(8, m_ReverbDelay);
    SetParameter(9, m_Diffusion);
    SetParameter(10, m_Density);
    SetParameter(11, m_HFReference);
    SetParameter(12, m_RoomLF);
    SetParameter(13, m_LFReference);
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    ApplyReverbPreset();
    Update();
}
