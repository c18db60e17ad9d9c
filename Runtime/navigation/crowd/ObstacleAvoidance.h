#pragma once
// Velocity selection around neighbours (moving circles) and walls (segments): candidates on a
// ring pattern around the biased desired velocity are scored by closeness to the desired and
// current velocities, a side preference and the time to the first impact. One query per worker.
#include <cstdint>

struct dtAvoidanceParams
{
    float velocityBias = 0.7F;
    float desiredVelocityWeight = 0.2F;
    float currentVelocityWeight = 0.1F;
    float sideWeight = 0.8F;
    float impactTimeWeight = 1.0F;
    float timeHorizon = 2.0F;
    uint8_t sectorCount = 7;
    uint8_t ringCount = 3;
    uint8_t refineDepth = 3;
};

class dtAvoidanceQuery
{
public:
    static const int MaxCircles = 8;
    static const int MaxSegments = 8;

    void resetAvoidance()
    {
        m_CircleCount = 0;
        m_SegmentCount = 0;
    }
    void addAvoidCircle(const float* position, float radius, float weight, const float* velocity,
                        const float* desiredVelocity);
    void addAvoidSegment(const float* start, const float* end);
    // Returns the number of scored candidates.
    int sampleVelocity(const float* position, float radius, float vmax, const float* velocity,
                       const float* desiredVelocity, float* newVelocity, const dtAvoidanceParams& params);

    int circleCount() const { return m_CircleCount; }
    int segmentCount() const { return m_SegmentCount; }
    // The penalty of one candidate, after sampleVelocity prepared the obstacles.
    float scoreVelocity(const float* v, const float* position, float radius, const float* velocity,
                        const float* desiredVelocity) const;
    void prepareAvoidance(const float* position, const float* desiredVelocity, float vmax,
                          const dtAvoidanceParams& params);

private:
    struct Circle
    {
        float position[3];
        float velocity[3];
        float radius;
        float weight;
        float desiredVelocity[3];
        float dp[3];
        float np[3];
    };
    struct Segment
    {
        float start[3];
        float end[3];
        uint8_t touching;
    };

    dtAvoidanceParams m_Params;
    float m_InvHorizon = 0.0F;
    float m_InvVmax = 0.0F;
    Circle m_Circles[MaxCircles];
    Segment m_Segments[MaxSegments];
    int m_CircleCount = 0;
    int m_SegmentCount = 0;
};
