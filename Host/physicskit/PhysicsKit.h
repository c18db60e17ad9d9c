#pragma once
// The 3D physics kit as the physics subsystem uses it: plain descriptors with the kit's defaults
// and a validity test, and the SDK, scene, actor, shape and material objects, over Bullet 3
// (single precision). The layer reproduces the kit's contracts (groups and masks, validity
// rules, numbered parameters, material indices, queries), not its solver. It knows nothing of
// Runtime/.
//
// Guarantees the engine relies on:
//  - one simulate(dt) advances the scene by exactly dt; after fetchResults, actor poses and
//    velocities reflect the step;
//  - material indices and user data hold for the life of their objects;
//  - raycastClosestShape gives the closest hit.
// Every actor holds one compound shape; each kit shape is a compound child whose Bullet shape
// carries our record behind its user pointer, so group, flags and material are per child. An
// actor whose only shape is a plain convex one at its origin collides through that shape itself,
// with the same filter and the same contacts.
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class btCollisionShape;
class btRigidBody;
class btDiscreteDynamicsWorld;
class btCompoundShape;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;
class btHeightfieldTerrainShape;
class btTransform;
class btTypedConstraint;
struct btJointFeedback;

namespace physicskit
{
class NxController;
class NxScene;
class NxActor;
class NxShape;
class NxMaterial;
class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;
class NxCCDSkeleton;
class NxJoint;
class NxCloth;
class NxClothMesh;
struct SceneData;
struct WheelData;
struct ClothData;
} // namespace physicskit

// Plain value types, laid out like the engine's math types.
struct NxVec3
{
    float x = 0.0F, y = 0.0F, z = 0.0F;
    NxVec3() = default;
    NxVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

struct NxQuat
{
    float x = 0.0F, y = 0.0F, z = 0.0F, w = 1.0F;
    NxQuat() = default;
    NxQuat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

// Rotation (row-major 3 x 3) and translation.
struct NxMat34
{
    float m[3][3] = {{1.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F}};
    NxVec3 t;
    void setIdentity() { *this = NxMat34(); }
};

struct NxBounds3
{
    NxVec3 min{3.40282347e38F, 3.40282347e38F, 3.40282347e38F};
    NxVec3 max{-3.40282347e38F, -3.40282347e38F, -3.40282347e38F};
};

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir; // unit length
};

struct NxSphere
{
    NxVec3 center;
    float radius = 0.0F;
};

struct NxCapsule
{
    NxVec3 p0, p1;
    float radius = 0.0F;
};

struct NxGroupsMask
{
    uint32_t bits0 = 0, bits1 = 0, bits2 = 0, bits3 = 0;
};

const float NX_MAX_F32 = 3.40282347e38F;
const uint32_t NX_PHYSICS_SDK_VERSION = 0x02080300u;

// Numbered SDK parameters the engine sets.
enum NxParameter
{
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_PARAM_73 = 73,
    NX_PARAM_98 = 98,
    NX_PARAMS_NUM_VALUES = 128,
};

enum NxShapeType
{
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7,
    NX_SHAPE_RAW_MESH = 8,
};

// Which shapes a query considers.
enum NxShapesType
{
    NX_STATIC_SHAPES = 1,
    NX_DYNAMIC_SHAPES = 2,
    NX_ALL_SHAPES = 3,
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1,
    NX_TRIGGER_ON_LEAVE = 2,
    NX_TRIGGER_ON_STAY = 4,
    NX_TRIGGER_ENABLE = 7,
    NX_SF_DISABLE_RAYCASTING = 0x40,
    NX_SF_DYNAMIC_DYNAMIC_CCD = 0x2000,
};

enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1,
    NX_BF_FROZEN_POS_X = 2,
    NX_BF_FROZEN_POS_Y = 4,
    NX_BF_FROZEN_POS_Z = 8,
    NX_BF_FROZEN_ROT_X = 16,
    NX_BF_FROZEN_ROT_Y = 32,
    NX_BF_FROZEN_ROT_Z = 64,
    NX_BF_KINEMATIC = 128,
};

enum NxActorFlag
{
    NX_AF_DISABLE_COLLISION = 1,
    NX_AF_FORCE_CONE_FRICTION = 32,
};

enum NxForceMode
{
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5,
};

enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3,
};

enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 1,
    NX_MF_DISABLE_FRICTION = 0x10,
};

enum NxSweepFlags
{
    NX_SF_STATICS = 1,
    NX_SF_DYNAMICS = 2,
    NX_SF_ALL_HITS = 8,
};

enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1,
    NX_MF_16_BIT_INDICES = 2,
};

enum NxConvexFlags
{
    NX_CF_COMPUTE_CONVEX = 4,
};

// The kit's user allocator: every Bullet allocation of the process goes through the one given at
// SDK creation, aligned to 16. It may be called from any thread.
class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() {}
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};

enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_DB_WARNING = 206,
};

// Kit messages: errors, assertions and plain prints.
class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() {}
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
    // 0: continue.
    virtual int reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// A byte stream the cooker writes and the mesh creation reads.
class NxStream
{
public:
    virtual ~NxStream() {}
    virtual uint8_t readByte() const = 0;
    virtual uint16_t readWord() const = 0;
    virtual uint32_t readDword() const = 0;
    virtual float readFloat() const = 0;
    virtual double readDouble() const = 0;
    virtual void readBuffer(void* buffer, uint32_t size) const = 0;
    // The bytes a read may still reach. Loads refuse counts that need more, and a read that does
    // not consume what it asked for fails the load.
    virtual uint64_t getBytesLeft() const = 0;
    virtual NxStream& storeByte(uint8_t value) = 0;
    virtual NxStream& storeWord(uint16_t value) = 0;
    virtual NxStream& storeDword(uint32_t value) = 0;
    virtual NxStream& storeFloat(float value) = 0;
    virtual NxStream& storeDouble(double value) = 0;
    virtual NxStream& storeBuffer(const void* buffer, uint32_t size) = 0;
};

// ---- descriptors --------------------------------------------------------------------------

struct NxPhysicsSDKDesc
{
    uint32_t hwPageSize = 65536;
    uint32_t hwPageMax = 256;
    uint32_t hwConvexMax = 2048;
    uint32_t flags = 0;
    uint32_t cookerThreadMask = 0x80000000u;
    uint32_t gpuHeapSize = 128;
    uint32_t meshCacheSize = 0xFFFFFFFFu;
    bool isValid() const { return true; }
};

struct NxSceneDesc
{
    NxVec3 gravity;
    float maxTimestep = 1.0F / 60.0F;
    uint32_t maxIter = 8;
    int timeStepMethod = 0; // 0 fixed, 1 variable
    uint32_t flags = 0;
    uint32_t subdivisionLevel = 5;
    int staticStructure = 4;
    int dynamicStructure = 0;
    uint32_t dynamicTreeRebuildRateHint = 100;
    uint32_t solverBatchSize = 32;
    bool isValid() const { return maxTimestep > 0.0F && maxIter > 0; }
};

struct NxMaterialDesc
{
    float dynamicFriction = 0.0F;
    float staticFriction = 0.0F;
    float restitution = 0.0F;
    float dynamicFrictionV = 0.0F;
    float staticFrictionV = 0.0F;
    NxVec3 dirOfAnisotropy{1.0F, 0.0F, 0.0F};
    uint32_t flags = 0;
    int frictionCombineMode = NX_CM_AVERAGE;
    int restitutionCombineMode = NX_CM_AVERAGE;
    void setToDefault() { *this = NxMaterialDesc(); }
    bool isValid() const;
};

// The common part of every shape descriptor.
struct NxShapeDesc
{
    explicit NxShapeDesc(int shapeType) : type(shapeType) {}
    virtual ~NxShapeDesc() {}
    int type;
    NxMat34 localPose;
    uint32_t shapeFlags = 0;
    uint16_t group = 0;
    uint16_t materialIndex = 0;
    float density = 1.0F;
    float mass = -1.0F;
    float skinWidth = -1.0F;
    void* userData = nullptr;
    NxGroupsMask groupsMask;
    physicskit::NxCCDSkeleton* ccdSkeleton = nullptr;
    virtual bool isValid() const;
};

struct NxBoxShapeDesc : NxShapeDesc
{
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    NxVec3 dimensions; // half extents
    bool isValid() const override;
};

struct NxSphereShapeDesc : NxShapeDesc
{
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    float radius = 1.0F;
    bool isValid() const override;
};

// Lies along its local Y axis; height is the distance between the cap centres.
struct NxCapsuleShapeDesc : NxShapeDesc
{
    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    float radius = 1.0F;
    float height = 1.0F;
    uint32_t flags = 0; // NX_SWEPT_SHAPE: kept, the capsule collides as any other
    bool isValid() const override;
};
const uint32_t NX_SWEPT_SHAPE = 1;

struct NxConvexShapeDesc : NxShapeDesc
{
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    physicskit::NxConvexMesh* meshData = nullptr;
    bool isValid() const override;
};

struct NxTriangleMeshShapeDesc : NxShapeDesc
{
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    physicskit::NxTriangleMesh* meshData = nullptr;
    bool isValid() const override;
};

// A height field placed at the shape's pose: sample (row, column) lies at (row * rowScale,
// height * heightScale, column * columnScale).
struct NxHeightFieldShapeDesc : NxShapeDesc
{
    NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
    physicskit::NxHeightField* heightField = nullptr;
    float heightScale = 1.0F;
    float rowScale = 1.0F;
    float columnScale = 1.0F;
    uint16_t materialIndexHighBits = 0;
    uint16_t holeMaterial = 0;
    uint32_t meshFlags = 0;
    bool isValid() const override;
};

struct NxBodyDesc
{
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    float mass = 0.0F;
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    float wakeUpCounter = 0.4F;
    float linearDamping = 0.0F;
    float angularDamping = 0.05F;
    float maxAngularVelocity = -1.0F;
    float sleepLinearVelocity = -1.0F;
    float sleepAngularVelocity = -1.0F;
    uint32_t solverIterationCount = 4;
    uint32_t flags = 0;
    bool isValid() const;
};

struct NxActorDesc
{
    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr; // none: a static actor
    float density = 0.0F;
    uint32_t flags = 0;
    uint16_t group = 0;
    void* userData = nullptr;
    std::vector<const NxShapeDesc*> shapes;
    bool isValid() const;
};

// Triangle and convex mesh descriptions for cooking.
struct NxSimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0; // NX_MF_16_BIT_INDICES, NX_MF_FLIPNORMALS
    bool isValid() const;
};

struct NxTriangleMeshDesc : NxSimpleTriangleMesh
{
    uint8_t heightFieldVerticalAxis = 255;
    float heightFieldVerticalExtent = 0.0F;
    void* pmap = nullptr;
    float convexEdgeThreshold = 0.001F;
};

struct NxConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0; // NX_CF_COMPUTE_CONVEX
    bool isValid() const;
};

// A height field: rows along x, columns along z. Format 1 samples are 32 bits: a signed 16-bit
// height (bits 0 to 15), the first triangle's material index (16 to 22), the tessellation flag
// (23) and the second triangle's material index (24 to 30); sample (row, column) is at
// row * nbColumns + column, sampleStride bytes apart.
enum NxHeightFieldFormat
{
    NX_HF_S16_TM = 1,
};

struct NxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    int format = NX_HF_S16_TM;
    uint32_t sampleStride = 4;
    const void* samples = nullptr;
    float verticalExtent = 0.0F;
    float thickness = 0.0F;
    float convexEdgeThreshold = 0.0F;
    uint32_t flags = 0;
    void setToDefault() { *this = NxHeightFieldDesc(); }
    bool isValid() const;
};

// ---- joints -------------------------------------------------------------------------------

enum NxJointType
{
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_D6 = 9,
};

// 0 unbound, 1 simulating, 2 broken.
enum NxJointState
{
    NX_JS_UNBOUND = 0,
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2,
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1,
};

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2,
};

enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1,
    NX_D6JOINT_DRIVE_VELOCITY = 2,
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1,
    NX_RJF_MOTOR_ENABLED = 2,
    NX_RJF_SPRING_ENABLED = 4,
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1,
    NX_DJF_MIN_DISTANCE_ENABLED = 2,
    NX_DJF_SPRING_ENABLED = 4,
};

// One end of a limit: a value (an angle in radians or a distance), its bounce and hardness.
struct NxJointLimitDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float hardness = 1.0F;
    bool isValid() const
    {
        return restitution >= 0.0F && restitution <= 1.0F && hardness >= 0.0F && hardness <= 1.0F;
    }
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low, high;
    bool isValid() const { return low.isValid() && high.isValid() && low.value <= high.value; }
};

struct NxJointLimitSoftDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float spring = 0.0F;
    float damping = 0.0F;
    bool isValid() const
    {
        return value >= 0.0F && restitution >= 0.0F && restitution <= 1.0F && spring >= 0.0F &&
               damping >= 0.0F;
    }
};

// A twist range: low and high in [-pi, pi], low not above high.
struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low, high;
    bool isValid() const
    {
        NxJointLimitSoftDesc l = low, h = high;
        l.value = h.value = 0.0F;
        return l.isValid() && h.isValid() && low.value >= -3.1415927F && high.value <= 3.1415927F &&
               low.value <= high.value;
    }
};

struct NxJointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0.0F;
    float damping = 0.0F;
    float forceLimit = NX_MAX_F32;
    bool isValid() const { return spring >= 0.0F && damping >= 0.0F && forceLimit >= 0.0F; }
};

struct NxMotorDesc
{
    float velTarget = NX_MAX_F32;
    float maxForce = 0.0F;
    bool freeSpin = false;
    bool isValid() const { return maxForce >= 0.0F; }
};

struct NxSpringDesc
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetValue = 0.0F;
    bool isValid() const { return spring >= 0.0F && damper >= 0.0F; }
};

// Two actors (one may be none: the world), each with a frame: anchor, axis and normal in the
// actor's space (in world space for the world).
struct NxJointDesc
{
    explicit NxJointDesc(int jointType) : type(jointType) {}
    virtual ~NxJointDesc() {}
    int type;
    physicskit::NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {NxVec3(1, 0, 0), NxVec3(1, 0, 0)};
    NxVec3 localAxis[2] = {NxVec3(0, 0, 1), NxVec3(0, 0, 1)};
    NxVec3 localAnchor[2];
    float maxForce = NX_MAX_F32;
    float maxTorque = NX_MAX_F32;
    void* userData = nullptr;
    uint32_t jointFlags = NX_JF_COLLISION_ENABLED;
    // Anchor and axis given in world space, turned into each actor's space.
    void setGlobalAnchor(const NxVec3& anchor);
    void setGlobalAxis(const NxVec3& axis);
    virtual bool isValid() const;
};

struct NxD6JointDesc : NxJointDesc
{
    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
    int xMotion = NX_D6JOINT_MOTION_FREE, yMotion = NX_D6JOINT_MOTION_FREE, zMotion = NX_D6JOINT_MOTION_FREE;
    int swing1Motion = NX_D6JOINT_MOTION_FREE, swing2Motion = NX_D6JOINT_MOTION_FREE,
        twistMotion = NX_D6JOINT_MOTION_FREE;
    NxJointLimitSoftDesc linearLimit, swing1Limit, swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;
    NxJointDriveDesc xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    NxVec3 drivePosition;
    NxQuat driveOrientation;
    NxVec3 driveLinearVelocity;
    NxVec3 driveAngularVelocity;
    int projectionMode = 0;
    float projectionDistance = 0.1F;
    float projectionAngle = 0.0872F;
    float gearRatio = 1.0F;
    uint32_t flags = 0;
    bool isValid() const override;
};

struct NxRevoluteJointDesc : NxJointDesc
{
    NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    float projectionDistance = 1.0F;
    float projectionAngle = 0.0872F;
    uint32_t flags = 0;
    int projectionMode = 0;
    bool isValid() const override;
};

struct NxDistanceJointDesc : NxJointDesc
{
    NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
    float maxDistance = 0.0F;
    float minDistance = 0.0F;
    NxSpringDesc spring;
    uint32_t flags = 0;
    bool isValid() const override;
};

// ---- wheels -------------------------------------------------------------------------------

// The wheel's tyre-force curve: it rises from 0 to the extremum, falls to the asymptote and stays
// there; the value times the stiffness factor is the force.
struct NxTireFunctionDesc
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;
    bool isValid() const
    {
        return extremumSlip > 0.0F && asymptoteSlip > extremumSlip && extremumValue >= 0.0F &&
               asymptoteValue >= 0.0F && stiffnessFactor >= 0.0F;
    }
    // The curve at slip s (either sign), times the stiffness factor, signed as s.
    float hermiteEval(float s) const;
};

enum NxWheelShapeFlags
{
    NX_WF_WHEEL_AXIS_CONTACT_NORMAL = 1,
    NX_WF_INPUT_LAT_SLIPVELOCITY = 2,
    NX_WF_INPUT_LNG_SLIPVELOCITY = 4,
};

// A wheel: a ray cast down the shape's local -Y over the suspension travel plus the radius. It
// makes no contacts of its own; our tyre model turns the hit into suspension and tyre forces on
// the actor before each step (Wheels.cpp).
struct NxWheelShapeDesc : NxShapeDesc
{
    NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
    float radius = 1.0F;
    float suspensionTravel = 1.0F;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0F;
    uint32_t wheelFlags = 0;
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F; // radians about the shape's local Y
    bool isValid() const override;
};

// What the wheel touched in the last step.
struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;
    NxVec3 longitudalDirection;
    NxVec3 lateralDirection;
    float contactForce = 0.0F;
    float longitudalSlip = 0.0F;
    float lateralSlip = 0.0F;
    float contactPosition = 0.0F; // distance from the wheel centre to the ground along the ray
};

// ---- cloth and character controllers ------------------------------------------------------

enum NxClothFlag
{
    NX_CLF_PRESSURE = 1,
    NX_CLF_STATIC = 2,
    NX_CLF_DISABLE_COLLISION = 4,
    NX_CLF_SELFCOLLISION = 8,
    NX_CLF_GRAVITY = 0x20,
    NX_CLF_BENDING = 0x40,
    NX_CLF_DAMPING = 0x100,
    NX_CLF_COLLISION_TWOWAY = 0x200,
    NX_CLF_TEARABLE = 0x1000,
};

enum NxClothMeshFlag
{
    NX_CLOTH_MESH_16_BIT_INDICES = 2,
    NX_CLOTH_MESH_TEARABLE = 256,
};

enum NxClothAttachmentFlag
{
    NX_CLOTH_ATTACHMENT_TWOWAY = 1,
    NX_CLOTH_ATTACHMENT_TEARABLE = 2,
};

struct NxClothMeshDesc : NxSimpleTriangleMesh
{
};

// Caller buffers the cloth writes its vertices, indices and parents into, with their counts.
struct NxMeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 12;
    uint32_t verticesNormalByteStride = 12;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 4;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 4;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0;
};

struct NxClothDesc
{
    physicskit::NxClothMesh* clothMesh = nullptr;
    NxMat34 globalPose;
    float thickness = 0.01F;
    float density = 1.0F;
    float bendingStiffness = 1.0F;
    float stretchingStiffness = 1.0F;
    float dampingCoefficient = 0.5F;
    float friction = 0.5F;
    float pressure = 1.0F;
    float tearFactor = 1.5F;
    float collisionResponseCoefficient = 0.2F;
    float attachmentResponseCoefficient = 0.2F;
    float attachmentTearFactor = 1.5F;
    uint32_t solverIterations = 5;
    NxVec3 externalAcceleration;
    float wakeUpCounter = 0.4F;
    float sleepLinearVelocity = -1.0F;
    NxMeshData meshData;
    uint16_t collisionGroup = 0;
    uint32_t flags = NX_CLF_GRAVITY;
    void* userData = nullptr;
    bool isValid() const;
};

struct NxCapsuleControllerDesc
{
    NxVec3 position; // kept in double precision by the controller
    NxVec3 upDirection{0.0F, 1.0F, 0.0F};
    float slopeLimit = 0.707F;
    float skinWidth = 0.1F;
    float stepOffset = 0.5F;
    float radius = 0.5F;
    float height = 1.0F;
    class NxUserControllerHitReport* callback = nullptr; // the hit report
    int interactionFlag = 2;
    int climbingMode = 1;
    void* userData = nullptr;
    bool isValid() const { return radius > 0.0F && height > 0.0F && stepOffset >= 0.0F && skinWidth >= 0.0F; }
};

// One shape touched during a controller's move.
struct NxControllerShapeHit
{
    physicskit::NxController* controller = nullptr;
    physicskit::NxShape* shape = nullptr;
    double worldPos[3] = {0.0, 0.0, 0.0};
    NxVec3 worldNormal;
    NxVec3 dir;
    float length = 0.0F;
};

class NxUserControllerHitReport
{
public:
    virtual ~NxUserControllerHitReport() {}
    // 0: no action.
    virtual int onShapeHit(const NxControllerShapeHit& hit) = 0;
};

// Controller move results.
enum NxControllerFlag
{
    NXCC_COLLISION_SIDES = 1,
    NXCC_COLLISION_UP = 2,
    NXCC_COLLISION_DOWN = 4,
};

// ---- results ------------------------------------------------------------------------------

struct NxRaycastHit
{
    physicskit::NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    uint32_t faceID = 0;
    uint32_t internalFaceID = 0;
    float distance = 0.0F;
    float u = 0.0F, v = 0.0F;
    uint16_t materialIndex = 0;
    uint32_t flags = 0;
};

struct NxSweepQueryHit
{
    float t = 0.0F; // fraction along the motion
    physicskit::NxShape* hitShape = nullptr;
    NxVec3 point;
    NxVec3 normal;
    uint32_t faceID = 0;
};

class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() {}
    // True: go on with further hits.
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

template <class T> class NxUserEntityReport
{
public:
    virtual ~NxUserEntityReport() {}
    // A batch of entities; true: go on.
    virtual bool onEvent(uint32_t count, T* entities) = 0;
};

// Contact-pair flags of the actor-group table and of each contact report.
enum NxContactPairFlag
{
    NX_NOTIFY_ON_START_TOUCH = 2,
    NX_NOTIFY_ON_END_TOUCH = 4,
    NX_NOTIFY_ON_TOUCH = 8,
};

// One point of a touching pair: the two shapes (null when the kit deleted that shape), the world
// point and the normal of its patch (pointing from shape 1 to shape 0).
struct NxContactPoint
{
    physicskit::NxShape* shapes[2] = {nullptr, nullptr};
    NxVec3 point;
    NxVec3 normal;
    float separation = 0.0F;
};

// A touching actor pair as one report: the summed forces of the step and its points.
struct NxContactPair
{
    physicskit::NxActor* actors[2] = {nullptr, nullptr};
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    std::vector<NxContactPoint> points;
};

// Reports called at the end of each simulate, on the simulating thread.
class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() {}
    // status: NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE or NX_TRIGGER_ON_STAY.
    virtual void onTrigger(physicskit::NxShape& triggerShape, physicskit::NxShape& otherShape,
                           uint32_t status) = 0;
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() {}
    virtual void onContactNotify(NxContactPair& pair, uint32_t events) = 0;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() {}
    // True: the kit releases the joint now.
    virtual bool onJointBreak(float breakingImpulse, physicskit::NxJoint& brokenJoint) = 0;
    virtual void onWake(physicskit::NxActor**, uint32_t) {}
    virtual void onSleep(physicskit::NxActor**, uint32_t) {}
};

namespace physicskit
{
// A shape: one compound child of its actor. Type-specific setters act only on their type.
class NxShape
{
public:
    NxActor& getActor() const { return *m_Actor; }
    int getType() const { return m_Type; }

    void* userData = nullptr;

    void setGroup(uint16_t group) { m_Group = group & 31; }
    uint16_t getGroup() const { return m_Group; }
    void setFlag(uint32_t flag, bool value);
    bool getFlag(uint32_t flag) const { return (m_Flags & flag) == flag; }
    uint32_t getFlags() const { return m_Flags; }
    void setMaterial(uint16_t index) { m_Material = index; }
    uint16_t getMaterial() const { return m_Material; }

    void setLocalPose(const NxMat34& pose);
    NxMat34 getLocalPose() const { return m_LocalPose; }
    // Moves the shape within its actor so that it ends up at this world pose.
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    void getWorldBounds(NxBounds3& bounds) const;

    // Box
    void setDimensions(const NxVec3& halfExtents);
    NxVec3 getDimensions() const { return m_Dimensions; }
    // Sphere and capsule
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    // Capsule
    void setHeight(float height);
    float getHeight() const { return m_Height; }

    // Wheel (the radius through setRadius).
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const;
    void setSuspension(const NxSpringDesc& spring);
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLongitudalTireForceFunction() const;
    void setLateralTireForceFunction(const NxTireFunctionDesc& function);
    void setInverseWheelMass(float inverseMass);
    float getInverseWheelMass() const;
    void setMotorTorque(float torque);
    float getMotorTorque() const;
    void setBrakeTorque(float torque);
    float getBrakeTorque() const;
    void setSteerAngle(float radians);
    float getSteerAngle() const;
    // Radians per second about the axle.
    float getAxleSpeed() const;
    // The shape touched in the last step (data filled), or null.
    NxShape* getContact(NxWheelContactData& data) const;
    WheelData* getWheelData() const { return m_Wheel; }

    void setCCDSkeleton(NxCCDSkeleton* skeleton) { m_Skeleton = skeleton; }
    NxCCDSkeleton* getCCDSkeleton() const { return m_Skeleton; }

    // This shape alone; maxDist clamps to a finite length.
    bool raycast(const NxRay& ray, float maxDist, uint32_t hintFlags, NxRaycastHit& hit, bool firstHit) const;

    NxTriangleMesh* getTriangleMesh() const { return m_TriangleMesh; }
    // Height field
    float getHeightScale() const { return m_HeightScale; }
    float getRowScale() const { return m_RowScale; }
    btCollisionShape* getBulletShape() const { return m_BulletShape; }
    // Where the Bullet shape's origin lies in the shape's frame (Bullet centres height fields).
    btTransform getBulletOffset() const;
    int getChildIndex() const;

private:
    friend class NxActor;
    friend class NxScene;
    friend class NxHeightField;
    NxShape() = default;
    ~NxShape();
    // From the kit's shape pool.
    static void* operator new(size_t size);
    static void operator delete(void* memory);
    void Rebuild();

    NxActor* m_Actor = nullptr;
    // Its place in the actor's list and compound, -1 until it is added.
    int m_ChildIndex = -1;
    int m_Type = NX_SHAPE_BOX;
    uint16_t m_Group = 0;
    uint16_t m_Material = 0;
    uint32_t m_Flags = 0;
    NxMat34 m_LocalPose;
    NxVec3 m_Dimensions;
    float m_Radius = 0.0F;
    float m_Height = 0.0F;
    NxTriangleMesh* m_TriangleMesh = nullptr;
    NxConvexMesh* m_ConvexMesh = nullptr;
    NxHeightField* m_HeightField = nullptr;
    float m_HeightScale = 1.0F;
    float m_RowScale = 1.0F;
    float m_ColumnScale = 1.0F;
    NxCCDSkeleton* m_Skeleton = nullptr;
    btCollisionShape* m_BulletShape = nullptr;
    WheelData* m_Wheel = nullptr;
    // The shapes this one has an ignored pair with (NxScene::setShapePairFlags).
    std::vector<NxShape*> m_IgnoredWith;
};

class NxActor
{
public:
    NxScene& getScene() const { return *m_Scene; }
    void* userData = nullptr;

    bool isDynamic() const { return m_Dynamic; }
    bool readBodyFlag(uint32_t flag) const { return (m_BodyFlags & flag) == flag; }

    uint32_t getNbShapes() const { return uint32_t(m_Shapes.size()); }
    NxShape* const* getShapes() const { return m_Shapes.data(); }
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);

    void setGroup(uint16_t group) { m_Group = group; }
    uint16_t getGroup() const { return m_Group; }

    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    void setGlobalPosition(const NxVec3& position);
    NxVec3 getGlobalPosition() const;
    void setGlobalOrientationQuat(const NxQuat& rotation);
    NxQuat getGlobalOrientationQuat() const;

    float getMass() const { return m_Mass; }
    void setMass(float mass);
    NxVec3 getMassSpaceInertiaTensor() const;
    void setMassSpaceInertiaTensor(const NxVec3& inertia);

    // Kinematic actors (body flag 128): the target is reached at the end of the next step, and
    // Bullet derives the velocity from the move.
    void moveGlobalPose(const NxMat34& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientationQuat(const NxQuat& rotation);
    // Switching kinematic on or off (the kit's raise/clear of body flag 128).
    void setKinematic(bool kinematic);
    // Gravity (1) and the freeze flags (2 to 64, world axes); the kinematic flag has setKinematic.
    void raiseBodyFlag(uint32_t flag);
    void clearBodyFlag(uint32_t flag);
    // No collision (1): the actor's shapes touch nothing but are still found by queries; cone
    // friction (32) is kept without effect.
    void raiseActorFlag(uint32_t flag);
    void clearActorFlag(uint32_t flag);
    bool readActorFlag(uint32_t flag) const { return (m_ActorFlags & flag) == flag; }
    // Any damping of 0 or more, applied after each step as v / (1 + d dt).
    void setLinearDamping(float damping);
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return m_AngularDamping; }
    // Analytic sphere, box and capsule children; triangle-mesh and trigger children count not.
    bool updateMassFromShapes(float density, float totalMass);

    void setLinearVelocity(const NxVec3& velocity);
    NxVec3 getLinearVelocity() const;
    void setAngularVelocity(const NxVec3& velocity);
    NxVec3 getAngularVelocity() const;
    // Modes: 0 force, 1 impulse, 2 velocity change, 3 smooth impulse, 4 smooth velocity change,
    // 5 acceleration. Bullet applies impulses at once, so the smooth modes act as their plain ones.
    void addForce(const NxVec3& force, int mode = 0, bool wakeup = true);
    void addLocalForce(const NxVec3& force, int mode = 0, bool wakeup = true);
    void addForceAtPos(const NxVec3& force, const NxVec3& position, int mode = 0, bool wakeup = true);
    void addTorque(const NxVec3& torque, int mode = 0, bool wakeup = true);
    void addLocalTorque(const NxVec3& torque, int mode = 0, bool wakeup = true);
    // Negative: the SDK's parameter (7) or default sleep velocities (2, 3).
    float getMaxAngularVelocity() const;
    void setMaxAngularVelocity(float value);
    void setSleepLinearVelocity(float value);
    void setSleepAngularVelocity(float value);
    void wakeUp(float wakeCounter = 0.4F);
    void putToSleep();
    bool isSleeping() const;

    // The body state as a descriptor (velocities, damping, flags, mass data), for moving a body
    // to another scene. False for a static actor.
    bool saveBodyToDesc(NxBodyDesc& desc) const;
    // The mass frame relative to the actor. The solver turns the body about the actor's origin;
    // the frame is kept, reported and used for point velocities and the world centre.
    void setCMassOffsetLocalPosition(const NxVec3& position);
    NxVec3 getCMassLocalPosition() const { return m_CMassLocalPose.t; }
    void setCMassOffsetLocalOrientation(const NxMat34& orientation);
    NxMat34 getCMassLocalPose() const { return m_CMassLocalPose; }
    NxVec3 getCMassGlobalPosition() const;
    // Kept per body; the solver runs the scene's count.
    void setSolverIterationCount(uint32_t count);
    uint32_t getSolverIterationCount() const { return m_SolverIterationCount; }
    float getSleepLinearVelocity() const;
    float getSleepAngularVelocity() const;
    // Velocity of a world point (or of a point in actor space) moving with the body.
    NxVec3 getPointVelocity(const NxVec3& worldPoint) const;
    NxVec3 getLocalPointVelocity(const NxVec3& localPoint) const;
    // Sweeps the actor's solid shapes along motion; hits sorted by fraction, at most maxHits
    // (1 unless NX_SF_ALL_HITS). The actor's own shapes are never hit.
    uint32_t linearSweep(const NxVec3& motion, uint32_t flags, uint32_t maxHits, NxSweepQueryHit* hits) const;

    btRigidBody* getBulletBody() const { return m_Body; }
    // Its place in the scene's actor list, as of the list's last read (NxScene::getActors).
    size_t getSceneIndex() const { return m_SceneIndex; }
    // The shape the body collides with itself, when it goes without its compound; else null.
    NxShape* getDirectShape() const;

private:
    friend class NxScene;
    friend class NxShape;
    NxActor() = default;
    ~NxActor();
    // From the kit's actor pool.
    static void* operator new(size_t size);
    static void operator delete(void* memory);
    // The compound changed: bounds, broadphase, inertia.
    void ShapesChanged();
    // The body's collision shape: the only child itself where that changes nothing, else the compound.
    void ChooseBodyShape();

public:
    // Sleep thresholds and continuous collision from the SDK's parameters where the body has
    // none of its own.
    void ApplySdkDefaults();
    // Before a step: a pending kinematic target becomes the body's pose.
    void ApplyKinematicTarget();
    void ApplyFreezeFlags();
    // After each internal step.
    void ApplyDamping(float dt);

private:
    NxScene* m_Scene = nullptr;
    // Where it stands in its scene's actor list.
    size_t m_SceneIndex = 0;
    bool m_Dynamic = false;
    uint32_t m_BodyFlags = 0;
    uint16_t m_Group = 0;
    float m_Mass = 0.0F;
    float m_MaxAngularVelocity = -1.0F;
    bool m_HasKinematicTarget = false;
    uint32_t m_ActorFlags = 0;
    // Joints that name it: a body without any leaves without a walk of the scene's joints.
    uint32_t m_JointCount = 0;
    float m_LinearDamping = 0.0F;
    float m_AngularDamping = 0.0F;
    NxMat34 m_KinematicTarget;
    float m_SleepLinearVelocity = -1.0F;
    float m_SleepAngularVelocity = -1.0F;
    uint32_t m_SolverIterationCount = 4;
    NxMat34 m_CMassLocalPose;
    std::vector<NxShape*> m_Shapes;
    btCompoundShape* m_Compound = nullptr;
    btRigidBody* m_Body = nullptr;
};

class NxMaterial
{
public:
    uint16_t getMaterialIndex() const { return m_Index; }
    void loadFromDesc(const NxMaterialDesc& desc) { m_Desc = desc; }
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }

    void setDynamicFriction(float value) { m_Desc.dynamicFriction = value; }
    float getDynamicFriction() const { return m_Desc.dynamicFriction; }
    void setStaticFriction(float value) { m_Desc.staticFriction = value; }
    float getStaticFriction() const { return m_Desc.staticFriction; }
    void setRestitution(float value) { m_Desc.restitution = value; }
    float getRestitution() const { return m_Desc.restitution; }
    void setDynamicFrictionV(float value) { m_Desc.dynamicFrictionV = value; }
    void setStaticFrictionV(float value) { m_Desc.staticFrictionV = value; }
    void setDirOfAnisotropy(const NxVec3& direction) { m_Desc.dirOfAnisotropy = direction; }
    NxVec3 getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    void setFlags(uint32_t flags) { m_Desc.flags = flags; }
    uint32_t getFlags() const { return m_Desc.flags; }
    void setFrictionCombineMode(int mode) { m_Desc.frictionCombineMode = mode; }
    int getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    void setRestitutionCombineMode(int mode) { m_Desc.restitutionCombineMode = mode; }
    int getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

private:
    friend class NxScene;
    NxMaterial() = default;
    uint16_t m_Index = 0;
    NxMaterialDesc m_Desc;
};

// A joint between two actors (or an actor and the world), over a Bullet constraint. Its
// descriptor is kept: saveToDesc hands it back, loadFromDesc rebuilds the constraint from it.
class NxJoint
{
public:
    int getType() const { return m_Desc->type; }
    int getState() const { return m_State; }
    void* userData = nullptr;
    void getActors(NxActor** actor0, NxActor** actor1) const;
    // Forces and torques above these break the joint after a step (state 2); the largest float
    // never breaks.
    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    // The descriptor of the joint's type.
    void saveToDesc(NxJointDesc& desc) const;
    // False and no change for an invalid descriptor or one of another type.
    bool loadFromDesc(const NxJointDesc& desc);

    // D6 drives.
    void setDrivePosition(const NxVec3& position);
    void setDriveOrientation(const NxQuat& orientation);
    void setDriveLinearVelocity(const NxVec3& velocity);
    void setDriveAngularVelocity(const NxVec3& velocity);
    // Revolute: limits, motor, spring, flags, angle (radians) and velocity along the axis.
    void setLimits(const NxJointLimitPairDesc& limits);
    void setMotor(const NxMotorDesc& motor);
    void setSpring(const NxSpringDesc& spring);
    void setFlags(uint32_t flags);
    uint32_t getFlags() const;
    float getAngle() const;
    float getVelocity() const;

private:
    friend class NxScene;
    NxJoint() = default;
    ~NxJoint();
    void Build();
    void Unbuild();
    // Before a step (free spin) and after it (breaking).
    void BeforeStep();
    void AfterStep(float dt);

    NxScene* m_Scene = nullptr;
    NxJointDesc* m_Desc = nullptr;
    int m_State = NX_JS_UNBOUND;
    // The impulse (force times the step) that broke the joint in the last step, until reported.
    float m_BreakingForce = -1.0F;
    btTypedConstraint* m_Constraint = nullptr;
    btJointFeedback* m_Feedback = nullptr;
};

class NxScene
{
public:
    void setGravity(const NxVec3& gravity);
    void getGravity(NxVec3& gravity) const { gravity = m_Gravity; }
    void setTiming(float maxTimestep, uint32_t maxIter, int method);

    // Shapes of the two groups collide or not (32 groups, symmetric).
    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide);
    bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const;
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags);
    uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const;
    // 1: the pair does not collide. The setting dies with either shape.
    void setShapePairFlags(NxShape& a, NxShape& b, uint32_t flags);
    uint32_t getShapePairFlags(NxShape& a, NxShape& b) const;

    // Index 0 (the default) exists from creation; indices hold for the life of a material and
    // are reused only after its release.
    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);
    NxMaterial* getMaterialFromIndex(uint16_t index) const;

    NxActor* createActor(const NxActorDesc& desc);
    void releaseActor(NxActor& actor);
    // In the order they were made.
    uint32_t getNbActors() const
    {
        CloseActorGaps();
        return uint32_t(m_Actors.size());
    }
    NxActor** getActors()
    {
        CloseActorGaps();
        return m_Actors.data();
    }
    uint32_t getNbStaticShapes() const;
    // Null for an invalid descriptor.
    NxJoint* createJoint(const NxJointDesc& desc);
    void releaseJoint(NxJoint& joint);
    uint32_t getNbJoints() const { return uint32_t(m_Joints.size()); }
    bool hasJoint(const NxJoint* joint) const;
    // Null for an invalid descriptor.
    NxCloth* createCloth(const NxClothDesc& desc);
    void releaseCloth(NxCloth& cloth);
    uint32_t getNbCloths() const { return uint32_t(m_Cloths.size()); }
    NxCloth** getCloths() { return m_Cloths.data(); }

    // One step of exactly dt. A zero step integrates nothing but finds the contacts of the poses
    // as they are.
    void simulate(float dt);
    void flushStream() {}
    bool fetchResults(int, bool) { return true; }
    void flushCaches() {}

    // Triggers, touching actor pairs (by the actor-group pair flags) and broken joints are
    // reported at the end of every simulate, the zero step included.
    void setUserTriggerReport(NxUserTriggerReport* report) { m_TriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
    void setUserContactReport(NxUserContactReport* report) { m_ContactReport = report; }
    NxUserContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserNotify(NxUserNotify* notify) { m_Notify = notify; }

    // Queries. activeGroups is a mask of shape groups; shapes with NX_SF_DISABLE_RAYCASTING are
    // never found by rays. Infinite lengths are clamped beyond the world bounds.
    NxShape* raycastClosestShape(const NxRay& ray, int shapesType, NxRaycastHit& hit, uint32_t activeGroups,
                                 float maxDist) const;
    bool raycastAnyShape(const NxRay& ray, int shapesType, uint32_t activeGroups, float maxDist) const;
    // Hits in order of distance; the report may stop early.
    uint32_t raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, int shapesType,
                              uint32_t activeGroups, float maxDist) const;
    // A capsule swept along motion; hits sorted by fraction, at most maxHits (1 unless
    // NX_SF_ALL_HITS). A shape the capsule already overlaps is hit at fraction 0.
    uint32_t linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, uint32_t flags,
                                uint32_t activeGroups, uint32_t maxHits, NxSweepQueryHit* hits,
                                const NxActor* ignored = nullptr) const;
    // A capsule character moved by displacements (Controller.cpp); null for an invalid desc.
    NxController* createCapsuleController(const NxCapsuleControllerDesc& desc);
    void releaseController(NxController& controller);
    // Shapes whose bounds overlap the sphere (exact when asked), batched to the report.
    uint32_t overlapSphereShapes(const NxSphere& sphere, int shapesType, NxUserEntityReport<NxShape*>* report,
                                 uint32_t activeGroups, bool accurateCollision) const;
    uint32_t overlapAABBShapes(const NxBounds3& bounds, int shapesType, std::vector<NxShape*>& shapes,
                               uint32_t activeGroups) const;
    bool checkOverlapSphere(const NxSphere& sphere, int shapesType, uint32_t activeGroups) const;
    bool checkOverlapCapsule(const NxCapsule& capsule, int shapesType, uint32_t activeGroups) const;
    // The exact sphere test of one shape.
    bool overlapSphereShape(const NxShape& shape, const NxSphere& sphere) const;

    btDiscreteDynamicsWorld* getBulletWorld() const;
    SceneData& getData() const { return *m_Data; }
    float getSkinWidth() const;

private:
    friend class NxPhysicsSDK;
    friend class NxActor;
    friend class NxShape;
    friend class NxJoint;
    friend class NxCloth;
    NxScene() = default;
    ~NxScene();
    void ForgetShape(NxShape& shape);
    // Reports.cpp: trigger overlaps and touching pairs against the previous step.
    void GenerateReports(float dt);
    // The joints that broke in the step, with their breaking forces; each is reported once.
    std::vector<std::pair<NxJoint*, float>> TakeBrokenJoints();
    void ForgetActorReports(const NxActor& actor);
    void BeforeStep();
    void AfterStep(float dt);
    void ReleaseJointsOf(NxActor& actor);
    // Adds `delta` to the joint counts of the joint's actors.
    static void CountJointActors(const NxJointDesc& desc, int delta);
    // Cloth.cpp: each cloth on its own after the rigid step.
    void StepCloths(float dt);

    class NxPhysicsSDK* m_Sdk = nullptr;
    SceneData* m_Data = nullptr;
    NxVec3 m_Gravity;
    uint32_t m_GroupCollision[32];
    uint32_t m_ActorGroupPairFlags[3][3] = {};
    // A released actor leaves a gap, closed when the list is next read: releasing many costs
    // one pass over the list, not one each.
    void CloseActorGaps() const;
    mutable std::vector<NxActor*> m_Actors;
    mutable size_t m_ActorGaps = 0;
    std::vector<NxJoint*> m_Joints;
    std::vector<NxCloth*> m_Cloths;
    std::vector<NxController*> m_Controllers;
    std::vector<NxMaterial*> m_Materials; // by index; released slots are null
    NxUserTriggerReport* m_TriggerReport = nullptr;
    NxUserContactReport* m_ContactReport = nullptr;
    NxUserNotify* m_Notify = nullptr;
};

// A capsule moved by collide-and-slide over sweeps: it climbs steps up to the step offset, stands
// on slopes whose normal's up component reaches the slope limit (a cosine) and slides along the
// rest. Its kinematic actor holds the one capsule shape that others collide with.
class NxController
{
public:
    NxActor* getActor() const { return m_Actor; }
    void* userData = nullptr;
    // Moves by displacement; moves shorter than minDistance do nothing. Returns NXCC_ flags.
    uint32_t move(const NxVec3& displacement, uint32_t activeGroups, float minDistance,
                  float sharpness = 1.0F);
    void setPosition(const double position[3]);
    // The centre, in double precision.
    void getPosition(double position[3]) const;
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    void setHeight(float height);
    float getHeight() const { return m_Height; }
    void setStepOffset(float offset) { m_StepOffset = offset; }
    float getSlopeLimit() const { return m_SlopeLimit; }
    void setCollision(bool enabled);
    void reportSceneChanged() {}

private:
    friend class NxScene;
    NxController() = default;
    ~NxController() = default;
    bool Sweep(const double from[3], const NxVec3& motion, uint32_t groups, NxSweepQueryHit& hit) const;
    void Report(const NxSweepQueryHit& hit, const NxVec3& direction, float length);
    // One up, along and down pass with the given lift; false in `valid` when the step it took
    // has to be given up (it rose higher than the step offset, or onto a slope too steep).
    uint32_t MoveOnce(const NxVec3& displacement, uint32_t activeGroups, float lift,
                      std::vector<NxSweepQueryHit>& hits, bool& valid);
    void SyncActor();

    NxScene* m_Scene = nullptr;
    NxActor* m_Actor = nullptr;
    NxUserControllerHitReport* m_Report = nullptr;
    double m_Position[3] = {0.0, 0.0, 0.0};
    float m_Radius = 0.5F;
    float m_Height = 1.0F;
    float m_StepOffset = 0.5F;
    float m_SlopeLimit = 0.707F;
    float m_SkinWidth = 0.1F;
    bool m_Collision = true;
};

class NxTriangleMesh
{
public:
    uint32_t getCount() const { return uint32_t(m_Triangles.size() / 3); }
    const std::vector<float>& getPoints() const { return m_Points; }
    const std::vector<uint32_t>& getTriangles() const { return m_Triangles; }
    bool flipNormals() const { return m_Flip; }
    btBvhTriangleMeshShape* getBulletShape() const { return m_Shape; }

private:
    friend class NxPhysicsSDK;
    NxTriangleMesh() = default;
    ~NxTriangleMesh();
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
    bool m_Flip = false;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Shape = nullptr;
};

class NxConvexMesh
{
public:
    const std::vector<float>& getPoints() const { return m_Points; }

private:
    friend class NxPhysicsSDK;
    NxConvexMesh() = default;
    std::vector<float> m_Points;
};

// The kit's height field: its own copy of the samples and of the description's values, and a
// Bullet height-field shape over the heights (unit scale, x = row, z = column, y up, the grid
// starting at the origin as the kit's does; Bullet centres its shape, so getBulletOffset gives
// where that centre lies).
class NxHeightField
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    float getThickness() const { return m_Thickness; }
    float getConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }
    uint32_t getFlags() const { return m_Flags; }
    // 0 outside the field.
    uint32_t getSample(uint32_t row, uint32_t column) const;
    float getHeight(uint32_t row, uint32_t column) const
    {
        return float(int16_t(getSample(row, column) & 0xFFFFu));
    }
    int getMinHeight() const { return m_MinHeight; }
    int getMaxHeight() const { return m_MaxHeight; }

    // Replaces everything from a description; false (the field unchanged) when it is not valid.
    bool loadFromDesc(const NxHeightFieldDesc& desc);
    // Overwrites nbRows x nbColumns samples from (firstRow, firstColumn); source rows are
    // rowStrideBytes apart, samples 4 bytes. False (nothing written) for a block outside the field.
    bool updateBlock(uint32_t firstRow, uint32_t firstColumn, uint32_t nbRows, uint32_t nbColumns,
                     const void* samples, uint32_t rowStrideBytes);

    btHeightfieldTerrainShape* getBulletShape() const { return m_Shape; }
    NxVec3 getBulletOffset() const;
    // Heights in Bullet's order (column * rows + row), for the shapes made on the field.
    const int16_t* getBulletHeights() const { return m_Heights.data(); }
    // True when cells split from (row, column) to (row + 1, column + 1): the samples' tessellation flag.
    bool getSplitsAlongSampleDiagonal() const { return m_SplitsAlongSampleDiagonal; }
    uint32_t getReferenceCount() const { return uint32_t(m_Shapes.size()); }

private:
    friend class NxPhysicsSDK;
    friend class NxShape;
    friend class NxActor;
    NxHeightField() = default;
    ~NxHeightField();
    void RebuildShape();

    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    int m_Format = NX_HF_S16_TM;
    float m_VerticalExtent = 0.0F;
    float m_Thickness = 0.0F;
    float m_ConvexEdgeThreshold = 0.0F;
    uint32_t m_Flags = 0;
    std::vector<uint32_t> m_Samples;
    // Heights in Bullet's order: column * rows + row.
    std::vector<int16_t> m_Heights;
    int m_MinHeight = 0;
    int m_MaxHeight = 0;
    bool m_SplitsAlongSampleDiagonal = false;
    btHeightfieldTerrainShape* m_Shape = nullptr;
    // Shapes over the heights: rebuilt when the heights move.
    std::set<NxShape*> m_Shapes;
};

// A coarse mesh for fast bodies; Bullet has none, so the layer keeps the mesh and derives a
// swept-sphere radius from it.
class NxCCDSkeleton
{
public:
    float getSweptSphereRadius() const { return m_Radius; }
    uint32_t getNbVertices() const { return uint32_t(m_Points.size() / 3); }

private:
    friend class NxPhysicsSDK;
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
    float m_Radius = 0.0F;
};

// A cooked cloth mesh: welded positions and 16-bit triangles, shared by the cloths made from it.
class NxClothMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t getNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    bool isTearable() const { return m_Tearable; }
    const std::vector<float>& getPoints() const { return m_Points; }
    const std::vector<uint32_t>& getTriangles() const { return m_Triangles; }
    uint32_t getReferenceCount() const { return m_References; }

private:
    friend class NxPhysicsSDK;
    friend class NxScene;
    NxClothMesh() = default;
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
    bool m_Tearable = false;
    uint32_t m_References = 0;
};

// A cloth: a Bullet soft body of the mesh's nodes and edges, simulated with its scene. The layer
// itself keeps the constraint positions and coefficients (each node held within its max
// distance of its constraint position), the attachments to shapes and the tearing: a stretched
// edge splits a node into two and the new vertices land in the receive buffers with their
// parents. After every step the positions, normals and indices are written to the mesh data.
class NxCloth
{
public:
    NxScene& getScene() const { return *m_Scene; }
    NxClothMesh* getClothMesh() const { return m_Mesh; }
    void* userData = nullptr;

    uint32_t getNumberOfParticles() const;
    // Positions (the current vertex count), byte stride given.
    void setPositions(const void* positions, uint32_t byteStride = 12);
    void getPositions(void* positions, uint32_t byteStride = 12) const;
    // The skinned pose each vertex is held to, and its normal.
    void setConstrainPositions(const void* positions, uint32_t byteStride = 12);
    void setConstrainNormals(const void* normals, uint32_t byteStride = 12);
    // Four floats per vertex: max distance, max distance bias, collision sphere radius and
    // distance.
    void setConstrainCoefficients(const void* coefficients, uint32_t byteStride = 16);
    // The max distance the cloth holds for a vertex (-1 without coefficients).
    float getConstrainMaxDistance(uint32_t vertex) const;
    void setExternalAcceleration(const NxVec3& acceleration);
    NxVec3 getExternalAcceleration() const { return m_Desc.externalAcceleration; }
    void setFlags(uint32_t flags);
    uint32_t getFlags() const { return m_Desc.flags; }
    void setBendingStiffness(float value);
    void setStretchingStiffness(float value);
    void setDampingCoefficient(float value);
    void setThickness(float value) { m_Desc.thickness = value; }
    float getThickness() const { return m_Desc.thickness; }
    void setSelfCollisionThickness(float value) { m_SelfCollisionThickness = value; }
    void setFriction(float value);
    void setPressure(float value);
    void setTearFactor(float value);
    float getTearFactor() const { return m_Desc.tearFactor; }
    void setAttachmentTearFactor(float value) { m_Desc.attachmentTearFactor = value; }
    void setAttachmentResponseCoefficient(float value) { m_Desc.attachmentResponseCoefficient = value; }
    void setCollisionResponseCoefficient(float value) { m_Desc.collisionResponseCoefficient = value; }
    float getDensity() const { return m_Desc.density; }
    void setGroup(uint16_t group) { m_Desc.collisionGroup = group; }
    void wakeUp(float wakeCounter = 0.4F);
    void putToSleep();
    bool isSleeping() const;
    // Vertices within the shape are pinned to it; flags NX_CLOTH_ATTACHMENT_*.
    void attachToShape(const NxShape* shape, uint32_t attachmentFlags);
    void detachFromShape(const NxShape* shape);
    uint32_t getNbAttachedVertices() const;
    // A force on the vertices within radius of position, falling off with distance.
    void addDirectedForceAtPos(const NxVec3& position, const NxVec3& force, float radius, int mode = 0);
    ClothData& getData() const { return *m_Data; }

private:
    friend class NxScene;
    NxCloth() = default;
    ~NxCloth();
    void BeforeStep(float dt);
    void AfterStep(float dt);
    void WriteMeshData();

    NxScene* m_Scene = nullptr;
    NxClothMesh* m_Mesh = nullptr;
    NxClothDesc m_Desc;
    float m_SelfCollisionThickness = 0.0F;
    ClothData* m_Data = nullptr;
};

class NxPhysicsSDK
{
public:
    void setParameter(int parameter, float value);
    float getParameter(int parameter) const;

    NxScene* createScene(const NxSceneDesc& desc);
    void releaseScene(NxScene& scene);

    // Null when the stream holds no valid cooked mesh of that kind.
    NxTriangleMesh* createTriangleMesh(const NxStream& stream);
    void releaseTriangleMesh(NxTriangleMesh& mesh);
    NxConvexMesh* createConvexMesh(const NxStream& stream);
    void releaseConvexMesh(NxConvexMesh& mesh);
    uint32_t getNbTriangleMeshes() const { return uint32_t(m_TriangleMeshes.size()); }
    uint32_t getNbConvexMeshes() const { return uint32_t(m_ConvexMeshes.size()); }

    // Null when the stream holds no cooked cloth mesh; a mesh still used by a cloth is released
    // with its last cloth.
    NxClothMesh* createClothMesh(const NxStream& stream);
    void releaseClothMesh(NxClothMesh& mesh);
    uint32_t getNbClothMeshes() const { return uint32_t(m_ClothMeshes.size()); }

    // Null for a description that is not valid. A field still used by shapes is not released.
    NxHeightField* createHeightField(const NxHeightFieldDesc& desc);
    void releaseHeightField(NxHeightField& field);
    uint32_t getNbHeightFields() const { return uint32_t(m_HeightFields.size()); }

    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh);
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton);
    uint32_t getNbCCDSkeletons() const { return uint32_t(m_Skeletons.size()); }

    NxUserOutputStream* getOutputStream() const { return m_Output; }
    void release();

    // Made only through NxCreatePhysicsSDK and ended by release().
    NxPhysicsSDK() = default;
    // The kit's defaults for the numbered parameters, and where its messages go.
    void initialize(NxUserOutputStream* output);

private:
    ~NxPhysicsSDK();
    float m_Parameters[NX_PARAMS_NUM_VALUES] = {};
    std::vector<NxScene*> m_Scenes;
    NxUserOutputStream* m_Output = nullptr;
    // Everything made here and not yet released; release() frees what is left.
    std::set<NxTriangleMesh*> m_TriangleMeshes;
    std::set<NxConvexMesh*> m_ConvexMeshes;
    std::set<NxClothMesh*> m_ClothMeshes;
    std::set<NxHeightField*> m_HeightFields;
    std::set<NxCCDSkeleton*> m_Skeletons;
};
} // namespace physicskit

using physicskit::NxActor;
using physicskit::NxCCDSkeleton;
using physicskit::NxCloth;
using physicskit::NxClothMesh;
using physicskit::NxController;
using physicskit::NxConvexMesh;
using physicskit::NxHeightField;
using physicskit::NxJoint;
using physicskit::NxMaterial;
using physicskit::NxPhysicsSDK;
using physicskit::NxScene;
using physicskit::NxShape;
using physicskit::NxTriangleMesh;

// Null on a version mismatch, when the host switched physics off, or when an SDK exists already.
NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t version, NxUserAllocator* allocator, NxUserOutputStream* output,
                                 const NxPhysicsSDKDesc& desc, int* errorCode);
// The live SDK or null.
NxPhysicsSDK* NxGetPhysicsSDK();

// The host's --no-physics switch: SDK creation fails while it is on.
void NxSetPhysicsDisabled(bool disabled);
bool NxIsPhysicsDisabled();

// Cooking into the layer's own format (see Cooking.cpp).
bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* output);
void NxCloseCooking();
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);
