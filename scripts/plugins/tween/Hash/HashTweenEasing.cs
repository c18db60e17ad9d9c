using VeltoEngine;

// Ease kinds and their curves (start, end, progress), used unclamped except by Linear and Spring.
// Constants that take part in arithmetic are static fields, so that the compiler folds nothing in
// single precision.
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

    private static readonly float TwoPi = 6.2831855F;
    private static readonly float Two = 2F;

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

    // The curves are the tween engine's; these are their names here.
    public static float QuadraticIn(float s, float e, float t) => TweenEngine.EaseQuadIn(s, e, t);
    public static float QuadraticOut(float s, float e, float t) => TweenEngine.EaseQuadOut(s, e, t);
    public static float QuadraticInOut(float s, float e, float t) => TweenEngine.EaseQuadInOut(s, e, t);
    public static float CubicIn(float s, float e, float t) => TweenEngine.EaseCubicIn(s, e, t);
    public static float CubicOut(float s, float e, float t) => TweenEngine.EaseCubicOut(s, e, t);
    public static float CubicInOut(float s, float e, float t) => TweenEngine.EaseCubicInOut(s, e, t);
    public static float QuarticIn(float s, float e, float t) => TweenEngine.EaseQuartIn(s, e, t);
    public static float QuarticOut(float s, float e, float t) => TweenEngine.EaseQuartOut(s, e, t);
    public static float QuarticInOut(float s, float e, float t) => TweenEngine.EaseQuartInOut(s, e, t);
    public static float QuinticIn(float s, float e, float t) => TweenEngine.EaseQuintIn(s, e, t);
    public static float QuinticOut(float s, float e, float t) => TweenEngine.EaseQuintOut(s, e, t);
    public static float QuinticInOut(float s, float e, float t) => TweenEngine.EaseQuintInOut(s, e, t);
    public static float SineIn(float s, float e, float t) => TweenEngine.EaseSineIn(s, e, t);
    public static float SineOut(float s, float e, float t) => TweenEngine.EaseSineOut(s, e, t);
    public static float SineInOut(float s, float e, float t) => TweenEngine.EaseSineInOut(s, e, t);
    public static float ExponentialIn(float s, float e, float t) => TweenEngine.EaseExpoIn(s, e, t);
    public static float ExponentialOut(float s, float e, float t) => TweenEngine.EaseExpoOut(s, e, t);
    public static float ExponentialInOut(float s, float e, float t) => TweenEngine.EaseExpoInOut(s, e, t);
    public static float CircularIn(float s, float e, float t) => TweenEngine.EaseCircIn(s, e, t);
    public static float CircularOut(float s, float e, float t) => TweenEngine.EaseCircOut(s, e, t);
    public static float CircularInOut(float s, float e, float t) => TweenEngine.EaseCircInOut(s, e, t);
    public static float Linear(float s, float e, float t) => TweenEngine.EaseLinear(s, e, t);
    public static float Spring(float s, float e, float t) => TweenEngine.EaseSpringSettle(s, e, t);
    public static float BounceIn(float s, float e, float t) => TweenEngine.EaseBounceIn(s, e, t);
    public static float BounceOut(float s, float e, float t) => TweenEngine.EaseBounceOut(s, e, t);
    public static float BounceInOut(float s, float e, float t) => TweenEngine.EaseBounceInOut(s, e, t);
    public static float BackIn(float s, float e, float t) => TweenEngine.EaseBackIn(s, e, t);
    public static float BackOut(float s, float e, float t) => TweenEngine.EaseBackOut(s, e, t);
    public static float BackInOut(float s, float e, float t) => TweenEngine.EaseBackInOut(s, e, t);
    public static float ElasticIn(float s, float e, float t) => TweenEngine.EaseElasticIn(s, e, t);
    public static float ElasticOut(float s, float e, float t) => TweenEngine.EaseElasticOut(s, e, t);
    public static float ElasticInOut(float s, float e, float t) => TweenEngine.EaseElasticInOut(s, e, t);

    // Degrees; the result is not wrapped (350 towards 10 runs to 370).
    public static float ShortestAngleLerp(float start, float end, float value)
    {
        return TweenEngine.EaseAngle(start, end, value);
    }

    public static float PunchCurve(float amplitude, float value)
    {
        if (value == 0F || value == 1F)
            return 0F;
        return amplitude * Mathf.Pow(Two, -10F * value) * Mathf.Sin(value * TwoPi / 0.3F);
    }
}
