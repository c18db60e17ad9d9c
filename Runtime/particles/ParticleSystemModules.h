/*
 * Declares the settings records that drive a particle system, the stream layout they are saved in,
 * and the small structures passed between them. Simulating modules reach the particle store
 * through a ParticleModuleContext and change it in place, while the size, colour and sheet modules
 * read a const store and write to arrays their caller supplies. Wind zones and collision planes
 * are prepared into ParticleSystemState, where an update can reach them, and are dropped again by
 * static release calls. The order of calls inside a Transfer template, not the order of the
 * fields, decides the saved layout.
 */
#pragma once
// The sixteen modules of a ParticleSystem, in serialized order. Each is a plain record of its
// settings with the per-step (or per-birth) work on a range of the particle store; the system
// calls them in a fixed order (ParticleSystemUpdate.cpp) and only while they are enabled, except
// the InitialModule, which always takes part.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/particles/ParticleSystemCurves.h"
#include "Runtime/particles/ParticleSystemParticles.h"

class ParticleSystem;

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool isEnabled) : enabled(isEnabled) {}
    // Transfer is a member template in the derived classes and so cannot be virtual. Code that
    // serializes a module must therefore hold it by its concrete type; through this base only the
    // flag and destruction are available.
    virtual ~ParticleSystemModule() {}
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        // The flag comes first in a module's data and is padded at once, so the curves and numbers
        // after it start on an aligned position. Dropping the Align would shift every field that
        // follows.
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

protected:
    bool enabled;
};

// Every module reads these for the particles it works on.
struct ParticleModuleContext
{
    // References only: the context owns nothing and must not outlive what it points to. A const
    // context still lets a module change state and particles, because const does not carry through
    // reference members; settings is the one that is read-only.
    const ParticleSystemSettings& settings;
    ParticleSystemState& state;
    ParticleSystemParticles& particles;
};

// A curve value per axis, chosen once per call as the module loops do.
struct TripleCurveEvaluator
{
    enum Variant
    {
        kConstant,
        kPolynomialRange,
        kPolynomial,
        kCurves
    };
    // The curves are kept as pointers, so the three MinMaxCurve objects must outlive the
    // evaluator. Build it on the stack around a loop, from module fields, and never from
    // temporaries.
    TripleCurveEvaluator(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z);
    // r supplies one random value per axis, so x, y and z can vary independently. t is shared by
    // the three axes.
    Vector3f Evaluate(float t, const float r[3]) const;
    // Lets a loop skip producing random values for kConstant and kPolynomial. kCurves counts as
    // needing them, so r must be filled for that variant too.
    bool NeedsRandom() const { return variant == kPolynomialRange || variant == kCurves; }

    const MinMaxCurve* curves[3];
    Variant variant;
};

// --- 1 ------------------------------------------------------------------------------------
class InitialModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "InitialModule"; }
    InitialModule();
    // There is no end index, unlike Update: the range opens at first and its end has to come from
    // the store. The new particles must therefore already be in the store when this is called.
    void Start(const ParticleModuleContext& c, const Matrix4x4f& emitterMatrix, uint32_t first,
               float cycleTime);
    void StartBatch(const ParticleModuleContext& c, const EmissionBatch& batch);
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end, float dt) const;
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemState& state) const;
    // Restarts the sequence from the system's seed. ShapeModule has a generator of its own,
    // reseeded separately, so the number of draws made for shapes does not shift the sequence used
    // here.
    void ResetSeed(const ParticleSystemSettings& settings)
    {
        generator.SetSeed(ResolveParticleSeed(settings.randomSeed));
    }
    void CheckConsistency();

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    Rand generator;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Set before the flag is transferred, so a writing pass stores true whatever the member
        // held. A reading pass may still replace it with the stored value.
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }
};

// --- 2 ------------------------------------------------------------------------------------
struct ShapeMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAByte color;
};

// Indices are sixteen bits wide, so a triangle can name vertices 0 to 65535 and no higher.
struct ShapeMeshTriangle
{
    float area;
    uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ShapeModule"; }
    // The number is what gets saved, through the int32_t field type, so existing values must keep
    // their places: kCone is 4 and kConeVolumeShell is 9. A new shape belongs just before
    // kTypeCount, which then grows from 10 to 11; inserting one earlier would change the meaning
    // of saved data.
    enum Type
    {
        kSphere,
        kSphereShell,
        kHemisphere,
        kHemisphereShell,
        kCone,
        kBox,
        kMeshShape,
        kConeShell,
        kConeVolume,
        kConeVolumeShell,
        kTypeCount
    };
    // Saved as a plain number in placementMode, so this order is part of the stored format as
    // well.
    enum Placement
    {
        kVertex,
        kEdge,
        kTriangle
    };

    ShapeModule();
    ~ShapeModule() override;
    void Start(const ParticleModuleContext& c, const Matrix4x4f& matrix, uint32_t first);
    void ComputeBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale, float nearDistance,
                       float farDistance) const;
    void CheckConsistency();
    void OnLoaded(ParticleSystem& system, const ParticleSystemSettings& settings);
    void BuildMeshCache();
    // Drops only the cached pointer. The serialized reference m_Mesh and the vertex and triangle
    // copies stay as they were, and the mesh itself is not destroyed.
    void ClearMesh() { cachedMesh = nullptr; }
    void ResetSeed(const ParticleSystemSettings& settings)
    {
        shapeRandom.SetSeed(ResolveParticleSeed(settings.randomSeed));
    }

    int32_t type = kCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = kVertex;
    // m_Mesh is the saved reference; cachedMesh, the two vectors and the total area are derived
    // from a mesh and are not transferred. After loading they hold nothing from the stream and
    // have to be built again, which is the job of BuildMeshCache.
    PPtr<Mesh> m_Mesh;
    Mesh* cachedMesh = nullptr;
    std::vector<ShapeMeshVertex> meshVertices;
    std::vector<ShapeMeshTriangle> meshTriangles;
    float totalTriangleArea = 0.0f;
    MeshUserNode meshUserNode;
    bool randomDirection = false;
    Rand shapeRandom;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Tags this record's layout with a version. Keep the number in step with the fields below,
        // since adding, removing or reordering them changes how stored data must be read.
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

private:
    // p and d are taken by value, so they can be transformed or replaced here without disturbing
    // the caller's copies.
    void PlaceParticle(const ParticleModuleContext& c, const Matrix4x4f& matrix, uint32_t i, Vector3f p,
                       Vector3f d, bool randomize);
    void SampleMeshSurface(bool edge, Vector3f& position, Vector3f& normal, ColorRGBAByte& color);
};

// --- 3 ------------------------------------------------------------------------------------
// The counting data of an EmissionModule; sub-emitter records carry a copy of it.
struct EmissionData
{
    // Kept apart from the module so it can be copied without the enabled flag. Bursts are parallel
    // arrays: burstTime[i] belongs with burstCount[i]. m_BurstCount could hold up to 255, but
    // there are four slots, so an index derived from it must stay below 4.
    int32_t m_Type = 0;
    MinMaxCurve rate;
    float burstTime[4] = {0, 0, 0, 0};
    uint16_t burstCount[4] = {30, 30, 30, 30};
    uint8_t m_BurstCount = 0;

    // Const and without memory of bursts already given: the answer depends on the interval and the
    // settings alone. Successive steps should join end to end, because an overlap would count a
    // burst twice and a gap would lose it. ComputeEmitCount likewise leaves its progress in the
    // caller's accumulator, so several emitters can share one EmissionData if each has its own
    // pair.
    int CountBursts(float from, float to) const;
    // Particles for the step from fromTime to toTime: (total, of which from the rate). Updates the
    // accumulator (spacing, carried fraction).
    void ComputeEmitCount(float accumulator[2], const Vector3f& emitterVelocity, float fromTime, float toTime,
                          float dt, float lengthInSec, int& total, int& rateCount) const;
};

class EmissionModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "EmissionModule"; }
    // Emission starts switched on, whereas the modules declared after it pass false and do nothing
    // until enabled.
    EmissionModule() : ParticleSystemModule(true) {}
    void CheckConsistency();

    EmissionData data;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(data.m_Type, "m_Type");
        transfer.Transfer(data.rate, "rate");
        // The four counts go out before the four times, and all slots are written even when
        // m_BurstCount is smaller, so the record keeps a fixed shape. The counts take eight bytes
        // together, which leaves the float times aligned; the single byte at the end is why an
        // Align follows.
        transfer.Transfer(data.burstCount[0], "cnt0");
        transfer.Transfer(data.burstCount[1], "cnt1");
        transfer.Transfer(data.burstCount[2], "cnt2");
        transfer.Transfer(data.burstCount[3], "cnt3");
        transfer.Transfer(data.burstTime[0], "time0");
        transfer.Transfer(data.burstTime[1], "time1");
        transfer.Transfer(data.burstTime[2], "time2");
        transfer.Transfer(data.burstTime[3], "time3");
        transfer.Transfer(data.m_BurstCount, "m_BurstCount");
        transfer.Align();
    }
};

// Per channel (c x (k + 1)) >> 8: k = 255 keeps c, k = 0 gives 0.
ColorRGBAByte ParticleTint(ColorRGBAByte color, ColorRGBAByte factor);

// --- 4 to 7: drawn at render time; their data travel with the system ------------------------
class SizeModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "SizeModule"; }
    SizeModule() : ParticleSystemModule(false) {}
    // Multiplies the drawn sizes by the curve at each particle's age; negative values count as 0.
    void Update(const ParticleSystemParticles& particles, float* sizes, uint32_t from, uint32_t to) const;
    // Since Update multiplies, the sizes array must already hold the base sizes when it is called.
    // The store is const there, so the scaling does not build up from one frame to the next.
    MinMaxCurve curve;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "RotationModule"; }
    RotationModule() : ParticleSystemModule(false) {}
    // Unlike its neighbours this takes the context, not a const store and an output array, so it
    // can change particle data directly. IntegrateFromBirth has no range and works from the
    // context alone.
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const;
    void IntegrateFromBirth(const ParticleModuleContext& c) const;
    MinMaxCurve curve;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class ColorModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ColorModule"; }
    ColorModule() : ParticleSystemModule(false) {}
    // Tints the drawn colours by the gradient at each particle's age.
    void Apply(const ParticleSystemParticles& particles, ColorRGBAByte* colors, uint32_t from,
               uint32_t to) const;
    MinMaxGradient gradient;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

class UVModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "UVModule"; }
    UVModule() : ParticleSystemModule(false) {}
    void CheckConsistency();
    // Sheet positions 0..1 of particles from..to-1.
    void Update(const ParticleSystemParticles& particles, float* sheetPositions, uint32_t from,
                uint32_t to) const;
    MinMaxCurve frameOverTime;
    // One tile each way makes the whole texture a single frame. Update yields a position from 0 to
    // 1, not a tile number, so whoever draws must still turn it into a tile using these counts.
    int32_t tilesX = 1, tilesY = 1, animationType = 0, rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
};

// --- 8 ------------------------------------------------------------------------------------
class VelocityModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "VelocityModule"; }
    VelocityModule() : ParticleSystemModule(false) {}
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const;
    void UpdateProcedural(const ParticleModuleContext& c) const;
    // Takes no particles: the box comes from the curves, the emitter matrix and the longest
    // lifetime, so it can be worked out without stepping the simulation.
    void CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& emitterMatrix,
                                   float maxLifetime) const;
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};

// --- 9 ------------------------------------------------------------------------------------
class ForceModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ForceModule"; }
    ForceModule() : ParticleSystemModule(false) {}
    // Not const, since the module owns a generator that drawing numbers advances.
    // IntegrateFromBirth is const and cannot move that sequence on, so forces drawn afresh each
    // frame cannot be replayed through it.
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end, float dt);
    void IntegrateFromBirth(const ParticleModuleContext& c) const;
    void GetDisplacementBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& emitterMatrix,
                               float duration) const;
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    Rand generator;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

// --- 10 -----------------------------------------------------------------------------------
struct WindZoneRecord
{
    Vector3f position;
    Vector3f axis;
    int32_t mode; // 0 directional, 1 spherical
    float radius;
    float strength;
};

// A wind zone as the scene holds it; the strength of the frame is worked out from these.
struct WindZoneSource
{
    Vector3f position;
    Vector3f axis; // the zone transform's local z axis in world space
    int32_t mode;
    float radius;
    float windMain;
    float windPulseMagnitude;
    float windPulseFrequency;
};

// No wind-zone component exists yet: whoever keeps the scene's active zones installs this.
// Called on the main thread; fills at most `capacity` zones and returns how many there are.
typedef int (*WindZoneProvider)(WindZoneSource* out, int capacity);
// The provider is a bare function pointer with no user argument, so it has to find its zones
// through static or global data, and a capturing lambda will not convert to it. Its result may
// exceed the capacity: with room for 8 and 12 zones present, only 8 entries are filled, so a
// reader must stop at the smaller number.
void SetWindZoneProvider(WindZoneProvider provider);

class ExternalForcesModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    ExternalForcesModule() : ParticleSystemModule(false) {}
    // The module is const here; the prepared zones go into state, where Update finds them through
    // its context. Time is a double because a float gets coarse: near 100000 seconds its steps are
    // about 0.008 s, enough to make a fast pulse jerky.
    void PrepareWindZones(ParticleSystemState& state, double timeSinceLevelLoad) const;
    // Static because the zones live in the state, not the module, so they can be released without
    // a module object and whatever its enabled flag says.
    static void ReleaseWindZones(ParticleSystemState& state);
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end, float dt) const;
    float multiplier = 1.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

// --- 11 -----------------------------------------------------------------------------------
class ClampVelocityModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    ClampVelocityModule() : ParticleSystemModule(false) {}
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const;
    void CheckConsistency();
    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        // separateAxis precedes inWorldSpace in the stream, the reverse of their declaration;
        // swapping these calls would exchange the two flags in saved data. The Align after them
        // puts dampen back on an aligned position.
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};

// --- 12 to 14 -----------------------------------------------------------------------------
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    // Keeps the lower bound under the upper one, so a speed can be mapped to 0..1 by dividing by
    // their difference. The lower bound is the one that gives way: (3, 2) becomes (1.999, 2), and
    // (0, 0) becomes (-0.001, 0). A range already in order is unchanged. Call it after loading or
    // editing the range.
    void CheckConsistency() { range.x = std::min(range.x, range.y - 0.001f); }
    void Update(const ParticleSystemParticles& particles, float* sizes, uint32_t from, uint32_t to) const;
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    RotationBySpeedModule() : ParticleSystemModule(false) {}
    void Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const;
    // Separates the bounds by raising the upper one, where the size and colour versions lower the
    // other: (3, 2) becomes (3, 3.001) here.
    void CheckConsistency() { range.y = std::max(range.y, range.x + 0.001f); }
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    void CheckConsistency() { range.x = std::min(range.x, range.y - 0.001f); }
    // Colours go through the caller's array and the store is const, so the particles keep their
    // own colour while the drawn one follows their speed.
    void Apply(const ParticleSystemParticles& particles, ColorRGBAByte* colors, uint32_t from,
               uint32_t to) const;
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
};

// --- 15 -----------------------------------------------------------------------------------
struct ParticleLayerMask
{
    // All 32 bits set, so by default no layer is left out.
    uint32_t m_Bits = 0xFFFFFFFFu;
    // The type name given to serialization differs from the C++ name on purpose of the format:
    // renaming the struct is harmless, but changing this string alters the stored type.
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

// With a unit normal, normal·x + distance is the signed height above the plane. A floor at y = 2
// facing up has normal (0, 1, 0) and distance -2, so a point at y = 5 gives 3 and one at y = 1
// gives -1, behind it.
struct CollisionPlane
{
    Vector3f normal;
    float distance; // points x with normal·x + distance = 0
};

// A plane remembered from an earlier query, with the objects named by ID instead of by pointer.
// The entry can outlive a collider, so an ID has to be looked up again, and may no longer resolve,
// before the object is used.
struct VoxelPlane
{
    Vector3f normal;
    float distance;
    int32_t colliderID;
    int32_t receiverID;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "CollisionModule"; }
    enum
    {
        // kPlanes and kWorld are the values of the field type and are saved as numbers. kMaxPlanes
        // shares the enum but is an array size, not a third type.
        kPlanes = 0,
        kWorld = 1,
        kMaxPlanes = 6
    };
    CollisionModule() : ParticleSystemModule(false) {}
    void PrepareFrame(ParticleSystemState& state, const ParticleSystemSettings& settings);
    static void ReleaseFramePlanes(ParticleSystemState& state);
    // Takes the whole system instead of a context and is not const, as the module itself holds the
    // changing voxelCache. The range has a start but no end parameter.
    void Update(ParticleSystem& system, ParticleSystemParticles& particles, uint32_t from, float dt);
    void CheckConsistency();

    // Static and dependent on its arguments alone. Rays that yield the same key share one cached
    // plane, so a cached hit is an approximation, and entries made with one voxelSize do not suit
    // another.
    static uint64_t VoxelKey(const Vector3f& start, const Vector3f& direction, float voxelSize);

    std::unordered_map<uint64_t, VoxelPlane> voxelCache;
    int32_t type = kPlanes;
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    ParticleLayerMask collidesWith;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The names must stay matched to kMaxPlanes: raising the constant without adding names
        // leaves null pointers at the end of this table, and lowering it fails to compile. All six
        // slots are transferred, empty ones included, so the layout does not depend on how many
        // planes are set.
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                            "plane3", "plane4", "plane5"};
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        // The single byte after this float leaves the stream unaligned. The next module adds its
        // enabled byte, and the Align in TransferEnabled then pads both together.
        transfer.Transfer(voxelSize, "voxelSize");
        // No alignment: the next module's "enabled" byte follows directly.
        transfer.Transfer(collisionMessages, "collisionMessages");
    }
};

// --- 16 -----------------------------------------------------------------------------------
class SubModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "SubModule"; }
    // There are two slots per kind, which gives the six references below.
    enum Kind
    {
        kBirth = 0,
        kCollision = 1,
        kDeath = 2,
        kKindCount = 3
    };
    SubModule() : ParticleSystemModule(false) {}
    // Present systems in slot order; room for six (two for one kind).
    int GetSubEmitters(ParticleSystem** out) const;
    // Only present systems are returned, so a position in out is not a slot number: with
    // subEmitterBirth empty and subEmitterBirth1 set, the latter lands in out[0] and the result is
    // 1. Read no further than the returned count.
    int GetSubEmittersOfKind(int kind, ParticleSystem** out) const;
    int GetSubEmitterCount(int kind) const;

    PPtr<ParticleSystem> subEmitterBirth, subEmitterBirth1, subEmitterCollision, subEmitterCollision1,
        subEmitterDeath, subEmitterDeath1;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        // Both slots of a kind are written together, in the order of the Kind values, and empty
        // references keep their place in the stream.
        transfer.Transfer(subEmitterBirth, "subEmitterBirth");
        transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision, "subEmitterCollision");
        transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath, "subEmitterDeath");
        transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
    }
};
