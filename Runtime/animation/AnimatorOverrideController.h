#pragma once
// RuntimeAnimatorController (93): the abstract base of what an animator plays, with the list of
// clips it uses and the objects told when that list changes. The state-machine controller derives
// from it above this layer.
// AnimatorOverrideController (221): plays another controller with some of its clips replaced,
// addressed by the original clip or its name.
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"

class RuntimeAnimatorController : public NamedObject
{
    DECLARE_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    typedef std::vector<PPtr<AnimationClip>> Clips;

    RuntimeAnimatorController(int memLabel, int creationMode);
    ~RuntimeAnimatorController() override;

    // The clips the controller plays, in its own order.
    virtual Clips ListAnimationClips() const { return Clips(); }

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

    const std::vector<AnimationClipOverride>& GetClipPairs() const { return m_Clips; }

private:
    static void OnControllerModified(Object* user, RuntimeAnimatorController* controller);
    AnimationClip* FindOriginal(const core::string& name) const;
    const AnimationClipOverride* FindPair(const AnimationClip* original) const;
    void Unlink();

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    // The controller whose users list holds this one.
    PPtr<RuntimeAnimatorController> m_Linked;
};

template <class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

void RegisterAnimatorControllerClasses();
