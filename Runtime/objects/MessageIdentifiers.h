#pragma once
// Engine messages: one static record per named notification that engine code sends to the
// components of a game object. The records are numbered once at start-up; from then on a
// message is identified by its id and sending costs a bit test and an indirect call.
#include <cstdint>
#include <cstring>

class Object;

// Parameter kinds of messages that carry something other than an engine object.
enum MessageParameterClass
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterScriptObject = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocity = 100005,
    kMessageParameterRootMotion = 100006,
    kMessageParameterCollision2D = 100007,
};

class EngineMessageId
{
public:
    enum Options
    {
        kSendToScripts = 1,
        kDontNumber = 2,
        kBehaviourEnabledOnly = 4,
    };

    // Static initialisation only: the record joins the registration list for the life of the process.
    EngineMessageId(const char* name, int options = 0, int parameterClassID = 0,
                    const char* scriptParameterTypeName = nullptr);

    // A record that stays off the registration list (for numbering a list of one's own).
    struct Unlisted
    {
    };
    EngineMessageId(const char* name, int options, int parameterClassID, const char* scriptParameterTypeName,
                    Unlisted);

    EngineMessageId(const EngineMessageId&) = default;
    EngineMessageId& operator=(const EngineMessageId&) = default;

    const char* name;
    const char* scriptParameterTypeName;
    int messageID; // -1 until numbered
    int parameterClassID;
    int options;

    bool HasOption(int option) const { return (options & option) != 0; }
};

// Payload of a message, passed by pointer. All zero means "no parameter".
struct MessageData
{
    int type = 0;                    // parameter class id of the value carried
    intptr_t data = 0;               // an int32, a bool as 0 or 1, a float's bits, or a pointer
    void* scriptParameter = nullptr; // managed object reference (type 100003)

    MessageData() = default;

    static MessageData FromInt(int value)
    {
        MessageData d;
        d.type = kMessageParameterInt;
        d.data = value;
        return d;
    }
    static MessageData FromBool(bool value)
    {
        MessageData d;
        d.type = kMessageParameterBool;
        d.data = value ? 1 : 0;
        return d;
    }
    static MessageData FromFloat(float value)
    {
        MessageData d;
        d.type = kMessageParameterFloat;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        d.data = intptr_t(bits);
        return d;
    }
    // An engine object (type: its class id or a base's) or a record the sender owns.
    static MessageData FromPointer(void* pointer, int type)
    {
        MessageData d;
        d.type = type;
        d.data = reinterpret_cast<intptr_t>(pointer);
        return d;
    }

    int GetInt() const { return int(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        const uint32_t bits = uint32_t(data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    template <class T> T* GetPointer() const { return reinterpret_cast<T*>(data); }
};

// Walk of the registration list in definition order.
int GetRegisteredMessageCount();
EngineMessageId* GetRegisteredMessage(int index);

// The 60 records, in definition order.
extern EngineMessageId kOnTriggerEnter;
extern EngineMessageId kOnTriggerExit;
extern EngineMessageId kOnTriggerStay;
extern EngineMessageId kOnCollisionEnter;
extern EngineMessageId kOnCollisionExit;
extern EngineMessageId kOnCollisionStay;
extern EngineMessageId kOnCollisionEnter2D;
extern EngineMessageId kOnCollisionExit2D;
extern EngineMessageId kOnCollisionStay2D;
extern EngineMessageId kOnTriggerEnter2D;
extern EngineMessageId kOnTriggerExit2D;
extern EngineMessageId kOnTriggerStay2D;
extern EngineMessageId kOnJointBreak;
extern EngineMessageId kOnTransformChanged;
extern EngineMessageId kOnBeforeTransformParentChanged;
extern EngineMessageId kOnTransformParentChanged;
extern EngineMessageId kOnTransformChildrenChanged;
extern EngineMessageId kOnParticleCollision;
extern EngineMessageId kOnDidModifyMeshValidity;
extern EngineMessageId kOnDidModifyMeshDelete;
extern EngineMessageId kOnDidModifyMeshBounds;
extern EngineMessageId kOnDidModifyMesh;
extern EngineMessageId kOnLayersChanged;
extern EngineMessageId kOnDestroyedComponent;
extern EngineMessageId kOnDidAddComponent;
extern EngineMessageId kOnBecameVisible;
extern EngineMessageId kOnBecameInvisible;
extern EngineMessageId kOnWillRenderObject;
extern EngineMessageId kOnPreCull;
extern EngineMessageId kOnPostRender;
extern EngineMessageId kOnPreRender;
extern EngineMessageId kOnControllerColliderHit;
extern EngineMessageId kOnAnimatorMove;
extern EngineMessageId kOnAnimatorMoveBuiltin;
extern EngineMessageId kOnAnimatorIK;
extern EngineMessageId kForceRecreateCollider;
extern EngineMessageId kRecreateRigidBodyDependencies2D;
extern EngineMessageId kOnServerInitialized;
extern EngineMessageId kOnPlayerConnected;
extern EngineMessageId kOnConnectedToServer;
extern EngineMessageId kOnPlayerDisconnected;
extern EngineMessageId kOnDisconnectedFromServer;
extern EngineMessageId kOnFailedToConnect;
extern EngineMessageId kOnFailedToConnectToMasterServer;
extern EngineMessageId kOnDisconnectedFromMasterServer;
extern EngineMessageId kOnMasterServerEvent;
extern EngineMessageId kOnLevelWasLoaded;
extern EngineMessageId kOnApplicationPause;
extern EngineMessageId kOnApplicationFocus;
extern EngineMessageId kOnApplicationQuit;
extern EngineMessageId kOnTerrainChanged;
extern EngineMessageId kSetLightmapIndex;
extern EngineMessageId kShiftLightmapIndex;
extern EngineMessageId kOnDidModifyAnimatorController;
extern EngineMessageId kOnDidModifyMotion;
extern EngineMessageId kOnDidVelocityChange;
extern EngineMessageId kOnDidModifyAvatar;
extern EngineMessageId kOnRectTransformRemoved;
extern EngineMessageId kOnRectTransformDimensionsChange;
extern EngineMessageId kOnCanvasGroupChanged;
