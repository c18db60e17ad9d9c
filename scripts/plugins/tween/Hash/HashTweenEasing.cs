using VeltoEngine;

// Ease kinds and their curves: b the start, c = end - start, t the progress, used unclamped except
// by Linear and Spring. Constants that take part in arithmetic are static fields, so that the
// compiler folds nothing in single precision.
public partial class HashTweenComponent
{
    public enum EaseKind
    {
        QuadraticIn = 0,
        QuadraticOut = 1,
        QuadraticInOut = 2,
        CubicIn = 3,
        CubicOut = 4,
        CubicInOut = 5,
        QuarticIn = 6,
        QuarticOut = 7,
        QuarticInOut = 8,
        QuinticIn = 9,
        QuinticOut = 10,
        QuinticInOut = 11,
        SineIn = 12,
        SineOut = 13,
        SineInOut = 14,
        ExponentialIn = 15,
        ExponentialOut = 16,
        ExponentialInOut = 17,
        CircularIn = 18,
        CircularOut = 19,
        CircularInOut = 20,
        Linear = 21,
        Spring = 22,
        BounceIn = 23,
        BounceOut = 24,
        BounceInOut = 25,
        BackIn = 26,
        BackOut = 27,
        BackInOut = 28,
        ElasticIn = 29,
        ElasticOut = 30,
        ElasticInOut = 31,
        Punch = 32,
    }

    public delegate float EaseCurve(float start, float end, float value);

    private static readonly float Pi = 3.1415927F;
    private static readonly float TwoPi = 6.2831855F;
    private static readonly float HalfPi = 1.5707964F;
    private static readonly float Two = 2F;
    private static readonly float BackOvershoot = 1.70158F;
    private static readonly float BackInOutFactor = 1.525F;
    private static readonly float ElasticPeriod = 0.3F;
    private static readonly float SpringPower = 2.2F;
    private static readonly float BounceStep1 = 1F / 2.75F;
    private static readonly float BounceStep2 = 2F / 2.75F;
    private static readonly float BounceStep3 = 2.5F / 2.75F;
    private static readonly float BounceCentre1 = 1.5F / 2.75F;
    private static readonly float BounceCentre2 = 2.25F / 2.75F;
    private static readonly float BounceCentre3 = 2.625F / 2.75F;

    // Indexed by ease kind 0 to 31.
    private static readonly EaseCurve[] s_Curves =
    {
        QuadraticIn, QuadraticOut, QuadraticInOut, CubicIn, CubicOut, CubicInOut, QuarticIn, QuarticOut,
        QuarticInOut, QuinticIn, QuinticOut, QuinticInOut, SineIn, SineOut, SineInOut, ExponentialIn,
        ExponentialOut, ExponentialInOut, CircularIn, CircularOut, CircularInOut, Linear, Spring, BounceIn,
        BounceOut, BounceInOut, BackIn, BackOut, BackInOut, ElasticIn, ElasticOut, ElasticInOut,
    };

    // Punch and numbers outside the curves keep the curve held before.
    public void SelectEaseCurve()
    {
        int index = (int)easeKind;
        if (index >= 0 && index < s_Curves.Length)
            easeFunction = s_Curves[index];
    }

    public static EaseCurve CurveOf(EaseKind ease)
    {
        int index = (int)ease;
        return index >= 0 && index < s_Curves.Length ? s_Curves[index] : null;
    }

    public static float QuadraticIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value + start;
    }

    public static float QuadraticOut(float start, float end, float value)
    {
        float c = end - start;
        return -c * value * (value - 2F) + start;
    }

    public static float QuadraticInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5F;
        if (u < 1F)
            return c / 2F * u * u + start;
        float v = u - 1F;
        return -c / 2F * (v * (v - 2F) - 1F) + start;
    }

    public static float CubicIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value * value + start;
    }

    public static float CubicOut(float start, float end, float value)
    {
        float c = end - start;
        float v = value - 1F;
        return c * (v * v * v + 1F) + start;
    }

    public static float CubicInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5F;
        if (u < 1F)
            return c / 2F * u * u * u + start;
        float v = u - 2F;
        return c / 2F * (v * v * v + 2F) + start;
    }

    public static float QuarticIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value * value * value + start;
    }

    public static float QuarticOut(float start, float end, float value)
    {
        float c = end - start;
        float v = value - 1F;
        return -c * (v * v * v * v - 1F) + start;
    }

    public static float QuarticInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5F;
        if (u < 1F)
            return c / 2F * u * u * u * u + start;
        float v = u - 2F;
        return -c / 2F * (v * v * v * v - 2F) + start;
    }

    public static float QuinticIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value * value * value * value + start;
    }

    public static float QuinticOut(float start, float end, float value)
    {
        float c = end - start;
        float v = value - 1F;
        return c * (v * v * v * v * v + 1F) + start;
    }

    public static float QuinticInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5F;
        if (u < 1F)
            return c / 2F * u * u * u * u * u + start;
        float v = u - 2F;
        return c / 2F * (v * v * v * v * v + 2F) + start;
    }

    public static float SineIn(float start, float end, float value)
    {
        float c = end - start;
        return -c * Mathf.Cos(value * HalfPi) + c + start;
    }

    public static float SineOut(float start, float end, float value)
    {
        float c = end - start;
        return c * Mathf.Sin(value * HalfPi) + start;
    }

    public static float SineInOut(float start, float end, float value)
    {
        float c = end - start;
        return -c / 2F * (Mathf.Cos(Pi * value) - 1F) + start;
    }

    public static float ExponentialIn(float start, float end, float value)
    {
        float c = end - start;
        return c * Mathf.Pow(Two, 10F * (value - 1F)) + start;
    }

    public static float ExponentialOut(float start, float end, float value)
    {
        float c = end - start;
        return c * (1F - Mathf.Pow(Two, -10F * value)) + start;
    }

    public static float ExponentialInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5F;
        if (u < 1F)
            return c / 2F * Mathf.Pow(Two, 10F * (u - 1F)) + start;
        float v = u - 1F;
        return c / 2F * (2F - Mathf.Pow(Two, -10F * v)) + start;
    }

    public static float CircularIn(float start, float end, float value)
    {
        float c = end - start;
        return -c * (Mathf.Sqrt(1F - value * value) - 1F) + start;
    }

    public static float CircularOut(float start, float end, float value)
    {
        float c = end - start;
        float v = value - 1F;
        return c * Mathf.Sqrt(1F - v * v) + start;
    }

    public static float CircularInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5F;
        if (u < 1F)
            return -c / 2F * (Mathf.Sqrt(1F - u * u) - 1F) + start;
        float v = u - 2F;
        return c / 2F * (Mathf.Sqrt(1F - v * v) + 1F) + start;
    }

    public static float Linear(float start, float end, float value)
    {
        return Mathf.Lerp(start, end, value);
    }

    public static float Spring(float start, float end, float value)
    {
        float c = end - start;
        float t = Mathf.Clamp01(value);
        float w = (Mathf.Sin(t * Pi * (0.2F + 2.5F * t * t * t)) * Mathf.Pow(1F - t, SpringPower) + t) * (1F + 1.2F * (1F - t));
        return start + c * w;
    }

    public static float BounceIn(float start, float end, float value)
    {
        float c = end - start;
        return c - BounceOut(0F, c, 1F - value) + start;
    }

    public static float BounceOut(float start, float end, float value)
    {
        float c = end - start;
        if (value < BounceStep1)
            return c * (7.5625F * value * value) + start;
        if (value < BounceStep2)
        {
            float v = value - BounceCentre1;
            return c * (7.5625F * v * v + 0.75F) + start;
        }
        if (value < BounceStep3)
        {
            float v = value - BounceCentre2;
            return c * (7.5625F * v * v + 0.9375F) + start;
        }
        float w = value - BounceCentre3;
        return c * (7.5625F * w * w + 0.984375F) + start;
    }

    public static float BounceInOut(float start, float end, float value)
    {
        float c = end - start;
        if (value < 0.5F)
            return BounceIn(0F, c, value * 2F) * 0.5F + start;
        return BounceOut(0F, c, value * 2F - 1F) * 0.5F + c * 0.5F + start;
    }

    public static float BackIn(float start, float end, float value)
    {
        float c = end - start;
        float s = BackOvershoot;
        return c * value * value * ((s + 1F) * value - s) + start;
    }

    public static float BackOut(float start, float end, float value)
    {
        float c = end - start;
        float s = BackOvershoot;
        float v = value - 1F;
        return c * (v * v * ((s + 1F) * v + s) + 1F) + start;
    }

    public static float BackInOut(float start, float end, float value)
    {
        float c = end - start;
        float s = BackOvershoot * BackInOutFactor;
        float u = value / 0.5F;
        if (u < 1F)
            return c / 2F * (u * u * ((s + 1F) * u - s)) + start;
        float v = u - 2F;
        return c / 2F * (v * v * ((s + 1F) * v + s) + 2F) + start;
    }

    public static float ElasticIn(float start, float end, float value)
    {
        float c = end - start;
        float p = ElasticPeriod;
        float s = p / 4F;
        if (value == 0F)
            return start;
        if (value == 1F)
            return start + c;
        float v = value - 1F;
        return -(c * Mathf.Pow(Two, 10F * v) * Mathf.Sin((v - s) * TwoPi / p)) + start;
    }

    public static float ElasticOut(float start, float end, float value)
    {
        float c = end - start;
        float p = ElasticPeriod;
        float s = p / 4F;
        if (value == 0F)
            return start;
        if (value == 1F)
            return start + c;
        return c * Mathf.Pow(Two, -10F * value) * Mathf.Sin((value - s) * TwoPi / p) + c + start;
    }

    public static float ElasticInOut(float start, float end, float value)
    {
        float c = end - start;
        float p = ElasticPeriod;
        float s = p / 4F;
        if (value == 0F)
            return start;
        float u = value / 0.5F;
        if (u == 2F)
            return start + c;
        float v = u - 1F;
        if (u < 1F)
            return -0.5F * (c * Mathf.Pow(Two, 10F * v) * Mathf.Sin((v - s) * TwoPi / p)) + start;
        return c * Mathf.Pow(Two, -10F * v) * Mathf.Sin((v - s) * TwoPi / p) * 0.5F + c + start;
    }

    // Degrees; the result is not wrapped (350 towards 10 runs to 370).
    public static float ShortestAngleLerp(float start, float end, float value)
    {
        float d = end - start;
        if (d < -180F)
            return start + (360F - start + end) * value;
        if (d > 180F)
            return start - (360F - end + start) * value;
        return start + d * value;
    }

    public static float PunchCurve(float amplitude, float value)
    {
        if (value == 0F || value == 1F)
            return 0F;
        return amplitude * Mathf.Pow(Two, -10F * value) * Mathf.Sin(value * TwoPi / 0.3F);
    }
}
