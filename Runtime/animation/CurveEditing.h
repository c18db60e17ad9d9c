#pragma once
// Key-list edits of the three curve forms: cutting a time range out of a curve (and out of every
// curve of a clip), splitting a segment at a time, and appending a loop frame with wrapped tangents.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/core/math/AnimationCurve.h"

class AnimationClip;

namespace curve_editing
{
template <class T> T Scaled(const T& v, float s)
{
    T out = v;
    for (int c = 0; c < CurveValueTraits<T>::kComponents; ++c)
        CurveValueTraits<T>::Component(out, c) = CurveValueTraits<T>::Component(v, c) * s;
    return out;
}
} // namespace curve_editing

// The key at time t on the segment k0..k1: value and both slopes from the cubic, per component.
template <class T>
KeyframeTpl<T> SplitCurveSegment(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t)
{
    typedef CurveValueTraits<T> Traits;
    KeyframeTpl<T> key(t, k0.value);
    const float d = k1.time - k0.time;
    const float u = d != 0.0F ? (t - k0.time) / d : 0.0F;
    if (u < -0.00001F || u > 1.00001F)
    {
        key.value = u < 0.0F ? k0.value : k1.value;
        key.inSlope = key.outSlope = Traits::Zero();
        return key;
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (int c = 0; c < Traits::kComponents; ++c)
    {
        const float v0 = Traits::Component(k0.value, c), v1 = Traits::Component(k1.value, c);
        const float m0 = Traits::Component(k0.outSlope, c), m1 = Traits::Component(k1.inSlope, c);
        float value, slope;
        if (m0 == inf || m1 == inf)
        {
            value = v0;
            slope = inf;
        }
        else
        {
            const float u2 = u * u, u3 = u2 * u;
            value = (2 * u3 - 3 * u2 + 1) * v0 + (u3 - 2 * u2 + u) * d * m0 + (u3 - u2) * d * m1 +
                    (3 * u2 - 2 * u3) * v1;
            const float l = v1 * (6 * u - 6 * u2) + v0 * (6 * u2 - 6 * u) + d * m0 * (3 * u2 - 4 * u + 1) +
                            d * m1 * (3 * u2 - 2 * u);
            // A segment of (almost) no length: the steepest slope the tools write.
            slope = d > 0.00000017453293F ? l / d : 5729578.0F;
        }
        Traits::Component(key.value, c) = value;
        Traits::Component(key.inSlope, c) = slope;
        Traits::Component(key.outSlope, c) = slope;
    }
    return key;
}

// Index of the first key not before t, or its predecessor when that is as near; the last index
// when every key is before t.
template <class T> int FindNearestKey(const AnimationCurveTpl<T>& curve, float t)
{
    const auto& keys = curve.GetKeys();
    const int n = int(keys.size());
    int i = 0;
    while (i < n && keys[size_t(i)].time < t)
        ++i;
    if (i == n)
        return n - 1;
    if (i > 0 && std::fabs(t - keys[size_t(i - 1)].time) <= std::fabs(keys[size_t(i)].time - t))
        return i - 1;
    return i;
}

// The part of the curve in [a, b], shifted to start at a; false when nothing of length remains.
template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& destination, float a, float b)
{
    const auto& keys = curve.GetKeys();
    if (keys.size() < 2)
        return false;
    const float first = keys.front().time, last = keys.back().time;
    const float begin = a < first ? first : std::min(a, last);
    const float end = b < first ? first : std::min(b, last);
    if (std::fabs(begin - end) < 0.001F)
        return false;
    int e = FindNearestKey(curve, begin);
    int f = FindNearestKey(curve, end);
    auto segmentAt = [&](float t)
    {
        int i = 0;
        while (i + 2 < int(keys.size()) && keys[size_t(i + 1)].time <= t)
            ++i;
        return i;
    };
    std::vector<KeyframeTpl<T>> out;
    if (std::fabs(begin - keys[size_t(e)].time) < 0.001F)
        out.push_back(keys[size_t(e++)]);
    else
    {
        const int s = segmentAt(begin);
        out.push_back(SplitCurveSegment(keys[size_t(s)], keys[size_t(s + 1)], begin));
        if (begin > keys[size_t(e)].time)
            ++e;
    }
    KeyframeTpl<T> lastKey;
    if (std::fabs(end - keys[size_t(f)].time) < 0.001F)
        lastKey = keys[size_t(f)];
    else
    {
        const int s = segmentAt(end);
        lastKey = SplitCurveSegment(keys[size_t(s)], keys[size_t(s + 1)], end);
        if (end > keys[size_t(f)].time)
            ++f;
    }
    for (int i = e; i < f; ++i)
        out.push_back(keys[size_t(i)]);
    out.push_back(lastKey);
    for (auto& key : out)
        key.time -= a;
    destination.Assign(out.data(), out.data() + out.size());
    destination.InvalidateCache();
    return true;
}

// Slopes of one key from its neighbours, wrapping around the ends.
template <class T> void SmoothTangentLooped(AnimationCurveTpl<T>& curve, int index, float bias)
{
    typedef CurveValueTraits<T> Traits;
    auto& keys = curve.GetKeys();
    const int n = int(keys.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    const auto& previous = keys[size_t(index == 0 ? n - 2 : index - 1)];
    const auto& next = keys[size_t(index == n - 1 ? 1 : index + 1)];
    auto& key = keys[size_t(index)];
    const float dp = key.time - previous.time, dn = next.time - key.time;
    for (int c = 0; c < Traits::kComponents; ++c)
    {
        const float before =
            std::fabs(dp) > 0.00001F
                ? (Traits::Component(key.value, c) - Traits::Component(previous.value, c)) / dp
                : 0.0F;
        const float after = std::fabs(dn) > 0.00001F
                                ? (Traits::Component(next.value, c) - Traits::Component(key.value, c)) / dn
                                : 0.0F;
        const float slope = (1.0F - bias) * 0.5F * after + (1.0F + bias) * 0.5F * before;
        Traits::Component(key.inSlope, c) = slope;
        Traits::Component(key.outSlope, c) = slope;
    }
    curve.InvalidateCache();
}

template <class T> void AddLoopFrame(AnimationCurveTpl<T>& curve, float t)
{
    auto& keys = curve.GetKeys();
    if (keys.size() < 2)
        return;
    KeyframeTpl<T> loop(t, keys.front().value);
    loop.inSlope = loop.outSlope = keys.front().outSlope;
    keys.push_back(loop);
    SmoothTangentLooped(curve, 0, 0.0F);
    SmoothTangentLooped(curve, int(keys.size()) - 1, 0.0F);
}

// Every curve of the source clip cut to [start, end] (in increasing order) into the destination.
void CopyClipCurveRange(AnimationClip& source, AnimationClip& destination, float start, float end,
                        bool addLoopFrame);
