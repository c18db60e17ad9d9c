/*
 * Keeps a compiled controller constant in one allocator and the clip bindings built from it in a
 * second, so bindings can be thrown away and rebuilt without touching the constant. After loading,
 * a consistency check either accepts the constant or drops it, and OnLoaded then subscribes to the
 * referenced clips and builds the bindings. A modified clip calls back into the controller, which
 * rebuilds its bindings and passes the notification on to its own users. The registration function
 * at the end wires up the animator classes and their shared name tables.
 */
#include "Runtime/animator/AnimatorController.h"

#include <cstring>
#include <string>

#include "Runtime/animator/Animator.h"
#include "Runtime/animator/MuscleClipCurveNames.h"
#include "Runtime/animator/PlugNames.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

AnimatorController::AnimatorController(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Allocator(4096), m_Controller(nullptr), m_ControllerSize(0),
      m_BindingAllocator(4096)
{
}

AnimatorController::~AnimatorController()
{
    // Users hear of the change while the constant and bindings still exist; the clips are unlinked
    // next, so none keeps a callback to a destroyed controller.
    NotifyObjectUsers();
    UnlinkClips();
    m_TOS.clear();
    m_ClipBindings = nullptr;
    m_BindingAllocator.Release();
    m_Controller = nullptr;
    m_Allocator.Release();
}

void AnimatorController::EnsureConstant(uint64_t reserve)
{
    // An existing constant is kept, so a repeated call neither reserves nor allocates. If the
    // allocation fails, m_Controller stays null, which the other methods treat as having no
    // controller.
    if (m_Controller != nullptr)
        return;
    // A blob of the recorded size lands in one block.
    m_Allocator.Reserve(size_t(reserve));
    void* memory = m_Allocator.Allocate(sizeof(tarvel::ControllerConstant), 4);
    if (memory != nullptr)
        m_Controller = new (memory) tarvel::ControllerConstant();
}

void AnimatorController::DropConstant(const char* reason)
{
    const std::string message = std::string("AnimatorController '") + GetName() +
                                "': the compiled controller is damaged (" + reason +
                                "); it is dropped and no animator plays it.";
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
    // The bindings were built from the constant, so they go before the memory it lives in.
    m_ClipBindings = nullptr;
    m_BindingAllocator.Release();
    m_Controller = nullptr;
    m_Allocator.Release();
    // The size described the dropped blob: a later transfer must not reserve it for an empty one.
    m_ControllerSize = 0;
}

void AnimatorController::SetControllerConstant(tarvel::ControllerConstant* constant, uint32_t size)
{
    m_Controller = constant;
    m_ControllerSize = size;
}

void AnimatorController::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Controller == nullptr)
        return;
    std::string problem;
    // The clip count goes into the check because the constant is used together with this clip
    // list.
    if (!tarvel::CheckControllerConstant(*m_Controller, uint32_t(m_AnimationClips.size()), problem))
        DropConstant(problem.c_str());
}

void AnimatorController::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Existing bindings end the call here, so a repeated load neither relinks nor rebuilds.
    if (m_Controller == nullptr || m_ClipBindings != nullptr)
        return;
    RebuildClipLinks();
    RebuildClipBindings();
}

void AnimatorController::RebuildClipBindings()
{
    m_ClipBindings = nullptr;
    // Releasing the allocator invalidates every pointer into the previous bindings. With no
    // constant, the bindings simply stay null.
    m_BindingAllocator.Release();
    if (m_Controller != nullptr)
        m_ClipBindings =
            tarvel::BuildControllerClipBindings(m_Controller, m_AnimationClips, m_BindingAllocator);
}

void AnimatorController::UnlinkClips()
{
    // Links are stored as instance ids, not pointers, so an id that no longer resolves to a Motion
    // is skipped.
    for (int id : m_LinkedClips)
        if (Motion* clip = DynamicObjectCast<Motion>(Object::IDToPointer(id)))
            clip->RemoveObjectUser(this);
    m_LinkedClips.clear();
}

void AnimatorController::RebuildClipLinks()
{
    UnlinkClips();
    m_LinkedClips.reserve(m_AnimationClips.size());
    for (const PPtr<AnimationClip>& entry : m_AnimationClips)
    {
        // Entries that resolve to nothing are skipped.
        Motion* clip = DynamicObjectCast<Motion>(Object::IDToPointer(entry.GetInstanceID()));
        if (clip == nullptr)
            continue;
        clip->AddObjectUser(this, &OnMotionModified);
        // A clip listed twice is recorded twice: entries A, A, unresolved, B leave three ids.
        m_LinkedClips.push_back(clip->GetInstanceID());
    }
}

void AnimatorController::OnMotionModified(Object* user, Motion*)
{
    AnimatorController* self = DynamicObjectCast<AnimatorController>(user);
    if (self == nullptr)
        return;
    // Rebuilding comes before notifying, so users that react find the new bindings. Without
    // bindings there is nothing to refresh, but users are still told.
    if (self->m_ClipBindings != nullptr)
        self->RebuildClipBindings();
    self->NotifyObjectUsers();
}

core::string AnimatorController::NameFromId(uint32_t id) const
{
    // lower_bound gives the first key not below id, so equality must be tested: with keys 10 and
    // 30, id 20 lands on 30 and yields an empty string.
    const TOS::const_iterator it = m_TOS.lower_bound(id);
    return it != m_TOS.end() && it->first == id ? it->second : core::string();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

void RegisterAnimatorClasses()
{
    AttachBuiltClass(AnimatorController::GetClassIDStatic(), &DescribeBuiltClass<AnimatorController>);
    // Override controllers receive the same builder that RebuildClipBindings calls.
    AnimatorOverrideController::SetClipBindingsBuilder(
        [](const tarvel::ControllerConstant* constant, const RuntimeAnimatorController::Clips& clips,
           tarvel::memory::Allocator& allocator)
        { return tarvel::BuildControllerClipBindings(constant, clips, allocator); });
    RegisterAvatarClasses();
    RegisterAnimatorComponentClass();
    // The name tables are read-only once the animator classes exist.
    tarvel::BuildMuscleClipCurveNames();
    tarvel::GetPlugNameTable();
}
