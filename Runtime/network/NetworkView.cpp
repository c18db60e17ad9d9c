/*
 * Ties a network view component to the session and moves the state of its observed component
 * through a StatePacker. Loading adds the view to the session, AddToManager and RemoveFromManager
 * switch it active or inactive there, and destruction removes it. SerializeState picks a branch by
 * the observed component's class and runs the same code for sending and receiving; only a reading
 * packer leads to values being stored back. Scripts are reached through one shared set of hooks,
 * so script state and incoming calls work only after SetNetworkViewScriptHooks has installed them.
 */
#include "Runtime/network/NetworkView.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/AnimationStateNetworkProvider.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/StatePacker.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/Rigidbody.h"

namespace
{
NetworkViewScriptHooks s_ScriptHooks;

// Null when there is no network manager, so callers test the result before each use.
NetworkManagerCore* Session()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? &manager->GetSession() : nullptr;
}

void ViewError(int instanceID, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ViewError(int instanceID, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The raw format travels beside the finished text; text beyond 1023 characters has already
    // been cut by vsnprintf.
    LogNetworkLine(1, format, text, instanceID);
}

// The serialized shape of a view id. It has no level prefix: that part depends on the running
// session and is filled in by OnLoaded.
struct ViewIDField
{
    uint32_t id = 0;
    uint32_t type = 0;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};
} // namespace

void SetNetworkViewScriptHooks(const NetworkViewScriptHooks& hooks)
{
    s_ScriptHooks = hooks;
}

const NetworkViewScriptHooks& GetNetworkViewScriptHooks()
{
    return s_ScriptHooks;
}

NetworkView::NetworkView(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

NetworkView::~NetworkView()
{
    // The manager can be gone before the last view is destroyed, in which case there is nothing to
    // leave.
    if (NetworkManagerCore* session = Session())
        session->RemoveView(*this);
}

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    // The id goes through a temporary so that only its two stored parts are transferred. They are
    // copied back on reading alone, which leaves levelPrefix untouched.
    ViewIDField field;
    field.id = m_ViewID.id;
    field.type = m_ViewID.type;
    transfer.Transfer(field, "m_ViewID");
    if (transfer.IsReading())
    {
        m_ViewID.id = field.id;
        m_ViewID.type = field.type;
    }
}
// Transfer is a template defined in this source file, so the binary variants are instantiated
// explicitly for other translation units to link against.
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)
template void NetworkView::Transfer(BinaryReadTransfer&);
template void NetworkView::Transfer(BinaryWriteTransfer&);

void NetworkView::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    NetworkManagerCore* session = Session();
    if (!session)
        return;
    session->AddView(*this);
    // Only scene ids loaded from a file take the session's current level prefix. Two levels can
    // both store scene id 5; with prefixes 1 and 2 the ids compare as different. Allocated ids
    // keep the prefix they have.
    if ((loadMode & kLoadModeFromFile) != 0 && m_ViewID.type == NetworkViewID::kSceneID)
        m_ViewID.levelPrefix = session->GetLevelPrefix();
}

void NetworkView::Reset()
{
    Super::Reset();
    m_Enabled = 1;
    // An observed component that is already set survives the reset; the transform is only the
    // default for an empty reference.
    if (m_Observed.IsNull())
        if (Velto::GameObject* gameObject = GetGameObject())
            m_Observed = gameObject->GetTransform();
}

void NetworkView::AddToManager()
{
    if (NetworkManagerCore* session = Session())
        session->SetViewActive(*this, true);
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManagerCore* session = Session())
        session->SetViewActive(*this, false);
}

bool NetworkView::SetViewID(const NetworkViewID& id)
{
    // With a session the assignment is left to it, since it keeps track of its views. Without one
    // the id is stored directly, after the same kind of check that WriteViewID makes, so an id
    // that cannot be sent is refused early and the old one stays.
    NetworkManagerCore* session = Session();
    if (!session)
    {
        if (!IsEncodableViewID(id))
            return false;
        m_ViewID = id;
        return true;
    }
    return session->AssignViewID(*this, id);
}

bool NetworkView::SerializeState(StatePacker& packer, const NetworkMessageInfo& info)
{
    // The warning bits belong to the view, so they outlast the packer that is used for a single
    // pass.
    packer.SetCutStringWarnings(&m_CutStringWarnings);
    Velto::Component* observed = m_Observed;
    if (!observed)
    {
        // Only the receiving side reports a missing observed object; a sender just returns false.
        if (packer.IsReading())
        {
            const char* line =
                "Receiving state for an object whose network view exists but the observed object "
                "no longer exists";
            LogNetworkLine(4, line, line, GetInstanceID());
        }
        return false;
    }
    if (observed->IsDerivedFrom(kClassIDRigidbody))
    {
        Rigidbody& body = static_cast<Rigidbody&>(*observed);
        // The locals start with the body's current state. A writing packer sends them, a reading
        // one replaces them. The order of the Serialize calls is the wire layout, so both peers
        // must agree on it: position, rotation, velocity, spin.
        Vector3f position = body.GetPosition(), velocity = body.GetVelocity(),
                 spin = body.GetAngularVelocity();
        Quaternionf rotation = body.GetRotation();
        packer.Serialize(position, 0.00001F);
        packer.Serialize(rotation, 0.0001F);
        packer.Serialize(velocity, 0.00001F);
        packer.Serialize(spin, 0.00001F);
        if (packer.IsReading())
        {
            body.SetPosition(position);
            body.SetRotation(rotation);
            body.SetVelocity(velocity);
            body.SetAngularVelocity(spin);
        }
        return true;
    }
    if (observed->IsDerivedFrom(kClassIDTransform))
    {
        Transform& transform = static_cast<Transform&>(*observed);
        Vector3f position = transform.GetLocalPosition(), scale = transform.GetLocalScale();
        Quaternionf rotation = transform.GetLocalRotation();
        packer.Serialize(position, 0.00001F);
        packer.Serialize(rotation, 0.0001F);
        packer.Serialize(scale, 0.00001F);
        if (packer.IsReading())
        {
            // The received rotation is brought back to unit length before use: (0, 0, 0, 2) has
            // length 2 and becomes (0, 0, 0, 1). A length below 0.00001 would make the division
            // meaningless, so a default quaternion takes its place.
            const float length = Magnitude(rotation);
            rotation = length < 0.00001F ? Quaternionf() : rotation / length;
            transform.SetLocalPosition(position);
            transform.SetLocalRotation(rotation);
            transform.SetLocalScale(scale);
        }
        return true;
    }
    if (observed->IsDerivedFrom(kClassIDAnimation))
    {
        Animation& animation = static_cast<Animation&>(*observed);
        AnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
        if (!provider)
            return false;
        // The count comes from the local animation and is not sent. Both peers therefore need the
        // same number of states in the same order, or the fields that follow are read at the wrong
        // positions. A negative count is treated as zero.
        const int count = provider->GetNetworkAnimationStateCount(animation);
        std::vector<AnimationStateNetworkRecord> records(static_cast<size_t>(count > 0 ? count : 0));
        if (!records.empty())
            provider->RetrieveNetworkAnimationState(animation, records.data(), count);
        for (AnimationStateNetworkRecord& r : records)
        {
            // The flag is packed as a bool and turned back into exactly 0 or 1, whatever nonzero
            // value the record held.
            bool enabled = r.enabled != 0;
            packer.Serialize(enabled);
            packer.Serialize(r.weight, 0.01F);
            packer.Serialize(r.time, 0.01F);
            r.enabled = enabled ? 1 : 0;
        }
        // The records were filled from the animation first, then overwritten by the packer, and
        // are handed back in one call.
        if (packer.IsReading() && !records.empty())
            provider->SetNetworkAnimationState(animation, records.data(), count);
        return true;
    }
    if (observed->IsDerivedFrom(kClassIDMonoBehaviour))
    {
        if (!s_ScriptHooks.serialize)
            return false;
        // A script on an inactive game object neither sends nor receives state.
        Velto::GameObject* gameObject = observed->GetGameObject();
        if (!gameObject || !gameObject->IsActiveInHierarchy())
            return false;
        return s_ScriptHooks.serialize(reinterpret_cast<MonoBehaviour&>(*observed), packer, info);
    }
    if (packer.IsReading())
        ViewError(GetInstanceID(),
                  "Network View synchronization error. Received packet but the observed class is not "
                  "supported as a synchronization type");
    else
        ViewError(GetInstanceID(),
                  "Network View synchronization of  %s is not supported. Pack the state manually "
                  "from a script.",
                  observed->GetName());
    return false;
}

void NetworkView::InvokeRPC(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (!gameObject)
        return;
    // Without a hook no script can be reached, so the call is reported like one to an unknown
    // function. A view without a game object drops the call silently above.
    if (s_ScriptHooks.invokeRPC)
        s_ScriptHooks.invokeRPC(*gameObject, name, arguments, info);
    else
        ViewError(GetInstanceID(),
                  "RPC call failed because the function '%s' does not exist in any script attached "
                  "to'%s'",
                  name.c_str(), gameObject->GetName());
}

void NetworkView::DestroyGameObject()
{
    Velto::GameObject* gameObject = GetGameObject();
    // The view is part of the hierarchy being destroyed, so no member may be touched after this
    // call.
    if (gameObject)
        DestroyGameObjectHierarchy(*gameObject);
}

// Appends to views without clearing it, so a caller can gather several hierarchies in one list.
// For a root with view A and children B and D, where B has a child C, the order is A, B, C, D. The
// recursion goes as deep as the hierarchy.
void CollectNetworkViews(Velto::GameObject& root, std::vector<NetworkView*>& views)
{
    for (int i = 0; i < root.GetComponentCount(); ++i)
    {
        Velto::Component* component = root.GetComponentAtIndex(i);
        if (component && component->IsDerivedFrom(kClassIDNetworkView))
            views.push_back(static_cast<NetworkView*>(component));
    }
    if (Transform* transform = root.GetTransform())
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (Velto::GameObject* go = child->GetGameObject())
                    CollectNetworkViews(*go, views);
}
