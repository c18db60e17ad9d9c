/*
 * Plays legacy clips on a game object. A component turns its clip list into named states and links
 * itself into a per-frame or a fixed-step list, from which AnimationManagerUpdate calls
 * UpdateAnimation. That call advances the states, starts queued clones and samples: blend states
 * are mixed by layer and weight, then additive states go on top. In m_ChangeBits the value 1 asks
 * for the curve bindings to be rebuilt and 2 for the states to be sorted, both at the next sample.
 * Event handlers can change components and states in mid-walk, so the update loops check again
 * what they hold.
 */
#include "Runtime/animation/Animation.h"

#include "Runtime/animation/AnimationStateNetworkProvider.h"
#include "Runtime/animation/AnimatorOverrideController.h"
#include "Runtime/animation/CurveEditing.h"
#include "Runtime/animation/GenericAnimationBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/core/log/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/CloneObject.h"
#include "Runtime/serialize/FieldRenameRegistry.h"

namespace
{
// The manager's two lists of registered components.
std::vector<Animation*> s_FrameList;
// A component is in at most one of the two lists: AddToManager unlinks it from both before it
// pushes it into the one that m_AnimatePhysics picks.
std::vector<Animation*> s_FixedList;
// Made by the bindings: the script object lent to a handler that takes an AnimationEvent.
MonoObject* (*s_LendEvent)(AnimationEvent& event) = nullptr;
void (*s_ReturnEvent)(MonoObject* lent) = nullptr;

// States at or below this weight count as silent, and a weight sum at or below it is not used as a
// divisor.
const float kWeightEpsilon = 0.0001F;

// The test for taking part in a sample. A state that fades in from weight 0 is left out until its
// weight passes 0.0001.
bool Contributes(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightEpsilon;
}

// Does nothing when the component is not in the list, so callers can unlink without checking
// first.
void Unlink(std::vector<Animation*>& list, Animation* animation)
{
    list.erase(std::remove(list.begin(), list.end(), animation), list.end());
}

// Single-precision parameter kinds of an event handler.
enum EventParameter
{
    kParameterNone,
    kParameterFloat,
    kParameterInt,
    kParameterString,
    kParameterEvent,
    kParameterObject,
    kParameterInvalid
};

// Maps the handler's only parameter to the way its argument is built. Float, int and string are
// settled by the Mono type code. Everything else needs the class: AnimationEvent is tested by name
// first, then descent from Object, and last enums, which are passed as ints.
EventParameter ClassifyHandler(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
        return kParameterInvalid;
    const uint32_t count = mono_signature_get_param_count(signature);
    if (count == 0)
        return kParameterNone;
    if (count > 1)
        return kParameterInvalid;
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    if (type == nullptr)
        return kParameterInvalid;
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_R4:
        return kParameterFloat;
    case MONO_TYPE_I4:
        return kParameterInt;
    case MONO_TYPE_STRING:
        return kParameterString;
    default:
        break;
    }
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass == nullptr)
        return kParameterInvalid;
    if (std::strcmp(mono_class_get_name(klass), "AnimationEvent") == 0 &&
        std::strcmp(mono_class_get_namespace(klass), "VeltoEngine") == 0)
        return kParameterEvent;
    // The walk starts at the class itself and climbs its parents, so a parameter typed Object and
    // one typed as a class derived from it both match.
    for (MonoClass* k = klass; k != nullptr; k = mono_class_get_parent(k))
        if (std::strcmp(mono_class_get_name(k), "Object") == 0 &&
            std::strcmp(mono_class_get_namespace(k), "VeltoEngine") == 0)
            return kParameterObject;
    if (mono_class_is_enum(klass))
        return kParameterInt;
    return kParameterInvalid;
}

// Calls the event's handler on each script behaviour of the target's game object that has a method
// of that name. Behaviours without one are skipped silently. A handler with an unsupported
// signature is logged and the next behaviour gets its turn.
void DispatchAnimationEvent(AnimationEvent& event, AnimationState* state, Velto::Component* target)
{
    Velto::GameObject* gameObject = target != nullptr ? target->GetGameObject() : nullptr;
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return;
    // A handler may add or remove components: walk by instance id.
    std::vector<int> behaviours;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentClassIDAtIndex(i) == kClassIDMonoBehaviour)
            if (Velto::Component* component = gameObject->GetComponentAtIndex(i))
                behaviours.push_back(component->GetInstanceID());
    for (int id : behaviours)
    {
        // An earlier handler may have destroyed this behaviour, so the id is resolved again just
        // before use. A behaviour without a script instance has nothing to call.
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(Object::IDToPointer(id));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = behaviour->FindMethod(event.functionName.c_str());
        if (method == nullptr)
            continue;
        const EventParameter parameter = ClassifyHandler(method->method);
        MonoObject* argument = nullptr;
        MonoObject* lent = nullptr;
        switch (parameter)
        {
        case kParameterNone:
            break;
        case kParameterFloat:
            // Boxing copies the float into a managed object, since the invoke below takes its
            // argument as a MonoObject.
            argument = mono_value_box(domain, mono_get_single_class(), &event.floatParameter);
            break;
        case kParameterInt:
            argument = mono_value_box(domain, mono_get_int32_class(), &event.intParameter);
            break;
        case kParameterString:
            argument = reinterpret_cast<MonoObject*>(mono_string_new(domain, event.data.c_str()));
            break;
        case kParameterEvent:
            lent = s_LendEvent != nullptr ? s_LendEvent(event) : nullptr;
            argument = lent;
            break;
        case kParameterObject:
            argument = GetScriptingWrapperForReference(event.objectReferenceParameter.GetInstanceID());
            break;
        case kParameterInvalid:
        {
            const std::string message = FormatString(
                "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                "parameters and "
                "the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                event.functionName.c_str(), behaviour->GetScriptClassName().c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, 1, behaviour->GetInstanceID());
            // Continues the loop over the behaviours, so for a rejected handler neither the sender
            // nor the destroy flag is touched.
            continue;
        }
        }
        // The sender is set just around the call and cleared after it, so the event keeps no
        // pointer to a state that DestroyState may free later.
        event.stateSender = state;
        // The old value is saved and put back instead of cleared, so that an event dispatched from
        // inside another handler leaves the outer handler's setting in force.
        const int forbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(1);
        InvokeMethodOrCoroutineChecked(*behaviour, method, argument);
        SetImmediateDestroyForbidden(forbidden);
        event.stateSender = nullptr;
        if (lent != nullptr && s_ReturnEvent != nullptr)
            s_ReturnEvent(lent);
    }
}

void ClipChanged(AnimationClip* clip, AnimationClipStateList& states)
{
    AnimationState::OnClipChanged(clip, states);
}
} // namespace

// With a null `lend`, a handler that takes an AnimationEvent is called with a null argument. With
// a null `giveBack`, the lent object is not handed back after the call.
void SetAnimationEventLending(MonoObject* (*lend)(AnimationEvent& event), void (*giveBack)(MonoObject* lent))
{
    s_LendEvent = lend;
    s_ReturnEvent = giveBack;
}

// A fresh component plays automatically and has culling type 0. It is unlinked and has no states
// yet; BuildStates makes them when they are first asked for.
Animation::Animation(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false),
      m_CullingType(0), m_Visible(false), m_Linked(false), m_ChangeBits(0), m_AffectedChangeMask(0),
      m_ActiveCache(), m_ActiveCacheCount(0)
{
    // A new component is enabled (one added from a script plays at once); a loaded one takes its
    // file's flag.
    m_Enabled = 1;
}

// The renderer callbacks go first because they carry this pointer as user data. Queued clones are
// also in m_States, so deleting the states frees them too and the queue only has to be cleared.
Animation::~Animation()
{
    ClearRenderers();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    Unlink(s_FrameList, this);
    Unlink(s_FixedList, this);
}

void Animation::InitializeClass()
{
    SetClipModifiedCallback(&ClipChanged);
    SetAnimationEventDispatch(&DispatchAnimationEvent);
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    // The host is optional. Without one, or without its install hook, nothing here arranges for
    // AnimationManagerUpdate to be called.
    const AnimationHost* host = GetAnimationHost();
    if (host != nullptr && host->installLoopHook != nullptr)
        host->installLoopHook(&AnimationManagerUpdate);
    CreateAnimationStateNetworkProvider();
}

// Clears the clip and event callbacks so that clips which are still around no longer call into
// this class. The two lists hold plain pointers and own nothing, so clearing them deletes no
// component.
void Animation::CleanupClass()
{
    SetClipModifiedCallback(nullptr);
    SetAnimationEventDispatch(nullptr);
    CleanupLegacyCurveBinder();
    DestroyAnimationStateNetworkProvider();
    s_FrameList.clear();
    s_FixedList.clear();
}

// Sets up the renderer callbacks from scratch, because a repeated load may bring another culling
// type. The default clip starts only if the load mode has one of the bits 1, 4 or 8, the object is
// active and the application is playing; a mode of 0 never starts playback.
void Animation::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    ClearRenderers();
    if (m_CullingType == 1 && !m_States.empty())
        RegisterRenderers();
    if (m_PlayAutomatically && (loadMode & (0x1 | 0x4 | 0x8)) != 0 && GetGameObject() != nullptr &&
        GetGameObject()->IsActiveInHierarchy() && IsApplicationPlaying())
        PlayDefaultAnimation(kStopAll);
}

// Operation 1 leaves states and bindings as they are. Any other operation stops playback and drops
// the bindings, and change bit 1 makes the next sample bind again.
void Animation::Deactivate(int operation)
{
    Super::Deactivate(operation);
    if (operation == 1)
        return;
    Stop();
    if (!m_BoundCurves.empty())
    {
        ReleaseBindings();
        m_ChangeBits |= 1;
    }
}

// Always unlinks first, so a component that fails one of the tests ends up unlinked. SetVisible
// relies on this: calling it with false on a culled component takes that component out of its
// list.
void Animation::AddToManager()
{
    RemoveFromManager();
    if (!GetEnabled() || (m_CullingType != 0 && !m_Visible) || GetGameObject() == nullptr ||
        !GetGameObject()->IsActiveInHierarchy() || m_States.empty())
        return;
    (m_AnimatePhysics ? s_FixedList : s_FrameList).push_back(this);
    m_Linked = true;
}

void Animation::RemoveFromManager()
{
    Unlink(s_FrameList, this);
    Unlink(s_FixedList, this);
    m_Linked = false;
}

// Moves a linked component to the other list without repeating AddToManager's tests. An unlinked
// one just keeps the flag for the next time it is linked.
void Animation::SetAnimatePhysics(bool on)
{
    m_AnimatePhysics = on;
    if (m_Linked)
    {
        RemoveFromManager();
        (m_AnimatePhysics ? s_FixedList : s_FrameList).push_back(this);
        m_Linked = true;
    }
}

// Undoes what the old type set up, then sets up the new one. Types 2 and 3 are stored as 1. Going
// from 0 to 3, for example, unlinks the component, stores 1 and, if there are states, registers
// the renderers, whose visibility then decides when it is linked again.
void Animation::SetCullingType(int type)
{
    if (m_CullingType == 0)
        RemoveFromManager();
    else if (m_CullingType == 1)
        ClearRenderers();
    m_CullingType = (type == 2 || type == 3) ? 1 : type;
    if (m_CullingType == 1 && !m_States.empty())
        RegisterRenderers();
    else if (m_CullingType == 0 && !m_Linked)
        AddToManager();
}

// Goes depth-first through all children and takes at most one renderer from each game object.
// Every callback added here has to be removed by ClearRenderers before this component goes away.
void Animation::CollectRenderers(Transform& transform)
{
    if (Velto::GameObject* gameObject = transform.GetGameObject())
        if (Renderer* renderer = static_cast<Renderer*>(gameObject->FindComponentOfClass(kClassIDRenderer)))
        {
            m_Renderers.push_back(renderer);
            renderer->AddEventCallback(&Animation::OnRendererEvent, this);
        }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child);
}

// Clears first so that no renderer carries the callback twice, and ends by working out visibility
// for the new set. With no renderers at all the component counts as invisible.
void Animation::RegisterRenderers()
{
    ClearRenderers();
    if (GetGameObject() != nullptr)
        if (Transform* root = GetGameObject()->GetTransform())
            CollectRenderers(*root);
    UpdateVisibility();
}

// Calls into each stored renderer, so the list must hold live ones only. OnRendererEvent keeps
// that true by taking out a renderer that is about to be destroyed.
void Animation::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEventCallback(&Animation::OnRendererEvent, this);
    m_Renderers.clear();
}

// One visible renderer is enough, so an appearing renderer sets the flag directly. When one
// disappears, all the others have to be asked before the component can count as invisible.
void Animation::OnRendererEvent(void* userData, Object* sender, int eventKind)
{
    Animation* animation = static_cast<Animation*>(userData);
    switch (eventKind)
    {
    case kEventRendererBecameVisible:
        animation->SetVisible(true);
        break;
    case kEventRendererBecameInvisible:
        animation->UpdateVisibility();
        break;
    case kEventObjectWillBeDestroyed:
    {
        // The renderer's callback list goes with it: only forget it here.
        std::vector<Renderer*>& list = animation->m_Renderers;
        auto it = std::find(list.begin(), list.end(), static_cast<Renderer*>(sender));
        // The order of the list has no meaning, so the last renderer fills the gap and nothing
        // else moves.
        if (it != list.end())
        {
            *it = list.back();
            list.pop_back();
        }
        // Runs after the removal, so that the renderer being destroyed is not asked for its
        // visibility any more.
        animation->UpdateVisibility();
        break;
    }
    default:
        break;
    }
}

void Animation::UpdateVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_Renderers)
        visible = visible || renderer->IsVisible();
    SetVisible(visible);
}

// Outside play mode only the flag is stored: nothing is linked and no pose is written.
void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsApplicationPlaying())
        return;
    // Read before AddToManager, which resets m_Linked even when it links the component again
    // straight away.
    const bool wasLinked = m_Linked;
    AddToManager();
    // Coming into view shows the current pose in the same frame.
    if (m_Linked && !wasLinked)
        UpdateAnimation(AnimationCurrentTime());
}

// Overrides the mode of every existing state, including those whose clip brought its own. States
// made later use this mode only when their clip's wrap mode is 0.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

// Gives null both for a null clip, silently, and for a clip that is not marked as legacy, with a
// log entry tied to that clip.
AnimationClip* Animation::CheckLegacyClip(AnimationClip* clip)
{
    if (clip == nullptr || clip->IsLegacy())
        return clip;
    const std::string message =
        FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                     clip->GetName(), GetName());
    LogMessage(message.c_str(), 0, "", __LINE__, 0x200, clip->GetInstanceID());
    return nullptr;
}

// The clip must not be null. The caller has to put the result into m_States, which owns it. A clip
// with wrap mode 0 on a component set to 2 plays with 2; a clip with its own nonzero mode keeps
// that.
AnimationState* Animation::MakeState(AnimationClip* clip, const core::string& name)
{
    AnimationState* state = new AnimationState();
    state->Init(name, clip, AnimationCurrentTime(),
                clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
    return state;
}

// Builds the states on first use and returns at once when there are some, so the lookup methods
// can call it freely. If every clip is null or not legacy, the list stays empty and the next call
// tries again.
void Animation::BuildStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = CheckLegacyClip(reference);
        if (clip != nullptr)
            m_States.push_back(MakeState(clip, clip->GetName()));
    }
    // OnLoaded and SetCullingType skip the renderers while there are no states, so a culled
    // component registers them here.
    if (m_CullingType == 1)
        RegisterRenderers();
    m_ChangeBits |= 1;
    // Until now AddToManager would have refused the component for having no states.
    AddToManager();
}

// Changes the clip list only. States are made from it when BuildStates next runs and finds none.
void Animation::SetClips(const std::vector<AnimationClip*>& clips)
{
    m_Animations.clear();
    for (AnimationClip* clip : clips)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
}

// Returns the first match in list order. Queued clones carry a suffix in their name, so the plain
// name finds the original state.
AnimationState* Animation::GetState(const core::string& name)
{
    BuildStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// The index follows the current order of the states, which sorting, removal and finished clones
// can change, so it should not be kept from one update to the next.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

int Animation::GetStateCount()
{
    BuildStates();
    return int(m_States.size());
}

// Compares addresses only and never reads through the pointer it is given.
bool Animation::HasState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

void Animation::ReportNotFound(const core::string& name)
{
    const std::string message =
        FormatString("The animation state %s could not be played because it couldn't be found!\nPlease "
                     "attach an animation clip "
                     "with the name '%s' or call this function only for existing animations.",
                     name.c_str(), name.c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    const std::string message =
        FormatString("The animation state %s could not be played because it is not attached to the animation "
                     "component!\nYou "
                     "have to provide an animation state that is attached to the same animation component.",
                     state.GetName().c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
}

// Fades the target to weight 1 and the other states of its layer to 0, or those of all layers when
// `mode` contains kStopAll. A length of 0.001 or less switches at once. With A and B on layer 0
// and C on layer 1, fading to B over 0.3 seconds fades A out and leaves C alone unless kStopAll is
// given.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int mode, bool purgeQueue)
{
    const bool allLayers = (mode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* q : m_States)
    {
        if (!allLayers && q->GetLayer() != target.GetLayer())
            continue;
        if (q == &target)
        {
            found = true;
            q->SetEnabled(true);
            if (fadeLength > 0.001F)
                q->SetupFade(1.0F, fadeLength, false);
            else
                q->SetWeightImmediate(1.0F);
            q->SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > 0.001F)
            q->SetupFade(0.0F, fadeLength, true);
        else
        {
            q->Stop();
            q->SetWeight(0.0F);
        }
    }
    // A new play replaces what was waiting for the same layers. The dropped clones are only marked
    // here, and UpdateAnimation deletes them when it reaches them. ProcessQueue passes false, so
    // that starting one clone does not throw away those queued behind it.
    if (purgeQueue)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].clone;
            if (allLayers || clone->GetLayer() == target.GetLayer())
            {
                clone->Stop();
                clone->SetFlag(AnimationState::kDestroyAfterPlay | AnimationState::kMarkedForDestruction,
                               true);
                m_Queue.erase(m_Queue.begin() + long(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportNotAttached(target);
}

// Queue mode queues a clone with fade length 0, which starts only once the other states of its
// layer have run out. Any other mode is a cross fade of length 0, which means an immediate switch.
bool Animation::Play(const core::string& name, int mode)
{
    if (mode == kQueueAfterOthers)
        QueueByName(name, 0.0F, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0F, mode);
    return true;
}

void Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kQueueAfterOthers)
        QueueState(state, 0.0F, kCompleteOthers, kStopSameLayer);
    else
        CrossFadeState(state, 0.0F, mode, true);
}

void Animation::CrossFade(const core::string& name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return;
    }
    CrossFadeState(*state, fadeLength, mode, true);
}

// Unlike CrossFade this leaves all other states and the queue alone, so several blended states can
// play side by side on one layer.
void Animation::Blend(const core::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return;
    }
    state->SetEnabled(true);
    state->SetupFade(targetWeight, fadeLength, false);
    state->SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueByName(const core::string& name, float fadeLength, int queueMode,
                                       int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return nullptr;
    }
    return QueueState(*state, fadeLength, queueMode, playMode);
}

// Makes a second state for the same clip, so that it can play again while the original is still
// running. The clone uses the original's curve pointers and needs no new binding: its own change
// bits are cleared and only the sort bit is raised. Returns null when the state does not belong to
// this component.
AnimationState* Animation::CreateQueuedClone(AnimationState& state)
{
    BuildStates();
    if (!HasState(&state))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), AnimationCurrentTime(),
                state.GetWrapMode(), true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurves(state);
    clone->ClearChangeBits();
    m_States.push_back(clone);
    m_ChangeBits |= 2;
    return clone;
}

// With kCompleteOthers the clone waits in m_Queue until ProcessQueue starts it; otherwise it
// starts now. The returned clone is owned by m_States and a later update may delete it, so callers
// should not hold on to the pointer.
AnimationState* Animation::QueueState(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CreateQueuedClone(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    clone->SetFlag(AnimationState::kDestroyAfterPlay, true);
    if (queueMode != kCompleteOthers)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back({playMode, fadeLength, clone});
    return clone;
}

// Looks the state up by its clip, not by name. No default clip at all gives a silent false; a
// default clip that has no state here is logged.
bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            PlayState(*state, mode);
            return true;
        }
    LogMessage("Default clip could not be found in attached animations list.", 0, "", __LINE__, 4,
               GetInstanceID());
    return false;
}

// Clones still waiting in the queue are marked for destruction as well. With their queue entries
// gone nothing would start them any more, and they would stay in m_States unused.
void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    for (QueueEntry& entry : m_Queue)
    {
        entry.clone->Stop();
        entry.clone->SetFlag(AnimationState::kDestroyAfterPlay | AnimationState::kMarkedForDestruction, true);
    }
    m_Queue.clear();
}

// A clone answers to its parent's name here, so stopping a state by name also stops its running
// clones and drops those still waiting in the queue.
void Animation::StopByName(const core::string& name)
{
    for (AnimationState* state : m_States)
    {
        const bool clone = (state->GetFlags() & AnimationState::kIsClone) != 0;
        if ((clone ? state->GetParentName() : state->GetName()) == name)
            state->Stop();
    }
    for (size_t i = 0; i < m_Queue.size();)
    {
        if (m_Queue[i].clone->GetParentName() == name)
        {
            m_Queue[i].clone->Stop();
            m_Queue[i].clone->SetFlag(
                AnimationState::kDestroyAfterPlay | AnimationState::kMarkedForDestruction, true);
            m_Queue.erase(m_Queue.begin() + long(i));
        }
        else
            ++i;
    }
}

// Sets the time and nothing else: enabled flags and weights stay, and no pose is written here.
void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0F);
}

// Returns before GetState when there are no states, since GetState would build them just to rewind
// them.
void Animation::RewindByName(const core::string& name)
{
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0F);
}

// Looks at the enabled flags only, so an enabled state of weight 0 counts as playing. It builds no
// states, and with none the answer is false.
bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

// A clone matches by its own full name as well as by its parent's name.
bool Animation::IsPlaying(const core::string& name)
{
    for (AnimationState* state : m_States)
    {
        const bool clone = (state->GetFlags() & AnimationState::kIsClone) != 0;
        if (state->GetEnabled() && (state->GetName() == name || (clone && state->GetParentName() == name)))
            return true;
    }
    return false;
}

// Adds the clip under `newName` and replaces a list entry whose clip already has that name. The
// clip object itself is used only for the whole range under its own name; in all other cases a
// renamed copy is made, and for a partial range that copy receives just the cut curves.
void Animation::AddClip(AnimationClip* clip, const core::string& newName, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    if (CheckLegacyClip(clip) == nullptr)
        return;
    // The two int limits together stand for the full range. Giving one real bound, or asking for a
    // loop frame, already makes it a cut.
    const bool whole = firstFrame == std::numeric_limits<int>::min() &&
                       lastFrame == std::numeric_limits<int>::max() && !addLoopFrame;
    if (!whole || newName != clip->GetName())
    {
        // The clip is kept under its new name as a copy of its own: the original stays as it is.
        AnimationClip* copy = DynamicObjectCast<AnimationClip>(CloneObject(*clip));
        if (copy == nullptr)
            return;
        copy->SetName(newName.c_str());
        if (!whole)
        {
            // The copy arrives with all the curves of its source, so these have to go before the
            // range is written.
            copy->ClearCurves();
            const float rate = clip->GetSampleRate();
            // Frames become seconds through the source clip's rate: frames 30 to 60 at rate 30
            // copy the part from second 1 to second 2.
            CopyClipCurveRange(*clip, *copy, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
        }
        clip = copy;
    }
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry;
        if (existing != nullptr && newName == existing->GetName())
        {
            entry = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // While no states are built the list entry is enough, because BuildStates will pick it up.
    // Otherwise the state of that name is replaced, and change bit 1 makes the next sample bind
    // the new state's curves.
    if (!m_States.empty())
    {
        m_ChangeBits |= 1;
        for (size_t i = 0; i < m_States.size(); ++i)
            if (m_States[i]->GetName() == newName)
            {
                DestroyState(m_States[i]);
                m_States.erase(m_States.begin() + long(i));
                break;
            }
        m_States.push_back(MakeState(clip, newName));
    }
}

// Removes the state from the queue and the cache and frees it. Its entry in m_States is left to
// the caller, who must erase it right before or right after this call, or a freed pointer would
// stay in the list.
void Animation::DestroyState(AnimationState* state)
{
    for (size_t i = 0; i < m_Queue.size();)
        if (m_Queue[i].clone == state)
            m_Queue.erase(m_Queue.begin() + long(i));
        else
            ++i;
    // A later state may take the same address: the cache must not mistake it for this one.
    m_ActiveCacheCount = 0;
    state->Cleanup();
    delete state;
}

// Compares instance ids, so a null clip matches the entries whose id is 0. States are touched only
// if the list really contained the clip.
void Animation::RemoveClip(AnimationClip* clip)
{
    bool removed = false;
    // Walks backwards, so that erasing an entry does not shift the ones still to be checked.
    for (size_t i = m_Animations.size(); i-- > 0;)
        if (m_Animations[i].GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        {
            m_Animations.erase(m_Animations.begin() + long(i));
            removed = true;
        }
    if (!removed)
        return;
    // Clones have the same clip as their original, so they are removed along with it.
    for (size_t i = 0; i < m_States.size();)
        if (m_States[i]->GetClip() == clip)
        {
            DestroyState(m_States[i]);
            m_States.erase(m_States.begin() + long(i));
        }
        else
            ++i;
    m_ChangeBits |= 1;
}

// Matches list entries by the clip's name and states by the state's name. A null entry never
// matches.
void Animation::RemoveClip(const core::string& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + long(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = 0; i < m_States.size();)
        if (m_States[i]->GetName() == name)
        {
            DestroyState(m_States[i]);
            m_States.erase(m_States.begin() + long(i));
        }
        else
            ++i;
    m_ChangeBits |= 1;
}

// The longest time that an enabled state still needs, on one layer or on all. A play-once state of
// length 2 at time 1.5 leaves 0.5, and a looping state beside it makes the result infinite. The
// start value of 0 hides negative rests and is also the answer when nothing is enabled.
float Animation::RemainingTime(int layer, bool allLayers) const
{
    float remaining = 0.0F;
    for (const AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || (!allLayers && state->GetLayer() != layer))
            continue;
        const int wrap = state->GetWrapMode();
        const float left = (wrap == AnimationState::kWrapDefault || wrap == AnimationState::kWrapOnce)
                               ? state->GetLength() - state->GetTime()
                               : std::numeric_limits<float>::infinity();
        remaining = std::max(remaining, left);
    }
    return remaining;
}

// A clone with fade length 0.3 starts when 0.3 seconds or less are left, so the two overlap for
// the fade. A looping state on its layer holds it back until that state is stopped. A clone
// started here is enabled at once, so the next entry for the same layer goes on to wait for it.
void Animation::ProcessQueue(bool& sampleNeeded)
{
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the erase below would invalidate a reference while CrossFadeState still
        // needs the entry's values.
        const QueueEntry entry = m_Queue[i];
        const bool all = (entry.playMode & kStopAll) != 0;
        // The clone waits until everything it follows is within its fade length of the end.
        const float remaining = RemainingTime(entry.clone->GetLayer(), all);
        if (remaining <= entry.fadeLength)
        {
            m_Queue.erase(m_Queue.begin() + long(i));
            CrossFadeState(*entry.clone, entry.fadeLength, entry.playMode, false);
            sampleNeeded = true;
        }
        else
            ++i;
    }
}

// One tick: synced layers are aligned, every enabled state's time advances, due clones start and
// the result is sampled. The queue comes after the time step, so that it sees the remaining times
// of this tick, and before the sample, so that a clone just started can show in it.
void Animation::UpdateAnimation(double now)
{
    // States of a synced layer run at one common phase. Times and speeds are averaged as fractions
    // of each length and scaled back. With weights of 0.5 each, lengths 1 and 2 and both times at
    // 0.5, the fractions 0.5 and 0.25 average to 0.375, so the times become 0.375 and 0.75. States
    // of length 0 are left out because of the division.
    for (int layer : std::set<int>(m_SyncedLayers))
    {
        float totalWeight = 0.0F, totalTime = 0.0F, totalSpeed = 0.0F;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled() || state->GetLayer() != layer || state->GetLength() == 0.0F)
                continue;
            const float w = std::max(state->GetWeight(), 0.0F);
            totalWeight += w;
            totalTime += w * state->GetTime() / state->GetLength();
            totalSpeed += w * state->GetSpeed() / state->GetLength();
        }
        if (totalWeight > kWeightEpsilon)
            for (AnimationState* state : m_States)
                if (state->GetEnabled() && state->GetLayer() == layer && state->GetLength() != 0.0F)
                {
                    state->SetPlayingSpeed(state->GetLength() * totalSpeed / totalWeight);
                    state->SetTime(state->GetLength() * totalTime / totalWeight);
                }
    }
    std::vector<AnimationState*> stopped;
    bool sampleNeeded = false;
    // Event handlers may add or remove states: the bounds are read again after every state.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled() && state->UpdateTime(now, *this))
        {
            // A handler may have removed this state during UpdateTime, so its address is compared
            // with the slot before the state itself is read.
            if (i < m_States.size() && m_States[i] == state &&
                (state->GetFlags() & AnimationState::kMarkedForDestruction) == 0)
                stopped.push_back(state);
        }
        // Another state has moved into this slot. The index stays, so that state is the next one
        // to be updated.
        if (i >= m_States.size() || m_States[i] != state)
            continue;
        if (Contributes(*state))
            sampleNeeded = true;
        // The states' change bits are gathered on the component, so a single rebuild or sort
        // serves all of them.
        m_ChangeBits |= state->GetChangeBits();
        state->ClearChangeBits();
        if ((state->GetFlags() & AnimationState::kMarkedForDestruction) != 0)
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            // Erased before it is freed, so m_States never holds a dead pointer. The index stays
            // because the next state has slid into this slot.
            m_States.erase(m_States.begin() + long(i));
            DestroyState(state);
            m_ChangeBits |= 2;
            continue;
        }
        ++i;
    }
    ProcessQueue(sampleNeeded);
    // States whose UpdateTime returned true get one more sample between BeginFinalSample and
    // EndFinalSample, so that the pose they ended on is still written.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->BeginFinalSample();
        SampleAnimation();
        for (AnimationState* state : stopped)
            state->EndFinalSample();
    }
    else if (sampleNeeded)
        SampleAnimation();
}

// Writes the pose for the current times and weights. Unlike UpdateAnimation it does not advance
// time or look at the queue.
void Animation::SampleIfNeeded()
{
    bool needed = false;
    for (AnimationState* state : m_States)
    {
        m_ChangeBits |= state->GetChangeBits();
        state->ClearChangeBits();
        needed = needed || Contributes(*state);
    }
    if (needed)
        SampleAnimation();
}

// The curve arrays of the states are indexed by position in m_BoundCurves, so they have to be
// released together with it.
void Animation::ReleaseBindings()
{
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    m_AffectedChangeMask = 0;
    m_ActiveCacheCount = 0;
    for (AnimationState* state : m_States)
        state->ReleaseCurves();
}

// A target destroyed since binding shows up because its instance id no longer leads to the stored
// pointer. One such target drops all bindings and requests a rebuild. This has to run before
// anything reads through `bound.target`.
void Animation::ValidateBindings()
{
    for (const BoundAnimationCurve& bound : m_BoundCurves)
        if (Object::IDToPointer(bound.targetInstanceID) != bound.target)
        {
            ReleaseBindings();
            m_ChangeBits |= 1;
            return;
        }
}

// Goes over the same curves twice. The first pass collects the distinct identities, the binder
// then resolves each of them once, and the second pass stores each state's curve at the index of
// its identity. Two clips that move the same child's position thus share one index, and their
// curves are blended into one target.
void Animation::RebuildBindings()
{
    ReleaseBindings();
    Transform* root = GetGameObject() != nullptr ? GetGameObject()->GetTransform() : nullptr;
    if (root == nullptr)
    {
        // With no transform there is nothing to bind. Clearing the bit keeps later samples from
        // trying again each time.
        m_ChangeBits &= ~1;
        return;
    }
    // The identity of every curve that can animate (two keys or more), numbered once across clips.
    auto identity =
        [](const core::string& path, int classID, const char* attribute, MonoScript* script, uint32_t& hash)
    {
        // The hash is kept in the clip's own curve and reused by later rebuilds; 0 means that it
        // has not been calculated yet.
        CurveID id(path.c_str(), classID, attribute, script, hash);
        if (hash == 0)
        {
            id.CalculateHash();
            hash = id.hash;
        }
        return id;
    };
    CurveIDTable table;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Has to run once the table is complete and before the arrays are allocated, because their
        // size is the number of bound curves.
        if (pass == 1)
            GetLegacyCurveBinder().BindCurves(table, *root, m_BoundCurves, m_AffectedTransforms,
                                              m_AffectedChangeMask);
        for (AnimationState* state : m_States)
        {
            if (pass == 1)
                state->AllocateCurves(int(m_BoundCurves.size()));
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            // Read after AllocateCurves, which prepares the array in the second pass. In the first
            // pass `place` returns before it looks at this pointer.
            AnimationState::CurvePointer* curves = state->GetCurves();
            auto place = [&](const CurveID& id, void* curve)
            {
                if (pass == 0)
                {
                    table.Insert(id);
                    return;
                }
                // The number of an identity in the table is also its index in m_BoundCurves. A
                // curve that is unknown or bound to nothing is not stored, and the blend passes
                // leave out a state whose slot is null.
                const int index = table.Find(id);
                if (index < 0 || curves == nullptr)
                    return;
                const BoundAnimationCurve& bound = m_BoundCurves[size_t(index)];
                if (bound.kind == BoundAnimationCurve::kUnbound)
                    return;
                // Kinds up to kScale are parts of a transform and must pass the state's mixing
                // filter. Later kinds have no transform to test and are stored directly.
                if (bound.kind > BoundAnimationCurve::kScale ||
                    state->ShouldMixTransform(static_cast<Transform*>(bound.target)))
                    curves[index] = curve;
            };
            // Curves of fewer than two keys never animate.
            for (QuaternionCurve& c : clip->GetRotationCurves())
                if (c.curve.GetKeyCount() >= 2)
                    place(identity(c.path, kClassIDTransform, "m_LocalRotation", nullptr, c.hash), &c.curve);
            for (Vector3Curve& c : clip->GetPositionCurves())
                if (c.curve.GetKeyCount() >= 2)
                    place(identity(c.path, kClassIDTransform, "m_LocalPosition", nullptr, c.hash), &c.curve);
            for (Vector3Curve& c : clip->GetScaleCurves())
                if (c.curve.GetKeyCount() >= 2)
                    place(identity(c.path, kClassIDTransform, "m_LocalScale", nullptr, c.hash), &c.curve);
            for (FloatCurve& c : clip->GetFloatCurves())
                if (c.curve.GetKeyCount() >= 2)
                    place(identity(c.path, c.classID, c.attribute.c_str(), c.script, c.hash), &c.curve);
        }
    }
    // The old masks belong to the old numbering of the curves. A count of 0 makes BuildActiveCache
    // compute them again for the next set of blend states.
    m_ActiveCacheCount = 0;
    m_ChangeBits &= ~1;
}

// CalculateWeights needs the states of one layer side by side and the highest layer first. Names
// in descending order settle the rest, and the stable sort keeps states of equal name, such as
// several clones of one state, in their existing order. The cache is emptied because it follows
// this order.
void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(),
                     [](const AnimationState* a, const AnimationState* b)
                     {
                         if (a->GetLayer() != b->GetLayer())
                             return a->GetLayer() > b->GetLayer();
                         return a->GetName() > b->GetName();
                     });
    m_ActiveCacheCount = 0;
    m_ChangeBits &= ~2;
}

// Collects the contributing blend states in sorted order and, if they differ from the last set,
// gives each bound curve a mask of those that animate it. With A, B and C cached and only A and C
// animating a curve, bits 0 and 2 are set and the mask is 5. False means that the cache cannot be
// used for this sample.
bool Animation::BuildActiveCache()
{
    AnimationState* cache[kActiveCacheSize];
    int count = 0;
    size_t examined = 0;
    // Stops once the cache is full. If states are left unexamined at that point the general path
    // is taken, even when none of them would contribute.
    for (; examined < m_States.size() && count < kActiveCacheSize; ++examined)
    {
        AnimationState* state = m_States[examined];
        if (Contributes(*state) && state->GetBlendMode() == AnimationState::kBlend)
            cache[count++] = state;
    }
    // More than 32 blend states: this sample takes the general path.
    if (count == kActiveCacheSize && examined < m_States.size())
        return false;
    // The same states in the same order keep their masks, since a rebuild or a sort, which could
    // change them, also sets the count to 0.
    if (count == m_ActiveCacheCount && std::equal(cache, cache + count, m_ActiveCache))
        return true;
    std::copy(cache, cache + count, m_ActiveCache);
    m_ActiveCacheCount = count;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
            if (m_ActiveCache[k]->GetCurves() != nullptr && m_ActiveCache[k]->GetCurves()[j] != nullptr)
                mask |= 1u << k;
        m_BoundCurves[j].stateMask = mask;
    }
    return true;
}

// Fills in one weight per state for this curve and returns false if no state animates it. Higher
// layers take their share first. With one state of weight 0.25 on layer 1 and two of weight 1 on
// layer 0, the first gets 0.25, and the other two share the remaining 0.75 as 0.375 each.
bool Animation::CalculateWeights(size_t curve, bool cached, std::vector<float>& weights) const
{
    // With the cache, state i of the sorted list takes part when its cache bit is set; the cache
    // holds the blend states in the same order, so one walk pairs them up.
    const uint32_t mask = m_BoundCurves[curve].stateMask;
    int cacheSlot = 0;
    bool any = false;
    float remaining = 1.0F;
    size_t i = 0;
    std::fill(weights.begin(), weights.end(), 0.0F);
    while (i < m_States.size())
    {
        // Layer groups, highest layer first: each takes its share of what the layers above left.
        const int layer = m_States[i]->GetLayer();
        size_t end = i;
        float sum = 0.0F;
        for (; end < m_States.size() && m_States[end]->GetLayer() == layer; ++end)
        {
            AnimationState* state = m_States[end];
            bool takesPart = false;
            if (cached)
            {
                // The slot moves on for every cached state, even one whose bit is clear, so that
                // the two lists stay in step.
                if (cacheSlot < m_ActiveCacheCount && m_ActiveCache[cacheSlot] == state)
                    takesPart = (mask & (1u << cacheSlot++)) != 0;
            }
            else
                takesPart = Contributes(*state) && state->GetBlendMode() == AnimationState::kBlend &&
                            state->GetCurves() != nullptr && state->GetCurves()[curve] != nullptr;
            if (takesPart)
            {
                weights[end] = state->GetWeight();
                sum += weights[end];
                any = true;
            }
        }
        // A layer whose weights add up to less than 1 keeps them in proportion and leaves the rest
        // to the layers below. Above 1 they are scaled down to fit what was left.
        const float scale = remaining / std::max(sum, 1.0F);
        for (size_t k = i; k < end; ++k)
            weights[k] *= scale;
        remaining = std::max(0.0F, remaining - remaining * sum);
        i = end;
    }
    if (!any)
        return false;
    float total = 0.0F;
    for (float w : weights)
        total += w;
    // Stretches the weights to a sum of 1. A lone state of weight 0.3 therefore applies its full
    // value, as no rest pose is mixed in.
    const float inverse = total > kWeightEpsilon ? 1.0F / total : 0.0F;
    for (float& w : weights)
        w *= inverse;
    return true;
}

// Evaluates curve `j` in each weighted state and writes the sum to the target once. The weights
// must come from CalculateWeights for the same curve or the same mask: a nonzero weight is the
// proof that the state has this curve, which is why the pointer is not tested.
void Animation::BlendCurve(size_t j, const std::vector<float>& weights, Object*& fieldOwner)
{
    BoundAnimationCurve& bound = m_BoundCurves[j];
    Vector3f vector(0.0F, 0.0F, 0.0F);
    Quaternionf rotation(0.0F, 0.0F, 0.0F, 0.0F);
    float value = 0.0F;
    for (size_t k = 0; k < m_States.size(); ++k)
    {
        const float w = weights[k];
        if (w == 0.0F)
            continue;
        AnimationState* state = m_States[k];
        void* curve = state->GetCurves()[j];
        const float t = state->GetWrappedTime();
        switch (bound.kind)
        {
        case BoundAnimationCurve::kPosition:
        case BoundAnimationCurve::kScale:
            vector += static_cast<AnimationCurveVec3*>(curve)->EvaluateClamp(t) * w;
            break;
        case BoundAnimationCurve::kRotation:
        {
            Quaternionf q = static_cast<AnimationCurveQuat*>(curve)->EvaluateClamp(t);
            // A quaternion and its negative are the same rotation. Flipping a term to the side of
            // the sum so far keeps the two from cancelling out. The first term meets a zero sum,
            // whose dot product is 0, and is taken as it is.
            if (Dot(q, rotation) < 0.0F)
                q = q * -1.0F;
            rotation = Quaternionf(rotation.x + q.x * w, rotation.y + q.y * w, rotation.z + q.z * w,
                                   rotation.w + q.w * w);
            break;
        }
        default:
            value += static_cast<AnimationCurve*>(curve)->EvaluateClamp(t) * w;
            break;
        }
    }
    Transform* transform = DynamicObjectCast<Transform>(bound.target);
    switch (bound.kind)
    {
    case BoundAnimationCurve::kPosition:
        transform->SetLocalPosition(vector);
        break;
    case BoundAnimationCurve::kScale:
        transform->SetLocalScale(vector);
        break;
    case BoundAnimationCurve::kRotation:
        // Terms that cancel out leave a sum near zero, which cannot be normalized, so the identity
        // rotation is written instead.
        transform->SetLocalRotation(Magnitude(rotation) < 0.00001F ? Quaternionf(0.0F, 0.0F, 0.0F, 1.0F)
                                                                   : Normalize(rotation));
        break;
    default:
        SetBoundCurveFloatValue(bound, value);
        // A field written in place: its owner takes it up once its run of curves is done.
        if ((bound.kind == BoundAnimationCurve::kFloatField ||
             bound.kind == BoundAnimationCurve::kBoolField) &&
            (bound.value != nullptr || bound.fieldOffset >= 0))
        {
            // The previous owner is notified when a field of another owner comes up, so five
            // neighbouring curves on one component cost a single OnLoaded call.
            if (fieldOwner != nullptr && fieldOwner != bound.target)
                fieldOwner->OnLoaded(0);
            fieldOwner = bound.target;
        }
        break;
    }
}

void Animation::BlendCached()
{
    std::vector<float> weights(m_States.size());
    Object* fieldOwner = nullptr;
    uint32_t previousMask = 0;
    bool haveWeights = false;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        // A mask of 0 means that no cached state animates this curve, so its target keeps its
        // present value.
        const BoundAnimationCurve& bound = m_BoundCurves[j];
        if (bound.kind == BoundAnimationCurve::kUnbound || bound.stateMask == 0)
            continue;
        // Runs of curves animated by the same states share one weight computation.
        if (!haveWeights || bound.stateMask != previousMask)
        {
            haveWeights = CalculateWeights(j, true, weights);
            previousMask = bound.stateMask;
        }
        if (haveWeights)
            BlendCurve(j, weights, fieldOwner);
    }
    // The last owner has no later curve to trigger its notification, so it is sent here.
    if (fieldOwner != nullptr)
        fieldOwner->OnLoaded(0);
}

// Tests every state for every curve instead of using masks. That costs a weight calculation per
// curve but sets no limit on the number of blend states.
void Animation::BlendGeneral()
{
    std::vector<float> weights(m_States.size());
    Object* fieldOwner = nullptr;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
        if (m_BoundCurves[j].kind != BoundAnimationCurve::kUnbound && CalculateWeights(j, false, weights))
            BlendCurve(j, weights, fieldOwner);
    if (fieldOwner != nullptr)
        fieldOwner->OnLoaded(0);
}

// Adds the change since each additive curve's first key to what the transform holds now, so it has
// to run after the blend pass. A position curve whose first key is 1 and whose present value is 3
// adds 1 at weight 0.5. Only position, rotation and scale are handled.
void Animation::BlendAdditive()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (Contributes(*state) && state->GetBlendMode() == AnimationState::kAdditive &&
            state->GetCurves() != nullptr)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        BoundAnimationCurve& bound = m_BoundCurves[j];
        Transform* transform = DynamicObjectCast<Transform>(bound.target);
        if (bound.kind < BoundAnimationCurve::kPosition || bound.kind > BoundAnimationCurve::kScale ||
            transform == nullptr)
            continue;
        Vector3f vector = bound.kind == BoundAnimationCurve::kScale ? transform->GetLocalScale()
                                                                    : transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        bool wrote = false;
        for (AnimationState* state : additive)
        {
            void* curve = state->GetCurves()[j];
            if (curve == nullptr)
                continue;
            wrote = true;
            // The weight of an additive state adds its delta at most once.
            const float w = std::min(std::max(state->GetWeight(), 0.0F), 1.0F);
            const float t = state->GetWrappedTime();
            if (bound.kind == BoundAnimationCurve::kRotation)
            {
                AnimationCurveQuat* q = static_cast<AnimationCurveQuat*>(curve);
                const Quaternionf first = q->GetKey(0).value;
                const float norm = SqrMagnitude(first);
                // The conjugate divided by the squared length is the true inverse even if the
                // first key is not of unit length. A zero key is left as it is to avoid dividing
                // by 0.
                const Quaternionf inverse = norm > 0.0F ? Conjugate(first) * (1.0F / norm) : first;
                Quaternionf d = inverse * q->EvaluateClamp(t);
                // Picks the sign nearer to the identity, so that the partial rotation below takes
                // the short way round.
                if (d.w < 0.0F)
                    d = d * -1.0F;
                const Quaternionf identity(0.0F, 0.0F, 0.0F, 1.0F);
                // Weight 0 gives the identity and weight 1 the full delta. In between, the
                // components are mixed linearly and brought back to unit length.
                d = Normalize(
                    Quaternionf(identity.x + w * (d.x - identity.x), identity.y + w * (d.y - identity.y),
                                identity.z + w * (d.z - identity.z), identity.w + w * (d.w - identity.w)));
                // The delta goes on the right to match how it was formed: the first key times the
                // delta gives back the curve's present value.
                rotation = rotation * d;
            }
            else
            {
                AnimationCurveVec3* v = static_cast<AnimationCurveVec3*>(curve);
                vector += (v->EvaluateClamp(t) - v->GetKey(0).value) * w;
            }
        }
        // A transform that no additive curve animates is not written at all.
        if (!wrote)
            continue;
        if (bound.kind == BoundAnimationCurve::kRotation)
            transform->SetLocalRotation(Magnitude(rotation) < 0.00001F ? Quaternionf(0.0F, 0.0F, 0.0F, 1.0F)
                                                                       : Normalize(rotation));
        else if (bound.kind == BoundAnimationCurve::kScale)
            transform->SetLocalScale(vector);
        else
            transform->SetLocalPosition(vector);
    }
}

// The order matters. Validation may raise change bit 1, the rebuild must come before the cache
// because the masks belong to the bound curves, and the sort must come first too because the cache
// follows the order of the states.
void Animation::SampleAnimation()
{
    ValidateBindings();
    if ((m_ChangeBits & 1) != 0)
        RebuildBindings();
    if ((m_ChangeBits & 2) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    if (BuildActiveCache())
    {
        if (m_ActiveCacheCount != 0)
            BlendCached();
    }
    else
        BlendGeneral();
    BlendAdditive();
}

// Picks the fixed-step list only when the host reports a fixed step; a missing host or callback
// counts as a normal frame. The time is read once, so all components of one pass advance to the
// same moment.
void AnimationManagerUpdate()
{
    const double now = AnimationCurrentTime();
    const AnimationHost* host = GetAnimationHost();
    const bool fixed = host != nullptr && host->insideFixedStep != nullptr && host->insideFixedStep();
    std::vector<Animation*>& list = fixed ? s_FixedList : s_FrameList;
    // Handlers may register or unregister components: walk a local copy, by instance id.
    std::vector<int> ids;
    for (Animation* animation : list)
        ids.push_back(animation->GetInstanceID());
    for (int id : ids)
    {
        // The component must still exist and still be in the list, since a handler earlier in this
        // walk may have destroyed or unlinked it.
        Animation* animation = DynamicObjectCast<Animation>(Object::IDToPointer(id));
        if (animation != nullptr && std::find(list.begin(), list.end(), animation) != list.end())
            animation->UpdateAnimation(now);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

void RegisterAnimationClasses(const AnimationHost* host)
{
    // Comes first, because InitializeClass later reads the host to install the loop hook.
    SetAnimationHost(host);
    // Clips and events work before the classes are initialised (tools, tests).
    SetClipModifiedCallback(&ClipChanged);
    SetAnimationEventDispatch(&DispatchAnimationEvent);
    RegisterAnimationClipClasses();
    RegisterAnimatorControllerClasses();
    AttachBuiltClass(Animation::GetClassIDStatic(), &DescribeBuiltClass<Animation>);
}
