#include "Runtime/animation/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
AnimatorOverrideController::ClipBindingsBuilder s_ClipBindingsBuilder = nullptr;

bool IsLoadedClip(const PPtr<AnimationClip>& clip)
{
    return DynamicObjectCast<AnimationClip>(Object::IDToPointer(clip.GetInstanceID())) != nullptr;
}
} // namespace

RuntimeAnimatorController::RuntimeAnimatorController(int memLabel, int creationMode)
    : Super(memLabel, creationMode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Told again as the last of the controller goes, then every user is unlinked.
    NotifyObjectUsers();
    m_Users.clear();
}

void RuntimeAnimatorController::AddObjectUser(Object* user, ControllerUserCallback onModified)
{
    for (const User& existing : m_Users)
        if (existing.object == user)
            return;
    m_Users.push_back({user, onModified});
}

void RuntimeAnimatorController::RemoveObjectUser(Object* user)
{
    m_Users.erase(
        std::remove_if(m_Users.begin(), m_Users.end(), [user](const User& u) { return u.object == user; }),
        m_Users.end());
}

void RuntimeAnimatorController::NotifyObjectUsers()
{
    // Overrides can be chained into a ring: each controller passes a change on once.
    if (m_Notifying)
        return;
    m_Notifying = true;
    // A user may unregister while told: walk a copy, skipping users gone meanwhile.
    const std::vector<User> users = m_Users;
    for (const User& user : users)
    {
        const bool present = std::any_of(m_Users.begin(), m_Users.end(),
                                         [&user](const User& u) { return u.object == user.object; });
        if (present && user.callback != nullptr)
            user.callback(user.object, this);
    }
    m_Notifying = false;
}

AnimatorOverrideController::AnimatorOverrideController(int memLabel, int creationMode)
    : Super(memLabel, creationMode)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearControllerClipBindings();
    Unlink();
}

void AnimatorOverrideController::SetClipBindingsBuilder(ClipBindingsBuilder builder)
{
    s_ClipBindingsBuilder = builder;
}

tarvel::ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    RuntimeAnimatorController* controller = GetAnimatorController();
    return controller != nullptr && controller != this ? controller->GetControllerConstant() : nullptr;
}

core::string AnimatorOverrideController::NameFromId(uint32_t id) const
{
    RuntimeAnimatorController* controller = GetAnimatorController();
    return controller != nullptr && controller != this ? controller->NameFromId(id) : core::string();
}

const tarvel::ControllerClipBindings* AnimatorOverrideController::GetControllerClipBindings() const
{
    if (m_ClipBindings == nullptr)
        RebuildControllerClipBindings();
    return m_ClipBindings;
}

void AnimatorOverrideController::ClearControllerClipBindings() const
{
    UnlinkClips();
    m_ClipBindings = nullptr;
    m_BindingAllocator.Release();
}

void AnimatorOverrideController::UnlinkClips() const
{
    for (int id : m_LinkedClips)
        if (Motion* clip = DynamicObjectCast<Motion>(Object::IDToPointer(id)))
            clip->RemoveObjectUser(const_cast<AnimatorOverrideController*>(this));
    m_LinkedClips.clear();
}

void AnimatorOverrideController::OnMotionModified(Object* user, Motion*)
{
    AnimatorOverrideController* self = DynamicObjectCast<AnimatorOverrideController>(user);
    if (self == nullptr)
        return;
    const bool had = self->m_ClipBindings != nullptr;
    self->ClearControllerClipBindings();
    if (had)
        self->NotifyObjectUsers();
}

void AnimatorOverrideController::RebuildControllerClipBindings() const
{
    ClearControllerClipBindings();
    // Without a usable constant (none set, or not loaded yet) there is nothing to bind; the pairs
    // are kept for when there is.
    const tarvel::ControllerConstant* constant = GetControllerConstant();
    if (constant == nullptr || s_ClipBindingsBuilder == nullptr)
        return;
    for (const PPtr<AnimationClip>& entry : GetOverrideClips())
        if (Motion* clip = DynamicObjectCast<Motion>(Object::IDToPointer(entry.GetInstanceID())))
        {
            clip->AddObjectUser(const_cast<AnimatorOverrideController*>(this), &OnMotionModified);
            m_LinkedClips.push_back(clip->GetInstanceID());
        }
    m_ClipBindings = s_ClipBindingsBuilder(constant, ListAnimationClips(), m_BindingAllocator);
}

void AnimatorOverrideController::Unlink()
{
    if (RuntimeAnimatorController* linked =
            DynamicObjectCast<RuntimeAnimatorController>(Object::IDToPointer(m_Linked.GetInstanceID())))
        linked->RemoveObjectUser(this);
    m_Linked = PPtr<RuntimeAnimatorController>();
}

void AnimatorOverrideController::OnControllerModified(Object* user, RuntimeAnimatorController*)
{
    // The overridden controller's clips changed: so did this one's.
    if (AnimatorOverrideController* self = DynamicObjectCast<AnimatorOverrideController>(user))
    {
        self->ClearControllerClipBindings();
        self->NotifyObjectUsers();
    }
}

void AnimatorOverrideController::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Unlink();
    RuntimeAnimatorController* controller = GetAnimatorController();
    // An override of itself would tell itself forever.
    if (controller != nullptr && controller != this)
    {
        controller->AddObjectUser(this, &OnControllerModified);
        m_Linked = controller;
    }
    ClearControllerClipBindings();
    NotifyObjectUsers();
}

RuntimeAnimatorController* AnimatorOverrideController::GetAnimatorController() const
{
    return DynamicObjectCast<RuntimeAnimatorController>(Object::IDToPointer(m_Controller.GetInstanceID()));
}

void AnimatorOverrideController::SetAnimatorController(RuntimeAnimatorController* controller)
{
    const int id = controller != nullptr ? controller->GetInstanceID() : 0;
    if (id == m_Controller.GetInstanceID())
        return;
    Unlink();
    m_Controller = PPtr<RuntimeAnimatorController>::FromInstanceID(id);
    if (controller != nullptr && controller != this)
    {
        controller->AddObjectUser(this, &OnControllerModified);
        m_Linked = controller;
    }
    ClearControllerClipBindings();
    NotifyObjectUsers();
}

RuntimeAnimatorController::Clips AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* controller = GetAnimatorController();
    // A chain that comes back to this controller has no originals.
    for (const RuntimeAnimatorController* at = controller; at != nullptr;)
    {
        if (at == this)
            return Clips();
        const AnimatorOverrideController* override =
            DynamicObjectCast<AnimatorOverrideController>(const_cast<RuntimeAnimatorController*>(at));
        at = override != nullptr ? override->GetAnimatorController() : nullptr;
    }
    return controller != nullptr ? controller->ListAnimationClips() : Clips();
}

const AnimationClipOverride* AnimatorOverrideController::FindPair(const AnimationClip* original) const
{
    const int id = original != nullptr ? original->GetInstanceID() : 0;
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip.GetInstanceID() == id)
            return &pair;
    return nullptr;
}

RuntimeAnimatorController::Clips AnimatorOverrideController::ListAnimationClips() const
{
    Clips clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        const AnimationClipOverride* pair = FindPair(clip);
        if (pair != nullptr && IsLoadedClip(pair->m_OverrideClip))
            clip = pair->m_OverrideClip;
    }
    return clips;
}

RuntimeAnimatorController::Clips AnimatorOverrideController::GetOverrideClips() const
{
    Clips clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* pair = FindPair(clip))
            clip = pair->m_OverrideClip;
    return clips;
}

AnimationClip* AnimatorOverrideController::FindOriginal(const core::string& name) const
{
    for (const PPtr<AnimationClip>& reference : GetOriginalClips())
    {
        AnimationClip* clip =
            DynamicObjectCast<AnimationClip>(Object::IDToPointer(reference.GetInstanceID()));
        if (clip != nullptr && name == clip->GetName())
            return clip;
    }
    return nullptr;
}

AnimationClip* AnimatorOverrideController::GetClipByName(const core::string& name, bool effective) const
{
    AnimationClip* original = FindOriginal(name);
    const AnimationClipOverride* pair = original != nullptr ? FindPair(original) : nullptr;
    if (pair == nullptr)
        return nullptr;
    AnimationClip* stored =
        DynamicObjectCast<AnimationClip>(Object::IDToPointer(pair->m_OverrideClip.GetInstanceID()));
    if (!effective || stored != nullptr)
        return stored;
    return DynamicObjectCast<AnimationClip>(Object::IDToPointer(pair->m_OriginalClip.GetInstanceID()));
}

void AnimatorOverrideController::SetClipByName(const core::string& name, AnimationClip* clip)
{
    AnimationClip* original = FindOriginal(name);
    if (original == nullptr)
        return;
    const PPtr<AnimationClip> replacement(clip);
    bool found = false;
    for (AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip.GetInstanceID() == original->GetInstanceID())
        {
            pair.m_OverrideClip = replacement;
            found = true;
            break;
        }
    if (!found)
    {
        AnimationClipOverride pair;
        pair.m_OriginalClip = PPtr<AnimationClip>(original);
        pair.m_OverrideClip = replacement;
        m_Clips.push_back(pair);
    }
    ClearControllerClipBindings();
    NotifyObjectUsers();
}

AnimationClip* AnimatorOverrideController::GetClip(AnimationClip* original, bool effective) const
{
    return original != nullptr ? GetClipByName(original->GetName(), effective) : nullptr;
}

void AnimatorOverrideController::SetClip(AnimationClip* original, AnimationClip* clip)
{
    if (original != nullptr)
        SetClipByName(original->GetName(), clip);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

void RegisterAnimatorControllerClasses()
{
    AttachBuiltClass(RuntimeAnimatorController::GetClassIDStatic(),
                     &DescribeBuiltClass<RuntimeAnimatorController>);
    AttachBuiltClass(AnimatorOverrideController::GetClassIDStatic(),
                     &DescribeBuiltClass<AnimatorOverrideController>);
}
