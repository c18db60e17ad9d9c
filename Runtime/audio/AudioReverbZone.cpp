/*
 * Keeps one 3D reverb of the kit in step with a zone component. The serialized fields are the
 * zone's state: a preset with a table row overwrites them through ApplyZonePreset, and
 * PushZoneToKit sends position, distances and properties to the kit. The kit reverb is created
 * when the zone is first added to the manager, merely switched off when it is removed, and
 * released by ReleaseReverb or the destructor. Until it exists the pushes do nothing, so fields
 * may be loaded or set at any time before.
 */
#include "Runtime/audio/AudioReverbZone.h"

#include <algorithm>

#include "Runtime/audio/ReverbPresets.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
template <class T> T Clamp(T value, T low, T high)
{
    // The upper bound is applied first, so `low` would win if the two bounds ever crossed.
    return std::max(low, std::min(high, value));
}

void LogKitError(int code)
{
    if (code != audiokit::kOK)
        VELTO_LOG_ERROR(audiokit::ErrorText(code));
}
} // namespace

AudioReverbZone::AudioReverbZone(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_MinDistance(10.0F), m_MaxDistance(15.0F), m_ReverbPreset(1), m_Room(0),
      m_RoomHF(0), m_RoomLF(0), m_DecayTime(1.0F), m_DecayHFRatio(0.5F), m_Reflections(0),
      m_ReflectionsDelay(0.0F), m_Reverb_(0), m_ReverbDelay(0.0F), m_HFReference(5000.0F),
      m_LFReference(250.0F), m_RoomRolloffFactor(0.0F), m_Diffusion(100.0F), m_Density(100.0F),
      m_Reverb(nullptr)
{
    m_Node.owner = this;
    // A new zone is enabled; a loaded one takes its file's flag.
    m_Enabled = 1;
    // Brings the property fields into line with preset 1 at once. No kit reverb exists yet, so
    // nothing is sent.
    ApplyZonePreset();
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveReverbZone(*this);
    // Covers the case where no manager exists to take the zone off its list; a node must not stay
    // linked after its owner is gone.
    m_Node.Unlink();
}

template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // The trailing underscore tells the reverb level apart from m_Reverb, the kit object. The
    // level is saved under the name without the underscore.
    transfer.Transfer(m_Reverb_, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

void AudioReverbZone::ClampZoneProperties()
{
    m_MinDistance = std::max(0.0F, m_MinDistance);
    // Uses the minimum just clamped above, so the order of these two lines matters: minimum 20 and
    // maximum 15 end as 20 and 20.
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    m_Room = Clamp(m_Room, -10000, 0);
    m_RoomHF = Clamp(m_RoomHF, -10000, 0);
    m_RoomLF = Clamp(m_RoomLF, -10000, 0);
    m_DecayTime = Clamp(m_DecayTime, 0.1F, 20.0F);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1F, 2.0F);
    m_Reflections = Clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = Clamp(m_ReflectionsDelay, 0.0F, 0.3F);
    m_Reverb_ = Clamp(m_Reverb_, -10000, 2000);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0.0F, 0.1F);
    m_HFReference = Clamp(m_HFReference, 1000.0F, 20000.0F);
    m_LFReference = Clamp(m_LFReference, 20.0F, 1000.0F);
    m_RoomRolloffFactor = Clamp(m_RoomRolloffFactor, 0.0F, 10.0F);
    m_Diffusion = Clamp(m_Diffusion, 0.0F, 100.0F);
    m_Density = Clamp(m_Density, 0.0F, 100.0F);
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    ClampZoneProperties();
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0F;
    m_MaxDistance = 15.0F;
    m_ReverbPreset = 1;
    ApplyZonePreset();
}

// A preset with a table row returns that row and ignores the zone's fields. For a preset without
// one, the fields are used and the values the zone has no field for are filled with constants.
audiokit::ReverbProperties AudioReverbZone::ZoneReverbProperties() const
{
    if (const audiokit::ReverbProperties* row = ::GetReverbPreset(m_ReverbPreset))
        return *row;
    audiokit::ReverbProperties p = {};
    p.instance = 0;
    p.environment = -1;
    p.environmentDiffusion = 1.0F;
    p.room = m_Room;
    p.roomHF = m_RoomHF;
    p.roomLF = m_RoomLF;
    p.decayTime = m_DecayTime;
    p.decayHFRatio = m_DecayHFRatio;
    p.decayLFRatio = 1.0F;
    p.reflections = m_Reflections;
    p.reflectionsDelay = m_ReflectionsDelay;
    p.reverb = m_Reverb_;
    p.reverbDelay = m_ReverbDelay;
    p.modulationTime = 0.25F;
    p.modulationDepth = 0.0F;
    p.hfReference = m_HFReference;
    p.lfReference = m_LFReference;
    p.diffusion = m_Diffusion;
    p.density = m_Density;
    p.flags = 0x33F;
    return p;
}

// Copies the effective properties back into the fields, so the getters report what the preset
// means. For a preset without a table row the property fields are copied onto themselves and keep
// their values. The rolloff factor is not part of the copy and is set to 0.
void AudioReverbZone::ApplyZonePreset()
{
    const audiokit::ReverbProperties p = ZoneReverbProperties();
    m_Room = p.room;
    m_RoomHF = p.roomHF;
    m_RoomLF = p.roomLF;
    m_DecayTime = p.decayTime;
    m_DecayHFRatio = p.decayHFRatio;
    m_Reflections = p.reflections;
    m_ReflectionsDelay = p.reflectionsDelay;
    m_Reverb_ = p.reverb;
    m_ReverbDelay = p.reverbDelay;
    m_HFReference = p.hfReference;
    m_LFReference = p.lfReference;
    m_Diffusion = p.diffusion;
    m_Density = p.density;
    m_RoomRolloffFactor = 0.0F;
}

void AudioReverbZone::PushZoneToKit()
{
    if (m_Reverb == nullptr)
        return;
    Velto::GameObject* gameObject = GetGameObject();
    // The origin stands in when the zone has no transform.
    Vector3f position(0.0F, 0.0F, 0.0F);
    if (gameObject != nullptr && gameObject->GetTransform() != nullptr)
        position = gameObject->GetTransform()->GetPosition();
    const audiokit::Vector3 at = {position.x, position.y, position.z};
    m_Reverb->Set3DAttributes(&at, m_MinDistance, m_MaxDistance);
    m_Reverb->SetProperties(ZoneReverbProperties());
}

// Creates the kit reverb the first time and reuses it afterwards. After a failed creation the
// pointer is null, so the next activation tries again.
void AudioReverbZone::ActivateZoneReverb()
{
    AudioManager* manager = GetAudioManagerIfExists();
    audiokit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_Reverb == nullptr)
    {
        const int result = system->CreateReverb(&m_Reverb);
        if (result != audiokit::kOK)
        {
            LogKitError(result);
            // The other methods take a non-null pointer for a live reverb, so whatever the failed
            // call left here is wiped.
            m_Reverb = nullptr;
        }
    }
    if (m_Reverb != nullptr)
        m_Reverb->SetActive(true);
    PushZoneToKit();
    // Runs a kit update straight after the push instead of waiting for the manager's next one.
    system->Update();
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_Reverb != nullptr)
        LogKitError(m_Reverb->Release());
    // Cleared even when the release reports an error, so a second call does nothing and a later
    // activation creates a new reverb.
    m_Reverb = nullptr;
}

void AudioReverbZone::AddToManager()
{
    ActivateZoneReverb();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddReverbZone(*this);
}

// The kit reverb is kept but inactive, so enabling the zone again needs no new one.
void AudioReverbZone::RemoveFromManager()
{
    if (m_Reverb != nullptr)
        m_Reverb->SetActive(false);
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveReverbZone(*this);
}

void AudioReverbZone::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loading writes the fields directly, so a table preset has to overwrite them again before
    // they are pushed.
    ApplyZonePreset();
    PushZoneToKit();
}

void AudioReverbZone::Update()
{
    if (m_Reverb == nullptr)
        return;
    Velto::GameObject* gameObject = GetGameObject();
    // Without a transform the kit keeps the last position, unlike PushZoneToKit, which falls back
    // to the origin.
    if (gameObject == nullptr || gameObject->GetTransform() == nullptr)
        return;
    const Vector3f position = gameObject->GetTransform()->GetPosition();
    const audiokit::Vector3 at = {position.x, position.y, position.z};
    m_Reverb->Set3DAttributes(&at, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // The kit reverb keeps its old properties until the next PushZoneToKit, which comes from a
    // property setter, a load or an activation. The per-frame Update sends only position and
    // distances.
    ApplyZonePreset();
}
