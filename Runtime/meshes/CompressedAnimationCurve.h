#pragma once
// The compressed form of an animation clip's rotation curve: key times in hundredths of a second
// as differences (integer vector), rotations (quaternion vector) and tangents as 6-bit codes
// (float vector; in-slopes only when every key's out-slope equals its in-slope). The clip
// serialization encodes when it writes compressed curves and decodes when it reads them.
#include <cstdint>

#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/MeshCompression.h"

struct QuaternionCurve
{
    core::string path;
    AnimationCurveQuat curve;
    uint32_t hash = 0; // the curve identity's hash, computed on first binding

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct CompressedAnimationCurve
{
    PackedIntBits m_Times;
    PackedQuatBits m_Values;
    PackedFloatBits m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    core::string m_Path;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

// Fills the compressed record from the source; the source is not changed.
void EncodeRotationCurve(CompressedAnimationCurve& compressed, const QuaternionCurve& source);
// Rebuilds the destination's keys, wrap modes and path. A record whose vectors disagree (more
// values or slopes than keys, codes past their data) logs an error and gives a curve without keys:
// false then.
bool DecodeRotationCurve(const CompressedAnimationCurve& compressed, QuaternionCurve& destination);
