#pragma once
// Repair kind for loaded values: walks what a transfer routine declares and replaces every
// non-finite float or double with 0. Animation curves are repaired as a whole: keys with a
// non-finite time go, the others are sorted by time, and a slope may be +infinity (a stepped key)
// but take no other non-finite value. It reads as a reading transfer, so routines rebuild what they
// derive from the values they read. Loaders run it after a read and report one error per object.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/transfer/SerializeTraits.h"
#include "Runtime/core/transfer/TransferBase.h"

class FiniteValueTransfer : public TransferBase
{
public:
    bool IsReading() const { return true; }

    template <class T> void Transfer(T& data, const char* name, int = 0)
    {
        const size_t depth = m_Path.size();
        if (!m_Path.empty())
            m_Path += '.';
        m_Path += name;
        const bool slope =
            m_InKeys && (std::strcmp(name, "inSlope") == 0 || std::strcmp(name, "outSlope") == 0);
        m_SlopeDepth += slope ? 1 : 0;
        if constexpr (IsCurve<T>::value)
            RepairCurve(data);
        else if constexpr (std::is_floating_point<T>::value)
            Check(data);
        else if constexpr (!std::is_arithmetic<T>::value)
            SerializeTraits<T>::Transfer(data, *this);
        m_SlopeDepth -= slope ? 1 : 0;
        m_Path.resize(depth);
    }
    template <class T> void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_floating_point<T>::value)
            Check(data);
    }
    void TransferTypeless(unsigned*, const char*, int = 0) {}
    void TransferTypelessData(unsigned, const void*, int = 0) {}
    template <class StringType> void TransferString(StringType&) {}
    template <class Container> void TransferStringVector(Container&) {}
    template <class Container> void TransferStdByteVector(Container&) {}
    template <class Container> void TransferByteArray(Container&) {}
    void TransferObjectReference(int32_t&) {}

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        typedef typename Container::value_type Element;
        if constexpr (!IsStdString<Element>::value && !std::is_integral<Element>::value)
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    // Values replaced and curves repaired, and what the first of them was.
    int GetRepairCount() const { return m_Count; }
    const std::string& GetFirstRepair() const { return m_First; }

private:
    void Note(const char* what)
    {
        if (m_Count++ == 0)
            m_First = m_Path + what;
    }
    template <class T> struct IsCurve : std::false_type
    {
    };
    template <class T> struct IsCurve<AnimationCurveTpl<T>> : std::true_type
    {
    };

    template <class T> void Check(T& value)
    {
        // A slope of +infinity marks a stepped key.
        if (m_SlopeDepth > 0 && value == std::numeric_limits<T>::infinity())
            return;
        if (!std::isfinite(value))
        {
            Note(" is not finite");
            value = T(0);
        }
    }

    template <class T> void RepairCurve(AnimationCurveTpl<T>& curve)
    {
        typedef typename AnimationCurveTpl<T>::Keyframe Key;
        std::vector<Key>& keys = curve.GetKeys();
        const size_t before = keys.size();
        keys.erase(
            std::remove_if(keys.begin(), keys.end(), [](const Key& k) { return !std::isfinite(k.time); }),
            keys.end());
        if (keys.size() != before)
            Note(" has keys at non-finite times");
        ++m_InKeys;
        for (Key& key : keys)
        {
            Transfer(key.value, "value");
            Transfer(key.inSlope, "inSlope");
            Transfer(key.outSlope, "outSlope");
        }
        --m_InKeys;
        const auto earlier = [](const Key& a, const Key& b) { return a.time < b.time; };
        if (!std::is_sorted(keys.begin(), keys.end(), earlier))
        {
            std::stable_sort(keys.begin(), keys.end(), earlier);
            Note(" has keys out of time order");
        }
        curve.InvalidateCache();
    }

    std::string m_Path;
    std::string m_First;
    int m_Count = 0;
    int m_InKeys = 0;
    int m_SlopeDepth = 0;
};
