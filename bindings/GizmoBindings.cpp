// Bodies of VeltoEngine.Gizmos. The player has no development view: every drawing call returns
// at once, the colour reads opaque white and the matrix the identity, and writes are dropped.
#include <mono/metadata/object.h>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"
#include "bindings/BindingRegistration.h"

namespace
{
void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawWireSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawIcon(const Vector3f*, MonoString*, MonoBoolean) {}
void Gizmos_INTERNAL_CALL_DrawGUITexture(const Rectf*, MonoObject*, int, int, int, int) {}

void Gizmos_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
}

void Gizmos_INTERNAL_set_color(const ColorRGBAf*) {}

void Gizmos_INTERNAL_get_matrix(Matrix4x4f* value)
{
    value->SetIdentity();
}

void Gizmos_INTERNAL_set_matrix(const Matrix4x4f*) {}
void Gizmos_INTERNAL_CALL_DrawFrustum(const Vector3f*, float, float, float, float) {}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Gizmos)
