#pragma once
// RuntimeAnimatorController (93): the abstract base of what an animator plays, with the list of
// clips it uses and the objects told when that list changes. The state-machine controller derives
// from it above this layer.
// AnimatorOverrideController (221): plays another controller with some of its clips replaced,
// addressed by the original clip or its name.
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/Motion.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"

namespace tarvel
{
struct ControllerConstant;
struct ControllerClipBindings;
} // namespace tarvel

class RuntimeAnimatorController : public NamedObject
{
    DECLARE_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    typedef std::vector<PPtr<AnimationClip>> Clips;

    RuntimeAnimatorController(int memLabel, int creationMode);
    ~RuntimeAnimatorController() override;

    // The clips the controller plays, in its own order.
    virtual Clips ListAnimationClips() const { return Clips(); }
    // The compiled state machines an animator runs, and the clip bindings it plays them with; null
    // when there is nothing to play.
    virtual tarvel::ControllerConstant* GetControllerConstant() const { return nullptr; }
    virtual const tarvel::ControllerClipBindings* GetControllerClipBindings() const { return nullptr; }
    // The name behind an id of the constant; "" for none.
    virtual core::string NameFromId(uint32_t) const { return ""; }

    // What a user is told when the controller's clips change: (the user, this controller).
    typedef void (*ControllerUserCallback)(Object* user, RuntimeAnimatorController* controller);
    void AddObjectUser(Object* user, ControllerUserCallback onModified);
    void RemoveObjectUser(Object* user);
    int GetObjectUserCount() const { return int(m_Users.size()); }

protected:
    // "OnDidModifyAnimatorController" to every user.
    void NotifyObjectUsers();

private:
    struct User
    {
        Object* object;
        ControllerUserCallback callback;
    };
    std::vector<User> m_Users;
    bool m_Notifying = false;
};

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimatorOverrideController(int memLabel, int creationMode);
    ~AnimatorOverrideController() override;

    void OnLoaded(int loadMode) override;

    // The overridden controller's constant and names; the bindings are built on first use from
    // its constant and the effective clips. Without a constant there are none, and the pairs stay.
    tarvel::ControllerConstant* GetControllerConstant() const override;
    const tarvel::ControllerClipBindings* GetControllerClipBindings() const override;
    core::string NameFromId(uint32_t id) const override;
    void RebuildControllerClipBindings() const;
    void ClearControllerClipBindings() const;

    // The animator layer builds clip bindings; this layer only keeps them.
    typedef tarvel::ControllerClipBindings* (*ClipBindingsBuilder)(const tarvel::ControllerConstant* constant,
                                                                   const Clips& clips,
                                                                   tarvel::memory::Allocator& allocator);
    static void SetClipBindingsBuilder(ClipBindingsBuilder builder);

    RuntimeAnimatorController* GetAnimatorController() const;
    // Nothing when unchanged; else the users are told.
    void SetAnimatorController(RuntimeAnimatorController* controller);

    // The overridden controller's clips (its effective ones for an override), empty without one.
    Clips GetOriginalClips() const;
    // Each original replaced by its override when that is a loaded clip.
    Clips ListAnimationClips() const override;
    // Each original replaced by the override of its pair as stored (null included).
    Clips GetOverrideClips() const;

    // The first original clip of that name: with `effective`, its override when loaded, else the
    // original; without, the override as stored. Null when the name or its pair is missing.
    AnimationClip* GetClipByName(const core::string& name, bool effective) const;
    // Records the override of the first original clip of that name; nothing for an unknown name.
    void SetClipByName(const core::string& name, AnimationClip* clip);
    // By the original clip: the first original of its name.
    AnimationClip* GetClip(AnimationClip* original, bool effective) const;
    void SetClip(AnimationClip* original, AnimationClip* clip);

    const std::vector<AnimationClipOverride>& GetClipPairs() const { return m_Clips; }

private:
    static void OnControllerModified(Object* user, RuntimeAnimatorController* controller);
    static void OnMotionModified(Object* user, Motion* motion);
    void UnlinkClips() const;
    AnimationClip* FindOriginal(const core::string& name) const;
    const AnimationClipOverride* FindPair(const AnimationClip* original) const;
    void Unlink();

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    // The controller whose users list holds this one.
    PPtr<RuntimeAnimatorController> m_Linked;
    // The bindings in an arena of their own, released whole when they are dropped.
    mutable ChainedAllocator m_BindingAllocator;
    mutable tarvel::ControllerClipBindings* m_ClipBindings = nullptr;
    // The override clips the bindings were built from (instance ids), told when they change.
    mutable std::vector<int> m_LinkedClips;
};

template <class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

void RegisterAnimatorControllerClasses();
