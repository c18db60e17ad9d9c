#pragma once
// MinMaxCurve and MinMaxGradient: the animated values and colours of the particle modules, with
// the polynomial forms that make per-particle evaluation cheap and let the modules integrate a
// curve over a particle's life in closed form.
#include <cstdint>
#include <utility>

#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Gradient.h"

// Roots of a·x³ + b·x² + c·x + d; returns how many were written (not sorted, not deduplicated).
int SolveCubic(float a, float b, float c, float d, float roots[3]);

inline void ExpandRange(std::pair<float, float>& range, float value)
{
    if (value < range.first)
        range.first = value;
    if (value > range.second)
        range.second = value;
}

// The curve's own Hermite cubic of keys i and j in local time x = t - t_i: {a, b, c, d}.
void ComputeSegmentCubic(const AnimationCurve& curve, int i, int j, float out[4]);
// Expands the range by every value the curve takes between its first and last key.
void GetValueRange(std::pair<float, float>& range, const AnimationCurve& curve);

// Two cubics: P0(t) up to splitTime, P1(t - splitTime) after it.
struct TwoSegmentPolynomial
{
    float a0 = 0, b0 = 0, c0 = 0, d0 = 0;
    float a1 = 0, b1 = 0, c1 = 0, d1 = 0;
    float splitTime = 1.0f;
    float velocityValue = 0; // written by DoubleIntegrate only

    static bool IsRepresentable(const AnimationCurve& curve);
    bool Build(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const
    {
        if (t <= splitTime)
            return ((a0 * t + b0) * t + c0) * t + d0;
        const float x = t - splitTime;
        return ((a1 * x + b1) * x + c1) * x + d1;
    }
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    std::pair<float, float> FindIntegratedRange() const;
    std::pair<float, float> FindDoubleIntegratedRange() const;
};

struct TwoSegmentPolynomialPair
{
    TwoSegmentPolynomial max, min;
    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    std::pair<float, float> FindIntegratedRange() const;
    std::pair<float, float> FindDoubleIntegratedRange() const;
};

// Up to eight cubics with integration caches, built on the stack for curves without
// two-segment forms.
struct SegmentedPolynomial
{
    enum
    {
        kMaxSegments = 8
    };
    float segments[kMaxSegments][4];
    float integrationCache[kMaxSegments];
    float doubleIntegrationCache[kMaxSegments];
    float segmentEnd[kMaxSegments];
    int segmentCount;

    static bool IsRepresentable(const AnimationCurve& curve);
    // The caller checks IsRepresentable first; a longer curve is cut at eight segments.
    void Build(const AnimationCurve& curve, float scale);
    void ComputeIntegrationCache();
    void ComputeDoubleIntegrationCache();
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    std::pair<float, float> FindIntegratedRange() const;
    std::pair<float, float> FindDoubleIntegratedRange() const;

private:
    int FindSegment(float t, float& x) const;
};

struct SegmentedPolynomialPair
{
    SegmentedPolynomial max, min;
    void Build(const AnimationCurve& maxCurve, const AnimationCurve& minCurve, float scalar,
               int16_t minMaxState);
    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    std::pair<float, float> FindIntegratedRange() const;
    std::pair<float, float> FindDoubleIntegratedRange() const;
};

enum MinMaxCurveState
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3
};

class MinMaxCurve
{
public:
    MinMaxCurve();

    float Evaluate(float t, float r) const;
    // The module loops' form of the value: state 3 without forms follows the upper curve.
    float EvaluateForLoop(float t, float r) const;

    float GetScalar() const { return scalar; }
    // Rebuilds the forms: the scalar is baked into them.
    void SetScalar(float value);
    int16_t GetState() const { return minMaxState; }
    void SetState(int16_t state)
    {
        minMaxState = state;
        BuildPolynomialForms();
    }
    bool BuildPolynomialForms();
    bool HasPolynomialForms() const { return hasPolynomialForms; }
    bool SupportsSegmentedForm() const;

    std::pair<float, float> GetRange() const;
    std::pair<float, float> GetIntegratedRange() const;
    std::pair<float, float> GetDoubleIntegratedRange() const;

    // Curves are normalized over 0..1; change them through these and call BuildPolynomialForms.
    AnimationCurve& GetMaxCurve() { return maxCurve; }
    AnimationCurve& GetMinCurve() { return minCurve; }
    const AnimationCurve& GetMaxCurve() const { return maxCurve; }
    const AnimationCurve& GetMinCurve() const { return minCurve; }
    const TwoSegmentPolynomialPair& GetPolynomials() const { return polynomials; }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            BuildPolynomialForms();
    }

private:
    TwoSegmentPolynomialPair polynomials; // maxForm first
    float scalar;
    int16_t minMaxState;
    bool hasPolynomialForms;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};

// Per channel a + floor((b - a) * f / 256), f in 0..256.
ColorRGBAByte Lerp8(ColorRGBAByte a, ColorRGBAByte b, uint32_t f);

struct MinMaxGradient
{
    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBAByte minColor{255, 255, 255, 255};
    ColorRGBAByte maxColor{255, 255, 255, 255};
    int16_t minMaxState = 0;

    ColorRGBAByte Evaluate(float t, uint32_t randomByte) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
};
