#pragma once
// Particle geometry: billboards (four view-space corners per particle, drawn as quads with an
// identity view) and mesh particles (a mesh copied per particle, drawn as 16-bit triangles).
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/particles/ParticleSystem.h"

class ParticleSystemRenderer;
class VertexChannelBindings;

// One billboard corner: 52 bytes, channels 0x2f.
struct ParticleBillboardVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAByte color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(ParticleBillboardVertex) == 52, "billboard vertex layout");

enum
{
    kParticleBillboardChannels = 0x2f,
    kParticleMeshMaxVertices = 65536,
    kParticleMeshMaxIndices = 32000,
};

// What a draw computes once and the vertex writers read.
struct ParticleDrawContext
{
    Matrix4x4f view;    // V
    Matrix4x4f viewInv; // W, the inverse of V's affine part
    Matrix4x4f local;   // L
    Vector3f cameraVelocity{0.0f, 0.0f, 0.0f};
    float clampA = 0.0f, clampB = 0.0f; // the largest size at view depth z is B + A z
    int tilesX = 1, tilesY = 1;
    float frames = 1.0f, invTilesX = 1.0f, invTilesY = 1.0f;
    Vector3f axisQ{-1.0f, 0.0f, 0.0f}, axisP{0.0f, 0.0f, 1.0f};
    float normalBlend = 0.0f;                // kc
    Vector3f normalCenter{0.0f, 0.0f, 0.0f}; // Nc
    int renderMode = 0;
    float cameraVelocityScale = 0.0f, velocityScale = 0.0f, lengthScale = 2.0f;

    // The per-draw values from the renderer's settings, the view and the camera's clamp inputs.
    void Setup(const Matrix4x4f& viewMatrix, const Matrix4x4f& localMatrix, int mode, float normalDirection,
               int sheetTilesX, int sheetTilesY);
};

// Writes 4 x count vertices for particles first..first+count-1 of the store into out.
void WriteBillboardVertices(const ParticleDrawContext& context, const ParticleSystemParticles& particles,
                            const ParticleSystem::RenderDataBuffers& renderData, ParticleBillboardVertex* out,
                            uint32_t first, uint32_t count);

// Key of one particle for the sort modes; saturated to the 32-bit range.
int32_t ParticleSortKey(float value);
// Reorders the store (and, when given, the render data) by the sort mode: 1 farthest first,
// 2 youngest first, 3 oldest first.
void SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& particles, int sortMode,
                   ParticleSystem::RenderDataBuffers* renderData);

// The mesh a particle draws, 0..meshCount-1, from its seed.
int ParticleMeshIndex(uint32_t randomSeed, int meshCount);

// How many of the particles from first on fit one mesh chunk: vertices at most 65536 and
// indices at most 32000, at least one particle. vertexCounts/indexCounts are per mesh slot.
uint32_t CountMeshChunkParticles(const uint32_t* meshOfParticle, uint32_t first, uint32_t count,
                                 const uint32_t* vertexCounts, const uint32_t* indexCounts,
                                 uint32_t& vertices, uint32_t& indices);

// Draws the system (and its descendants without renderer): into buffer when given (billboards
// only, total particles), else through its own chunks. False when a chunk was refused.
bool GenerateParticleGeometry(ParticleSystem& system, ParticleSystemRenderer& renderer,
                              const VertexChannelBindings& channels, ParticleBillboardVertex* buffer,
                              int total);

// The camera values a draw needs; the renderer asks the installed source, tests may set one.
struct ParticleCameraInfo
{
    Matrix4x4f worldToCamera;
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    float viewWidth = 0.0f; // world distance across the pixel rectangle at the far clip distance
    float farClip = 1000.0f;
    bool orthographic = false;
};
typedef bool (*ParticleCameraSource)(ParticleCameraInfo& out);
void SetParticleCameraSource(ParticleCameraSource source);
bool GetParticleCameraInfo(ParticleCameraInfo& out);
