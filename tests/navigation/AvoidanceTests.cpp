// The obstacle avoidance sampler: its shortcuts, the penalty terms and the chosen velocity.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/navigation/crowd/ObstacleAvoidance.h"

namespace
{
const float kZero[3] = {0, 0, 0};
const float kAhead[3] = {1, 0, 0};

std::vector<float> V(const float* p)
{
    return std::vector<float>(p, p + 3);
}
} // namespace

TEST(Avoidance, NothingToAvoidOrNoSpeed)
{
    dtAvoidanceQuery query;
    dtAvoidanceParams params;
    float out[3] = {9, 9, 9};
    const float desired[3] = {0.3F, 0, -0.4F};
    EXPECT_EQ(0, query.sampleVelocity(kZero, 0.5F, 1, kZero, desired, out, params));
    EXPECT_EQ(V(desired), V(out));

    const float far[3] = {5, 0, 0};
    query.addAvoidCircle(far, 0.5F, 0.5F, kZero, kZero);
    EXPECT_EQ(0, query.sampleVelocity(kZero, 0.5F, 0.000001F, kZero, desired, out, params));
    EXPECT_EQ(V(kZero), V(out));

    // No refinement: the biased desired velocity.
    params.refineDepth = 0;
    EXPECT_EQ(0, query.sampleVelocity(kZero, 0.5F, 1, kZero, kAhead, out, params));
    EXPECT_EQ((std::vector<float>{0.7F, 0, 0}), V(out));

    // Capacity: a ninth circle or segment is ignored.
    for (int i = 0; i < 9; ++i)
    {
        query.addAvoidCircle(far, 0.5F, 0.5F, kZero, kZero);
        query.addAvoidSegment(far, kZero);
    }
    EXPECT_EQ(8, query.circleCount());
    EXPECT_EQ(8, query.segmentCount());
    query.resetAvoidance();
    EXPECT_EQ(0, query.circleCount());
}

TEST(Avoidance, PenaltyTerms)
{
    dtAvoidanceParams params;
    // Overlapping, standing still, fully weighted: the impact time is half the time to get out.
    {
        dtAvoidanceQuery query;
        const float at[3] = {0.5F, 0, 0};
        query.addAvoidCircle(at, 0.5F, 1.0F, kZero, kZero);
        query.prepareAvoidance(kZero, kAhead, 1, params);
        EXPECT_FLOAT_EQ(1.0F / (0.25F * 0.5F + 0.1F),
                        query.scoreVelocity(kAhead, kZero, 0.5F, kAhead, kAhead));
    }
    // Weight 1: the neighbour's own velocity is taken off; moving with it never meets it.
    // Weight 0: it counts as standing, and the same candidate runs into it.
    {
        const float at[3] = {2, 0, 0};
        dtAvoidanceQuery follow;
        follow.addAvoidCircle(at, 0.5F, 1.0F, kAhead, kAhead);
        follow.prepareAvoidance(kZero, kAhead, 1, params);
        dtAvoidanceQuery standing;
        standing.addAvoidCircle(at, 0.5F, 0.0F, kAhead, kAhead);
        standing.prepareAvoidance(kZero, kAhead, 1, params);
        // Current-velocity term 0.1 in both; the standing one is met after 1 s.
        EXPECT_FLOAT_EQ(0.1F + 1.0F / (2.0F * 0.5F + 0.1F),
                        follow.scoreVelocity(kAhead, kZero, 0.5F, kZero, kAhead));
        EXPECT_FLOAT_EQ(0.1F + 1.0F / (1.0F * 0.5F + 0.1F),
                        standing.scoreVelocity(kAhead, kZero, 0.5F, kZero, kAhead));
    }
    // A touching wall along x: moving off it costs nothing, moving into it gives impact time 0.
    {
        dtAvoidanceQuery query;
        const float a[3] = {-1, 0, 0};
        const float b[3] = {1, 0, 0};
        query.addAvoidSegment(a, b);
        query.prepareAvoidance(kZero, kZero, 1, params);
        const float away[3] = {0, 0, -1};
        const float into[3] = {0, 0, 1};
        EXPECT_FLOAT_EQ(0.3F + 1.0F / 1.1F, query.scoreVelocity(away, kZero, 0.5F, kZero, kZero));
        EXPECT_FLOAT_EQ(0.3F + 10.0F, query.scoreVelocity(into, kZero, 0.5F, kZero, kZero));
    }
    // A wall ahead at distance 1: impact time 2 x 1, cut to the horizon.
    {
        dtAvoidanceQuery query;
        const float a[3] = {1, 0, -1};
        const float b[3] = {1, 0, 1};
        query.addAvoidSegment(a, b);
        query.prepareAvoidance(kZero, kAhead, 1, params);
        const float slow[3] = {0.5F, 0, 0};
        EXPECT_FLOAT_EQ(0.2F * 0.5F + 0.1F * 0.5F + 1.0F / (2.0F * 0.5F + 0.1F),
                        query.scoreVelocity(slow, kZero, 0.5F, kZero, kAhead));
    }
}

TEST(Avoidance, PassWithEveryCandidateTooFastRecentresOnZero)
{
    // The biased centre (7, 0) is far beyond vmax 1: the first pass scores nothing, the next two
    // sample around (0, 0) with spreads 0.15 and 0.075, all 22 candidates each.
    dtAvoidanceQuery query;
    dtAvoidanceParams params;
    const float far[3] = {50, 0, 50};
    query.addAvoidCircle(far, 0.5F, 0.5F, kZero, kZero);
    const float desired[3] = {10, 0, 0};
    float out[3];
    EXPECT_EQ(44, query.sampleVelocity(kZero, 0.5F, 1, kZero, desired, out, params));
    EXPECT_LE(std::sqrt(out[0] * out[0] + out[2] * out[2]), 0.15F + 0.075F + 0.0001F);
    EXPECT_GT(out[0], 0.0F);
}

TEST(Avoidance, OncomingNeighbourIsPassedOnItsFarSide)
{
    dtAvoidanceParams params;
    const float at[3] = {2, 0, 0.3F};
    const float towards[3] = {-1, 0, 0};
    float first[3];
    int firstCount = 0;
    for (int run = 0; run < 2; ++run)
    {
        dtAvoidanceQuery query;
        query.addAvoidCircle(at, 0.5F, 0.5F, towards, towards);
        float out[3];
        const int count = query.sampleVelocity(kZero, 0.5F, 1, kAhead, kAhead, out, params);
        EXPECT_GT(count, 0);
        EXPECT_LE(count, 3 * 22);
        EXPECT_LT(out[2], -0.05F) << out[0] << " " << out[2];
        EXPECT_LE(out[0] * out[0] + out[2] * out[2], 1.001F * 1.001F);
        if (run == 0)
        {
            firstCount = count;
            first[0] = out[0];
            first[1] = out[1];
            first[2] = out[2];
        }
        else
        {
            EXPECT_EQ(firstCount, count);
            EXPECT_EQ(V(first), V(out));
        }
    }
}
