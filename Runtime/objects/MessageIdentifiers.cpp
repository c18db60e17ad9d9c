/*
 * Defines the engine's message records as global objects and chains each one into a registration
 * list as its constructor runs. The list head is created by the first append, so it does not
 * matter which unit's constructors run first. A running count is kept beside the list, and lookup
 * by index walks the links within that count. Records leave here with id -1; the list is what lets
 * numbering find them later. The list holds pointers to the records and not copies, so an id
 * written through it lands in the global itself.
 */
#include "Runtime/objects/MessageIdentifiers.h"

#include <new>

#include "Runtime/core/memory/MemoryManager.h"

namespace
{
// Circular doubly linked list with a sentinel head; one node per record, in definition order.
struct RegistrationNode
{
    // In the sentinel this is the last node, which lets an append reach the tail without a walk.
    RegistrationNode* previous;
    RegistrationNode* next;
    // Null in the sentinel. The node does not own the record, which must stay at its address as
    // long as the list is read.
    EngineMessageId* record;
};

const int kRegistrationListLabel = kMemBaseObject;

// Zero-initialised before any constructor runs, so records of every unit may append first.
RegistrationNode* s_RegistrationHead;
// The sentinel is not counted. The count rises after a node is linked, so it is a valid bound for
// a walk.
int s_RegisteredCount;

// Makes the sentinel at the first call and returns the same one afterwards. When the allocation
// fails the result is null and the next call tries again.
RegistrationNode* GetRegistrationHead()
{
    if (s_RegistrationHead == nullptr)
    {
        void* memory = MallocWithLabel(sizeof(RegistrationNode), alignof(RegistrationNode),
                                       kRegistrationListLabel, 0, __FILE__, __LINE__);
        if (memory == nullptr)
            return nullptr;
        RegistrationNode* head = new (memory) RegistrationNode{nullptr, nullptr, nullptr};
        // An empty list is the head linked to itself, so appending needs no special case for the
        // first record.
        head->previous = head;
        head->next = head;
        s_RegistrationHead = head;
    }
    return s_RegistrationHead;
}

// Links a record in at the tail. If either allocation fails, the list and the count stay as they
// were.
void AppendToRegistrationList(EngineMessageId* record)
{
    RegistrationNode* head = GetRegistrationHead();
    if (head == nullptr)
        return;
    void* memory = MallocWithLabel(sizeof(RegistrationNode), alignof(RegistrationNode),
                                   kRegistrationListLabel, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    // The node copies the old tail from head->previous, so this must come before that link is
    // overwritten. With A as the only entry, adding B gives A.next = B, B.previous = A, B.next =
    // head and head.previous = B.
    RegistrationNode* node = new (memory) RegistrationNode{head->previous, head, record};
    head->previous->next = node;
    head->previous = node;
    ++s_RegisteredCount;
}
} // namespace

// The name pointers are stored, not copied, so the text must outlive the record, as string
// literals do. Copying a record does not run this constructor, so the copy is not listed.
EngineMessageId::EngineMessageId(const char* inName, int inOptions, int inParameterClassID,
                                 const char* inScriptParameterTypeName)
    : name(inName), scriptParameterTypeName(inScriptParameterTypeName), messageID(-1),
      parameterClassID(inParameterClassID), options(inOptions)
{
    AppendToRegistrationList(this);
}

// The tag argument only selects this overload. The fields are filled as above, id -1 included, but
// nothing is appended.
EngineMessageId::EngineMessageId(const char* inName, int inOptions, int inParameterClassID,
                                 const char* inScriptParameterTypeName, Unlisted)
    : name(inName), scriptParameterTypeName(inScriptParameterTypeName), messageID(-1),
      parameterClassID(inParameterClassID), options(inOptions)
{
}

int GetRegisteredMessageCount()
{
    return s_RegisteredCount;
}

EngineMessageId* GetRegisteredMessage(int index)
{
    // The bound keeps the walk from running round to the sentinel, whose record is null. A null
    // head means nothing has been registered yet.
    if (s_RegistrationHead == nullptr || index < 0 || index >= s_RegisteredCount)
        return nullptr;
    // Index 0 is the node after the head and index 2 is two steps further, so reading the whole
    // list by index costs quadratic time.
    RegistrationNode* node = s_RegistrationHead->next;
    for (int i = 0; i < index; ++i)
        node = node->next;
    return node->record;
}

// Definition order is the registration order; numbering sorts by name.
EngineMessageId kOnTriggerEnter("OnTriggerEnter", 1, 56);
// Option 1 is kSendToScripts. A parameter below the kMessageParameter values is an engine class
// id, and 0 stands for no parameter.
EngineMessageId kOnTriggerExit("OnTriggerExit", 1, 56);
EngineMessageId kOnTriggerStay("OnTriggerStay", 1, 56);

EngineMessageId kOnCollisionEnter("OnCollisionEnter", 1, kMessageParameterCollision);
EngineMessageId kOnCollisionExit("OnCollisionExit", 1, kMessageParameterCollision);
EngineMessageId kOnCollisionStay("OnCollisionStay", 1, kMessageParameterCollision);

EngineMessageId kOnCollisionEnter2D("OnCollisionEnter2D", 1, kMessageParameterCollision2D);
EngineMessageId kOnCollisionExit2D("OnCollisionExit2D", 1, kMessageParameterCollision2D);
EngineMessageId kOnCollisionStay2D("OnCollisionStay2D", 1, kMessageParameterCollision2D);
EngineMessageId kOnTriggerEnter2D("OnTriggerEnter2D", 1, 53);
EngineMessageId kOnTriggerExit2D("OnTriggerExit2D", 1, 53);
EngineMessageId kOnTriggerStay2D("OnTriggerStay2D", 1, 53);

EngineMessageId kOnJointBreak("OnJointBreak", 1, kMessageParameterFloat);
// With options 0 the record is not marked for scripts, although it carries an int.
EngineMessageId kOnTransformChanged("OnTransformChanged", 0, kMessageParameterInt);
EngineMessageId kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", 1, 0);
EngineMessageId kOnTransformParentChanged("OnTransformParentChanged", 1, 0);
EngineMessageId kOnTransformChildrenChanged("OnTransformChildrenChanged", 1, 0);
EngineMessageId kOnParticleCollision("OnParticleCollision", 1, 1);

EngineMessageId kOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0);
EngineMessageId kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 0, 43);
EngineMessageId kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0);
EngineMessageId kOnDidModifyMesh("OnDidModifyMesh", 0, 0);
EngineMessageId kOnLayersChanged("OnLayersChanged", 0, 0);
// The one record with option 2, kDontNumber. It still joins the registration list and is counted
// there.
EngineMessageId kOnDestroyedComponent("OnDestroyedComponent", 2, 0);
EngineMessageId kOnDidAddComponent("OnDidAddComponent", 0, 2);

EngineMessageId kOnBecameVisible("OnBecameVisible", 1, 0);
EngineMessageId kOnBecameInvisible("OnBecameInvisible", 1, 0);
// Option 5 is 1 + 4: kSendToScripts together with kBehaviourEnabledOnly.
EngineMessageId kOnWillRenderObject("OnWillRenderObject", 5, 0);
EngineMessageId kOnPreCull("OnPreCull", 5, 0);
EngineMessageId kOnPostRender("OnPostRender", 5, 0);
EngineMessageId kOnPreRender("OnPreRender", 5, 0);

EngineMessageId kOnControllerColliderHit("OnControllerColliderHit", 1, kMessageParameterScriptObject);
EngineMessageId kOnAnimatorMove("OnAnimatorMove", 5, 0);
EngineMessageId kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kMessageParameterRootMotion);
EngineMessageId kOnAnimatorIK("OnAnimatorIK", 5, kMessageParameterInt);
EngineMessageId kForceRecreateCollider("ForceRecreateCollider", 0, 0);
EngineMessageId kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0, 50);

// The payload is a plain int; the fourth argument names the type that scripts see for it.
EngineMessageId kOnServerInitialized("OnServerInitialized", 1, kMessageParameterInt, "NetworkPlayer");
EngineMessageId kOnPlayerConnected("OnPlayerConnected", 1, kMessageParameterInt, "NetworkPlayer");
EngineMessageId kOnConnectedToServer("OnConnectedToServer", 1, 0);
EngineMessageId kOnPlayerDisconnected("OnPlayerDisconnected", 1, kMessageParameterInt, "NetworkPlayer");
EngineMessageId kOnDisconnectedFromServer("OnDisconnectedFromServer", 1, kMessageParameterInt,
                                          "NetworkDisconnection");
EngineMessageId kOnFailedToConnect("OnFailedToConnect", 1, kMessageParameterInt, "NetworkConnectionError");
EngineMessageId kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, kMessageParameterInt,
                                                 "NetworkConnectionError");
EngineMessageId kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, kMessageParameterInt,
                                                "NetworkDisconnection");
EngineMessageId kOnMasterServerEvent("OnMasterServerEvent", 1, kMessageParameterInt, "MasterServerEvent");

EngineMessageId kOnLevelWasLoaded("OnLevelWasLoaded", 1, kMessageParameterInt);
EngineMessageId kOnApplicationPause("OnApplicationPause", 1, kMessageParameterBool);
EngineMessageId kOnApplicationFocus("OnApplicationFocus", 1, kMessageParameterBool);
EngineMessageId kOnApplicationQuit("OnApplicationQuit", 1, 0);
EngineMessageId kOnTerrainChanged("OnTerrainChanged", 1, kMessageParameterInt, "TerrainChangedFlags");
EngineMessageId kSetLightmapIndex("SetLightmapIndex", 1, kMessageParameterInt);
EngineMessageId kShiftLightmapIndex("ShiftLightmapIndex", 1, kMessageParameterInt);

EngineMessageId kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0);
EngineMessageId kOnDidModifyMotion("OnDidModifyMotion", 0, 0);
// Option 4 alone is kBehaviourEnabledOnly without kSendToScripts.
EngineMessageId kOnDidVelocityChange("OnDidVelocityChange", 4, kMessageParameterVelocity);
EngineMessageId kOnDidModifyAvatar("OnDidModifyAvatar", 0, 0);

EngineMessageId kOnRectTransformRemoved("OnRectTransformRemoved", 1, 0);
EngineMessageId kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 1, 0);
EngineMessageId kOnCanvasGroupChanged("OnCanvasGroupChanged", 1, 0);
