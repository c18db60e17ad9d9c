#pragma once
// The compiled clip that clips made for the state-machine animator carry: poses, start and stop
// transforms, the sampled curves and the loop settings, in their serialized field order. The clip
// only stores, reads and writes it; the animator evaluates it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace muscle
{
struct float4
{
    float x = 0.0F, y = 0.0F, z = 0.0F, w = 0.0F;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct xform
{
    float4 t;
    float4 q{0.0F, 0.0F, 0.0F, 1.0F};
    float4 s{1.0F, 1.0F, 1.0F, 1.0F};
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

// An embedded array of fixed capacity. Written with its full capacity as count; a stored count
// above the capacity (never written by this system) is read through so that the stream stays in
// step, and the excess is dropped.
template <class T, int N> struct StaticVector
{
    T data[N];
    int32_t size = N;
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::vector<T> items(data, data + N);
        transfer.Transfer(items, "data");
        if (transfer.IsReading())
        {
            size = int32_t(items.size() < size_t(N) ? items.size() : size_t(N));
            for (int32_t i = 0; i < size; ++i)
                data[i] = items[size_t(i)];
        }
    }
};

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0F;
    float m_WeightR = 0.0F;
    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
    }
};

struct HandPose
{
    xform m_GrabX;
    StaticVector<float, 20> m_DoFArray{};
    float m_Override = 0.0F, m_CloseOpen = 0.0F, m_InOut = 0.0F, m_Grab = 0.0F;
    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    StaticVector<HumanGoal, 4> m_GoalArray{};
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    StaticVector<float, 52> m_DoFArray{};
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        transfer.Transfer(m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
    }
};

struct StreamedClip
{
    std::vector<uint32_t> data;
    uint32_t curveCount = 0;
    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "data");
        transfer.Transfer(curveCount, "curveCount");
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0F;
    float m_BeginTime = 0.0F;
    std::vector<float> m_SampleArray;
    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        transfer.Transfer(m_SampleArray, "m_SampleArray");
    }
};

struct ConstantClip
{
    std::vector<float> data;
    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "data");
    }
};

struct ValueConstant
{
    uint32_t m_ID = 0, m_TypeID = 0, m_Type = 10, m_Index = 0;
    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    std::vector<ValueConstant> m_ValueArray;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ValueArray, "m_ValueArray");
    }
};

// An inner reference of the compiled clip; it adds no bytes of its own.
template <class T> struct OffsetPtr
{
    T data;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "data");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        transfer.Transfer(m_Binding, "m_Binding");
    }
};

struct ValueDelta
{
    float m_Start = 0.0F;
    float m_Stop = 0.0F;
    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};
} // namespace muscle

struct ClipMuscleConstant
{
    ClipMuscleConstant()
    {
        for (int& index : m_IndexArray.data)
            index = -1;
    }

    muscle::HumanPose m_DeltaPose;
    muscle::xform m_StartX, m_LeftFootStartX, m_RightFootStartX, m_MotionStartX, m_MotionStopX;
    muscle::float4 m_AverageSpeed;
    muscle::OffsetPtr<muscle::Clip> m_Clip;
    float m_StartTime = 0.0F;
    float m_StopTime = 1.0F;
    float m_OrientationOffsetY = 0.0F;
    float m_Level = 0.0F;
    float m_CycleOffset = 0.0F;
    float m_AverageAngularSpeed = 0.0F;
    muscle::StaticVector<int, 134> m_IndexArray{};
    std::vector<muscle::ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false, m_LoopTime = false, m_LoopBlend = false, m_LoopBlendOrientation = false,
         m_LoopBlendPositionY = false, m_LoopBlendPositionXZ = false, m_KeepOriginalOrientation = false,
         m_KeepOriginalPositionY = true, m_KeepOriginalPositionXZ = false, m_HeightFromFeet = false;

    // Null for an empty delta array, as the stored offset is.
    const muscle::ValueDelta* GetValueArrayDelta() const
    {
        return m_ValueArrayDelta.empty() ? nullptr : m_ValueArrayDelta.data();
    }

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_MotionStartX, "m_MotionStartX");
        transfer.Transfer(m_MotionStopX, "m_MotionStopX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        transfer.Transfer(m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        transfer.Transfer(m_IndexArray, "m_IndexArray");
        transfer.Transfer(m_ValueArrayDelta, "m_ValueArrayDelta");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        transfer.Align();
    }
};
