/*
 * Follows the game object's transform to place the kit's listener, and chains the object's filter
 * units on a shared mixer group. Enabling records the starting position, registers with the
 * manager and builds the chain; afterwards each accepted frame or fixed step measures velocity
 * from the stored position and replaces it. Adding a component to the game object rebuilds the
 * chain.
 */
#include "Runtime/audio/AudioListener.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/audio/AudioCustomFilter.h"
#include "Runtime/audio/AudioFilter.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
void LogKitError(int code)
{
    if (code != audiokit::kOK)
        VELTO_LOG_ERROR(audiokit::ErrorText(code));
}

// Runs for whatever component is added; the rebuild itself picks out the filters and the script
// behaviours.
void HandleDidAddComponent(Object* receiver, int, MessageData*)
{
    if (AudioListener* listener = DynamicObjectCast<AudioListener>(receiver))
        listener->ApplyListenerFilters();
}

// A direction of unit length, or (0, 0, 0) when it has next to none.
Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // The threshold avoids dividing by a length near zero; a NaN length fails the comparison too
    // and gives the zero vector.
    return length > 0.00001F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
}
} // namespace

AudioListener::AudioListener(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_LastPosition(0.0F, 0.0F, 0.0F), m_VelocityUpdateMode(0)
{
    m_Node.owner = this;
}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveListener(*this);
    // Unlinked even without a manager, so no list keeps a node inside a destroyed listener.
    m_Node.Unlink();
}

template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

void AudioListener::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDAudioListener, kOnDidAddComponent,
                                               &HandleDidAddComponent, kClassIDComponent);
}

void AudioListener::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
}

void AudioListener::AddToManager()
{
    Velto::GameObject* gameObject = GetGameObject();
    // Without this the first velocity would be measured from the origin or from where the listener
    // was last active: starting at x = 100 with an inverse step of 50 would report a speed of
    // 5000.
    if (gameObject != nullptr && gameObject->GetTransform() != nullptr)
        m_LastPosition = gameObject->GetTransform()->GetPosition();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddListener(*this);
    ApplyListenerFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveListener(*this);
}

// The mode and the game object decide which step updates the listener; the last argument is false
// for the frame step and true for the fixed one.
void AudioListener::Update()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObject(), false))
        UpdateListener();
}

void AudioListener::FixedUpdate()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObject(), true))
        UpdateListener();
}

void AudioListener::UpdateListener()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    AudioManager* manager = GetAudioManagerIfExists();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    // Distance since the last update times the inverse step: 0.1 units at an inverse step of 50
    // gives a velocity of 5.
    const Vector3f velocity = (position - m_LastPosition) * GetAudioInverseDeltaTime();
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0.0F, 1.0F, 0.0F)));
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F)));
    manager->SetListenerAttributes(position, velocity, up, forward);
    m_LastPosition = position;
}

// Can be called repeatedly. Units are added in component order, and those of disabled filters are
// added as well, since bypass and not absence silences them.
void AudioListener::ApplyListenerFilters()
{
    Velto::GameObject* gameObject = GetGameObject();
    AudioManager* manager = GetAudioManagerIfExists();
    if (gameObject == nullptr || manager == nullptr || manager->GetRoutingGroup(false, true) == nullptr)
        return;
    audiokit::ChannelGroup* group = manager->GetRoutingGroup(false, true);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Velto::Component* component = gameObject->GetComponentAtIndex(i);
        audiokit::DSP* dsp = nullptr;
        if (AudioFilter* filter = DynamicObjectCast<AudioFilter>(component))
            dsp = filter->GetOrCreateDSP();
        else if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(component))
        {
            if (AudioCustomFilter* custom = GetOrCreateCustomFilter(*behaviour, true))
                dsp = custom->GetOrCreateDSP();
        }
        if (dsp == nullptr)
            continue;
        // Taken out first, so a unit already in the chain is moved and not inserted twice.
        LogKitError(dsp->Remove());
        LogKitError(group->AddDSP(dsp));
    }
}

// Releases the units of the built-in filters only; those of script behaviours are left alone. The
// next ApplyListenerFilters makes new ones.
void AudioListener::ReleaseListenerFilters()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioFilter* filter = DynamicObjectCast<AudioFilter>(gameObject->GetComponentAtIndex(i)))
            filter->ReleaseDSP();
}
