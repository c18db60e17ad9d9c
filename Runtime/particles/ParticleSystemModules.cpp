/*
 * Fills and changes the particle arrays: birth values, placement on a shape, emission counts, the
 * per-step changes to velocity, spin and lifetime, and the colours, sizes and sheet frames used
 * for drawing. InitialModule gives new particles an origin, a direction and a seed, and
 * ShapeModule then offsets and turns them, so it has to run second. In a step
 * InitialModule::Update clears animatedVelocity and rotationalSpeed, which other modules add to;
 * code that needs the actual speed reads velocity plus animatedVelocity. Wind zones and collision
 * planes are prepared in the shared state before the updates that read them.
 */
#include "Runtime/particles/ParticleSystemModules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/geometry/Sphere.h"
#include "Runtime/core/math/MathConstants.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/VertexData.h"
#include "Runtime/objects/TriangleStrips.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/physics/IPhysics.h"
#include "Runtime/particles/ParticleSystemInternal.h"

namespace
{
const float kTwoPi = 6.28318530717958647692f;

// The three values of a generator seeded with seed + offset, in draw order.
void ThreeRandomValues(uint32_t seed, uint32_t offset, float out[3])
{
    // The sum wraps as unsigned, so a "negative" offset written as 0u - n is well defined. The
    // same seed and offset give the same three values at each call, which lets a particle keep its
    // random choice without storing it.
    Rand rand(seed + offset);
    out[0] = rand.GetFloat();
    out[1] = rand.GetFloat();
    out[2] = rand.GetFloat();
}

// Position of particle i in its life, as the curves take it. lifetime holds the time left and
// startLifetime the full span, so both must be set before a curve is read.
float Age(const ParticleSystemParticles& p, uint32_t i)
{
    return NormalizedAge(p.lifetime[i], p.startLifetime[i]);
}
} // namespace

// --- TripleCurveEvaluator ------------------------------------------------------------------

TripleCurveEvaluator::TripleCurveEvaluator(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
    : curves{&x, &y, &z}
{
    // One axis that doesn't qualify rules a form out for all three, since Evaluate switches on a
    // single variant for the whole vector. The evaluator keeps pointers to the three curves, so it
    // must not outlive them.
    bool allConstant = true, allPolynomial = true, allRandom = true;
    for (const MinMaxCurve* c : curves)
    {
        allConstant &= c->GetState() == kMMCScalar;
        allPolynomial &= c->HasPolynomialForms();
        allRandom &= c->GetState() == kMMCTwoCurves || c->GetState() == kMMCTwoConstants;
    }
    // Tested from the most special form to the most general: three scalars never touch a curve,
    // and the sampled curves are used only when some axis has no polynomial form.
    if (allConstant)
        variant = kConstant;
    else if (allPolynomial && allRandom)
        variant = kPolynomialRange;
    else if (allPolynomial)
        variant = kPolynomial;
    else
        variant = kCurves;
}

// Value of the three curves at t, where r holds one blend weight per axis: 0 takes the minimum, 1
// the maximum. With minimum 2, maximum 6 and r 0.25 the range form gives 0.75 x 2 + 0.25 x 6 = 3.
// Forms without a range ignore r.
Vector3f TripleCurveEvaluator::Evaluate(float t, const float r[3]) const
{
    float v[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const MinMaxCurve& c = *curves[axis];
        switch (variant)
        {
        case kConstant:
            v[axis] = c.GetScalar();
            break;
        case kPolynomialRange:
            v[axis] = (1.0f - r[axis]) * c.GetPolynomials().min.Evaluate(t) +
                      r[axis] * c.GetPolynomials().max.Evaluate(t);
            break;
        case kPolynomial:
            v[axis] = c.GetPolynomials().max.Evaluate(t);
            break;
        default:
        {
            // The sampled curves are multiplied by the scalar here, while the polynomial branches
            // above use their result as it is. Adding the factor there or dropping it here would
            // change the strength when a curve switches form.
            const float m = c.GetMaxCurve().EvaluateUncached(t) * c.GetScalar();
            v[axis] =
                c.GetState() == kMMCTwoCurves
                    ? r[axis] * m + (1.0f - r[axis]) * c.GetMinCurve().EvaluateUncached(t) * c.GetScalar()
                    : m;
        }
        }
    }
    return Vector3f(v[0], v[1], v[2]);
}

// --- InitialModule -------------------------------------------------------------------------

InitialModule::InitialModule() : ParticleSystemModule(true), generator(0) {}

// Brings loaded or edited values into the range the other methods count on. A NaN lifetime fails
// the self-comparison and becomes 0.05, and a NaN size fails the greater-than test and becomes 0.
void InitialModule::CheckConsistency()
{
    const float lifetime = startLifetime.GetScalar();
    startLifetime.SetScalar(lifetime < 0.05f || !(lifetime == lifetime) ? 0.05f
                                                                        : std::min(lifetime, 100000.0f));
    startSize.SetScalar(startSize.GetScalar() > 0.0f ? startSize.GetScalar() : 0.0f);
    maxNumParticles = std::max(0, maxNumParticles);
}

// Gives birth values to particles from first to the end of the store, which the caller has already
// resized. Position is the emitter's origin and velocity its Z axis; ShapeModule::Start later adds
// the offset and keeps only the length of that velocity.
void InitialModule::Start(const ParticleModuleContext& c, const Matrix4x4f& emitterMatrix, uint32_t first,
                          float cycleTime)
{
    ParticleSystemParticles& p = c.particles;
    const float t = cycleTime / c.settings.lengthInSec;
    const Vector3f origin = emitterMatrix.GetPosition();
    const Vector3f forward = emitterMatrix.GetAxisZ();
    for (uint32_t i = first; i < p.GetCount(); ++i)
    {
        // One draw feeds the colour byte, size, lifetime and rotation, so these are correlated
        // within a particle: a high draw tends towards the upper end of each range. The second
        // draw is the particle's own seed. Changing the number or order of draws changes every
        // later particle of the generator.
        const uint32_t u1 = generator.Get();
        const uint32_t colorByte = (u1 >> 15) & 0xFF;
        const float r = Rand::GetFloatFromBits(u1);
        const ColorRGBAByte color = startColor.Evaluate(t, colorByte);
        const float size = startSize.Evaluate(t, r);
        const float lifetime = startLifetime.Evaluate(t, r);
        const float angle = startRotation.Evaluate(t, r);
        p.position[i] = origin;
        p.velocity[i] = forward;
        p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        // Both fields start equal, so the particle begins at age zero. The comparison also turns a
        // negative or NaN lifetime into 0.
        p.lifetime[i] = p.startLifetime[i] = lifetime > 0.0f ? lifetime : 0.0f;
        p.size[i] = size > 0.0f ? size : 0.0f;
        p.rotation[i] = angle;
        if (p.UsesRotationalSpeed())
            p.rotationalSpeed[i] = 0.0f;
        // The rotational speed, axis and accumulator arrays are written only when the store uses
        // them.
        p.color[i] = color;
        p.randomSeed[i] = generator.Get();
        if (p.UsesAxisOfRotation())
            p.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int k = 0; k < p.GetEmitAccumulatorCount(); ++k)
            p.emitAccumulator[k][i] = 0.0f;
    }
}

// Appends the particles of one emission batch, each aged as if it had been born at its own moment
// within the step. Unlike Start it grows the store itself, one particle at a time, so particles
// that would already be dead take no slot.
void InitialModule::StartBatch(const ParticleModuleContext& c, const EmissionBatch& batch)
{
    ParticleSystemParticles& p = c.particles;
    Matrix4x4f matrix;
    // Particles that move with the transform are simulated in the emitter's own space, where the
    // emitter sits at the origin facing Z, hence the identity.
    if (c.settings.moveWithTransform)
        matrix.SetIdentity();
    else
        matrix = c.state.emitterMatrix;
    const float t = batch.cycleTime / c.settings.lengthInSec;
    for (int k = 0; k < batch.count; ++k)
    {
        const uint32_t u1 = generator.Get();
        const uint32_t colorByte = (u1 >> 15) & 0xFF;
        const float r = Rand::GetFloatFromBits(u1);
        const ColorRGBAByte color = startColor.Evaluate(t, colorByte);
        const float size = startSize.Evaluate(t, r);
        const float lifetime = startLifetime.Evaluate(t, r);
        const float angle = startRotation.Evaluate(t, r);
        const float L = lifetime > 0.0f ? lifetime : 0.0f;
        // Time left after the batch's age and, for the timed ones, their place in the row of
        // births. With a lifetime of 1, age 0.1, spacing 0.25, carried fraction 0.5 and k = 2 this
        // is 1 - 0.1 - 2.5 x 0.25 = 0.275. Particles from timedCount on share the batch's age
        // alone.
        float remaining = L - batch.age;
        if (k < batch.timedCount)
            remaining -= (float(k) + batch.carriedFraction) * batch.spacingTime;
        // Already over before it could be shown. It has used one draw of the generator but not the
        // second one for the seed; exactly 0 left is still emitted.
        if (remaining < 0.0f)
            continue;
        const uint32_t i = p.GetCount();
        // When the store refuses to grow the rest of the batch is dropped; those already added
        // stay.
        if (!p.Resize(i + 1))
            return;
        p.position[i] = matrix.GetPosition();
        p.velocity[i] = matrix.GetAxisZ();
        p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        p.size[i] = size > 0.0f ? size : 0.0f;
        p.rotation[i] = angle;
        if (p.UsesRotationalSpeed())
            p.rotationalSpeed[i] = 0.0f;
        p.color[i] = color;
        p.lifetime[i] = remaining;
        // The full lifetime is kept beside the shortened remaining time, so the particle enters
        // its curves at the right age and not at their start.
        p.startLifetime[i] = L;
        p.randomSeed[i] = generator.Get();
        if (p.UsesAxisOfRotation())
            p.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < p.GetEmitAccumulatorCount(); ++a)
            p.emitAccumulator[a][i] = 0.0f;
    }
}

// Gravity in the space the particles are simulated in, scaled by the modifier. Zero when no
// physics is installed.
Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings,
                                   const ParticleSystemState& state) const
{
    IPhysics* physics = particle_detail::Physics();
    if (physics == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f g = physics->GetGravity() * gravityModifier;
    // World gravity has to be turned into the emitter's space for particles that move with it;
    // otherwise a tilted emitter would tilt the direction they fall in.
    if (settings.moveWithTransform)
    {
        Matrix4x4f inverse;
        InvertMatrix3x4(state.emitterMatrix, inverse);
        g = inverse.MultiplyVector3(g);
    }
    return g;
}

// First velocity step for the particles first to end - 1. It must come before the modules that add
// to animatedVelocity and rotationalSpeed, because it clears both; run after them it would wipe
// their work, and left out their values would pile up from step to step.
void InitialModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end, float dt) const
{
    ParticleSystemParticles& p = c.particles;
    const Vector3f dv = GetGravity(c.settings, c.state) * dt;
    // A negligible change skips the loop over the particles. The limit applies to the squared
    // length, so it stands for a change of 0.0001 in speed.
    if (!(Dot(dv, dv) < 1e-8f))
        for (uint32_t i = first; i < end; ++i)
            p.velocity[i] += dv;
    for (uint32_t i = first; i < end; ++i)
        p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (p.UsesRotationalSpeed())
        for (uint32_t i = first; i < end; ++i)
            p.rotationalSpeed[i] = 0.0f;
}

// --- ShapeModule ---------------------------------------------------------------------------

ShapeModule::ShapeModule() : ParticleSystemModule(true), shapeRandom(0) {}

// The node sits in the mesh's list of users; leaving it there would keep a pointer to a destroyed
// module.
ShapeModule::~ShapeModule()
{
    meshUserNode.Unlink();
}

// Keeps type and placementMode inside their enums, which the switches in Start and ComputeBounds
// rely on, and the sizes non-negative. The radius has a floor of 0.01.
void ShapeModule::CheckConsistency()
{
    type = std::max(0, std::min(type, int32_t(kTypeCount - 1)));
    placementMode = std::max(0, std::min(placementMode, int32_t(kTriangle)));
    angle = std::max(0.0f, std::min(angle, 90.0f));
    radius = radius > 0.01f ? radius : 0.01f;
    length = length > 0.0f ? length : 0.0f;
    boxX = boxX > 0.0f ? boxX : 0.0f;
    boxY = boxY > 0.0f ? boxY : 0.0f;
    boxZ = boxZ > 0.0f ? boxZ : 0.0f;
}

// Binds the module to its system and mesh after loading. The node is unlinked first because this
// can run again with another mesh, and a node may be in one user list only. The cache is built
// after cachedMesh is set, since it reads that pointer.
void ShapeModule::OnLoaded(ParticleSystem& system, const ParticleSystemSettings& settings)
{
    meshUserNode.Unlink();
    meshUserNode.owner = &system;
    cachedMesh = m_Mesh;
    if (cachedMesh != nullptr)
        cachedMesh->AddUser(meshUserNode);
    BuildMeshCache();
    ResetSeed(settings);
}

// Copies the first submesh into arrays the sampler can read quickly: all vertices with normal and
// colour, and the triangles with their areas, largest first. The old cache is emptied before the
// early returns, so a missing mesh leaves nothing to sample.
void ShapeModule::BuildMeshCache()
{
    meshVertices.clear();
    meshTriangles.clear();
    totalTriangleArea = 0.0f;
    Mesh* mesh = cachedMesh;
    if (mesh == nullptr)
        return;
    std::vector<uint16_t> list;
    if (mesh->GetSubMeshCount() > 0)
    {
        const SubMesh& sub = mesh->GetSubMeshFast(0);
        const uint16_t* indices = mesh->GetSubMeshIndexData(0);
        if (sub.topology == kPrimitiveTriangles)
        {
            // Rounds down to whole triangles: 10 indices give 9, and the loose one is dropped.
            if (indices != nullptr)
                list.assign(indices, indices + (sub.indexCount / 3) * 3);
        }
        else if (sub.topology == kPrimitiveTriangleStrip)
        {
            if (indices != nullptr)
            {
                // The strip is turned into a plain triangle list so the code below handles a
                // single layout. The count leaves degenerate triangles out, and it sizes the
                // buffer the conversion writes to, so the two calls must get the same indices.
                const int triangles = CountNonDegenerateStripTriangles(indices, int(sub.indexCount));
                list.resize(size_t(std::max(triangles, 0)) * 3);
                if (!list.empty())
                    StripToTriangleList16(indices, int(sub.indexCount), list.data());
            }
        }
        else
        {
            // Lines, points and other layouts have no surface to sample. Clearing the pointer
            // makes Start and ComputeBounds treat the shape as having no mesh.
            cachedMesh = nullptr;
            return;
        }
    }
    const uint32_t vertexCount = mesh->GetVertexCount();
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount, Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<ColorRGBAByte> colors(vertexCount, ColorRGBAByte(255, 255, 255, 255));
    if (vertexCount > 0)
    {
        mesh->GetVertices(positions.data());
        if (mesh->GetChannelMask() & kVertexChannelNormalMask)
            mesh->GetNormals(normals.data());
        if (mesh->GetChannelMask() & kVertexChannelColorMask)
            mesh->GetColors32(colors.data());
    }
    meshVertices.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        meshVertices[v] = {positions[v], normals[v], colors[v]};
    for (size_t k = 0; k + 2 < list.size(); k += 3)
    {
        const uint16_t a = list[k], b = list[k + 1], c = list[k + 2];
        // Indices past the vertices (a broken mesh) cannot be placed on.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // Half the length of the cross product of two edges. The total must be the sum of just the
        // triangles that are kept, since SampleMeshSurface scales its draw by it.
        const float area = 0.5f * Magnitude(Cross(positions[b] - positions[a], positions[c] - positions[a]));
        meshTriangles.push_back({area, {a, b, c}});
        totalTriangleArea += area;
    }
    // Largest first lets the linear search in SampleMeshSurface stop early on most draws, and
    // makes index 0 a sensible fallback there.
    std::sort(meshTriangles.begin(), meshTriangles.end(),
              [](const ShapeMeshTriangle& l, const ShapeMeshTriangle& r) { return l.area > r.area; });
}

// Picks a triangle with a chance proportional to its area, then a point on it, and blends
// position, normal and colour with the same three weights. The caller must make sure that there is
// at least one triangle.
void ShapeModule::SampleMeshSurface(bool edge, Vector3f& position, Vector3f& normal, ColorRGBAByte& color)
{
    // Walks the running sum of areas up to a random target. With areas 5, 3 and 2 and a target of
    // 6 the sums are 5, then 8, so the second triangle is taken. Should rounding keep the sum
    // below the target to the end, chosen stays 0, the largest triangle.
    const float target = (1.0f - shapeRandom.GetFloat()) * totalTriangleArea;
    size_t chosen = 0;
    float sum = 0.0f;
    for (size_t k = 0; k < meshTriangles.size(); ++k)
    {
        sum += meshTriangles[k].area;
        if (!(sum < target))
        {
            chosen = k;
            break;
        }
    }
    float b1 = shapeRandom.GetFloat();
    float b2 = shapeRandom.GetFloat();
    // Two free draws cover a parallelogram; folding the far half back keeps the points even over
    // the triangle. 0.8 and 0.6 become 0.2 and 0.4, which leaves b0 = 0.4, so no weight goes
    // negative.
    if (b1 + b2 > 1.0f)
    {
        b1 = 1.0f - b1;
        b2 = 1.0f - b2;
    }
    float b0 = 1.0f - b1 - b2;
    if (edge)
    {
        // Moves the point onto one of the three edges by sharing one weight equally between the
        // other two, so the sum stays 1. Weights b0 0.2, b1 0.3, b2 0.5 in case 1 become 0.45,
        // 0.55 and 0. This takes one more draw than triangle placement.
        switch (shapeRandom.Get() % 3)
        {
        case 1:
            b0 += b2 * 0.5f, b1 += b2 * 0.5f, b2 = 0.0f;
            break;
        case 0:
            b0 += b1 * 0.5f, b2 += b1 * 0.5f, b1 = 0.0f;
            break;
        default:
            b1 += b0 * 0.5f, b2 += b0 * 0.5f, b0 = 0.0f;
            break;
        }
    }
    const ShapeMeshTriangle& tri = meshTriangles[chosen];
    const ShapeMeshVertex& v0 = meshVertices[tri.indices[0]];
    const ShapeMeshVertex& v1 = meshVertices[tri.indices[1]];
    const ShapeMeshVertex& v2 = meshVertices[tri.indices[2]];
    // b1 belongs to the first vertex, b2 to the second and b0 to the third; all three blends must
    // keep this pairing. The normal isn't unit length after blending, and PlaceParticle normalizes
    // it.
    position = v0.position * b1 + v1.position * b2 + v2.position * b0;
    normal = v0.normal * b1 + v1.normal * b2 + v2.normal * b0;
    for (int ch = 0; ch < 4; ++ch)
    {
        const float value =
            (v0.color[ch] / 255.0f) * b1 + (v1.color[ch] / 255.0f) * b2 + (v2.color[ch] / 255.0f) * b0;
        // Clamped before the conversion because a float outside 0..255 has no defined value as a
        // byte. Adding 0.5 rounds to the nearest step.
        color[ch] = uint8_t(std::max(0.0f, std::min(value, 1.0f)) * 255.0f + 0.5f);
    }
}

// Applies a shape's point p and direction d, both in shape space, to particle i. It adds to the
// position and reuses the length of the velocity, so InitialModule must have written both before.
void ShapeModule::PlaceParticle(const ParticleModuleContext& c, const Matrix4x4f& matrix, uint32_t i,
                                Vector3f p, Vector3f d, bool randomize)
{
    ParticleSystemParticles& particles = c.particles;
    // An even direction over the whole sphere: equal slices of z cover equal areas, so z is drawn
    // evenly and the circle's radius s follows from it. The max guards the root against a tiny
    // negative value from rounding.
    if (randomize)
    {
        const float z = 1.0f - 2.0f * shapeRandom.GetFloat();
        const float phi = kTwoPi * (1.0f - shapeRandom.GetFloat());
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        d = Vector3f(s * std::cos(phi), s * std::sin(phi), z);
    }
    const float len = Magnitude(d);
    // A direction too short to normalize becomes zero, and with it the particle's velocity.
    d = len > 1e-5f ? d / len : Vector3f(0.0f, 0.0f, 0.0f);
    p = Scale(p, c.state.emitterScale);
    // Transformed as a vector, without translation, because the emitter's position is already in
    // position[i]. The emitter's scale is applied to the point only, not to the direction.
    const Vector3f o = matrix.MultiplyVector3(p);
    particles.position[i] += o;
    particles.velocity[i] = matrix.MultiplyVector3(d * Magnitude(particles.velocity[i]));
    if (particles.UsesAxisOfRotation())
    {
        // The axis is perpendicular to Z and the direction. When the direction runs nearly along Z
        // that product is too short to normalize, so the offset takes its place, and after that a
        // fixed Y axis. The limit of 0.01 is on the squared length, so 0.1 in length.
        Vector3f a = Cross(Vector3f(0.0f, 0.0f, 1.0f), d);
        if (SqrMagnitude(a) > 0.01f)
            particles.axisOfRotation[i] = a / Magnitude(a);
        else
        {
            a = Cross(Vector3f(0.0f, 0.0f, 1.0f), o);
            particles.axisOfRotation[i] =
                SqrMagnitude(a) > 0.01f ? a / Magnitude(a) : Vector3f(0.0f, 1.0f, 0.0f);
        }
    }
}

// Places the particles from first to the end of the store on the shape. Each type draws from
// shapeRandom in its own fixed order, so adding or moving a draw changes all placements that
// follow.
void ShapeModule::Start(const ParticleModuleContext& c, const Matrix4x4f& matrix, uint32_t first)
{
    ParticleSystemParticles& particles = c.particles;
    const uint32_t count = particles.GetCount();
    if (first >= count)
        return;
    if (type == kMeshShape)
    {
        // Without a usable mesh the particles keep the position and direction InitialModule gave
        // them.
        if (cachedMesh == nullptr || meshVertices.empty() || meshTriangles.empty())
            return;
        for (uint32_t i = first; i < count; ++i)
        {
            Vector3f position, normal;
            ColorRGBAByte sample;
            if (placementMode == kVertex)
            {
                const ShapeMeshVertex& v = meshVertices[shapeRandom.Get() % uint32_t(meshVertices.size())];
                position = v.position, normal = v.normal, sample = v.color;
            }
            else if (placementMode == kEdge || placementMode == kTriangle)
                SampleMeshSurface(placementMode == kEdge, position, normal, sample);
            else
                return;
            PlaceParticle(c, matrix, i, position, normal, randomDirection);
            ColorRGBAByte& color = particles.color[i];
            // Tints the particle's colour by the mesh's: a sample of 255 multiplies by 256 / 256
            // and keeps the channel, and a sample of 127 halves it.
            for (int ch = 0; ch < 4; ++ch)
                color[ch] = uint8_t(((uint32_t(sample[ch]) + 1) * color[ch]) >> 8);
        }
        return;
    }
    if (type < 0 || type >= kTypeCount)
        return;
    // Degrees to radians; 90, the largest angle after the consistency step, gives a quarter turn.
    const float A = angle / 360.0f * kTwoPi;
    const float cosA = std::cos(A), sinA = std::sin(A);
    const float R = radius, L = length;
    for (uint32_t i = first; i < count; ++i)
    {
        Vector3f p, d;
        bool flag = randomDirection;
        switch (type)
        {
        case kSphere:
        case kHemisphere:
        {
            const float z = 1.0f - 2.0f * shapeRandom.GetFloat();
            const float phi = kTwoPi * (1.0f - shapeRandom.GetFloat());
            // The cube root spreads the points evenly over the volume. A ball of half the radius
            // holds one eighth of the volume, and a draw of 0.125 gives just 0.5; without the root
            // they would crowd at the centre.
            const float cube = std::pow(shapeRandom.GetFloat(), 0.33333334f);
            const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            p = Vector3f(s * std::cos(phi), s * std::sin(phi), z) * (R * cube);
            // The lower half is mirrored up instead of redrawn, which keeps the number of draws
            // the same as for the sphere.
            if (type == kHemisphere)
                p.z = std::fabs(p.z);
            // The offset from the centre serves as the direction, so particles fly outward; its
            // length doesn't matter, since PlaceParticle normalizes it.
            d = p;
            break;
        }
        case kSphereShell:
        case kHemisphereShell:
        {
            const float z = 1.0f - 2.0f * shapeRandom.GetFloat();
            const float phi = kTwoPi * (1.0f - shapeRandom.GetFloat());
            const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            p = Vector3f(s * std::cos(phi), s * std::sin(phi), z) * R;
            if (type == kHemisphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kCone:
        {
            const float phi = kTwoPi * (1.0f - shapeRandom.GetFloat());
            // The square root keeps the points even over the disc: half the radius covers a
            // quarter of the area, and a draw of 0.25 gives 0.5.
            const float r = std::sqrt(1.0f - shapeRandom.GetFloat());
            p = Vector3f(R * r * std::cos(phi), R * r * std::sin(phi), 0.0f);
            // The tilt grows with the distance from the axis: a particle at the centre goes
            // straight along Z and one on the rim leans out by the full angle.
            float e1 = r * std::cos(phi), e2 = r * std::sin(phi);
            if (randomDirection)
            {
                // A random direction for a cone stays inside its angle: the lean comes from a
                // second disc point unrelated to the position. The flag is then cleared, or
                // PlaceParticle would replace the result with a direction from the whole sphere.
                const float phi2 = kTwoPi * (1.0f - shapeRandom.GetFloat());
                const float r2 = std::sqrt(1.0f - shapeRandom.GetFloat());
                e1 = r2 * std::cos(phi2), e2 = r2 * std::sin(phi2);
            }
            d = Vector3f(sinA * e1, sinA * e2, cosA);
            flag = false;
            break;
        }
        case kBox:
        {
            const float hx = boxX * 0.5f, hy = boxY * 0.5f, hz = boxZ * 0.5f;
            const float u1 = shapeRandom.GetFloat(), u2 = shapeRandom.GetFloat(), u3 = shapeRandom.GetFloat();
            // Equal to hx x (1 - 2 u1), which spans both halves of the box: with boxX = 4 and a
            // draw of 0.25 this is 2 x 0.75 - 2 x 0.25 = 1.
            p = Vector3f(hx * (1.0f - u1) - hx * u1, hy * (1.0f - u2) - hy * u2, hz * (1.0f - u3) - hz * u3);
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kConeShell:
        case kConeVolumeShell:
        {
            const float phi = kTwoPi * (1.0f - shapeRandom.GetFloat());
            Vector3f circle(std::cos(phi), std::sin(phi), 0.0f);
            const float len = Magnitude(circle);
            circle = len > 1e-5f ? circle / len : Vector3f(0.0f, 0.0f, 0.0f);
            p = Vector3f(R * circle.x, R * circle.y, 0.0f);
            if (type == kConeShell)
            {
                float e1 = circle.x, e2 = circle.y;
                if (randomDirection)
                {
                    const float phi2 = kTwoPi * (1.0f - shapeRandom.GetFloat());
                    const float r2 = std::sqrt(1.0f - shapeRandom.GetFloat());
                    e1 = r2 * std::cos(phi2), e2 = r2 * std::sin(phi2);
                }
                d = Vector3f(sinA * e1, sinA * e2, cosA);
                flag = false;
            }
            else
            {
                // Moves the point from the base circle up the slanted side by a random part of the
                // length. The step is measured along the side, so the height reached is at most
                // length x cosA. The flag stays as it was here, so a random direction comes from
                // the whole sphere.
                const float v = shapeRandom.GetFloat();
                d = Vector3f(sinA * circle.x, sinA * circle.y, cosA);
                const float dl = Magnitude(d);
                const Vector3f n = dl > 1e-5f ? d / dl : Vector3f(0.0f, 0.0f, 0.0f);
                p += n * (L * v);
            }
            break;
        }
        case kConeVolume:
        {
            const float phi = kTwoPi * (1.0f - shapeRandom.GetFloat());
            const float r = std::sqrt(1.0f - shapeRandom.GetFloat());
            // As for the volume's shell, but the start lies anywhere on the base disc. The slant
            // follows r, so points near the axis rise almost straight and the volume widens evenly
            // towards its end.
            const float v = shapeRandom.GetFloat();
            p = Vector3f(R * r * std::cos(phi), R * r * std::sin(phi), 0.0f);
            d = Vector3f(sinA * r * std::cos(phi), sinA * r * std::sin(phi), cosA);
            const float dl = Magnitude(d);
            const Vector3f n = dl > 1e-5f ? d / dl : Vector3f(0.0f, 0.0f, 0.0f);
            p += n * (L * v);
            break;
        }
        default:
            return;
        }
        PlaceParticle(c, matrix, i, p, d, flag);
    }
}

// Box around where the shape's particles can be: the shape itself, extended by the distances
// travelled along the range of its start directions. The cases here must follow the placement in
// Start, or particles could leave the box. An unknown type keeps the box passed in as its shape.
void ShapeModule::ComputeBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale, float nearDistance,
                                float farDistance) const
{
    const float R = radius;
    const float A = angle / 360.0f * kTwoPi;
    const float sinA = std::sin(A);
    Vector3f vmin = boxMin, vmax = boxMax;
    switch (type)
    {
    case kSphere:
    case kSphereShell:
        vmin = Vector3f(-R, -R, -R), vmax = Vector3f(R, R, R);
        break;
    case kHemisphere:
    case kHemisphereShell:
        vmin = Vector3f(-R, -R, 0.0f), vmax = Vector3f(R, R, R);
        break;
    case kCone:
    case kConeShell:
        vmin = Vector3f(-R, -R, -0.0f), vmax = Vector3f(R, R, 0.0f);
        break;
    case kBox:
        vmin = Vector3f(-boxX, -boxY, -boxZ) * 0.5f, vmax = Vector3f(boxX, boxY, boxZ) * 0.5f;
        break;
    case kMeshShape:
        if (Mesh* mesh = cachedMesh; mesh != nullptr && mesh->GetSubMeshCount() > 0)
        {
            const AABB& b = mesh->GetSubMeshFast(0).localAABB;
            vmin = b.GetMin(), vmax = b.GetMax();
        }
        else
            vmin = vmax = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    case kConeVolume:
    case kConeVolumeShell:
    {
        // The far end is wider than the base by the slant. With radius 1, length 5 and an angle of
        // 30 degrees it reaches 1 + 5 x 0.5 = 3.5 sideways and about 4.33 in height.
        const float e = R + length * sinA;
        vmin = Vector3f(-e, -e, -0.0f), vmax = Vector3f(e, e, length * std::cos(A));
        break;
    }
    default:
        break;
    }
    vmin = Scale(vmin, scale);
    vmax = Scale(vmax, scale);
    const bool cone = type == kCone || type == kConeShell || type == kConeVolume || type == kConeVolumeShell;
    Vector3f dmin, dmax;
    // A random direction can point either way along an axis, so only the size of the distances
    // counts. Base-disc cones keep their narrower range because Start draws their random
    // directions inside the angle.
    if (randomDirection)
    {
        if (type == kCone || type == kConeShell)
            dmin = Vector3f(-sinA, -sinA, 0.0f), dmax = Vector3f(sinA, sinA, 1.0f);
        else
            dmin = Vector3f(-1.0f, -1.0f, -1.0f), dmax = Vector3f(1.0f, 1.0f, 1.0f);
        nearDistance = std::fabs(nearDistance);
        farDistance = std::fabs(farDistance);
    }
    else if (type == kSphere || type == kSphereShell || type == kMeshShape)
        dmin = Vector3f(-1.0f, -1.0f, -1.0f), dmax = Vector3f(1.0f, 1.0f, 1.0f);
    else if (type == kHemisphere || type == kHemisphereShell)
        dmin = Vector3f(-1.0f, -1.0f, 0.0f), dmax = Vector3f(1.0f, 1.0f, 1.0f);
    else if (cone)
        dmin = Vector3f(-sinA, -sinA, 0.0f), dmax = Vector3f(sinA, sinA, 1.0f);
    else if (type == kBox)
        dmin = Vector3f(0.0f, 0.0f, 0.0f), dmax = Vector3f(0.0f, 0.0f, 1.0f);
    else
        dmin = Vector3f::infinityVec, dmax = -Vector3f::infinityVec;
    // Each side takes the outermost of the shape's edge, that edge moved by the far distance, and
    // the near distance along the directions. A sphere of radius 1 with near 0 and far 5 gives -1
    // - 5 = -6 as its minimum on each axis.
    for (int a = 0; a < 3; ++a)
    {
        const float lo = vmin[a], hi = vmax[a];
        boxMin[a] = std::min(std::min(nearDistance * dmin[a], nearDistance * dmax[a]),
                             std::min(lo, lo + farDistance * dmin[a]));
        boxMax[a] = std::max(std::max(hi, hi + farDistance * dmax[a]),
                             std::max(nearDistance * dmin[a], nearDistance * dmax[a]));
    }
}

// --- EmissionModule ------------------------------------------------------------------------

int EmissionData::CountBursts(float from, float to) const
{
    // Bursts whose time lies in from <= time < to. The end is left out so that a burst at 1.0
    // counts in the window 1.0 to 1.1 and not also in 0.9 to 1.0.
    int total = 0;
    const int count = std::min<int>(m_BurstCount, 4);
    for (int i = 0; i < count; ++i)
        if (from <= burstTime[i] && burstTime[i] < to)
            total += burstCount[i];
    return total;
}

void EmissionData::ComputeEmitCount(float accumulator[2], const Vector3f& emitterVelocity, float fromTime,
                                    float toTime, float dt, float lengthInSec, int& total,
                                    int& rateCount) const
{
    const float len = lengthInSec;
    auto rateAt = [&](float x)
    {
        const float v = rate.Evaluate(x, 1.0f);
        return v > 0.0f ? v : 0.0f;
    };
    // Type 1 emits by distance: speed x rate x dt. Otherwise it goes by time, and an end before
    // the start means that the cycle wrapped. From 4.9 to 0.1 in a cycle of 5 at rate 10, the two
    // parts of 0.1 add up to about 2.
    float amount;
    const float a = std::max(fromTime, 0.0f), b = std::max(toTime, 0.0f);
    if (m_Type == 1)
        amount = Magnitude(emitterVelocity) * rateAt(toTime / len) * dt;
    else if (b < a)
        amount = b * rateAt(b / len) + (len - a) * rateAt(1.0f);
    else
        amount = (b - a) * rateAt(b / len);
    // Spacing of the births as a fraction of the step: an amount of 4 puts them a quarter apart. A
    // tiny amount gets 1, which keeps the division from blowing up.
    accumulator[0] = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    const float sum = amount + accumulator[1];
    const int n = SaturateToInt32(sum);
    accumulator[1] = sum - float(n);
    rateCount = n;
    // A rate saturated at the int range plus bursts stays in it.
    int64_t all = n;
    if (m_Type != 1)
    {
        // A wrapped step looks at the start and the tail of the cycle separately. The small extra
        // at the end includes a burst set at exactly the cycle's length, which the open end of the
        // window would leave out.
        if (b < a)
            all += int64_t(CountBursts(0.0f, b)) + CountBursts(a, len + 0.0001f);
        else
            all += CountBursts(a, b);
    }
    total = int(std::min<int64_t>(all, INT32_MAX));
}

// A negative or NaN rate or burst time becomes 0.
void EmissionModule::CheckConsistency()
{
    data.rate.SetScalar(data.rate.GetScalar() > 0.0f ? data.rate.GetScalar() : 0.0f);
    // Four fixed slots: a stored count above four would read past them.
    data.m_BurstCount = std::min<uint8_t>(data.m_BurstCount, 4);
    for (int i = 0; i < data.m_BurstCount; ++i)
        data.burstTime[i] = data.burstTime[i] > 0.0f ? data.burstTime[i] : 0.0f;
}

// --- UVModule ------------------------------------------------------------------------------

void UVModule::CheckConsistency()
{
    // Keeps at least one tile each way, since Update divides by their product, and a whole number
    // of cycles of at least 1. The row is limited after tilesY, because it depends on the
    // corrected value.
    animationType = std::max(0, std::min(animationType, 1));
    tilesX = std::max(1, tilesX);
    tilesY = std::max(1, tilesY);
    const int n = SaturateToInt32(cycles);
    cycles = n > 1 ? float(n) : 1.0f;
    rowIndex = std::max(0, std::min(rowIndex, tilesY - 1));
    frameOverTime.SetScalar(std::max(0.0f, std::min(frameOverTime.GetScalar(), 1.0f)));
}

// Writes a position on the sheet per particle, as a fraction of the whole sheet. Type 0 runs over
// all tiles; the other type stays within one row, fixed or chosen by the particle's seed.
void UVModule::Update(const ParticleSystemParticles& p, float* out, uint32_t from, uint32_t to) const
{
    // Share of the sheet one row takes, 1 / tilesY: with 4 rows, 0.25.
    const float rowFraction = float(tilesX) * (1.0f / float(tilesX * tilesY));
    for (uint32_t i = from; i < to; ++i)
    {
        const float t = Age(p, i);
        const float r = RandomFromSeed(p.randomSeed[i], 0x13740583u);
        const float v = cycles * frameOverTime.Evaluate(t, r);
        // Only the fraction is kept, so several cycles repeat the sheet; a whole number starts
        // again at 0.
        const float f = v - std::floor(v);
        if (animationType == 0)
        {
            out[i] = f;
            continue;
        }
        int row = rowIndex;
        if (randomRow)
        {
            // The draw can be exactly 1.0: the row stays on the sheet.
            row = std::min(SaturateToInt32(
                               std::floor(float(tilesY) * RandomFromSeed(p.randomSeed[i], 0u - 1353703356u))),
                           tilesY - 1);
        }
        // Blends from the start of the row to its end. Row 2 of 4 with f = 0.5 gives 0.5 x 0.5 +
        // 0.5 x 0.75 = 0.625.
        const float start = rowFraction * float(row);
        out[i] = (1.0f - f) * start + f * (rowFraction + start);
    }
}

// --- Render-time colour and size modules ---------------------------------------------------

namespace
{
// Bits 15..22 of the first value of a generator seeded with seed + offset.
uint32_t RandomByteFromSeed(uint32_t seed, uint32_t offset)
{
    Rand rand(seed + offset);
    return (rand.Get() >> 15) & 0xFFu;
}

// (c x (k + 1)) >> 8 per channel.
ColorRGBAByte Tint(ColorRGBAByte c, ColorRGBAByte k)
{
    // The added 1 makes 255 a factor of exactly one: 200 with 255 stays 200, with 127 becomes 100
    // and with 0 becomes 0. A plain shift by 8 would darken the colour a little at each tint.
    ColorRGBAByte out;
    for (int ch = 0; ch < 4; ++ch)
        out[ch] = uint8_t((uint32_t(c[ch]) * (uint32_t(k[ch]) + 1u)) >> 8);
    return out;
}

// Speed mapped into 0..1 by the range; the scale comes from a range the consistency step keeps open.
float SpeedParameter(const ParticleSystemParticles& p, uint32_t i, float scale, float offset)
{
    const float t = Magnitude(p.velocity[i] + p.animatedVelocity[i]) * scale + offset;
    // Written as a negated test so that NaN also ends up at 0.
    if (!(t > 0.0f))
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}
} // namespace

// Makes the same tint arithmetic available outside, so colours multiplied elsewhere round the same
// way as here.
ColorRGBAByte ParticleTint(ColorRGBAByte color, ColorRGBAByte factor)
{
    return Tint(color, factor);
}

void ColorModule::Apply(const ParticleSystemParticles& p, ColorRGBAByte* colors, uint32_t from,
                        uint32_t to) const
{
    // Multiplies into the colours already in the array, so the colour modules can be chained. Each
    // module has its own seed offset, which keeps its random choice independent of the others' and
    // fixed for the particle's life.
    for (uint32_t i = from; i < to; ++i)
        colors[i] =
            Tint(colors[i], gradient.Evaluate(Age(p, i), RandomByteFromSeed(p.randomSeed[i], 0x591BC05Cu)));
}

void ColorBySpeedModule::Apply(const ParticleSystemParticles& p, ColorRGBAByte* colors, uint32_t from,
                               uint32_t to) const
{
    // Maps the speed range onto 0..1: for 2 to 6 the scale is 0.25 and the offset -0.5, so a speed
    // of 4 gives 0.5. The two ends must differ, or the scale isn't finite.
    const float scale = 1.0f / (range.y - range.x);
    const float offset = -range.x * scale;
    for (uint32_t i = from; i < to; ++i)
        colors[i] = Tint(colors[i], gradient.Evaluate(SpeedParameter(p, i, scale, offset),
                                                      RandomByteFromSeed(p.randomSeed[i], 0x40EB95E4u)));
}

void SizeModule::Update(const ParticleSystemParticles& p, float* sizes, uint32_t from, uint32_t to) const
{
    // Multiplies the sizes passed in, so the caller has to fill them first. A curve that dips
    // below zero gives size 0 and not a mirrored particle.
    for (uint32_t i = from; i < to; ++i)
        sizes[i] *=
            std::max(curve.EvaluateForLoop(Age(p, i), RandomFromSeed(p.randomSeed[i], 0x8D2C8431u)), 0.0f);
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& p, float* sizes, uint32_t from,
                               uint32_t to) const
{
    // Same mapping of speed to 0..1 as in ColorBySpeedModule, taken on velocity plus
    // animatedVelocity, so the velocity modules must have run for this step.
    const float scale = 1.0f / (range.y - range.x);
    const float offset = -range.x * scale;
    for (uint32_t i = from; i < to; ++i)
        sizes[i] *= std::max(curve.EvaluateForLoop(SpeedParameter(p, i, scale, offset),
                                                   RandomFromSeed(p.randomSeed[i], 0xF3857F6Fu)),
                             0.0f);
}

// --- RotationModule, RotationBySpeedModule ---------------------------------------------------

namespace
{
float LoopValue(const MinMaxCurve& curve, float t, float r)
{
    return curve.EvaluateForLoop(t, r);
}
} // namespace

// Adds to the rotational speed that InitialModule::Update cleared, so it and RotationBySpeedModule
// can both be active. A store without that array is left alone. The scalar case needs no age or
// random value and takes a shorter loop.
void RotationModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const
{
    ParticleSystemParticles& p = c.particles;
    if (!p.UsesRotationalSpeed())
        return;
    if (curve.GetState() == kMMCScalar)
    {
        for (uint32_t i = first; i < end; ++i)
            p.rotationalSpeed[i] += curve.GetScalar();
        return;
    }
    for (uint32_t i = first; i < end; ++i)
        p.rotationalSpeed[i] += LoopValue(curve, Age(p, i), RandomFromSeed(p.randomSeed[i], 0x6AED452Eu));
}

// Jumps straight to the rotation at the particle's current age instead of stepping there. It adds
// to rotation, so it must run once on particles that still hold their birth values; a second run
// would turn them twice as far.
void RotationModule::IntegrateFromBirth(const ParticleModuleContext& c) const
{
    ParticleSystemParticles& p = c.particles;
    const bool poly = curve.HasPolynomialForms();
    // A copy, because Integrate changes the pair in place and the curve must stay as it is.
    TwoSegmentPolynomialPair two = curve.GetPolynomials();
    SegmentedPolynomialPair seg;
    if (poly)
        two.Integrate();
    else
    {
        // Curves without a short polynomial form get a segmented one built for this call, from
        // both curves and the scalar. It's built once and serves all particles.
        seg.Build(curve.GetMaxCurve(), curve.GetMinCurve(), curve.GetScalar(), curve.GetState());
        seg.Integrate();
    }
    for (uint32_t i = 0; i < p.GetCount(); ++i)
    {
        const float L = p.startLifetime[i];
        const float g = Age(p, i);
        // The offset must match the one in Update, so a particle turns at the same rate on both
        // paths.
        const float r = RandomFromSeed(p.randomSeed[i], 0x6AED452Eu);
        const float lo = poly ? two.min.EvaluateIntegrated(g) : seg.min.EvaluateIntegrated(g);
        const float hi = poly ? two.max.EvaluateIntegrated(g) : seg.max.EvaluateIntegrated(g);
        // The integral runs over normalized age, so it's multiplied by the lifetime to get real
        // time. A constant speed of 90, a lifetime of 2 and an age of 0.5 give 45 x 2 = 90, one
        // second's turn.
        p.rotation[i] += L * ((1.0f - r) * lo + r * hi);
    }
}

void RotationBySpeedModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const
{
    ParticleSystemParticles& p = c.particles;
    if (!p.UsesRotationalSpeed())
        return;
    if (curve.GetState() == kMMCScalar)
    {
        for (uint32_t i = first; i < end; ++i)
            p.rotationalSpeed[i] += curve.GetScalar();
        return;
    }
    // Speed is mapped to 0..1 by the range before the curve is read. The scalar case returned
    // earlier and so never depends on the range.
    const float scale = 1.0f / (range.y - range.x);
    const float offset = -range.x * scale;
    for (uint32_t i = first; i < end; ++i)
    {
        const float s = Magnitude(p.velocity[i] + p.animatedVelocity[i]);
        const float t = std::max(0.0f, std::min(s * scale + offset, 1.0f));
        p.rotationalSpeed[i] += LoopValue(curve, t, RandomFromSeed(p.randomSeed[i], 0xDEC4AEA1u));
    }
}

// --- VelocityModule ------------------------------------------------------------------------

void VelocityModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const
{
    ParticleSystemParticles& p = c.particles;
    Matrix4x4f m;
    // A conversion is needed only when the curves and the simulation use different spaces. It's
    // worked out once, since the emitter is the same for all particles of the call.
    const bool convert =
        GetSpaceConversionMatrix(m, !c.settings.moveWithTransform, inWorldSpace, c.state.emitterMatrix);
    const TripleCurveEvaluator eval(x, y, z);
    float r[3] = {0, 0, 0};
    for (uint32_t i = first; i < end; ++i)
    {
        // The generator is seeded per particle only when a range asks for it; otherwise r stays
        // zero and is ignored.
        if (eval.NeedsRandom())
            ThreeRandomValues(p.randomSeed[i], 0u - 520366028u, r);
        Vector3f v = eval.Evaluate(Age(p, i), r);
        if (convert)
            v = m.MultiplyVector3(v);
        // Added to animatedVelocity and not to velocity, so the curve sets the speed at this age
        // and doesn't build up over time.
        p.animatedVelocity[i] += v;
    }
}

// Moves particles to where the velocity curves would have carried them by their current age,
// without stepping. It adds the whole displacement since birth, so the store must hold birth
// positions. The current speed is added too, because other modules read it.
void VelocityModule::UpdateProcedural(const ParticleModuleContext& c) const
{
    ParticleSystemParticles& p = c.particles;
    Matrix4x4f m;
    const bool convert =
        GetSpaceConversionMatrix(m, !c.settings.moveWithTransform, inWorldSpace, c.state.emitterMatrix);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // Needs all three axes: the loops below pick between the two kinds of integral with this
    // single flag.
    const bool poly = x.HasPolynomialForms() && y.HasPolynomialForms() && z.HasPolynomialForms();
    TwoSegmentPolynomialPair two[3];
    SegmentedPolynomialPair seg[3];
    for (int a = 0; a < 3; ++a)
    {
        if (poly)
        {
            two[a] = curves[a]->GetPolynomials();
            two[a].Integrate();
        }
        else
        {
            seg[a].Build(curves[a]->GetMaxCurve(), curves[a]->GetMinCurve(), curves[a]->GetScalar(),
                         curves[a]->GetState());
            seg[a].Integrate();
        }
    }
    for (uint32_t i = 0; i < p.GetCount(); ++i)
    {
        float r[3];
        // Same offset as in Update, so a particle follows the same blend of curves on both paths.
        ThreeRandomValues(p.randomSeed[i], 0u - 520366028u, r);
        const float t = Age(p, i);
        const float L = p.startLifetime[i];
        Vector3f displacement, velocity;
        for (int a = 0; a < 3; ++a)
        {
            const float lo = poly ? two[a].min.EvaluateIntegrated(t) : seg[a].min.EvaluateIntegrated(t);
            const float hi = poly ? two[a].max.EvaluateIntegrated(t) : seg[a].max.EvaluateIntegrated(t);
            // The integral over normalized age times the lifetime gives distance: a constant 3
            // with lifetime 2 at age 0.5 gives 1.5 x 2 = 3, which is one second of movement.
            displacement[a] = L * ((1.0f - r[a]) * lo + r[a] * hi);
            velocity[a] = curves[a]->Evaluate(t, r[a]);
        }
        if (convert)
        {
            displacement = m.MultiplyVector3(displacement);
            velocity = m.MultiplyVector3(velocity);
        }
        p.position[i] += displacement;
        p.animatedVelocity[i] += velocity;
    }
}

namespace
{
// A box of displacements turned by the 3x3 part of a matrix (no translation).
void RotateDisplacementBox(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& matrix)
{
    Matrix4x4f rotation = matrix;
    // These three elements hold the translation. A displacement has no origin, so keeping them
    // would shift the box by the emitter's position.
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    const AABB box((boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f);
    AABB out;
    // Turning a box generally leaves it off the axes; the result is the axis-aligned box around
    // its turned corners, so it can be larger than the original.
    TransformAABBCorners(box, rotation, out);
    boxMin = out.GetMin();
    boxMax = out.GetMax();
}
} // namespace

// Range of displacement the curves can cause within the longest lifetime. The result is in the
// emitter's space, whichever space the curves use.
void VelocityModule::CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax,
                                               const Matrix4x4f& emitterMatrix, float maxLifetime) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        const std::pair<float, float> range = curves[a]->GetIntegratedRange();
        boundsMin[a] = maxLifetime * range.first;
        boundsMax[a] = maxLifetime * range.second;
    }
    if (inWorldSpace)
    {
        // Curves in world space need the inverse of the emitter's matrix. Only the box as a whole
        // is turned, since its contents aren't known per particle.
        Matrix4x4f inverse;
        InvertMatrix3x4(emitterMatrix, inverse);
        RotateDisplacementBox(boundsMin, boundsMax, inverse);
    }
}

// --- ForceModule ---------------------------------------------------------------------------

void ForceModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end, float dt)
{
    ParticleSystemParticles& p = c.particles;
    Matrix4x4f m;
    const bool convert =
        GetSpaceConversionMatrix(m, !c.settings.moveWithTransform, inWorldSpace, c.state.emitterMatrix);
    const TripleCurveEvaluator eval(x, y, z);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    float r[3] = {0, 0, 0};
    for (uint32_t i = first; i < end; ++i)
    {
        const float t = Age(p, i);
        Vector3f F;
        // Draws new weights for each particle at each call from the module's own generator. The
        // other path redraws the same weights from the particle's seed, so its force follows one
        // fixed blend for life.
        if (randomizePerFrame)
        {
            for (int a = 0; a < 3; ++a)
                r[a] = generator.GetFloat();
            for (int a = 0; a < 3; ++a)
                F[a] = curves[a]->Evaluate(t, r[a]);
        }
        else
        {
            if (eval.NeedsRandom())
                ThreeRandomValues(p.randomSeed[i], 0x12460F3Bu, r);
            F = eval.Evaluate(t, r);
        }
        if (convert)
            F = m.MultiplyVector3(F);
        p.velocity[i] += F * dt;
    }
}

// Velocity and position at the current age in closed form, from the single and double integrals of
// the force. Both results are added, so the store must hold birth values. The weights come from
// the seed with the offset Update uses, which keeps the two paths in agreement.
void ForceModule::IntegrateFromBirth(const ParticleModuleContext& c) const
{
    ParticleSystemParticles& p = c.particles;
    Matrix4x4f m;
    const bool convert =
        GetSpaceConversionMatrix(m, !c.settings.moveWithTransform, inWorldSpace, c.state.emitterMatrix);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const bool poly = x.HasPolynomialForms() && y.HasPolynomialForms() && z.HasPolynomialForms();
    TwoSegmentPolynomialPair once[3], twice[3];
    SegmentedPolynomialPair segOnce[3], segTwice[3];
    for (int a = 0; a < 3; ++a)
    {
        if (poly)
        {
            // Two separate copies, because each integration rewrites its polynomials in place and
            // both results are needed for every particle.
            once[a] = twice[a] = curves[a]->GetPolynomials();
            once[a].Integrate();
            twice[a].DoubleIntegrate();
        }
        else
        {
            segOnce[a].Build(curves[a]->GetMaxCurve(), curves[a]->GetMinCurve(), curves[a]->GetScalar(),
                             curves[a]->GetState());
            segTwice[a] = segOnce[a];
            segOnce[a].Integrate();
            segTwice[a].DoubleIntegrate();
        }
    }
    for (uint32_t i = 0; i < p.GetCount(); ++i)
    {
        const float L = p.startLifetime[i];
        const float g = Age(p, i);
        float r[3];
        ThreeRandomValues(p.randomSeed[i], 0x12460F3Bu, r);
        Vector3f dv, dp;
        for (int a = 0; a < 3; ++a)
        {
            const float iMin =
                poly ? once[a].min.EvaluateIntegrated(g) : segOnce[a].min.EvaluateIntegrated(g);
            const float iMax =
                poly ? once[a].max.EvaluateIntegrated(g) : segOnce[a].max.EvaluateIntegrated(g);
            const float iiMin =
                poly ? twice[a].min.EvaluateDoubleIntegrated(g) : segTwice[a].min.EvaluateDoubleIntegrated(g);
            const float iiMax =
                poly ? twice[a].max.EvaluateDoubleIntegrated(g) : segTwice[a].max.EvaluateDoubleIntegrated(g);
            // One factor of the lifetime per integration turns normalized age into time. A
            // constant force of 10 with lifetime 2 at age 0.5 gives dv = 5 x 2 = 10 and dp = 1.25
            // x 4 = 5, the same as 10 x 1 and half of 10 x 1 squared after one second.
            dv[a] = L * ((1.0f - r[a]) * iMin + r[a] * iMax);
            dp[a] = L * L * ((1.0f - r[a]) * iiMin + r[a] * iiMax);
        }
        if (convert)
        {
            dv = m.MultiplyVector3(dv);
            dp = m.MultiplyVector3(dp);
        }
        p.position[i] += dp;
        p.velocity[i] += dv;
    }
}

// Range of displacement the force can cause in time T, in the emitter's space. T enters squared
// because the force is integrated twice.
void ForceModule::GetDisplacementBounds(Vector3f& boundsMin, Vector3f& boundsMax,
                                        const Matrix4x4f& emitterMatrix, float T) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        const std::pair<float, float> range = curves[a]->GetDoubleIntegratedRange();
        boundsMin[a] = T * T * range.first;
        boundsMax[a] = T * T * range.second;
    }
    if (inWorldSpace)
    {
        Matrix4x4f inverse;
        InvertMatrix3x4(emitterMatrix, inverse);
        RotateDisplacementBox(boundsMin, boundsMax, inverse);
    }
}

// --- ExternalForcesModule ------------------------------------------------------------------

namespace
{
// Null means that no wind source is installed, and PrepareWindZones then leaves the state without
// zones.
WindZoneProvider s_WindZoneProvider = nullptr;
}

void SetWindZoneProvider(WindZoneProvider provider)
{
    s_WindZoneProvider = provider;
}

// Takes a snapshot of the wind zones into the state for Update to read. The old array is released
// first, so calling it again doesn't leak and an early return leaves zero zones. ReleaseWindZones
// has to free the last one.
void ExternalForcesModule::PrepareWindZones(ParticleSystemState& state, double timeSinceLevelLoad) const
{
    ReleaseWindZones(state);
    if (s_WindZoneProvider == nullptr)
        return;
    // The provider is asked twice: first without a buffer for the number, then to fill one. The
    // smaller of the two numbers is used, so a second answer above the buffer's size is never read
    // past its end.
    const int count = s_WindZoneProvider(nullptr, 0);
    if (count <= 0)
        return;
    std::vector<WindZoneSource> sources(static_cast<size_t>(count));
    const int filled = std::min(count, s_WindZoneProvider(sources.data(), count));
    if (filled <= 0)
        return;
    state.windZones = new WindZoneRecord[size_t(filled)];
    state.windZoneCount = filled;
    const float T = float(timeSinceLevelLoad);
    for (int i = 0; i < filled; ++i)
    {
        const WindZoneSource& s = sources[size_t(i)];
        // Three cosines of different speeds make the pulse look irregular. At time 0 all are 1, so
        // with a magnitude of 0.5 the strength is 1 + 0.5 x 0.999, about 1.5 times windMain.
        const float theta = T * 3.1415927f * s.windPulseFrequency;
        const float strength =
            s.windMain * (1.0f + s.windPulseMagnitude * 0.333f *
                                     (std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta)));
        state.windZones[i] = {s.position, s.axis, s.mode, s.radius, strength};
    }
}

// Clearing the pointer and the count with the array makes a second call harmless and stops Update
// from reading freed zones.
void ExternalForcesModule::ReleaseWindZones(ParticleSystemState& state)
{
    delete[] state.windZones;
    state.windZones = nullptr;
    state.windZoneCount = 0;
}

void ExternalForcesModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end,
                                  float dt) const
{
    ParticleSystemParticles& p = c.particles;
    Matrix4x4f W;
    // Zones are stored in world space; this brings them into the space of the particles, once per
    // call.
    if (c.settings.moveWithTransform)
        InvertMatrix3x4(c.state.emitterMatrix, W);
    else
        W.SetIdentity();
    const AABB box((c.state.boundsMin + c.state.boundsMax) * 0.5f,
                   (c.state.boundsMax - c.state.boundsMin) * 0.5f);
    for (int z = 0; z < c.state.windZoneCount; ++z)
    {
        const WindZoneRecord& zone = c.state.windZones[z];
        const float k = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            // A zone of mode 0 pushes all particles alike, so the change of velocity is computed
            // once outside the loop.
            const Vector3f push = W.MultiplyVector3(zone.axis) * k * dt;
            for (uint32_t i = first; i < end; ++i)
                p.velocity[i] += push;
        }
        else if (zone.mode == 1)
        {
            const Vector3f centre = W.MultiplyPoint3(zone.position);
            // Skips the zone when its sphere doesn't touch the system's box. The box comes from
            // the state, so it must be current and in the same space as the centre.
            if (!IntersectAABBSphere(box, Sphere(centre, zone.radius)))
                continue;
            for (uint32_t i = first; i < end; ++i)
            {
                const Vector3f d = centre - p.position[i];
                const float e = Magnitude(d);
                const Vector3f n = e > 1e-5f ? d / e : Vector3f(0.0f, 0.0f, 0.0f);
                float f = e / zone.radius;
                f = f > 0.0f ? std::min(f, 1.0f) : 0.0f; // also NaN (radius 0 at the centre)
                // Fades from full strength near the centre to nothing at the radius: halfway out
                // it is 1 - 0.25 = 0.75. Particles beyond it have f = 1 and get no change, and one
                // exactly at the centre has no direction and gets none either.
                p.velocity[i] += n * (k * (1.0f - f * f) * dt);
            }
        }
    }
}

// --- ClampVelocityModule -------------------------------------------------------------------

void ClampVelocityModule::CheckConsistency()
{
    // NaN becomes 0, which switches the damping off; above 1 a particle would be slowed past its
    // limit.
    dampen = dampen < 0.0f || !(dampen == dampen) ? 0.0f : std::min(dampen, 1.0f);
    MinMaxCurve* curves[4] = {&x, &y, &z, &magnitude};
    for (MinMaxCurve* c : curves)
        c->SetScalar(c->GetScalar() > 0.0f ? c->GetScalar() : 0.0f);
}

// Pulls speeds above the limit towards it by the share dampen; lower speeds stay. The limit
// applies to velocity plus animatedVelocity, so the modules that add to either must run before.
void ClampVelocityModule::Update(const ParticleModuleContext& c, uint32_t first, uint32_t end) const
{
    ParticleSystemParticles& p = c.particles;
    if (!separateAxis)
    {
        for (uint32_t i = first; i < end; ++i)
        {
            const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
            float s = Magnitude(v);
            const Vector3f n = s > 1e-5f ? v / s : Vector3f(0.0f, 0.0f, 0.0f);
            const float limit =
                magnitude.GetState() == kMMCScalar
                    ? magnitude.GetScalar()
                    : magnitude.EvaluateForLoop(Age(p, i), RandomFromSeed(p.randomSeed[i], 0x13371337u));
            // With speed 10, limit 4 and dampen 0.5 the new speed is 5 + 2 = 7. A dampen of 1 cuts
            // straight to the limit, and 0 changes nothing.
            if (s > limit)
                s = s * (1.0f - dampen) + limit * dampen;
            // Only velocity lasts beyond the step, so animatedVelocity is taken off again; the sum
            // that other modules read then has the limited speed.
            p.velocity[i] = n * s - p.animatedVelocity[i];
        }
        return;
    }
    const bool simulationInWorld = !c.settings.moveWithTransform;
    Matrix4x4f toLimit, back;
    // The limits per axis hold along the axes of their own space, so the velocity is turned there,
    // limited and turned back. Limits on the total speed don't need this and returned above.
    const bool convert = simulationInWorld != inWorldSpace;
    if (convert)
    {
        if (simulationInWorld)
            InvertMatrix3x4(c.state.emitterMatrix, toLimit);
        else
            toLimit = c.state.emitterMatrix;
        InvertMatrix3x4(toLimit, back);
    }
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (uint32_t i = first; i < end; ++i)
    {
        float r[3];
        ThreeRandomValues(p.randomSeed[i], 0x13371337u, r);
        const float t = Age(p, i);
        Vector3f v = p.velocity[i] + p.animatedVelocity[i];
        if (convert)
            v = toLimit.MultiplyVector3(v);
        for (int a = 0; a < 3; ++a)
        {
            const float L = curves[a]->Evaluate(t, r[a]);
            float m = std::fabs(v[a]);
            if (m > L)
                m = m * (1.0f - dampen) + L * dampen;
            // The limit works on the size of the component, and its sign is put back here, so
            // damping never reverses the movement.
            v[a] = v[a] < 0.0f ? -m : m;
        }
        if (convert)
            v = back.MultiplyVector3(v);
        p.velocity[i] = v - p.animatedVelocity[i];
    }
}

// --- CollisionModule -----------------------------------------------------------------------

void CollisionModule::CheckConsistency()
{
    // A negative or NaN value fails the comparison and becomes 0.
    auto clamp = [](float v, float hi) { return v > 0.0f ? std::min(v, hi) : 0.0f; };
    dampen = clamp(dampen, 1.0f);
    bounce = clamp(bounce, 2.0f);
    energyLossOnCollision = clamp(energyLossOnCollision, 1.0f);
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
    // The voxel size divides cell coordinates and sets the ray length: zero or negative sizes
    // give infinite cells and backward rays.
    voxelSize = voxelSize > 0.0001f ? voxelSize : 0.0001f;
}

// Turns the assigned transforms into planes in the simulation's space, once for all particles. It
// relies on inverseEmitterMatrix being up to date. Empty slots are skipped, so a plane's index in
// the state need not be its slot.
void CollisionModule::PrepareFrame(ParticleSystemState& state, const ParticleSystemSettings& settings)
{
    ReleaseFramePlanes(state);
    CollisionPlane found[kMaxPlanes];
    int count = 0;
    for (int k = 0; k < kMaxPlanes; ++k)
    {
        Transform* transform = planes[k];
        if (transform == nullptr)
            continue;
        Vector3f point = transform->GetPosition();
        Matrix4x4f rotation;
        QuaternionToMatrix4x4(transform->GetRotation(), rotation);
        // The plane passes through the transform's position and faces along its Y axis.
        Vector3f normal = rotation.GetAxisY();
        if (settings.moveWithTransform)
        {
            normal = state.inverseEmitterMatrix.MultiplyVector3(normal);
            point = state.inverseEmitterMatrix.MultiplyPoint3(point);
        }
        // The plane is kept as the points x with normal . x + d = 0. For a point at height 2 and a
        // normal straight up d is -2, so a particle at height 2.5 has distance 0.5.
        float d = -Dot(normal, point);
        const float len = Magnitude(normal);
        if (len > 0.0f)
        {
            // The emitter's scale can change the normal's length. Dividing both parts keeps the
            // same plane and makes the sum a true distance, which the comparison with the particle
            // radius needs.
            normal = normal / len;
            d /= len;
        }
        found[count++] = {normal, d};
    }
    if (count == 0)
        return;
    state.collisionPlanes = new CollisionPlane[size_t(count)];
    std::memcpy(static_cast<void*>(state.collisionPlanes), found, sizeof(CollisionPlane) * size_t(count));
    state.collisionPlaneCount = count;
}

void CollisionModule::ReleaseFramePlanes(ParticleSystemState& state)
{
    delete[] state.collisionPlanes;
    state.collisionPlanes = nullptr;
    state.collisionPlaneCount = 0;
}

// Key for a surface met from point o when moving along v: the hashed cell plus one of six main
// directions, so one cell can hold a floor and a wall. Only the hash is kept, not the cell.
// Storing and looking up must pass o and v in the same space, or the keys won't meet.
uint64_t CollisionModule::VoxelKey(const Vector3f& o, const Vector3f& v, float voxelSize)
{
    // Cells are four times as tall as they are wide. Rounding down and not towards zero keeps the
    // cells on both sides of the origin apart: -0.5 goes to cell -1 and 0.5 to cell 0.
    const int32_t cell[3] = {SaturateToInt32(std::floor(o.x / voxelSize)),
                             SaturateToInt32(std::floor(o.y / (4.0f * voxelSize))),
                             SaturateToInt32(std::floor(o.z / voxelSize))};
    const uint64_t seed = (uint64_t(0xdeadbeefu) << 32) | 409413374u;
    uint64_t hash = MurmurHash64A(cell, sizeof cell, seed);
    int axis = 0;
    if (std::fabs(v.y) > std::fabs(v[axis]))
        axis = 1;
    if (std::fabs(v.z) > std::fabs(v[axis]))
        axis = 2;
    // For v = (0, -3, 1) the largest part is y and it is negative, so this is 1 x 2 + 1 = 3. Equal
    // sizes keep the earlier axis.
    const uint32_t direction = uint32_t(axis * 2 + (v[axis] > 0.0f ? 0 : 1));
    return hash ^ direction;
}

namespace
{
// The plane a particle may bounce off in this step, in the simulation's space. A fresh hit comes
// from a ray over exactly the last step, so BounceParticle needs no second test whether the plane
// was crossed.
struct CollisionCandidate
{
    Vector3f normal;
    float distance; // FLT_MAX: no collision
    bool freshHit;
    int32_t colliderID;
    int32_t receiverID;
};
// Marks "no plane" and is compared for equality, so it must be stored unchanged.
const float kNoPlane = std::numeric_limits<float>::max();
} // namespace

namespace
{
// Each particle from `from` within the radius of a frame plane takes the first such plane; the
// number that do.
int FindPlaneHits(const CollisionModule& module, const ParticleSystemState& state,
                  const ParticleSystemParticles& p, uint32_t from,
                  std::vector<CollisionCandidate>& candidates)
{
    int hits = 0;
    for (uint32_t i = from; i < p.GetCount(); ++i)
        for (int k = 0; k < state.collisionPlaneCount; ++k)
        {
            const CollisionPlane& plane = state.collisionPlanes[k];
            if (Dot(plane.normal, p.position[i]) + plane.distance <= module.particleRadius)
            {
                // The collider ID of 0 also tells BounceParticle not to record a collision event.
                // The first matching plane wins, not the nearest.
                candidates[i] = {plane.normal, plane.distance, false, 0, 0};
                ++hits;
                break;
            }
        }
    return hits;
}

// The world's surfaces that particles start to end met in the last dt, cast as one batch of rays
// from where each was (in world space when the particles are local). With the cache the rays reach
// a voxel ahead and each hit is kept under its voxel.
void CastWorldRays(CollisionModule& module, const ParticleSystemState& state,
                   const ParticleSystemParticles& p, uint32_t start, uint32_t end, float dt, bool local,
                   IRaycast& raycast, std::vector<CollisionCandidate>& candidates)
{
    const bool useCache = module.quality > 0;
    const float voxelSize = module.voxelSize;
    std::vector<IRaycast::BatchSegment> rays;
    rays.reserve(end - start);
    for (uint32_t i = start; i < end; ++i)
    {
        const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
        const Vector3f pos = p.position[i];
        // The position has already been moved by this step, so the ray starts where the particle
        // was. Velocities changed after the move would put that start elsewhere.
        const Vector3f q = pos - v * dt;
        Vector3f rayEnd = pos;
        if (useCache)
        {
            Vector3f dir = pos - q;
            const float len = Magnitude(dir);
            if (len > 0.0f)
                dir = dir / len;
            // Reaches four voxel sizes from the old position, the height of a cell, so the surface
            // found also serves later particles in the cell. The hit may lie beyond this step,
            // hence the crossing test for cached hits. A particle that didn't move gets a ray of
            // no length.
            rayEnd = q + dir * std::max(voxelSize, 4.0f * voxelSize);
        }
        candidates[i] = {Vector3f(0, 0, 0), kNoPlane, !useCache, -1, -1};
        // The field named unused carries the particle's index. The results name the ray, and with
        // a window starting at 300, ray 0 belongs to particle 300.
        IRaycast::BatchSegment ray{int32_t(i), q, rayEnd};
        if (local)
        {
            ray.start = state.emitterMatrix.MultiplyPoint3(ray.start);
            ray.end = state.emitterMatrix.MultiplyPoint3(ray.end);
        }
        rays.push_back(ray);
    }
    std::vector<IRaycast::BatchResult> results(rays.size());
    const int hitCount = rays.empty() ? 0
                                      : raycast.BatchIntersect(rays.data(), int(rays.size()), results.data(),
                                                               int(module.collidesWith.m_Bits), useCache);
    for (int h = 0; h < hitCount && h < int(results.size()); ++h)
    {
        const IRaycast::BatchResult& result = results[size_t(h)];
        const IRaycast::Hit& hit = result.hit;
        // Results are checked before use, since the index picks a ray and through it the candidate
        // to write.
        if (result.segmentIndex < 0 || size_t(result.segmentIndex) >= rays.size())
            continue;
        const IRaycast::BatchSegment& ray = rays[size_t(result.segmentIndex)];
        const uint32_t i = uint32_t(ray.unused);
        Vector3f point = hit.point, normal = hit.normal;
        if (local)
        {
            point = state.inverseEmitterMatrix.MultiplyPoint3(point);
            normal = state.inverseEmitterMatrix.MultiplyVector3(normal);
        }
        // Stored as a plane, not as a point, so that another particle of the same cell can test
        // its own path against it.
        candidates[i] = {normal, -Dot(normal, point), !useCache, hit.colliderInstanceID, hit.bodyInstanceID};
        // Keyed by the ray in world space, as LookUpVoxelCache does. A later hit with the same key
        // replaces the earlier one, so repeated casts refresh the cache.
        if (useCache)
            module.voxelCache[CollisionModule::VoxelKey(ray.start, ray.end - ray.start, voxelSize)] = {
                normal, candidates[i].distance, hit.colliderInstanceID, hit.bodyInstanceID};
    }
}

// What the voxel cache holds for the voxel and direction of particle i's last step.
CollisionCandidate LookUpVoxelCache(const CollisionModule& module, const ParticleSystemState& state,
                                    const ParticleSystemParticles& p, uint32_t i, float dt, bool local)
{
    Vector3f pos = p.position[i];
    Vector3f q = pos - (p.velocity[i] + p.animatedVelocity[i]) * dt;
    // Keys are made in world space, so the step of a local particle is converted before the
    // lookup. The velocity and dt must be those of the step just taken.
    if (local)
    {
        q = state.emitterMatrix.MultiplyPoint3(q);
        pos = state.emitterMatrix.MultiplyPoint3(pos);
    }
    auto found = module.voxelCache.find(CollisionModule::VoxelKey(q, pos - q, module.voxelSize));
    // A miss gives the "no plane" distance, and Update passes the particle by until it gets a ray
    // of its own or its cell is filled.
    if (found == module.voxelCache.end())
        return {Vector3f(0, 0, 0), kNoPlane, false, -1, -1};
    return {found->second.normal, found->second.distance, false, found->second.colliderID,
            found->second.receiverID};
}

// Bounces particle i off its candidate's plane when its last step crossed it (planes: when it is
// within radius r of it): position and velocity mirrored on the plane, dampened and bounced; then
// the collision's sub-emitters, its loss of lifetime and its event. False when it did not collide.
bool BounceParticle(const CollisionModule& module, ParticleSystem& system, ParticleSystemParticles& p,
                    uint32_t i, const CollisionCandidate& candidate, float dt, float r, bool planesMode,
                    bool local)
{
    ParticleSystemState& state = system.GetState();
    const Vector3f n = candidate.normal;
    const float d = candidate.distance;
    const Vector3f pos = p.position[i];
    const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
    const Vector3f delta = v * dt;
    Vector3f contact;
    if (!planesMode)
    {
        const float nd = Dot(n, delta);
        // A plane parallel to the movement has no crossing, whatever the kind of hit.
        if (nd == 0.0f)
            return false;
        // Part of the step at which the path meets the plane. From height 1 to -1 over a floor at
        // 0, delta is -2 and t = -1 / -2 = 0.5. Cached planes must be met within 0..1 and from the
        // front; a fresh hit is already known to lie on the path.
        const float t = -(Dot(n, pos - delta) + d) / nd;
        if (!candidate.freshHit && !(nd < 0.0f && t >= 0.0f && t <= 1.0f))
            return false;
        contact = (pos - delta) + delta * t + n * r;
    }
    else
    {
        const float nv = Dot(n, v);
        if (!(Dot(n, pos) + d <= r) || nv == 0.0f)
            return false;
        // Slides along the velocity to the point where the distance to the plane is exactly r, so
        // the surface of the particle and not its centre touches.
        const float s = -(Dot(n, pos) + d - r) / nv;
        contact = pos + v * s;
    }
    const float oneMinusBounce = 1.0f - module.bounce, oneMinusDampen = 1.0f - module.dampen;
    // The part of the path behind the contact is mirrored on the plane. Dampening shrinks all of
    // it, then the part along the normal is cut to the share bounce: 1 behind the floor with
    // bounce 0.5 and no dampening ends 0.5 above the contact. This needs a unit normal.
    Vector3f D = pos - contact;
    Vector3f R = D - n * (2.0f * Dot(D, n));
    R = R * oneMinusDampen;
    R = R - n * (oneMinusBounce * Dot(n, R));
    p.position[i] = contact + R;
    Vector3f W = v - n * (2.0f * Dot(v, n));
    W = W * oneMinusDampen;
    W = W - n * (oneMinusBounce * Dot(n, W));
    // The velocity is treated like the position, then animatedVelocity is taken off, so the sum of
    // the two is the bounced velocity.
    p.velocity[i] = W - p.animatedVelocity[i];
    // Every record fires with an accumulator of its own starting at zero, so no fraction carries
    // over from one collision to another.
    for (int k = 0; k < state.subEmitterRecordCount[SubModule::kCollision]; ++k)
    {
        float accumulator[2] = {0.0f, 0.0f};
        float step;
        const uint32_t bits = 0x38D1B717u;
        std::memcpy(&step, &bits, sizeof step);
        system.SubEmit(accumulator, state.subEmitterRecords[SubModule::kCollision][k], p,
                       SubModule::kCollision, k, i, 0.0f, step, 1.0f);
    }
    // Loses a share of the full lifetime, not of what is left: 0.25 of 4 seconds costs one second
    // each time. The result can be negative, which Update takes as the sign to kill the particle.
    p.lifetime[i] -= module.energyLossOnCollision * p.startLifetime[i];
    if (p.UsesCollisionEvents() && candidate.colliderID != 0)
    {
        // Records the velocity from before the bounce. Listeners get world space, so local
        // particles convert all three vectors.
        CollisionEventRecord record{contact, n, v, candidate.colliderID, candidate.receiverID};
        if (local)
        {
            record.intersection = state.emitterMatrix.MultiplyPoint3(contact);
            record.normal = state.emitterMatrix.MultiplyVector3(n);
            record.velocity = state.emitterMatrix.MultiplyVector3(v);
        }
        p.collisionEvents.Push(record);
    }
    return true;
}
} // namespace

// Finds a plane for each particle from index from on, then bounces or kills them one by one. It
// runs after the positions were moved by dt, since the search looks back along the last step.
void CollisionModule::Update(ParticleSystem& system, ParticleSystemParticles& p, uint32_t from, float dt)
{
    ParticleSystemState& state = system.GetState();
    const ParticleSystemSettings& settings = system.GetSettings();
    uint32_t count = p.GetCount();
    if (from >= count)
        return;
    p.SetUsesCollisionEvents(collisionMessages);
    const bool useCache = quality > 0;
    IRaycast* raycast = particle_detail::Raycast();
    const int budget = std::max(0, state.raycastBudget);
    // Resumes where the last window ended, and starts over once the cursor has passed the end.
    // With 1000 particles and a budget of 300 at each call the windows start at 0, 300, 600 and
    // 900, then at the first particle again.
    uint32_t windowStart = from;
    if (uint32_t(std::max(0, state.raycastCursor)) < count)
        windowStart = std::max(uint32_t(state.raycastCursor), from);

    // Indexed by particle number and filled with "no plane", so particles that no search reaches
    // are passed by.
    std::vector<CollisionCandidate> candidates(count,
                                               CollisionCandidate{Vector3f(0, 0, 0), kNoPlane, false, 0, 0});
    int raycastCount = 0, cachedCount = 0, planeHitCount = 0;
    const bool local = settings.moveWithTransform;
    const bool planesMode = type == kPlanes;
    if (planesMode)
        planeHitCount = FindPlaneHits(*this, state, p, from, candidates);
    else if (raycast != nullptr)
    {
        // With the cache, only a window of the particles casts rays each frame; the rest look their
        // step's voxel up.
        uint32_t start = from, end = count;
        if (useCache)
        {
            start = windowStart;
            end = uint32_t(std::min<uint64_t>(count, uint64_t(windowStart) + uint64_t(budget)));
        }
        raycastCount = int(end - start);
        cachedCount = int(count - end) + int(start - from);
        CastWorldRays(*this, state, p, start, end, dt, local, *raycast, candidates);
        if (useCache)
        {
            // Runs after the rays were cast, so particles outside the window can already use the
            // surfaces found in this call.
            for (uint32_t i = from; i < start; ++i)
                candidates[i] = LookUpVoxelCache(*this, state, p, i, dt, local);
            for (uint32_t i = end; i < count; ++i)
                candidates[i] = LookUpVoxelCache(*this, state, p, i, dt, local);
        }
    }
    state.raycastCursor = int32_t(std::min<uint64_t>(uint64_t(windowStart) + uint64_t(budget), INT32_MAX));
    // The budget is shared through the state, so what this call used is missing for the next one
    // until it is set again. Without the cache all particles cast and the budget can be overdrawn,
    // hence the floor of 0.
    state.raycastBudget = std::max(0, state.raycastBudget - raycastCount);
    if (raycastCount + cachedCount + planeHitCount == 0)
        return;

    // Frame planes keep the particle's own radius away; for world surfaces a tiny gap puts the
    // contact just off the surface.
    const float r = planesMode ? particleRadius : 1e-5f;
    const float minKillSpeedSquared = minKillSpeed * minKillSpeed;
    uint32_t i = from;
    while (i < count)
    {
        if (candidates[i].distance == kNoPlane ||
            !BounceParticle(*this, system, p, i, candidates[i], dt, r, planesMode, local))
        {
            ++i;
            continue;
        }
        const Vector3f after = p.velocity[i] + p.animatedVelocity[i];
        // The speed is measured after the bounce, so a strongly dampened particle dies on the
        // surface instead of lingering there. Particles that didn't collide never reach this test.
        if (p.lifetime[i] < 0.0f || SqrMagnitude(after) < minKillSpeedSquared)
        {
            // The last particle fills the freed slot, so its candidate must move with it, before
            // count changes. The index isn't advanced, because the particle now at i hasn't been
            // handled yet.
            candidates[i] = candidates[count - 1];
            system.KillParticle(p, i, count);
            continue;
        }
        ++i;
    }
    // Cuts the store to the particles left; the loop only lowered count.
    p.Resize(count);
    if (p.UsesCollisionEvents())
        p.collisionEvents.SortWriteBuffer();
}

// --- SubModule -----------------------------------------------------------------------------

int SubModule::GetSubEmitters(ParticleSystem** out) const
{
    int n = 0;
    for (int kind = 0; kind < kKindCount; ++kind)
        n += GetSubEmittersOfKind(kind, out + n);
    return n;
}

int SubModule::GetSubEmittersOfKind(int kind, ParticleSystem** out) const
{
    // The rows are indexed by kind, so their order must match the enum's values.
    const PPtr<ParticleSystem>* slots[kKindCount][2] = {{&subEmitterBirth, &subEmitterBirth1},
                                                        {&subEmitterCollision, &subEmitterCollision1},
                                                        {&subEmitterDeath, &subEmitterDeath1}};
    if (kind < 0 || kind >= kKindCount)
        return 0;
    int n = 0;
    // Empty slots are skipped and the output is packed: with only the second slot set, that system
    // comes out at index 0. At most two are written.
    for (const PPtr<ParticleSystem>* slot : slots[kind])
        if (ParticleSystem* system = *slot)
            out[n++] = system;
    return n;
}

int SubModule::GetSubEmitterCount(int kind) const
{
    // Two entries hold all that one kind can return. An unknown kind counts as 0.
    ParticleSystem* systems[2];
    return GetSubEmittersOfKind(kind, systems);
}
