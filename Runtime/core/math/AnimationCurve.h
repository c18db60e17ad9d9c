#pragma once
#include <limits>
#include <utility>
#include <vector>
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

// Per-component access to the value types a curve can carry.
template <class T> struct CurveValueTraits;

template <> struct CurveValueTraits<float>
{
    static const int kComponents = 1;
    static float Zero() { return 0.0F; }
    static float& Component(float& v, int) { return v; }
    static float Component(const float& v, int) { return v; }
};

template <> struct CurveValueTraits<Vector3f>
{
    static const int kComponents = 3;
    static Vector3f Zero() { return Vector3f(0.0F, 0.0F, 0.0F); }
    static float& Component(Vector3f& v, int i) { return v[i]; }
    static float Component(const Vector3f& v, int i) { return v[i]; }
};

template <> struct CurveValueTraits<Quaternionf>
{
    static const int kComponents = 4;
    // Zero slopes, not the identity rotation.
    static Quaternionf Zero() { return Quaternionf(0.0F, 0.0F, 0.0F, 0.0F); }
    static float& Component(Quaternionf& v, int i) { return v[i]; }
    static float Component(const Quaternionf& v, int i) { return v[i]; }
};

// A slope component of +infinity marks a stepped (constant) segment; -infinity means nothing special.
template <class T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // arriving, used by the segment that ends here
    T outSlope; // leaving, used by the segment that starts here

    KeyframeTpl()
        : time(0.0F), value(CurveValueTraits<T>::Zero()), inSlope(CurveValueTraits<T>::Zero()),
          outSlope(CurveValueTraits<T>::Zero())
    {
    }
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveValueTraits<T>::Zero()),
          outSlope(CurveValueTraits<T>::Zero())
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

typedef KeyframeTpl<float> Keyframe;

// Keyframed function of time: sorted keys joined by cubic Hermite segments, with a wrap rule before
// the first key and after the last. Curves are sampled often at slowly moving times, so two caches
// keep the polynomial of the last segment used: one for Evaluate (float curve only, wrap-aware) and
// one for EvaluateClamp. Evaluating writes the caches, so one curve must not be evaluated from two
// threads at once.
template <class T> class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef std::vector<Keyframe> Keyframes;

    // Wrap codes as stored in memory and in serialized data.
    enum
    {
        kInternalPingPong = 0,
        kInternalRepeat = 1,
        kInternalClamp = 2
    };
    // The same rules as script code numbers them.
    enum
    {
        kScriptLoop = 2,
        kScriptPingPong = 4,
        kScriptClampForever = 8
    };

    // Valid while time <= t < timeEnd; the polynomial is in d = t - time.
    struct Cache
    {
        int index;     // left key of the cached segment; also the next search's hint
        float time;    // +infinity when invalid
        float timeEnd; // exclusive
        T coeff[4];    // cubic, quadratic, linear, constant
    };

    AnimationCurveTpl();

    void InvalidateCache();

    // (first key time, last key time), or (+infinity, -infinity) when empty.
    std::pair<float, float> GetRange() const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const Keyframes& GetKeys() const { return m_Curve; }
    // For owners that edit keys in place: they must call InvalidateCache afterwards.
    Keyframes& GetKeys() { return m_Curve; }
    // Wholesale set (serialized or script data): kept in the given order, equal times allowed.
    void Assign(const Keyframe* begin, const Keyframe* end);

    // Index of the inserted key, or -1 when a key already has that time.
    int AddKey(const Keyframe& key);
    // Removes [first, last); returns the new key count.
    int RemoveKeys(int first, int last);

    void SetPreInfinity(int scriptWrap);
    void SetPostInfinity(int scriptWrap);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    // The wrap codes as memory and files hold them (kInternal*), for records that copy them.
    int GetInternalPreInfinity() const { return m_PreInfinity; }
    int GetInternalPostInfinity() const { return m_PostInfinity; }
    void SetInternalPreInfinity(int wrap)
    {
        m_PreInfinity = wrap;
        InvalidateCache();
    }
    void SetInternalPostInfinity(int wrap)
    {
        m_PostInfinity = wrap;
        InvalidateCache();
    }

    // Stretches the time axis by s, keeping the curve's shape.
    void ScaleTimes(float s);

    // Wrap-aware cached evaluation; float curve only.
    float Evaluate(float t);
    // Wrap-aware evaluation that reads the evaluation cache as a hint but never fills it; float curve only.
    float EvaluateUncached(float t) const;
    // Maps t into [first, last] by the wrap rules.
    float ApplyWrap(float t) const;

    // Clamped cached evaluation (holds the end values outside the keys). Quaternions are not normalised.
    T EvaluateClamp(float t);

    // Segment search starting from cache.index as a hint; at an inner key time the segment that
    // starts there is chosen, at the last key time lhs = rhs = last.
    void LocateSegment(const Cache& cache, float t, int& lhs, int& rhs) const;

    // -1 outside (first, last); else the segment left of the first key with time >= t.
    int SegmentIndexAt(float t) const;
    // The same answer as the plain search, trying the three keys either side of hint first.
    int SegmentIndexNear(int hint, float t) const;

    // Keyframe tools: a component is stepped when lhs.outSlope or rhs.inSlope of it is +infinity.
    static void HoldSteppedValue(const Keyframe& lhs, const Keyframe& rhs, T& out);
    static void MarkSteppedSlope(const Keyframe& lhs, const Keyframe& rhs, T& out);

    const Cache& GetEvaluateCache() const { return m_EvaluateCache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        const int kFieldMetaFlags = 1;
        transfer.Transfer(m_Curve, "m_Curve", kFieldMetaFlags);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kFieldMetaFlags);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kFieldMetaFlags);
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    void FillSegmentCache(Cache& cache, int lhs, int rhs, float offset) const;
    void FillConstantCache(Cache& cache, float time, float timeEnd, const T& value) const;
    static T EvaluateCache(const Cache& cache, float t);

    Cache m_EvaluateCache;
    Cache m_ClampCache;
    Keyframes m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

// The wrap-aware forms exist for the float curve only.
template <> float AnimationCurveTpl<float>::Evaluate(float t);
template <> float AnimationCurveTpl<float>::EvaluateUncached(float t) const;

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// Keys are stored contiguously and block-copied.
static_assert(sizeof(KeyframeTpl<float>) == 16, "float keyframe layout");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40, "Vector3f keyframe layout");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52, "Quaternionf keyframe layout");
