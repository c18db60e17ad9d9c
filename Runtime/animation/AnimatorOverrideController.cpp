#include "Runtime/animation/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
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
    Unlink();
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
        self->NotifyObjectUsers();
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
    NotifyObjectUsers();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

void RegisterAnimatorControllerClasses()
{
    AttachBuiltClass(RuntimeAnimatorController::GetClassIDStatic(),
                     &DescribeBuiltClass<RuntimeAnimatorController>);
    AttachBuiltClass(AnimatorOverrideController::GetClassIDStatic(),
                     &DescribeBuiltClass<AnimatorOverrideController>);
}
