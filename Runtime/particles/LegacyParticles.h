/*
 * Declares the data and components of the legacy particles: a base emitter with two concrete
 * forms, an animator, a collider and a renderer. The shared state is the emitter's particle array
 * and its ParticleEmitterInfo; the animator and the collider receive both by reference, while the
 * renderer reaches them through the emitter passed to WriteQuads. Emitters carry their own list
 * links, and the static UpdateAllEmitters steps them. Script code exchanges particles as
 * ScriptLegacyParticle, so units and colour format change at that border.
 */
#pragma once
// The legacy particle set: an emitter (ellipsoid or mesh) owns the particles of its game object and
// steps the set once per frame on the main thread: emission, then the ParticleAnimator, then the
// WorldParticleCollider, then it queues the ParticleRenderer. Companions are found by class id every
// step; none keeps a reference to another.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/particles/ParticleSystemModules.h"

// Angles are radians and the colour is bytes here, while ScriptLegacyParticle uses degrees and
// floats. Copying between the two must convert these fields one by one; a memory copy would give
// wrong values.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // remaining life; <= 0 is dead
    float startEnergy;
    ColorRGBAByte color;
};

// The script value: degrees and float colours, 60 bytes.
struct ScriptLegacyParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    // By the rule of LegacyColorChannelToByte, 0.5 becomes 128 (127.5 plus 0.5, truncated) and 1.5
    // is clamped to 255.
    float color[4];
};
// Two vectors of 12 bytes, five floats and four colour floats: 24 + 20 + 16 = 60. A new or
// reordered field must be matched on the script side.
static_assert(sizeof(ScriptLegacyParticle) == 60, "legacy script particle layout");

typedef DynamicArray<Particle> ParticleArray;

// Travels with the particle array: whoever moves particles gets this by reference as well, so that
// bounds and maxima can follow the change.
struct ParticleEmitterInfo
{
    Vector3f boundsMin, boundsMax;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool hadEverEmitted = false;
    bool isEmitting = false;

    // The two bounds are the members without an initializer of their own, so the constructor sets
    // them through ResetBounds.
    ParticleEmitterInfo() { ResetBounds(); }
    void ResetBounds();
    void Encapsulate(const Vector3f& p);
};

enum
{
    // At four vertices a particle this makes 65000 vertices, just below the 65536 that a 16-bit
    // index can address. Raising it past 16384 would break that limit.
    kMaxLegacyParticles = 16250,
};

// The class-wide generators of the legacy set; a scene load reseeds them all.
Rand& GetEmitterRandom();
// These getters return references, so each draw advances the sequence for every user of that
// generator. The order in which components draw therefore affects the numbers they get.
Rand& GetEllipsoidEmitterRandom();
Rand& GetMeshEmitterRandom();
Rand& GetAnimatorRandom();
void ResetLegacyParticleRandoms();

// 0..1 float channel to byte: clamped, times 255, plus 0.5, truncated.
uint8_t LegacyColorChannelToByte(float value);

// Holds what the emitter kinds have in common: the particles, the info, the emission settings and
// the list links. A subclass must supply SetupParticles, which gives new particles their starting
// values.
class ParticleEmitter : public Velto::Component
{
    DECLARE_ABSTRACT_OBJECT_CLASS(ParticleEmitter, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleEmitter(int memLabel, int creationMode);
    ~ParticleEmitter() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Deactivate(int operation) override;

    // The player-loop step of every active emitter.
    static void UpdateAllEmitters();
    bool IsListed() const { return m_Linked; }

    void Simulate(float deltaTime);
    void TimedEmit(float deltaTime);
    // Takes the reciprocal of the step, as CalcBaseVelocityAndRotation does: a step of 0.02 s is
    // passed as 50.
    void Emit(int count, float invDeltaTime);
    // The script's emit-a-count call.
    void EmitFromScript(int count);
    // Takes script units: the rotation and its speed arrive in degrees and the colour as floats,
    // whereas Particle stores radians and bytes. 90 degrees corresponds to about 1.5708.
    void EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                      const float color[4], float rotationDegrees, float angularVelocityDegrees);
    void ClearParticles();
    // False (after logging) for an out-of-range read; nothing is copied then.
    bool ReadParticles(ScriptLegacyParticle* out, int first, int count) const;
    void AssignParticles(const ScriptLegacyParticle* in, int count);
    int GetParticleCount() const { return int(m_Particles.Size()); }

    void SetEmit(bool emit);
    bool GetEmit() const { return m_Emit; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    void UpdateManagerState(bool active);
    void ResetEmitterPosition();

    void InitParticleEnergy(Rand& random, Particle& particle, float deltaTime) const;
    void CalcBaseVelocityAndRotation(Vector3f& baseVelocity, Matrix3x3f& rotation, float invDeltaTime);

    // Gives out the live array, not a copy; a caller that adds, removes or sorts changes the
    // emitter itself.
    ParticleArray& GetParticles() { return m_Particles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    float minSize, maxSize, minEnergy, maxEnergy, minEmission, maxEmission, emitterVelocityScale;
    Vector3f worldVelocity, localVelocity, tangentVelocity, rndVelocity;
    bool useWorldSpace, rndRotation;
    float rndAngularVelocity, angularVelocity;
    bool m_OneShot;

protected:
    // Fills particles first..end (already grown, zero-filled) and grows the info bounds.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                                const Matrix3x3f& rotation, int firstIndex) = 0;
    static float FrameDeltaTime();

    Vector3f m_EmitterPosition, m_PreviousEmitterPosition;
    ParticleArray m_Particles;
    ParticleEmitterInfo m_Info;
    float m_EmissionRemainder;
    bool m_Enabled, m_Emit;
    bool m_FirstEmit;

private:
    void Link();
    void Unlink();
    // IsListed answers from this flag alone, so Link and Unlink must keep it in step with the two
    // pointers below.
    bool m_Linked;
    // Plain pointers to neighbouring emitters: one that is destroyed while still linked would
    // leave its neighbours pointing at freed memory.
    ParticleEmitter* m_Previous;
    ParticleEmitter* m_Next;
};

// Adds the ellipsoid's shape values and the set-up of new particles; particle storage, emission
// timing and list handling stay in the base class.
class EllipsoidParticleEmitter : public ParticleEmitter
{
    DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    EllipsoidParticleEmitter(int memLabel, int creationMode);
    static void InitializeClass() {}
    static void CleanupClass() {}
    void SetupParticle(Particle& particle, const Vector3f& v, const Matrix3x3f& R, float dt);

    Vector3f m_Ellipsoid;
    float m_MinEmitterRange;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation,
                        int firstIndex) override;
};

class MeshParticleEmitter : public ParticleEmitter
{
    DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshParticleEmitter(int memLabel, int creationMode);
    static void InitializeClass() {}
    static void CleanupClass() {}
    void Reset() override;
    // Replaces the reference only. m_VertexCursor keeps its value, so code that uses the cursor
    // can't assume it lies within the new mesh.
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    int GetVertexCursor() const { return m_VertexCursor; }

    bool m_InterpolateTriangles, m_Systematic;
    float m_MinNormalVelocity, m_MaxNormalVelocity;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation,
                        int firstIndex) override;

private:
    int m_VertexCursor;
    PPtr<Mesh> m_Mesh;
};

class ParticleAnimator : public Velto::Component
{
    DECLARE_OBJECT_CLASS(ParticleAnimator, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleAnimator(int memLabel, int creationMode);
    static void InitializeClass() {}
    static void CleanupClass() {}

    void Update(ParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);
    // Const on both sides: it only reports, and acting on the answer is left to the caller.
    bool CheckAutodestruct(const ParticleEmitterInfo& info) const;
    void AnimateParticles(ParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);
    void GetColorAnimation(float out[5][4]) const;
    void SetColorAnimation(const float colors[5][4]);
    // Any nonzero state reads as on, but SetAutodestruct writes only 0 or 1. A state of 2 reads as
    // true, and setting true again turns it into 1; GetAutodestructState shows the raw number.
    bool GetAutodestruct() const { return m_AutodestructState != 0; }
    void SetAutodestruct(bool on) { m_AutodestructState = on ? 1 : 0; }
    int GetAutodestructState() const { return m_AutodestructState; }

    Vector3f worldRotationAxis, localRotationAxis, rndForce, force;
    float damping, sizeGrow;
    // Stored with 8 bits a channel, so a float given to SetColorAnimation comes back from
    // GetColorAnimation as one of 256 levels.
    ColorRGBAByte colorAnimation[5];
    bool doesAnimateColor, stopSimulation;

private:
    int m_AutodestructState;
};

class WorldParticleCollider : public Velto::Component
{
    DECLARE_OBJECT_CLASS(WorldParticleCollider, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    WorldParticleCollider(int memLabel, int creationMode);
    static void InitializeClass() {}
    static void CleanupClass() {}
    void Reset() override;

    void CollideParticles(ParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);

    float m_MinKillVelocity, m_BounceFactor, m_CollisionEnergyLoss;
    ParticleLayerMask m_CollidesWith;
    bool m_SendCollisionMessage;
};

struct UVAnimation
{
    // The defaults describe a sheet of one tile, run through once.
    int32_t xTile = 1, yTile = 1;
    float cycles = 1.0f;
    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", 0x800);
        transfer.Transfer(yTile, "y Tile", 0x800);
        transfer.Transfer(cycles, "cycles", 0x800);
    }
};

// One legacy quad corner: 36 bytes, channels 0xf.
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAByte color;
    float uv[2];
};
// Position and normal take 12 bytes each, the colour 4 and the texture coordinates 8, which makes
// 36. The vertex stride depends on this.
static_assert(sizeof(LegacyParticleVertex) == 36, "legacy particle vertex layout");

class ParticleRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kBillboard = 0,
        kForwardStretch = 1,
        kSortedBillboard = 2,
        kTrailStretch = 3,
        kHorizontalBillboard = 4,
        kVerticalBillboard = 5,
    };
    ParticleRenderer(int memLabel, int creationMode);
    ~ParticleRenderer() override;
    static void InitializeClass() {}
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    // Only sets the queued flag; no quads are written during this call.
    void RequestUpdate() { SetUpdateQueued(true); }

    void GenerateUVTiles();
    void SetUVAnimationXTile(int n);
    void SetUVAnimationYTile(int n);
    void SetUVAnimationCycles(float cycles);
    void SetUVTiles(const float* rectangles, int count);
    int GetTileCount() const { return m_TileCount; }
    // A tile takes four floats, so tile 2 starts at float 8. The index is not checked and must lie
    // in 0 to GetTileCount() - 1.
    const float* GetTile(int i) const { return m_Tiles + 4 * i; }
    const UVAnimation& GetUVAnimation() const { return m_UVAnimation; }

    // Writes 4 x count vertices of the emitter's particles (sorting first in the sorted mode).
    // viewMatrix is the device's; cameraRotation turns (0, 0, 1) into the camera's forward.
    void WriteQuads(ParticleEmitter& emitter, const Matrix4x4f& viewMatrix, const Vector3f& cameraVelocity,
                    const Vector3f& cameraForward, float viewWidth, float farClip, bool orthographic,
                    LegacyParticleVertex* out);

    int32_t m_StretchParticles;
    float m_LengthScale, m_VelocityScale, m_MaxParticleSize, m_CameraVelocityScale;

private:
    UVAnimation m_UVAnimation;
    int32_t m_TileCount;
    // Holds four floats for each of the m_TileCount tiles. GetTile returns pointers into this
    // array, so they must not be kept across a call that rebuilds the tiles.
    float* m_Tiles;
};

void RegisterLegacyParticleClasses();
