/*
 * Evaluates keyframed curves of floats, vectors and quaternions as cubic segments, keeping the
 * last segment used as ready polynomial coefficients. An evaluation first tries its cache's time
 * range; on a miss it finds the two keys around the time, refills the cache and evaluates from it.
 * One cache serves evaluation with wrap modes and the other clamped evaluation, because the two
 * differ outside the keys. Keys have to stay sorted by time for the searches, and a change to keys
 * or wrap modes has to invalidate both caches. Evaluation writes to the caches, so threads must
 * not share a curve without locking.
 */
#include "Runtime/core/math/AnimationCurve.h"

#include <algorithm>
#include <math.h>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Shorter segments are shaped as if they were this long, so the polynomial never divides by ~0.
const float kMinSegmentLength = 0.0001F;

// Clamp caches before the first key reach this far back, so times drifting down still hit.
const float kClampCacheLeadTime = 1000.0F;

// A slope of +infinity on either side of the segment marks a step: the component keeps the left
// key's value until the next key.
template <class Key> bool IsSteppedComponent(const Key& lhs, const Key& rhs, int i)
{
    typedef CurveValueTraits<decltype(lhs.value)> Traits;
    return Traits::Component(lhs.outSlope, i) == kInfinity || Traits::Component(rhs.inSlope, i) == kInfinity;
}

// A quaternion segment only makes sense as a whole: one stepped component holds all four.
template <class T> bool StepsAsWhole()
{
    return false;
}
template <> bool StepsAsWhole<Quaternionf>()
{
    return true;
}
} // namespace

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl() : m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp)
{
    InvalidateCache();
}

// A start of infinity with an end of 0 contains no time, so the next evaluation misses and
// refills. The index goes back to 0, which is valid for any non-empty curve, whereas an old index
// could lie beyond the keys after a removal.
template <class T> void AnimationCurveTpl<T>::InvalidateCache()
{
    for (Cache* cache : {&m_EvaluateCache, &m_ClampCache})
    {
        cache->index = 0;
        cache->time = kInfinity;
        cache->timeEnd = 0.0F;
        for (T& c : cache->coeff)
            c = CurveValueTraits<T>::Zero();
    }
}

template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // An inverted range for an empty curve, so that merging it with another range by minimum and
    // maximum leaves the other unchanged.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// Takes the keys as they come, without sorting or dropping duplicates; the caller must pass them
// in rising time order.
template <class T> void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

// Inserts at the sorted position and returns the new index, or -1 with the curve unchanged when a
// key already has exactly this time. Keys at 0, 1 and 3 with a new one at 2 return 2.
template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    typename Keyframes::iterator it =
        std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                         [](const Keyframe& k, float time) { return k.time < time; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = int(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

// Removes the half-open range [first, last) and returns how many keys remain: (1, 3) on five keys
// drops keys 1 and 2 and returns 3. The indices are not checked.
template <class T> int AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    return int(m_Curve.size());
}

namespace
{
// Anything but loop and ping-pong becomes clamp, so an unknown script value reads back through
// WrapCodeToScript as kScriptClampForever.
int WrapCodeFromScript(int scriptWrap)
{
    if (scriptWrap == AnimationCurve::kScriptLoop)
        return AnimationCurve::kInternalRepeat;
    if (scriptWrap == AnimationCurve::kScriptPingPong)
        return AnimationCurve::kInternalPingPong;
    return AnimationCurve::kInternalClamp;
}

int WrapCodeToScript(int code)
{
    if (code == AnimationCurve::kInternalRepeat)
        return AnimationCurve::kScriptLoop;
    if (code == AnimationCurve::kInternalPingPong)
        return AnimationCurve::kScriptPingPong;
    return AnimationCurve::kScriptClampForever;
}
} // namespace

template <class T> void AnimationCurveTpl<T>::SetPreInfinity(int scriptWrap)
{
    m_PreInfinity = WrapCodeFromScript(scriptWrap);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPostInfinity(int scriptWrap)
{
    m_PostInfinity = WrapCodeFromScript(scriptWrap);
    InvalidateCache();
}

template <class T> int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return WrapCodeToScript(m_PreInfinity);
}

template <class T> int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return WrapCodeToScript(m_PostInfinity);
}

// Slopes are value per time, so they shrink as times grow: with s = 2 a slope of 4 becomes 2 and
// the curve keeps its shape. An infinite slope stays infinite, so steps survive. The factor must
// be positive, since a negative one would reverse the key order.
template <class T> void AnimationCurveTpl<T>::ScaleTimes(float s)
{
    typedef CurveValueTraits<T> Traits;
    for (Keyframe& key : m_Curve)
    {
        key.time *= s;
        for (int i = 0; i < Traits::kComponents; ++i)
        {
            Traits::Component(key.inSlope, i) /= s;
            Traits::Component(key.outSlope, i) /= s;
        }
    }
    InvalidateCache();
}

// Finds the last key at or before t as lhs and the key after it as rhs. The cached index is only a
// starting hint: nearby keys are tried first because times mostly move in small steps, then a
// binary search takes over. Needs at least one key. At the last key's time both indices name that
// key.
template <class T>
void AnimationCurveTpl<T>::LocateSegment(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = int(m_Curve.size());
    const Keyframe* keys = m_Curve.data();
    int i = cache.index;
    if (i != -1 && keys[i].time < t)
    {
        // Looks for the first later key beyond t. With keys at 0, 1, 2, 3 and index 0, t = 1.5
        // passes key 1 and stops at key 2, giving lhs 1 and rhs 2.
        for (int k = 0; k < 3; ++k)
        {
            int j = i + k + 1;
            if (j < n && keys[j].time > t)
            {
                lhs = i + k;
                rhs = std::min(j, n - 1);
                return;
            }
        }
    }
    else if (i != -1)
    {
        // Walks back over the hinted key and two before it, and stops at the first one not later
        // than t.
        for (int k = 0; k < 3; ++k, --i)
        {
            if (i >= 0 && keys[i].time <= t)
            {
                lhs = i;
                rhs = std::min(i + 1, n - 1);
                return;
            }
        }
    }

    int u =
        int(std::upper_bound(keys, keys + n, t, [](float time, const Keyframe& k) { return time < k.time; }) -
            keys);
    // Only a NaN time finds no key at or before it: it takes the first segment, never index -1.
    lhs = std::max(u - 1, 0);
    rhs = std::min(u, n - 1);
}

namespace
{
template <class Key> int LowerBoundIndex(const std::vector<Key>& keys, float t)
{
    return int(std::lower_bound(keys.begin(), keys.end(), t,
                                [](const Key& k, float time) { return k.time < time; }) -
               keys.begin());
}
} // namespace

template <class T> int AnimationCurveTpl<T>::SegmentIndexAt(float t) const
{
    const int n = int(m_Curve.size());
    // Written negated so that NaN answers -1 as well.
    if (n < 2 || !(t > m_Curve.front().time && t < m_Curve.back().time))
        return -1;
    // The lower bound is the first key not before t, so a time exactly on an inner key belongs to
    // the segment ending there: keys at 0, 1, 2 and t = 1 give 0, where LocateSegment would start
    // at key 1.
    return std::min(std::max(LowerBoundIndex(m_Curve, t) - 1, 0), n - 2);
}

// Like SegmentIndexAt with a starting hint, but times outside the keys are clamped to the first or
// last segment instead of answering -1. The hint must be -1 for none or a valid key index.
template <class T> int AnimationCurveTpl<T>::SegmentIndexNear(int hint, float t) const
{
    const int n = int(m_Curve.size());
    // No segment exists to answer with.
    if (n < 2)
        return -1;
    const Keyframe* keys = m_Curve.data();
    if (hint != -1 && keys[hint].time < t)
    {
        // The short scan runs only when all three neighbours exist, so its reads need no bounds
        // checks; near the ends the binary search answers.
        if (hint + 3 < n)
        {
            for (int i = 0; i < 3; ++i)
                if (keys[hint + 1 + i].time > t)
                    return hint + i;
        }
    }
    else if (hint != -1)
    {
        if (hint - 3 >= 0)
        {
            for (int i = 0; i < 3; ++i)
                if (keys[hint - 1 - i].time < t)
                    return hint - 1 - i;
        }
    }
    return std::min(std::max(LowerBoundIndex(m_Curve, t) - 1, 0), n - 2);
}

template <class T>
void AnimationCurveTpl<T>::FillSegmentCache(Cache& cache, int lhs, int rhs, float offset) const
{
    typedef CurveValueTraits<T> Traits;
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    // The offset moves the covered range along the time axis without changing the shape, which
    // lets a repeating curve cache a later period.
    cache.time = l.time + offset;
    cache.timeEnd = r.time + offset;
    cache.index = lhs;

    const float dx = std::max(r.time - l.time, kMinSegmentLength);
    const float invDx2 = 1.0F / (dx * dx);
    bool wholeStepped = false;
    for (int i = 0; i < Traits::kComponents; ++i)
    {
        const float dy = Traits::Component(r.value, i) - Traits::Component(l.value, i);
        const float m1 = Traits::Component(l.outSlope, i);
        const float m2 = Traits::Component(r.inSlope, i);
        // Hermite segment as a cubic in the time since the left key. Values 0 and 4 over a length
        // of 2 with flat slopes give coefficients -1, 3, 0, 0, so halfway, at d = 1, the result is
        // 3 - 1 = 2.
        Traits::Component(cache.coeff[0], i) = ((dx * m1 + dx * m2 - dy - dy) * invDx2) / dx;
        Traits::Component(cache.coeff[1], i) = (3.0F * dy - 2.0F * dx * m1 - dx * m2) * invDx2;
        Traits::Component(cache.coeff[2], i) = m1;
        Traits::Component(cache.coeff[3], i) = Traits::Component(l.value, i);
        // Infinite slopes have made these coefficients infinite or NaN. Zeroing them leaves only
        // the left value in coeff[3], which is the held step.
        if (IsSteppedComponent(l, r, i))
        {
            wholeStepped = true;
            for (int c = 0; c < 3; ++c)
                Traits::Component(cache.coeff[c], i) = 0.0F;
        }
    }
    if (wholeStepped && StepsAsWhole<T>())
    {
        for (int c = 0; c < 3; ++c)
            cache.coeff[c] = Traits::Zero();
    }
}

// Leaves cache.index alone, so the next segment search still starts from the last real segment.
template <class T>
void AnimationCurveTpl<T>::FillConstantCache(Cache& cache, float time, float timeEnd, const T& value) const
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveValueTraits<T>::Zero();
    cache.coeff[3] = value;
}

// Evaluates the cubic by nested multiplication in time relative to the cache's start, which for a
// shifted segment already includes the offset.
template <class T> T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float t)
{
    typedef CurveValueTraits<T> Traits;
    const float d = t - cache.time;
    T result;
    for (int i = 0; i < Traits::kComponents; ++i)
    {
        Traits::Component(result, i) =
            Traits::Component(cache.coeff[3], i) +
            d * (Traits::Component(cache.coeff[2], i) +
                 d * (Traits::Component(cache.coeff[1], i) + d * Traits::Component(cache.coeff[0], i)));
    }
    return result;
}

template <class T> T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    // The end is exclusive: at timeEnd the next segment takes over, so a step changes value
    // exactly on its key.
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);

    // Callers are meant to pass a non-empty curve; an empty one answers zero rather than reading key -1.
    if (m_Curve.empty())
        return CurveValueTraits<T>::Zero();

    const Keyframe& first = m_Curve.front();
    const Keyframe& last = m_Curve.back();
    if (t > last.time)
    {
        FillConstantCache(m_ClampCache, last.time, kInfinity, last.value);
    }
    else if (t < first.time)
    {
        FillConstantCache(m_ClampCache, t - kClampCacheLeadTime, first.time, first.value);
    }
    else
    {
        int lhs, rhs;
        // A time exactly on the last key arrives here with both indices on that key. The cached
        // range is then empty and d is 0, so the key's value is returned and the next call
        // searches again.
        LocateSegment(m_ClampCache, t, lhs, rhs);
        FillSegmentCache(m_ClampCache, lhs, rhs, 0.0F);
    }
    return EvaluateCache(m_ClampCache, t);
}

// Maps a time outside the keys into their range by the wrap mode of the side it lies on. Times on
// the first or last key are returned unchanged.
template <class T> float AnimationCurveTpl<T>::ApplyWrap(float t) const
{
    if (m_Curve.empty())
        return t;
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int code;
    if (t < first)
        code = m_PreInfinity;
    else if (t > last)
        code = m_PostInfinity;
    else
        return t;

    const float range = last - first;
    // Keys sharing one time leave no range to wrap over: hold the end instead of dividing by zero.
    if (code == kInternalClamp || range == 0.0F)
        return t < first ? first : last;

    const float r = t - first;
    if (code == kInternalPingPong)
    {
        // Folds r into a double period centred on the turning point, then mirrors it. With keys
        // from 0 to 2, t = 3 gives x = 3 - 0 - 2 = 1 and a result of 0 + (2 - 1) = 1.
        const float x = r - 2.0F * range * floorf(r / (2.0F * range)) - range;
        return first + (range - fabsf(x));
    }
    // floorf rounds down for negative values too, so times before the first key also land inside:
    // a range of 2 with r = -0.5 gives -0.5 + 2 = 1.5.
    return first + (r - range * floorf(r / range));
}

// Wraps the time and evaluates the Hermite form directly. It is const and only borrows the cached
// index as a search hint.
template <> float AnimationCurveTpl<float>::EvaluateUncached(float t) const
{
    if (m_Curve.empty())
        return 0.0F;
    const float w = ApplyWrap(t);
    int lhs, rhs;
    LocateSegment(m_EvaluateCache, w, lhs, rhs);
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    if (l.outSlope == kInfinity || r.inSlope == kInfinity)
        return l.value;

    const float dx = r.time - l.time;
    float u = 0.0F, s1 = 0.0F, s2 = 0.0F;
    // Both keys are the same one at the curve's last time. With u left at 0, h00 is 1 and the
    // other weights are 0, so the key's own value comes out.
    if (dx != 0.0F)
    {
        u = (w - l.time) / dx;
        s1 = l.outSlope * dx;
        s2 = r.inSlope * dx;
    }
    // Weights for the two values and the two slopes scaled by the length. At u = 0.5 they are h00
    // = h01 = 0.5, h10 = 0.125 and h11 = -0.125.
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0F * u3 - 3.0F * u2 + 1.0F;
    const float h10 = u3 - 2.0F * u2 + u;
    const float h01 = 3.0F * u2 - 2.0F * u3;
    const float h11 = u3 - u2;
    return h01 * r.value + (h11 * s2 + (h10 * s1 + h00 * l.value));
}

template <> float AnimationCurveTpl<float>::Evaluate(float t)
{
    if (m_EvaluateCache.time <= t && t < m_EvaluateCache.timeEnd)
        return EvaluateCache(m_EvaluateCache, t);

    const int n = int(m_Curve.size());
    if (n == 0)
        return 0.0F;
    if (n == 1)
        return m_Curve[0].value;

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int code;
    // The last key's time already counts as past the end, so a repeating curve gives the first
    // key's value there.
    if (t >= last)
        code = m_PostInfinity;
    else if (t < first)
        code = m_PreInfinity;
    else
    {
        int lhs, rhs;
        LocateSegment(m_EvaluateCache, t, lhs, rhs);
        FillSegmentCache(m_EvaluateCache, lhs, rhs, 0.0F);
        return EvaluateCache(m_EvaluateCache, t);
    }

    // Keys sharing one time leave no range to repeat or mirror over: hold the end values instead.
    const float range = last - first;
    if (range == 0.0F)
        code = kInternalClamp;

    if (code == kInternalRepeat)
    {
        // With keys from 0 to 2, t = 5 gives w = 1 and a shift of 4, so a segment covering 0 to 2
        // is cached as 4 to 6.
        const float w = first + ((t - first) - range * floorf((t - first) / range));
        int lhs, rhs;
        LocateSegment(m_EvaluateCache, w, lhs, rhs);
        // Shifted by whole periods, so the cache covers the segment's copy around t.
        FillSegmentCache(m_EvaluateCache, lhs, rhs, t - w);
        return EvaluateCache(m_EvaluateCache, t);
    }
    if (code == kInternalClamp)
    {
        if (t >= last)
            FillConstantCache(m_EvaluateCache, last, kInfinity, m_Curve.back().value);
        else
            FillConstantCache(m_EvaluateCache, t - kClampCacheLeadTime, first, m_Curve.front().value);
        // Returned directly, not through the polynomial: for t = +infinity that would multiply
        // infinity by zero and give NaN.
        return m_EvaluateCache.coeff[3];
    }
    // Ping-pong and unknown codes are not cached.
    return EvaluateUncached(t);
}

// Corrects an already interpolated result: stepped components are replaced by the left key's, the
// others stay as they came in. A quaternion is replaced whole at its first stepped component,
// because mixing held and interpolated components would not give a meaningful rotation.
template <class T>
void AnimationCurveTpl<T>::HoldSteppedValue(const Keyframe& lhs, const Keyframe& rhs, T& out)
{
    typedef CurveValueTraits<T> Traits;
    for (int i = 0; i < Traits::kComponents; ++i)
    {
        if (!IsSteppedComponent(lhs, rhs, i))
            continue;
        if (StepsAsWhole<T>())
        {
            out = lhs.value;
            return;
        }
        Traits::Component(out, i) = Traits::Component(lhs.value, i);
    }
}

// Writes infinity into the stepped components of a computed slope, so that it is recognised as a
// step again when stored in a key. It works per component for quaternions too.
template <class T>
void AnimationCurveTpl<T>::MarkSteppedSlope(const Keyframe& lhs, const Keyframe& rhs, T& out)
{
    typedef CurveValueTraits<T> Traits;
    for (int i = 0; i < Traits::kComponents; ++i)
        if (IsSteppedComponent(lhs, rhs, i))
            Traits::Component(out, i) = kInfinity;
}

// The template bodies live in this source file, so other units can link only against the types
// instantiated here. Evaluate and EvaluateUncached are specialised for float alone, and those
// specialisations have to stand before this line.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
