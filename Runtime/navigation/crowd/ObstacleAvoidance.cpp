/*
 * Picks a velocity for one agent by trying candidates and keeping the one with the lowest penalty.
 * The caller resets the query, adds neighbours as circles and walls as segments, then calls
 * sampleVelocity. That prepares per-obstacle data once, lays out a ring pattern and scores it in
 * several passes, each centred on the last winner with half the spread. The obstacles and prepared
 * values are members, so one query serves one agent at a time.
 */
#include "Runtime/navigation/crowd/ObstacleAvoidance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/navigation/core/NavGeometry.h"

namespace
{
void copy3(float* dst, const float* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

float dot2(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}

float len2(float x, float z)
{
    return std::sqrt(x * x + z * z);
}
} // namespace

void dtAvoidanceQuery::addAvoidCircle(const float* position, float radius, float weight,
                                      const float* velocity, const float* desiredVelocity)
{
    // Obstacles past the limit are dropped silently, so the ones that matter most have to be added
    // first.
    if (m_CircleCount >= MaxCircles)
        return;
    Circle& c = m_Circles[m_CircleCount++];
    copy3(c.position, position);
    copy3(c.velocity, velocity);
    copy3(c.desiredVelocity, desiredVelocity);
    c.radius = radius;
    c.weight = weight;
}

void dtAvoidanceQuery::addAvoidSegment(const float* start, const float* end)
{
    if (m_SegmentCount >= MaxSegments)
        return;
    Segment& s = m_Segments[m_SegmentCount++];
    copy3(s.start, start);
    copy3(s.end, end);
    s.touching = 0;
}

// Fills in what scoreVelocity reads: dp, np, the touching flags, the parameters and two
// reciprocals. It has to run after the last obstacle is added, and both vmax and the time horizon
// must be above zero because they are divided by.
void dtAvoidanceQuery::prepareAvoidance(const float* position, const float* desiredVelocity, float vmax,
                                        const dtAvoidanceParams& params)
{
    for (int i = 0; i < m_CircleCount; ++i)
    {
        Circle& c = m_Circles[i];
        float* dp = c.dp;
        for (int k = 0; k < 3; ++k)
            dp[k] = c.position[k] - position[k];
        float d2 = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
        if (d2 < 0.00001F)
        {
            // Two agents on the same spot have no direction between them; an arbitrary x axis
            // keeps the square root from dividing by zero.
            dp[0] = 1.0F;
            d2 = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
        }
        const float inv = 1.0F / std::sqrt(d2);
        for (int k = 0; k < 3; ++k)
            dp[k] *= inv;
        const float dvx = c.desiredVelocity[0] - desiredVelocity[0];
        const float dvz = c.desiredVelocity[2] - desiredVelocity[2];
        c.np[1] = 0.0F;
        // np is perpendicular to dp on the ground, and moving along it is what the side term
        // penalises. Seen from the other agent, dp and the velocity difference both change sign,
        // so the test gives the same answer and np comes out opposite: the two swerve to opposite
        // sides. Head-on approaches give 0, which the 0.01 margin puts in the first branch for
        // both.
        if (dvx * dp[2] - dvz * dp[0] < 0.01F)
        {
            c.np[0] = -dp[2];
            c.np[2] = dp[0];
        }
        else
        {
            c.np[0] = dp[2];
            c.np[2] = -dp[0];
        }
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        Segment& s = m_Segments[i];
        float t = 0.0F;
        s.touching = distancePointSegmentSq2D(position, s.start, s.end, t) < 0.0001F ? 1 : 0;
    }
    m_Params = params;
    m_InvHorizon = 1.0F / params.timeHorizon;
    m_InvVmax = 1.0F / vmax;
}

float dtAvoidanceQuery::scoreVelocity(const float* v, const float* position, float radius,
                                      const float* velocity, const float* desiredVelocity) const
{
    float tmin = m_Params.timeHorizon;
    float side = 0.0F;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        float vab[3];
        // The neighbour's share of the avoiding is set by weight. At 1 the candidate is measured
        // against the neighbour's own velocity; at 0.5 against the mean of both current
        // velocities, which leaves half of the correction to the other agent.
        for (int k = 0; k < 3; ++k)
            vab[k] = v[k] - (velocity[k] + c.weight * (c.velocity[k] - velocity[k]));
        side +=
            std::min(std::max(std::min(0.5F * dot2(c.dp, vab) + 0.5F, 2.0F * dot2(c.np, vab)), 0.0F), 1.0F);

        float s[3];
        for (int k = 0; k < 3; ++k)
            s[k] = c.position[k] - position[k];
        const float r = radius + c.radius;
        const float a = dot2(vab, vab);
        if (a < 0.0001F)
            continue;
        // Solves for the times at which the centres are r apart. With a neighbour 5 ahead, r = 1
        // and a closing speed of 2: a = 4, b = 10, cc = 24, disc = 4, so contact starts at t0 =
        // (10 - 2) / 4 = 2 and ends at t1 = 3.
        const float cc = dot2(s, s) - r * r;
        const float b = dot2(vab, s);
        const float disc = b * b - a * cc;
        if (disc < 0.0F)
            continue;
        const float root = std::sqrt(disc);
        float t0 = (b - root) / a;
        const float t1 = (b + root) / a;
        // Already overlapping: half the time it takes to get out.
        if (t0 < 0.0F && t1 > 0.0F)
            t0 = -0.5F * t0;
        if (t0 >= 0.0F && t0 < tmin)
            tmin = t0;
    }
    // The mean keeps the side term between 0 and 1 however many neighbours there are.
    if (m_CircleCount > 0)
        side /= float(m_CircleCount);

    float ts = m_Params.timeHorizon;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const Segment& sg = m_Segments[i];
        const float ex = sg.end[0] - sg.start[0];
        const float ez = sg.end[2] - sg.start[2];
        if (sg.touching != 0)
        {
            // For an agent already at the wall the sign tells the side it is heading for, so the
            // start-to-end order of a segment matters. Leaving costs nothing; otherwise the impact
            // is immediate and no later segment can lower it.
            if (v[2] * ex - v[0] * ez < 0.0F)
                continue;
            ts = 0.0F;
            break;
        }
        const float den = v[2] * ex - v[0] * ez;
        if (std::fabs(den) < 1e-6F)
            continue;
        const float wx = position[0] - sg.start[0];
        const float wz = position[2] - sg.start[2];
        const float t = (ez * wx - ex * wz) / den;
        const float u = (v[2] * wx - v[0] * wz) / den;
        if (t < 0.0F || u < 0.0F || u > 1.0F)
            continue;
        ts = std::min(ts, t);
    }
    // Wall impacts count at twice their time, so a wall 0.4 seconds away weighs like a neighbour
    // 0.8 seconds away.
    tmin = std::min(tmin, 2.0F * ts);

    const float desired = len2(v[0] - desiredVelocity[0], v[2] - desiredVelocity[2]);
    const float current = len2(v[0] - velocity[0], v[2] - velocity[2]);
    // The 0.1 keeps the impact term finite: it runs from 10 times its weight at an immediate
    // impact down to about 0.91 times at the full horizon.
    return m_Params.desiredVelocityWeight * desired * m_InvVmax +
           m_Params.currentVelocityWeight * current * m_InvVmax + m_Params.sideWeight * side +
           m_Params.impactTimeWeight / (tmin * m_InvHorizon + 0.1F);
}

int dtAvoidanceQuery::sampleVelocity(const float* position, float radius, float vmax, const float* velocity,
                                     const float* desiredVelocity, float* newVelocity,
                                     const dtAvoidanceParams& params)
{
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        copy3(newVelocity, desiredVelocity);
        return 0;
    }
    newVelocity[0] = newVelocity[1] = newVelocity[2] = 0.0F;
    // This has to come before prepareAvoidance, which divides by vmax.
    if (vmax < 0.00001F)
        return 0;
    prepareAvoidance(position, desiredVelocity, vmax, params);

    const int kMaxPattern = 1 + 32 * 4;
    float pattern[kMaxPattern * 2];
    // The clamps match the size of the pattern buffer. The default 7 sectors and 3 rings give 22
    // candidates with the centre, at radii 1, 2/3 and 1/3; every second ring is turned by half a
    // sector to fill the gaps.
    const int nd = std::min(std::max(int(params.sectorCount), 1), 32);
    const int nr = std::min(std::max(int(params.ringCount), 1), 4);
    const int depth = params.refineDepth;
    const float base = std::atan2(desiredVelocity[2], desiredVelocity[0]);
    const float step = 6.28319F / float(nd);
    int np = 0;
    pattern[np * 2] = 0.0F;
    pattern[np * 2 + 1] = 0.0F;
    ++np;
    for (int j = 0; j < nr; ++j)
    {
        const float r = float(nr - j) / float(nr);
        float a = (j & 1) != 0 ? base + step * 0.5F : base;
        for (int i = 0; i < nd; ++i)
        {
            pattern[np * 2] = r * std::cos(a);
            pattern[np * 2 + 1] = r * std::sin(a);
            ++np;
            a += step;
        }
    }

    float centre[3] = {desiredVelocity[0] * params.velocityBias, 0.0F,
                       desiredVelocity[2] * params.velocityBias};
    // With a bias of 0.7 and a desired speed equal to a vmax of 3.5, the centre is at 2.45 and the
    // spread is 1.05, so the outer ring's first sample lands on the desired velocity itself. The
    // small slack in limit keeps rounding from rejecting it.
    float spread = vmax * (1.0F - params.velocityBias);
    if (depth == 0)
    {
        copy3(newVelocity, centre);
        return 0;
    }
    const float limit = (vmax + 0.001F) * (vmax + 0.001F);
    int scored = 0;
    for (int pass = 0; pass < depth; ++pass)
    {
        // If every candidate is faster than vmax, the pass ends at a standstill and the next one
        // searches around that.
        float best[3] = {0.0F, 0.0F, 0.0F};
        float bestPenalty = FLT_MAX;
        for (int i = 0; i < np; ++i)
        {
            const float v[3] = {centre[0] + pattern[i * 2] * spread, 0.0F,
                                centre[2] + pattern[i * 2 + 1] * spread};
            if (v[0] * v[0] + v[2] * v[2] > limit)
                continue;
            const float penalty = scoreVelocity(v, position, radius, velocity, desiredVelocity);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                copy3(best, v);
            }
        }
        copy3(centre, best);
        spread *= 0.5F;
    }
    newVelocity[0] = centre[0];
    newVelocity[1] = 0.0F;
    newVelocity[2] = centre[2];
    return scored;
}
