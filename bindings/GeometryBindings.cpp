// Bodies of VeltoEngine.GeometryUtility (frustum planes, plane-box tests), LightProbes (the baked
// probe set and its interpolation), WindZone and LightProbeGroup. A body raises before it creates
// anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/renderers/WindZone.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
const int kFrustumPlaneCount = 6;
const int kCoefficientsPerProbe = 27;

// ---- GeometryUtility

// The six planes go into the first six elements; a shorter array is refused before anything is
// written.
void GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f* matrix)
{
    if (planes == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    if (ScriptingArrayLength(planes) < kFrustumPlaneCount)
        RaiseArgumentException("The planes array must hold at least 6 planes");
    Plane extracted[kFrustumPlaneCount];
    ExtractFrustumPlanes(*matrix, extracted);
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        GetScriptingArrayElement<Plane>(planes, i) = extracted[i];
}

// Exactly six planes test all six; otherwise the first planes, at most 32. A box wholly behind
// one of them fails.
MonoBoolean GeometryUtility_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB* bounds)
{
    const int count = planes != nullptr ? ScriptingArrayLength(planes) : 0;
    if (count == 0)
        return 1;
    const int tested = count < 32 ? count : 32;
    const uint32_t mask = tested == 32 ? 0xFFFFFFFFU : (1U << tested) - 1U;
    const Vector3f& center = bounds->m_Center;
    const Vector3f& extent = bounds->m_Extent;
    for (int i = 0; i < tested; ++i)
    {
        if ((mask & (1U << i)) == 0)
            continue;
        const Plane& plane = GetScriptingArrayElement<Plane>(planes, i);
        const Vector3f& n = plane.m_Normal;
        const float distance = n.x * center.x + n.y * center.y + n.z * center.z + plane.m_Distance;
        const float reach = std::fabs(n.x) * extent.x + std::fabs(n.y) * extent.y + std::fabs(n.z) * extent.z;
        if (distance + reach < 0.0F)
            return 0;
    }
    return 1;
}

// ---- LightProbes: this player bakes no probe data, so a set holds no probes and no cells.

Object& ProbesOrThrow(MonoObject* self)
{
    Object* probes = ScriptingObjectToObject(self);
    if (probes == nullptr || !probes->IsDerivedFrom(kClassIDLightProbes))
        RaiseNullReferenceExceptionNoMessage();
    return *probes;
}

void LightProbes_INTERNAL_CALL_GetInterpolatedLightProbe(MonoObject* self, const Vector3f* /*position*/,
                                                         MonoObject* /*renderer*/, MonoArray* coefficients)
{
    if (coefficients == nullptr || ScriptingArrayLength(coefficients) != kCoefficientsPerProbe)
        RaiseArgumentException("Coefficients array must have 9*3 elements");
    ProbesOrThrow(self);
    std::memset(ScriptingArrayElementAddress(coefficients, 0, 4), 0, kCoefficientsPerProbe * 4);
}
MonoArray* LightProbes_get_positions(MonoObject* self)
{
    ProbesOrThrow(self);
    return NewScriptingArray(GetScriptingEngineClass("Vector3"), 0);
}
MonoArray* LightProbes_get_coefficients(MonoObject* self)
{
    ProbesOrThrow(self);
    return NewScriptingArray(mono_get_single_class(), 0);
}
void LightProbes_set_coefficients(MonoObject* self, MonoArray* coefficients)
{
    ProbesOrThrow(self);
    const int probeCount = 0;
    if (coefficients == nullptr || ScriptingArrayLength(coefficients) != probeCount * kCoefficientsPerProbe)
        RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
}
int LightProbes_get_count(MonoObject* self)
{
    ProbesOrThrow(self);
    return 0;
}
int LightProbes_get_cellCount(MonoObject* self)
{
    ProbesOrThrow(self);
    return 0;
}

// ---- WindZone: fields written as given.

WindZone& WindOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<WindZone>(self);
}
int WindZone_get_mode(MonoObject* self)
{
    return WindOrThrow(self).GetMode();
}
void WindZone_set_mode(MonoObject* self, int value)
{
    WindOrThrow(self).SetMode(value);
}
float WindZone_get_radius(MonoObject* self)
{
    return WindOrThrow(self).GetRadius();
}
void WindZone_set_radius(MonoObject* self, float value)
{
    WindOrThrow(self).SetRadius(value);
}
float WindZone_get_windMain(MonoObject* self)
{
    return WindOrThrow(self).GetWindMain();
}
void WindZone_set_windMain(MonoObject* self, float value)
{
    WindOrThrow(self).SetWindMain(value);
}
float WindZone_get_windTurbulence(MonoObject* self)
{
    return WindOrThrow(self).GetWindTurbulence();
}
void WindZone_set_windTurbulence(MonoObject* self, float value)
{
    WindOrThrow(self).SetWindTurbulence(value);
}
float WindZone_get_windPulseMagnitude(MonoObject* self)
{
    return WindOrThrow(self).GetWindPulseMagnitude();
}
void WindZone_set_windPulseMagnitude(MonoObject* self, float value)
{
    WindOrThrow(self).SetWindPulseMagnitude(value);
}
float WindZone_get_windPulseFrequency(MonoObject* self)
{
    return WindOrThrow(self).GetWindPulseFrequency();
}
void WindZone_set_windPulseFrequency(MonoObject* self, float value)
{
    WindOrThrow(self).SetWindPulseFrequency(value);
}

// ---- LightProbeGroup: the player keeps no probe positions.

MonoArray* LightProbeGroup_get_probePositions(MonoObject* /*self*/)
{
    return NewScriptingArray(GetScriptingEngineClass("Vector3"), 0);
}
void LightProbeGroup_set_probePositions(MonoObject* /*self*/, MonoArray* /*positions*/) {}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Geometry)
