using VeltoEngine;

// Ease functions: s is the start, e the end, t the progress (not clamped unless said), d = e - s.
// Constants that take part in arithmetic are static fields, so that the compiler folds nothing in
// single precision.
public partial class TweenEngine
{
    private static readonly float HalfPi = 1.5707964F;
    private static readonly float Pi = 3.1415927F;
    private static readonly float TwoPi = 6.2831855F;
    private static readonly float BackOvershoot = 1.70158F;
    private static readonly float ElasticPeriod = 0.3F;

    public static float EaseLinear(float start, float end, float t)
    {
        return Mathf.Lerp(start, end, t);
    }

    public static float EaseQuadIn(float start, float end, float t)
    {
        return EaseQuadInDelta(start, end - start, t);
    }

    public static float EaseQuadOut(float start, float end, float t)
    {
        return EaseQuadOutDelta(start, end - start, t);
    }

    public static float EaseQuadInOut(float start, float end, float t)
    {
        return EaseQuadInOutDelta(start, end - start, t);
    }

    public static float EaseQuadInDelta(float start, float diff, float t)
    {
        return diff * t * t + start;
    }

    public static float EaseQuadOutDelta(float start, float diff, float t)
    {
        return -diff * t * (t - 2F) + start;
    }

    public static float EaseQuadInOutDelta(float start, float diff, float t)
    {
        float u = t / 0.5F;
        if (u < 1F)
            return diff / 2F * u * u + start;
        float v = u - 1F;
        return -diff / 2F * (v * (v - 2F) - 1F) + start;
    }

    public static float EaseCubicIn(float start, float end, float t)
    {
        float d = end - start;
        return d * t * t * t + start;
    }

    public static float EaseCubicOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t - 1F;
        return d * (u * u * u + 1F) + start;
    }

    public static float EaseCubicInOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t / 0.5F;
        if (u < 1F)
            return d / 2F * u * u * u + start;
        float v = u - 2F;
        return d / 2F * (v * v * v + 2F) + start;
    }

    public static float EaseQuartIn(float start, float end, float t)
    {
        float d = end - start;
        return d * t * t * t * t + start;
    }

    public static float EaseQuartOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t - 1F;
        return -d * (u * u * u * u - 1F) + start;
    }

    public static float EaseQuartInOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t / 0.5F;
        if (u < 1F)
            return d / 2F * u * u * u * u + start;
        float v = u - 2F;
        return -d / 2F * (v * v * v * v - 2F) + start;
    }

    public static float EaseQuintIn(float start, float end, float t)
    {
        float d = end - start;
        return d * t * t * t * t * t + start;
    }

    public static float EaseQuintOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t - 1F;
        return d * (u * u * u * u * u + 1F) + start;
    }

    public static float EaseQuintInOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t / 0.5F;
        if (u < 1F)
            return d / 2F * u * u * u * u * u + start;
        float v = u - 2F;
        return d / 2F * (v * v * v * v * v + 2F) + start;
    }

    public static float EaseSineIn(float start, float end, float t)
    {
        float d = end - start;
        return -d * Mathf.Cos(t * HalfPi) + d + start;
    }

    public static float EaseSineOut(float start, float end, float t)
    {
        float d = end - start;
        return d * Mathf.Sin(t * HalfPi) + start;
    }

    public static float EaseSineInOut(float start, float end, float t)
    {
        float d = end - start;
        return -d / 2F * (Mathf.Cos(Pi * t) - 1F) + start;
    }

    public static float EaseExpoIn(float start, float end, float t)
    {
        float d = end - start;
        return d * Mathf.Pow(2F, 10F * (t - 1F)) + start;
    }

    public static float EaseExpoOut(float start, float end, float t)
    {
        float d = end - start;
        return d * (1F - Mathf.Pow(2F, -10F * t)) + start;
    }

    public static float EaseExpoInOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t / 0.5F;
        if (u < 1F)
            return d / 2F * Mathf.Pow(2F, 10F * (u - 1F)) + start;
        float v = u - 1F;
        return d / 2F * (2F - Mathf.Pow(2F, -10F * v)) + start;
    }

    public static float EaseCircIn(float start, float end, float t)
    {
        float d = end - start;
        return -d * (Mathf.Sqrt(1F - t * t) - 1F) + start;
    }

    public static float EaseCircOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t - 1F;
        return d * Mathf.Sqrt(1F - u * u) + start;
    }

    public static float EaseCircInOut(float start, float end, float t)
    {
        float d = end - start;
        float u = t / 0.5F;
        if (u < 1F)
            return -d / 2F * (Mathf.Sqrt(1F - u * u) - 1F) + start;
        float v = u - 2F;
        return d / 2F * (Mathf.Sqrt(1F - v * v) + 1F) + start;
    }

    public static float EaseBounceOut(float start, float end, float t)
    {
        float d = end - start;
        if (t < 0.36363637F)
            return d * 7.5625F * t * t + start;
        if (t < 0.72727275F)
        {
            float u = t - 0.54545456F;
            return d * (7.5625F * u * u + 0.75F) + start;
        }
        if (t < 0.90909094F)
        {
            float u = t - 0.8181818F;
            return d * (7.5625F * u * u + 0.9375F) + start;
        }
        float w = t - 0.95454544F;
        return d * (7.5625F * w * w + 0.984375F) + start;
    }

    public static float EaseBounceIn(float start, float end, float t)
    {
        float d = end - start;
        return d - EaseBounceOut(0F, d, 1F - t) + start;
    }

    public static float EaseBounceInOut(float start, float end, float t)
    {
        float d = end - start;
        if (t < 0.5F)
            return EaseBounceIn(0F, d, t * 2F) * 0.5F + start;
        return EaseBounceOut(0F, d, t * 2F - 1F) * 0.5F + d * 0.5F + start;
    }

    public static float EaseBackIn(float start, float end, float t)
    {
        float d = end - start;
        float k = BackOvershoot;
        return d * t * t * ((k + 1F) * t - k) + start;
    }

    public static float EaseBackOut(float start, float end, float t)
    {
        float d = end - start;
        float k = BackOvershoot;
        float u = t - 1F;
        return d * (u * u * ((k + 1F) * u + k) + 1F) + start;
    }

    public static float EaseBackInOut(float start, float end, float t)
    {
        float d = end - start;
        float k = BackOvershoot * 1.525F;
        float u = t / 0.5F;
        if (u < 1F)
            return d / 2F * (u * u * ((k + 1F) * u - k)) + start;
        float v = u - 2F;
        return d / 2F * (v * v * ((k + 1F) * v + k) + 2F) + start;
    }

    public static float EaseElasticIn(float start, float end, float t)
    {
        float d = end - start;
        float p = ElasticPeriod;
        float shift = p / 4F;
        if (t == 0F)
            return start;
        if (t == 1F)
            return start + d;
        float u = t - 1F;
        return -(d * Mathf.Pow(2F, 10F * u) * Mathf.Sin((u - shift) * TwoPi / p)) + start;
    }

    public static float EaseElasticOut(float start, float end, float t)
    {
        float d = end - start;
        float p = ElasticPeriod;
        float shift = p / 4F;
        if (t == 0F)
            return start;
        if (t == 1F)
            return start + d;
        return d * Mathf.Pow(2F, -10F * t) * Mathf.Sin((t - shift) * TwoPi / p) + d + start;
    }

    public static float EaseElasticInOut(float start, float end, float t)
    {
        float d = end - start;
        float p = ElasticPeriod;
        float shift = p / 4F;
        if (t == 0F)
            return start;
        float u = t / 0.5F;
        if (u == 2F)
            return start + d;
        float v = u - 1F;
        if (u < 1F)
            return -0.5F * (d * Mathf.Pow(2F, 10F * v) * Mathf.Sin((v - shift) * TwoPi / p)) + start;
        return d * Mathf.Pow(2F, -10F * v) * Mathf.Sin((v - shift) * TwoPi / p) * 0.5F + d + start;
    }

    // Overshoots the end and settles on it at t = 1.
    public static float EaseSpringSettle(float start, float end, float t)
    {
        float v = Mathf.Clamp01(t);
        v = (Mathf.Sin(v * Pi * (0.2F + 2.5F * v * v * v)) * Mathf.Pow(1F - v, 2.2F) + v) * (1F + 1.2F * (1F - v));
        return start + (end - start) * v;
    }

    // Degrees along the shorter arc; the result is not wrapped into [0, 360).
    public static float EaseAngle(float start, float end, float t)
    {
        float d = end - start;
        if (d < -180F)
            return start + (360F - start + end) * t;
        if (d > 180F)
            return start - (360F - end + start) * t;
        return start + d * t;
    }

    public static float EvaluateCurve(TweenDescriptor d, float t)
    {
        return d.from.x + d.delta.x * d.customCurve.Evaluate(t);
    }

    public static Vector3 EvaluateCurveVector(TweenDescriptor d, float t)
    {
        return new Vector3(d.from.x + d.delta.x * d.customCurve.Evaluate(t),
                           d.from.y + d.delta.y * d.customCurve.Evaluate(t),
                           d.from.z + d.delta.z * d.customCurve.Evaluate(t));
    }

    // Of to, to - 360 and to + 360 the one closest to from; ties go to the later candidate.
    public static float NearestEquivalentAngle(float from, float to)
    {
        float same = to;
        float below = 0F - (360F - to);
        float above = 360F + to;
        float distSame = Mathf.Abs(same - from);
        float distBelow = Mathf.Abs(below - from);
        float distAbove = Mathf.Abs(above - from);
        if (distSame < distBelow && distSame < distAbove)
            return same;
        return distBelow < distAbove ? below : above;
    }

    private static float EasedValue(TweenDescriptor d, float r)
    {
        if (d.customCurve != null)
            return EvaluateCurve(d, r);
        if (d.ease == TweenEase.SingleWave || d.ease == TweenEase.DecayingWave)
        {
            // The given end is an amplitude added to the start.
            d.customCurve = d.ease == TweenEase.SingleWave ? SingleWaveCurve : DecayingWaveCurve;
            d.to.x = d.from.x + d.to.x;
            d.delta.x = d.to.x - d.from.x;
            return EvaluateCurve(d, r);
        }
        return EaseByType(d.ease, d.from.x, d.to.x, d.delta.x, r);
    }

    private static Vector3 EasedVector(TweenDescriptor d, float r)
    {
        if (d.customCurve != null)
            return EvaluateCurveVector(d, r);
        if (d.ease == TweenEase.SingleWave || d.ease == TweenEase.DecayingWave)
        {
            d.customCurve = d.ease == TweenEase.SingleWave ? SingleWaveCurve : DecayingWaveCurve;
            d.to = d.from + d.to;
            d.delta = d.to - d.from;
            if (d.kind == TweenKind.Rotate || d.kind == TweenKind.RotateLocal)
                d.to = NearestEquivalentAngles(d.from, d.to);
            return EvaluateCurveVector(d, r);
        }
        return new Vector3(EaseByType(d.ease, d.from.x, d.to.x, d.delta.x, r),
                           EaseByType(d.ease, d.from.y, d.to.y, d.delta.y, r),
                           EaseByType(d.ease, d.from.z, d.to.z, d.delta.z, r));
    }

    private static float EaseByType(TweenEase ease, float from, float to, float delta, float r)
    {
        switch (ease)
        {
            case TweenEase.QuadOut: return EaseQuadOutDelta(from, delta, r);
            case TweenEase.QuadIn: return EaseQuadInDelta(from, delta, r);
            case TweenEase.QuadInOut: return EaseQuadInOutDelta(from, delta, r);
            case TweenEase.CubicIn: return EaseCubicIn(from, to, r);
            case TweenEase.CubicOut: return EaseCubicOut(from, to, r);
            case TweenEase.CubicInOut: return EaseCubicInOut(from, to, r);
            case TweenEase.QuartIn: return EaseQuartIn(from, to, r);
            case TweenEase.QuartOut: return EaseQuartOut(from, to, r);
            case TweenEase.QuartInOut: return EaseQuartInOut(from, to, r);
            case TweenEase.QuintIn: return EaseQuintIn(from, to, r);
            case TweenEase.QuintOut: return EaseQuintOut(from, to, r);
            case TweenEase.QuintInOut: return EaseQuintInOut(from, to, r);
            case TweenEase.SineIn: return EaseSineIn(from, to, r);
            case TweenEase.SineOut: return EaseSineOut(from, to, r);
            case TweenEase.SineInOut: return EaseSineInOut(from, to, r);
            case TweenEase.ExpoIn: return EaseExpoIn(from, to, r);
            case TweenEase.ExpoOut: return EaseExpoOut(from, to, r);
            case TweenEase.ExpoInOut: return EaseExpoInOut(from, to, r);
            case TweenEase.CircIn: return EaseCircIn(from, to, r);
            case TweenEase.CircOut: return EaseCircOut(from, to, r);
            case TweenEase.CircInOut: return EaseCircInOut(from, to, r);
            case TweenEase.BounceIn: return EaseBounceIn(from, to, r);
            case TweenEase.BounceOut: return EaseBounceOut(from, to, r);
            case TweenEase.BounceInOut: return EaseBounceInOut(from, to, r);
            case TweenEase.BackIn: return EaseBackIn(from, to, r);
            case TweenEase.BackOut: return EaseBackOut(from, to, r);
            case TweenEase.BackInOut: return EaseBackInOut(from, to, r);
            case TweenEase.ElasticIn: return EaseElasticIn(from, to, r);
            case TweenEase.ElasticOut: return EaseElasticOut(from, to, r);
            case TweenEase.ElasticInOut: return EaseElasticInOut(from, to, r);
            case TweenEase.SpringSettle: return EaseSpringSettle(from, to, r);
            default: return from + delta * r;
        }
    }
}
