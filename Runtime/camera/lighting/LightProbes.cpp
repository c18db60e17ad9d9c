/*
 * Finds the baked light at a point by walking from cell to cell and blending the probes of the
 * cell where the walk ends. A query takes a starting cell from the caller or the renderer,
 * FindCell steps across cell faces, and GetBarycentric supplies the weights that both steer the
 * walk and blend the coefficients. The queries index the tables directly, so the rules tested by
 * IsValid must hold; CheckConsistency empties the cell table when they do not. The cell found is
 * stored back in the renderer as the next starting point.
 */
#include "Runtime/camera/lighting/LightProbes.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/renderers/Renderer.h"

namespace
{

// A real root of t^3 + a t^2 + b t + c by Cardano's method, in double precision.
double CubicRoot(double a, double b, double c)
{
    // Substituting t = x - a/3 removes the squared term and leaves x^3 + p x + q.
    const double p = b - a * a / 3.0;
    const double q = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
    const double discriminant = q * q / 4.0 + p * p * p / 27.0;
    if (discriminant < 0.0)
    {
        // A negative discriminant means three real roots and forces p below zero, so r is
        // positive. The cosine form returns the largest root: a = -6, b = 11, c = -6 has roots 1,
        // 2 and 3 and gives 3. The clamp keeps rounding from pushing acos out of its domain.
        const double r = std::sqrt(-p * p * p / 27.0);
        const double phi = std::acos(std::max(-1.0, std::min(1.0, -q / (2.0 * r))));
        return 2.0 * std::cbrt(r) * std::cos(phi / 3.0) - a / 3.0;
    }
    const double s = std::sqrt(discriminant);
    return std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) - a / 3.0;
}
} // namespace

LightProbes::LightProbes(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

LightProbes::~LightProbes() {}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

bool LightProbes::IsValid() const
{
    const int probes = int(bakedPositions.size());
    if (bakedCoefficients.size() != bakedPositions.size() ||
        (!tetrahedra.empty() && hullRays.size() != bakedPositions.size()))
        return false;
    // Any negative indices[3] passes, because its value selects the equation GetBarycentric
    // solves; a neighbour of -1 marks an open side.
    const int cells = int(tetrahedra.size());
    for (const Tetrahedron& cell : tetrahedra)
    {
        for (int i = 0; i < 3; ++i)
            if (cell.indices[i] < 0 || cell.indices[i] >= probes)
                return false;
        if (cell.indices[3] >= probes)
            return false;
        for (int neighbor : cell.neighbors)
            if (neighbor < -1 || neighbor >= cells)
                return false;
    }
    return true;
}

void LightProbes::CheckConsistency()
{
    Super::CheckConsistency();
    if (IsValid())
        return;
    LogMessage(
        "Light probes asset is corrupt (probe, cell or coefficient counts do not match); it has no cells.", 0,
        "", __LINE__, 1, GetInstanceID());
    // Without cells every query takes its empty path and no bad index is followed. Padding or
    // cutting the coefficients to the probe count then makes IsValid true again.
    tetrahedra.clear();
    if (bakedCoefficients.size() != bakedPositions.size())
    {
        LightProbeCoefficients zero;
        std::memset(zero.sh, 0, sizeof(zero.sh));
        bakedCoefficients.resize(bakedPositions.size(), zero);
    }
}

void LightProbes::GetBarycentric(const Vector3f& p, int cellIndex, float* w, float& t) const
{
    const Tetrahedron& cell = tetrahedra[size_t(cellIndex)];
    const Matrix3x4f& m = cell.matrix;
    if (cell.indices[3] >= 0)
    {
        // The matrix turns the offset from vertex 3 into the first three weights; the fourth is
        // what is missing to a sum of 1. t is left untouched for an inner cell, so callers
        // initialise it.
        const Vector3f v = p - bakedPositions[size_t(cell.indices[3])];
        for (int i = 0; i < 3; ++i)
            w[i] = m.Get(i, 0) * v.x + m.Get(i, 1) * v.y + m.Get(i, 2) * v.z;
        w[3] = 1.0F - w[0] - w[1] - w[2];
        return;
    }
    const Vector3f a = bakedPositions[size_t(cell.indices[0])];
    const Vector3f b = bakedPositions[size_t(cell.indices[1])];
    const Vector3f c = bakedPositions[size_t(cell.indices[2])];
    // The sign tells on which side of the hull triangle the point lies. On the negative side only
    // w[3] is negative, which sends FindCell through neighbour 3.
    const float s = Dot(Cross(b - a, c - a), p - a);
    t = s;
    if (s < 0.0F)
    {
        w[0] = w[1] = w[2] = 0.0F;
        w[3] = -1.0F;
        return;
    }
    float coefficient[3];
    // The coefficients are linear in the position. Their root t is how far the triangle's corners
    // must move along their hull rays for its plane to pass through the point.
    for (int i = 0; i < 3; ++i)
        coefficient[i] = m.Get(i, 0) * p.x + m.Get(i, 1) * p.y + m.Get(i, 2) * p.z + m.Get(i, 3);
    const float A = coefficient[0], B = coefficient[1], C = coefficient[2];
    if (cell.indices[3] == -1)
        t = float(CubicRoot(A, B, C));
    else if (std::fabs(A) >= 0.00001F)
    {
        // A negative discriminant falls back to t = 0. When A is nearly zero the equation is
        // linear: B = 2, C = -4 gives t = 2.
        const float d = B * B - 4.0F * A * C;
        t = d < 0.0F ? 0.0F : (-B + std::sqrt(d)) / (2.0F * A);
    }
    else
        t = std::fabs(B) > 0.00001F ? -C / B : 0.0F;
    const Vector3f a2 = a + hullRays[size_t(cell.indices[0])] * t;
    const Vector3f b2 = b + hullRays[size_t(cell.indices[1])] * t;
    const Vector3f c2 = c + hullRays[size_t(cell.indices[2])] * t;
    const Vector3f n = Cross(b2 - a2, c2 - a2);
    // Drop the axis of the largest normal component and solve in the remaining plane.
    int u = 1, v = 2;
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az)
        u = 0, v = 2;
    else if (az >= ax && az >= ay)
        u = 0, v = 1;
    const float e1u = b2[u] - a2[u], e1v = b2[v] - a2[v];
    const float e2u = c2[u] - a2[u], e2v = c2[v] - a2[v];
    const float pu = p[u] - a2[u], pv = p[v] - a2[v];
    // Cramer's rule on the two kept axes. Edges (2,0) and (0,2) with offset (0.5,1) give det 4,
    // w[1] = 0.25, w[2] = 0.5 and w[0] = 0.25. A collapsed triangle gives all the weight to the
    // first corner.
    const float det = e1u * e2v - e2u * e1v;
    w[1] = det != 0.0F ? (pu * e2v - e2u * pv) / det : 0.0F;
    w[2] = det != 0.0F ? (e1u * pv - pu * e1v) / det : 0.0F;
    w[0] = 1.0F - w[1] - w[2];
    w[3] = 0.0F;
}

void LightProbes::FindCell(const Vector3f& p, int& index, float* w, int& steps) const
{
    const int n = int(tetrahedra.size());
    if (index < 0 || index >= n)
        index = 0;
    steps = 0;
    if (n == 0)
        return;
    int previous = -1, beforePrevious = -1;
    float t = 0.0F;
    // The step limit bounds the walk. When it is what ends the loop, the weights still belong to
    // the cell before index.
    while (steps < n)
    {
        GetBarycentric(p, index, w, t);
        if (w[0] >= 0.0F && w[1] >= 0.0F && w[2] >= 0.0F && w[3] >= 0.0F)
            break;
        // Returning to the cell of two steps ago, as in 4, 7, 4, means the walk is bouncing across
        // one face, so it stops.
        if (index == beforePrevious)
            break;
        int next;
        // The smallest weight names the face to cross: (0.6, -0.3, 0.9, -0.2) leads to neighbour
        // 1.
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            next = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            next = 1;
        else if (w[2] < w[3])
            next = 2;
        else
            next = 3;
        const int neighbor = tetrahedra[size_t(index)].neighbors[next];
        // A cell on the open side (no neighbour) ends the walk there.
        if (neighbor < 0 || neighbor >= n)
            break;
        beforePrevious = previous;
        previous = index;
        index = neighbor;
        ++steps;
    }
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out,
                                            int& index, float* weights, float& t) const
{
    std::memset(out, 0, sizeof(float) * kLightProbeCoefficientCount);
    const int n = int(tetrahedra.size());
    if (n == 0)
    {
        index = -1;
        std::memset(weights, 0, sizeof(float) * 4);
        return;
    }
    if ((index < 0 || index >= n) && renderer != nullptr)
        index = renderer->GetLightProbeSearchHint();
    int steps = 0;
    t = 0.0F;
    FindCell(position, index, weights, steps);
    if (index < 0 || index >= n)
        return;
    if (renderer != nullptr)
        renderer->GetLightProbeSearchHint() = index;
    const Tetrahedron& cell = tetrahedra[size_t(index)];
    float tOut = 0.0F;
    // Computed again for the final index, since FindCell may have moved on after its last weights.
    GetBarycentric(position, index, weights, tOut);
    t = tOut;
    // An outer cell has no fourth probe, and its negative index must not reach the coefficient
    // table.
    const int probes = cell.indices[3] >= 0 ? 4 : 3;
    for (int i = 0; i < probes; ++i)
    {
        const float* sh = bakedCoefficients[size_t(cell.indices[i])].sh;
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            out[j] += weights[i] * sh[j];
    }
}

void LightProbes::SetCoefficients(const float* values, int count)
{
    const int probes = int(bakedPositions.size());
    // count is in floats, not probes: two probes need 54. On a mismatch or null the old
    // coefficients stay.
    if (values == nullptr || count != kLightProbeCoefficientCount * probes)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Number of coefficient sets (%i) has to be equal to current light probe count (%i).",
                      count / kLightProbeCoefficientCount, probes);
        LogMessage(message, 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    bakedCoefficients.resize(size_t(probes));
    for (int i = 0; i < probes; ++i)
        std::memcpy(bakedCoefficients[size_t(i)].sh, values + i * kLightProbeCoefficientCount,
                    sizeof(float) * kLightProbeCoefficientCount);
}
