/*
 * Compares the memory layout that the loaded Mono runtime reports for managed records with the
 * layout the C++ compiler gave their native counterparts. Constant tables hold the expectations;
 * one checking function walks them in turn, then handles two special cases by hand, a keyboard
 * argument record and the runtime's own GCHandle. Disagreements become lines of text in a report
 * supplied by the caller, and the result is true only when that report stays empty. The engine
 * image must be loaded first, because the engine classes are looked up through it. A thin wrapper
 * runs the same checks and logs the whole report as one entry.
 */
#include "bindings/ValueTypeMirrors.h"

#include "Runtime/particles/LegacyParticles.h"
#include "Runtime/particles/ParticleSystemParticles.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/input/PlatformInput.h"
#include "Runtime/physics/Joint.h"
#include "Runtime/physics/SkinnedCloth.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/WheelCollider.h"
#include "Runtime/physics2d/Joints2D.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "bindings/AvatarBindings.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/DisplayBindings.h"
#include "bindings/FontBindings.h"
#include "bindings/GUIStyleBindings.h"
#include "bindings/MeshBindings.h"
// The draw records of Graphics.
#include "bindings/GraphicsDrawBindings.h"
#include "bindings/ScreenBindings.h"
#include "bindings/WebCamBindings.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/navigation/NavMeshAgent.h"

namespace
{
const int kLogModeErrorEntry = 1;

// Pairs a managed field name with the place of its native counterpart. The two names need not
// agree: the native member type of NetworkViewID is matched with the managed field "kind", so
// renaming on either side means editing the pair and not only one half of it.
struct MirrorField
{
    const char* name;
    // Counted from the first byte of the bare value. Mono counts from the start of the boxed
    // object instead, so the checker converts the managed offset before it compares the two.
    size_t nativeOffset;
};

// One row of expectations for a managed value type. The array has a fixed capacity of 16, which
// the Matrix4x4 row fills completely; a row with more initializers would not compile until the
// capacity is raised. Shorter rows leave their remaining slots zeroed, with a null name.
struct ValueMirror
{
    // Looked up as an engine class. A nested type is written with its outer type and a slash,
    // which keeps "ParticleSystem/Particle" apart from the separate row "Particle".
    const char* className;
    // Taken with sizeof, so trailing padding counts. Two records whose fields all line up still
    // disagree if one side is padded further at the end, which matters as soon as elements are
    // copied as an array.
    size_t nativeSize;
    MirrorField fields[16];
    // Written by hand and not derived from the initializers, so it must change together with them.
    // The loop trusts it: a smaller number leaves the last fields unchecked, and a larger one
    // hands the null name of an unused slot to the field lookup.
    int fieldCount;
};

// Builds the braces of one MirrorField. The offset comes from offsetof, so moving a native member
// updates the expectation at the next build, while the managed name is a plain string that no
// compiler checks; a wrong spelling shows up only when the check runs. The macro is undefined
// right after the table.
#define VELTO_FIELD(type, member, name)                                                                      \
    {                                                                                                        \
        name, offsetof(type, member)                                                                         \
    }

// A native type may serve several managed ones: TouchRecord backs both iPhoneTouch and Touch,
// where rawPosition is matched with m_RawPosition in one and m_ViewPosition in the other. Both
// rows must be revisited when that struct changes. A row can also pin a field by its first part,
// as RaycastHit does by matching the offset of barycentricU with the start of m_UV. Fields that a
// row does not list are covered by the total size alone, so BoneWeight, for instance, has offsets
// checked just for m_Weight0 and m_BoneIndex0.
const ValueMirror kValueMirrors[] = {
    {"NetworkViewID",
     sizeof(NetworkViewID),
     {VELTO_FIELD(NetworkViewID, levelPrefix, "levelPrefix"), VELTO_FIELD(NetworkViewID, id, "id"),
      VELTO_FIELD(NetworkViewID, type, "kind")},
     3},
    {"Vector2", sizeof(Vector2f), {VELTO_FIELD(Vector2f, x, "x"), VELTO_FIELD(Vector2f, y, "y")}, 2},
    {"TreeInstance",
     sizeof(TreeInstance),
     {VELTO_FIELD(TreeInstance, position, "m_Position"),
      VELTO_FIELD(TreeInstance, widthScale, "m_WidthScale"),
      VELTO_FIELD(TreeInstance, heightScale, "m_HeightScale"), VELTO_FIELD(TreeInstance, color, "m_Color"),
      VELTO_FIELD(TreeInstance, lightmapColor, "m_LightmapColor"),
      VELTO_FIELD(TreeInstance, index, "m_Index"),
      VELTO_FIELD(TreeInstance, distance, "m_TemporaryDistance")},
     7},
    {"Vector3",
     sizeof(Vector3f),
     {VELTO_FIELD(Vector3f, x, "x"), VELTO_FIELD(Vector3f, y, "y"), VELTO_FIELD(Vector3f, z, "z")},
     3},
    {"Vector4",
     sizeof(Vector4f),
     {VELTO_FIELD(Vector4f, x, "x"), VELTO_FIELD(Vector4f, y, "y"), VELTO_FIELD(Vector4f, z, "z"),
      VELTO_FIELD(Vector4f, w, "w")},
     4},
    {"Quaternion",
     sizeof(Quaternionf),
     {VELTO_FIELD(Quaternionf, x, "x"), VELTO_FIELD(Quaternionf, y, "y"), VELTO_FIELD(Quaternionf, z, "z"),
      VELTO_FIELD(Quaternionf, w, "w")},
     4},
    {"Color",
     sizeof(ColorRGBAf),
     {VELTO_FIELD(ColorRGBAf, r, "r"), VELTO_FIELD(ColorRGBAf, g, "g"), VELTO_FIELD(ColorRGBAf, b, "b"),
      VELTO_FIELD(ColorRGBAf, a, "a")},
     4},
    {"Color32",
     sizeof(ColorRGBAByte),
     {VELTO_FIELD(ColorRGBAByte, r, "r"), VELTO_FIELD(ColorRGBAByte, g, "g"),
      VELTO_FIELD(ColorRGBAByte, b, "b"), VELTO_FIELD(ColorRGBAByte, a, "a")},
     4},
    {"iPhoneTouch",
     sizeof(TouchRecord),
     {VELTO_FIELD(TouchRecord, fingerId, "m_FingerId"), VELTO_FIELD(TouchRecord, position, "m_Position"),
      VELTO_FIELD(TouchRecord, rawPosition, "m_RawPosition"),
      VELTO_FIELD(TouchRecord, deltaPosition, "m_PositionDelta"),
      VELTO_FIELD(TouchRecord, deltaTime, "m_TimeDelta"), VELTO_FIELD(TouchRecord, tapCount, "m_TapCount"),
      VELTO_FIELD(TouchRecord, phase, "m_Phase")},
     7},
    {"iPhoneAccelerationEvent",
     sizeof(AccelerationRecord),
     {VELTO_FIELD(AccelerationRecord, acceleration, "m_Acceleration"),
      VELTO_FIELD(AccelerationRecord, deltaTime, "m_TimeDelta")},
     2},
    {"Rect",
     sizeof(Rectf),
     {VELTO_FIELD(Rectf, x, "m_XMin"), VELTO_FIELD(Rectf, y, "m_YMin"), VELTO_FIELD(Rectf, width, "m_Width"),
      VELTO_FIELD(Rectf, height, "m_Height")},
     4},
    {"Keyframe",
     sizeof(Keyframe),
     {VELTO_FIELD(Keyframe, time, "m_Time"), VELTO_FIELD(Keyframe, value, "m_Value"),
      VELTO_FIELD(Keyframe, inSlope, "m_InTangent"), VELTO_FIELD(Keyframe, outSlope, "m_OutTangent")},
     4},
    {"Bounds",
     sizeof(AABB),
     {VELTO_FIELD(AABB, m_Center, "m_Center"), VELTO_FIELD(AABB, m_Extent, "m_Extents")},
     2},
    {"BoneWeight",
     sizeof(BoneInfluence),
     {VELTO_FIELD(BoneInfluence, weight, "m_Weight0"), VELTO_FIELD(BoneInfluence, boneIndex, "m_BoneIndex0")},
     2},
    {"CombineInstance",
     sizeof(ScriptCombineInstance),
     {VELTO_FIELD(ScriptCombineInstance, meshInstanceID, "m_MeshInstanceID"),
      VELTO_FIELD(ScriptCombineInstance, subMeshIndex, "m_SubMeshIndex"),
      VELTO_FIELD(ScriptCombineInstance, transform, "m_Transform")},
     3},
    {"Plane",
     sizeof(Plane),
     {VELTO_FIELD(Plane, m_Normal, "m_Normal"), VELTO_FIELD(Plane, m_Distance, "m_Distance")},
     2},
    {"Internal_DrawMeshTRArguments",
     sizeof(ScriptDrawMeshTRArguments),
     {VELTO_FIELD(ScriptDrawMeshTRArguments, layer, "layer"),
      VELTO_FIELD(ScriptDrawMeshTRArguments, submeshIndex, "submeshIndex"),
      VELTO_FIELD(ScriptDrawMeshTRArguments, rotation, "rotation"),
      VELTO_FIELD(ScriptDrawMeshTRArguments, position, "position"),
      VELTO_FIELD(ScriptDrawMeshTRArguments, castShadows, "castShadows"),
      VELTO_FIELD(ScriptDrawMeshTRArguments, receiveShadows, "receiveShadows")},
     6},
    {"Internal_DrawMeshMatrixArguments",
     sizeof(ScriptDrawMeshMatrixArguments),
     {VELTO_FIELD(ScriptDrawMeshMatrixArguments, layer, "layer"),
      VELTO_FIELD(ScriptDrawMeshMatrixArguments, submeshIndex, "submeshIndex"),
      VELTO_FIELD(ScriptDrawMeshMatrixArguments, matrix, "matrix"),
      VELTO_FIELD(ScriptDrawMeshMatrixArguments, castShadows, "castShadows"),
      VELTO_FIELD(ScriptDrawMeshMatrixArguments, receiveShadows, "receiveShadows")},
     5},
    {"Internal_DrawArguments",
     sizeof(ScriptStyleDrawArguments),
     {VELTO_FIELD(ScriptStyleDrawArguments, target, "target"),
      VELTO_FIELD(ScriptStyleDrawArguments, position, "position"),
      VELTO_FIELD(ScriptStyleDrawArguments, hoverFlag, "hoverFlag"),
      VELTO_FIELD(ScriptStyleDrawArguments, activeFlag, "activeFlag"),
      VELTO_FIELD(ScriptStyleDrawArguments, onFlag, "onFlag"),
      VELTO_FIELD(ScriptStyleDrawArguments, focusFlag, "focusFlag")},
     6},
    {"Internal_DrawWithTextSelectionArguments",
     sizeof(ScriptStyleDrawWithTextSelectionArguments),
     {VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, target, "target"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, position, "position"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, firstPosition, "firstPosition"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, lastPosition, "lastPosition"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, cursorColor, "cursorColor"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, selectionColor, "selectionColor"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, hoverFlag, "hoverFlag"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, activeFlag, "activeFlag"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, onFlag, "onFlag"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, focusFlag, "focusFlag"),
      VELTO_FIELD(ScriptStyleDrawWithTextSelectionArguments, compositionFlag, "compositionFlag")},
     11},
    {"GradientColorKey",
     sizeof(GradientNEW::ColorKey),
     {VELTO_FIELD(GradientNEW::ColorKey, color, "color"), VELTO_FIELD(GradientNEW::ColorKey, time, "time")},
     2},
    {"GradientAlphaKey",
     sizeof(GradientNEW::AlphaKey),
     {VELTO_FIELD(GradientNEW::AlphaKey, alpha, "alpha"), VELTO_FIELD(GradientNEW::AlphaKey, time, "time")},
     2},
    {"MeshSubsetCombineUtility/MeshInstance",
     sizeof(ScriptMeshInstance),
     {VELTO_FIELD(ScriptMeshInstance, meshInstanceID, "meshInstanceID"),
      VELTO_FIELD(ScriptMeshInstance, transform, "transform"),
      VELTO_FIELD(ScriptMeshInstance, lightmapTilingOffset, "lightmapTilingOffset")},
     3},
    {"MeshSubsetCombineUtility/SubMeshInstance",
     sizeof(ScriptSubMeshInstance),
     {VELTO_FIELD(ScriptSubMeshInstance, meshInstanceID, "meshInstanceID"),
      VELTO_FIELD(ScriptSubMeshInstance, vertexOffset, "vertexOffset"),
      VELTO_FIELD(ScriptSubMeshInstance, subMeshIndex, "subMeshIndex"),
      VELTO_FIELD(ScriptSubMeshInstance, transform, "transform")},
     4},
    {"Ray",
     sizeof(Ray),
     {VELTO_FIELD(Ray, m_Origin, "m_Origin"), VELTO_FIELD(Ray, m_Direction, "m_Direction")},
     2},
    {"RenderBuffer",
     sizeof(ScriptingRenderBuffer),
     {VELTO_FIELD(ScriptingRenderBuffer, m_RenderTextureInstanceID, "m_RenderTextureInstanceID"),
      VELTO_FIELD(ScriptingRenderBuffer, m_BufferPtr, "m_BufferPtr")},
     2},
    {"RaycastHit2D",
     sizeof(RaycastHit2D),
     {VELTO_FIELD(RaycastHit2D, centroid, "m_Centroid"), VELTO_FIELD(RaycastHit2D, point, "m_Point"),
      VELTO_FIELD(RaycastHit2D, normal, "m_Normal"), VELTO_FIELD(RaycastHit2D, distance, "m_Distance"),
      VELTO_FIELD(RaycastHit2D, fraction, "m_Fraction"), VELTO_FIELD(RaycastHit2D, collider, "m_Collider")},
     6},
    {"NavMeshHit",
     sizeof(NavMeshHit),
     {VELTO_FIELD(NavMeshHit, position, "m_Position"), VELTO_FIELD(NavMeshHit, normal, "m_Normal"),
      VELTO_FIELD(NavMeshHit, distance, "m_Distance"), VELTO_FIELD(NavMeshHit, mask, "m_Mask"),
      VELTO_FIELD(NavMeshHit, hit, "m_Hit")},
     5},
    {"OffMeshLinkData",
     sizeof(OffMeshLinkData),
     {VELTO_FIELD(OffMeshLinkData, valid, "m_Valid"), VELTO_FIELD(OffMeshLinkData, activated, "m_Activated"),
      VELTO_FIELD(OffMeshLinkData, instanceID, "m_InstanceID"),
      VELTO_FIELD(OffMeshLinkData, linkType, "m_LinkType"), VELTO_FIELD(OffMeshLinkData, start, "m_StartPos"),
      VELTO_FIELD(OffMeshLinkData, end, "m_EndPos")},
     6},
    {"RaycastHit",
     sizeof(RaycastHit),
     {VELTO_FIELD(RaycastHit, point, "m_Point"), VELTO_FIELD(RaycastHit, normal, "m_Normal"),
      VELTO_FIELD(RaycastHit, faceID, "m_FaceID"), VELTO_FIELD(RaycastHit, distance, "m_Distance"),
      VELTO_FIELD(RaycastHit, barycentricU, "m_UV"), VELTO_FIELD(RaycastHit, collider, "m_Collider")},
     6},
    {"JointMotor",
     sizeof(JointMotor),
     {VELTO_FIELD(JointMotor, targetVelocity, "m_TargetVelocity"), VELTO_FIELD(JointMotor, force, "m_Force"),
      VELTO_FIELD(JointMotor, freeSpin, "m_FreeSpin")},
     3},
    {"JointSpring",
     sizeof(JointSpring),
     {VELTO_FIELD(JointSpring, spring, "spring"), VELTO_FIELD(JointSpring, damper, "damper"),
      VELTO_FIELD(JointSpring, targetPosition, "targetPosition")},
     3},
    {"JointLimits",
     sizeof(JointLimits),
     {VELTO_FIELD(JointLimits, min, "m_Min"), VELTO_FIELD(JointLimits, minBounce, "m_MinBounce"),
      VELTO_FIELD(JointLimits, minHardness, "m_MinHardness"), VELTO_FIELD(JointLimits, max, "m_Max"),
      VELTO_FIELD(JointLimits, maxBounce, "m_MaxBounce"),
      VELTO_FIELD(JointLimits, maxHardness, "m_MaxHardness")},
     6},
    {"SoftJointLimit",
     sizeof(SoftJointLimit),
     {VELTO_FIELD(SoftJointLimit, limit, "m_Limit"), VELTO_FIELD(SoftJointLimit, bounciness, "m_Bounciness"),
      VELTO_FIELD(SoftJointLimit, spring, "m_Spring"), VELTO_FIELD(SoftJointLimit, damper, "m_Damper")},
     4},
    {"JointDrive",
     sizeof(JointDrive),
     {VELTO_FIELD(JointDrive, mode, "m_Mode"), VELTO_FIELD(JointDrive, positionSpring, "m_PositionSpring"),
      VELTO_FIELD(JointDrive, positionDamper, "m_PositionDamper"),
      VELTO_FIELD(JointDrive, maximumForce, "m_MaximumForce")},
     4},
    {"WheelFrictionCurve",
     sizeof(WheelFrictionCurve),
     {VELTO_FIELD(WheelFrictionCurve, extremumSlip, "m_ExtremumSlip"),
      VELTO_FIELD(WheelFrictionCurve, extremumValue, "m_ExtremumValue"),
      VELTO_FIELD(WheelFrictionCurve, asymptoteSlip, "m_AsymptoteSlip"),
      VELTO_FIELD(WheelFrictionCurve, asymptoteValue, "m_AsymptoteValue"),
      VELTO_FIELD(WheelFrictionCurve, stiffnessFactor, "m_StiffnessFactor")},
     5},
    {"WheelHit",
     sizeof(WheelHit),
     {VELTO_FIELD(WheelHit, point, "m_Point"), VELTO_FIELD(WheelHit, normal, "m_Normal"),
      VELTO_FIELD(WheelHit, forwardDir, "m_ForwardDir"), VELTO_FIELD(WheelHit, sidewaysDir, "m_SidewaysDir"),
      VELTO_FIELD(WheelHit, force, "m_Force"), VELTO_FIELD(WheelHit, forwardSlip, "m_ForwardSlip"),
      VELTO_FIELD(WheelHit, sidewaysSlip, "m_SidewaysSlip"), VELTO_FIELD(WheelHit, collider, "m_Collider")},
     8},
    {"ClothSkinningCoefficient",
     sizeof(ClothConstrainCoefficients),
     {VELTO_FIELD(ClothConstrainCoefficients, maxDistance, "maxDistance"),
      VELTO_FIELD(ClothConstrainCoefficients, maxDistanceBias, "maxDistanceBias"),
      VELTO_FIELD(ClothConstrainCoefficients, collisionSphereRadius, "collisionSphereRadius"),
      VELTO_FIELD(ClothConstrainCoefficients, collisionSphereDistance, "collisionSphereDistance")},
     4},
    {"JointMotor2D",
     sizeof(JointMotor2D),
     {VELTO_FIELD(JointMotor2D, m_MotorSpeed, "m_MotorSpeed"),
      VELTO_FIELD(JointMotor2D, m_MaximumMotorForce, "m_MaximumMotorForce")},
     2},
    {"JointAngleLimits2D",
     sizeof(JointAngleLimits2D),
     {VELTO_FIELD(JointAngleLimits2D, m_LowerAngle, "m_LowerAngle"),
      VELTO_FIELD(JointAngleLimits2D, m_UpperAngle, "m_UpperAngle")},
     2},
    {"JointTranslationLimits2D",
     sizeof(JointTranslationLimits2D),
     {VELTO_FIELD(JointTranslationLimits2D, m_LowerTranslation, "m_LowerTranslation"),
      VELTO_FIELD(JointTranslationLimits2D, m_UpperTranslation, "m_UpperTranslation")},
     2},
    {"JointSuspension2D",
     sizeof(JointSuspension2D),
     {VELTO_FIELD(JointSuspension2D, m_DampingRatio, "m_DampingRatio"),
      VELTO_FIELD(JointSuspension2D, m_Frequency, "m_Frequency"),
      VELTO_FIELD(JointSuspension2D, m_Angle, "m_Angle")},
     3},
    {"Touch",
     sizeof(TouchRecord),
     {VELTO_FIELD(TouchRecord, fingerId, "m_TouchId"), VELTO_FIELD(TouchRecord, position, "m_Position"),
      VELTO_FIELD(TouchRecord, rawPosition, "m_ViewPosition"),
      VELTO_FIELD(TouchRecord, deltaPosition, "m_PositionDelta"),
      VELTO_FIELD(TouchRecord, deltaTime, "m_TimeDelta"), VELTO_FIELD(TouchRecord, tapCount, "m_TapCount"),
      VELTO_FIELD(TouchRecord, phase, "m_Phase")},
     7},
    {"AccelerationEvent",
     sizeof(AccelerationRecord),
     {VELTO_FIELD(AccelerationRecord, acceleration, "m_Acceleration"),
      VELTO_FIELD(AccelerationRecord, deltaTime, "m_TimeDelta")},
     2},
    {"LocationInfo",
     sizeof(LocationRecord),
     {VELTO_FIELD(LocationRecord, timestamp, "m_Timestamp"),
      VELTO_FIELD(LocationRecord, latitude, "m_Latitude"),
      VELTO_FIELD(LocationRecord, longitude, "m_Longitude"),
      VELTO_FIELD(LocationRecord, altitude, "m_Altitude"),
      VELTO_FIELD(LocationRecord, horizontalAccuracy, "m_HorizontalAccuracy"),
      VELTO_FIELD(LocationRecord, verticalAccuracy, "m_VerticalAccuracy")},
     6},
    {"Resolution",
     sizeof(ScriptingResolution),
     {VELTO_FIELD(ScriptingResolution, width, "m_Width"),
      VELTO_FIELD(ScriptingResolution, height, "m_Height"),
      VELTO_FIELD(ScriptingResolution, refreshRate, "m_RefreshRate")},
     3},
    {"WebCamDevice",
     sizeof(ScriptingWebCamDevice),
     {VELTO_FIELD(ScriptingWebCamDevice, m_Name, "m_Name"),
      VELTO_FIELD(ScriptingWebCamDevice, m_Flags, "m_Flags")},
     2},
    {"ParticleSystem/Particle",
     sizeof(ScriptParticle),
     {VELTO_FIELD(ScriptParticle, position, "m_Position"),
      VELTO_FIELD(ScriptParticle, velocity, "m_Velocity"),
      VELTO_FIELD(ScriptParticle, animatedVelocity, "m_AnimatedVelocity"),
      VELTO_FIELD(ScriptParticle, axisOfRotation, "m_AxisOfRotation"),
      VELTO_FIELD(ScriptParticle, rotation, "m_Rotation"),
      VELTO_FIELD(ScriptParticle, angularVelocity, "m_AngularVelocity"),
      VELTO_FIELD(ScriptParticle, size, "m_Size"), VELTO_FIELD(ScriptParticle, color, "m_Color"),
      VELTO_FIELD(ScriptParticle, randomSeed, "m_RandomSeed"),
      VELTO_FIELD(ScriptParticle, lifetime, "m_Lifetime"),
      VELTO_FIELD(ScriptParticle, startLifetime, "m_StartLifetime"),
      VELTO_FIELD(ScriptParticle, emitAccumulator0, "m_EmitAccumulator0"),
      VELTO_FIELD(ScriptParticle, emitAccumulator1, "m_EmitAccumulator1")},
     13},
    {"ParticleSystem/CollisionEvent",
     sizeof(ScriptCollisionEvent),
     {VELTO_FIELD(ScriptCollisionEvent, intersection, "m_Intersection"),
      VELTO_FIELD(ScriptCollisionEvent, normal, "m_Normal"),
      VELTO_FIELD(ScriptCollisionEvent, velocity, "m_Velocity"),
      VELTO_FIELD(ScriptCollisionEvent, colliderInstanceID, "m_ColliderInstanceID")},
     4},
    {"Particle",
     sizeof(ScriptLegacyParticle),
     {VELTO_FIELD(ScriptLegacyParticle, position, "m_Position"),
      VELTO_FIELD(ScriptLegacyParticle, velocity, "m_Velocity"),
      VELTO_FIELD(ScriptLegacyParticle, size, "m_Size"),
      VELTO_FIELD(ScriptLegacyParticle, rotation, "m_Rotation"),
      VELTO_FIELD(ScriptLegacyParticle, angularVelocity, "m_AngularVelocity"),
      VELTO_FIELD(ScriptLegacyParticle, energy, "m_Energy"),
      VELTO_FIELD(ScriptLegacyParticle, startEnergy, "m_StartEnergy"),
      VELTO_FIELD(ScriptLegacyParticle, color, "m_Color")},
     8},
    {"CharacterInfo",
     sizeof(ScriptCharacterInfo),
     {VELTO_FIELD(ScriptCharacterInfo, index, "index"), VELTO_FIELD(ScriptCharacterInfo, uv, "uv"),
      VELTO_FIELD(ScriptCharacterInfo, vert, "vert"), VELTO_FIELD(ScriptCharacterInfo, width, "width"),
      VELTO_FIELD(ScriptCharacterInfo, size, "size"), VELTO_FIELD(ScriptCharacterInfo, style, "style"),
      VELTO_FIELD(ScriptCharacterInfo, flipped, "flipped")},
     7},
    {"UIVertex",
     sizeof(ScriptUIVertex),
     {VELTO_FIELD(ScriptUIVertex, position, "position"), VELTO_FIELD(ScriptUIVertex, normal, "normal"),
      VELTO_FIELD(ScriptUIVertex, color, "color"), VELTO_FIELD(ScriptUIVertex, uv0, "texCoord0"),
      VELTO_FIELD(ScriptUIVertex, uv1, "texCoord1"), VELTO_FIELD(ScriptUIVertex, tangent, "tangent")},
     6},
    {"UICharInfo",
     sizeof(ScriptUICharInfo),
     {VELTO_FIELD(ScriptUICharInfo, cursorPos, "cursorPos"),
      VELTO_FIELD(ScriptUICharInfo, charWidth, "charWidth")},
     2},
    {"UILineInfo",
     sizeof(ScriptUILineInfo),
     {VELTO_FIELD(ScriptUILineInfo, startCharIdx, "startCharIdx"),
      VELTO_FIELD(ScriptUILineInfo, height, "height")},
     2},
    {"Matrix4x4",
     sizeof(Matrix4x4f),
     {{"m00", 0},
      {"m10", 4},
      {"m20", 8},
      {"m30", 12},
      {"m01", 16},
      {"m11", 20},
      {"m21", 24},
      {"m31", 28},
      {"m02", 32},
      {"m12", 36},
      {"m22", 40},
      {"m32", 44},
      {"m03", 48},
      {"m13", 52},
      {"m23", 56},
      {"m33", 60}},
     16},
    {"HumanLimit",
     sizeof(ScriptingHumanLimit),
     {VELTO_FIELD(ScriptingHumanLimit, min, "m_Min"), VELTO_FIELD(ScriptingHumanLimit, max, "m_Max"),
      VELTO_FIELD(ScriptingHumanLimit, center, "m_Center"),
      VELTO_FIELD(ScriptingHumanLimit, axisLength, "m_AxisLength"),
      VELTO_FIELD(ScriptingHumanLimit, useDefaultValues, "m_UseDefaultValues")},
     5},
    {"HumanBone",
     sizeof(ScriptingHumanBone),
     {VELTO_FIELD(ScriptingHumanBone, boneName, "m_BoneName"),
      VELTO_FIELD(ScriptingHumanBone, humanName, "m_HumanName"),
      VELTO_FIELD(ScriptingHumanBone, limit, "limit")},
     3},
    {"SkeletonBone",
     sizeof(ScriptingSkeletonBone),
     {VELTO_FIELD(ScriptingSkeletonBone, name, "name"),
      VELTO_FIELD(ScriptingSkeletonBone, position, "position"),
      VELTO_FIELD(ScriptingSkeletonBone, rotation, "rotation"),
      VELTO_FIELD(ScriptingSkeletonBone, scale, "scale"),
      VELTO_FIELD(ScriptingSkeletonBone, transformModified, "transformModified")},
     5},
    {"HumanDescription",
     sizeof(ScriptingHumanDescription),
     {VELTO_FIELD(ScriptingHumanDescription, human, "human"),
      VELTO_FIELD(ScriptingHumanDescription, skeleton, "skeleton"),
      VELTO_FIELD(ScriptingHumanDescription, armTwist, "armTwist"),
      VELTO_FIELD(ScriptingHumanDescription, feetSpacing, "feetSpacing")},
     4},
};

#undef VELTO_FIELD

// The Matrix4x4 row spells its offsets out as numbers, so nothing else would tie them to the
// native struct. In that row the first digit of a name is the row and the second the column,
// stored column by column: m21 sits at (1 * 4 + 2) * 4 = 24 and m33 at (3 * 4 + 3) * 4 = 60. With
// the data at byte 0 and a total of 64 bytes, those numbers describe the native matrix too.
static_assert(offsetof(Matrix4x4f, m_Data) == 0 && sizeof(Matrix4x4f) == 64,
              "the matrix is 16 packed floats");

// Handle classes whose fields native code reads in place: each named field must be a native int.
struct HandleField
{
    const char* className;
    const char* fieldName;
    // Stored per entry because not all handle classes share one namespace: GcLeaderboard lives in
    // VeltoEngine.SocialPlatforms.GameCenter, while the other entries are in VeltoEngine.
    const char* nameSpace;
};

// These entries are checked for the field's type and not for its offset, so a managed class may
// gain or reorder other fields without failing here. RenderBuffer appears in the value table as
// well: that row fixes where m_BufferPtr lies, and this one that it is a native int. A class that
// gets a new native handle field needs its own entry to be covered.
const HandleField kPointerFields[] = {
    {"Object", "m_CachedPtr", "VeltoEngine"},
    {"Terrain", "m_TerrainInstance", "VeltoEngine"},
    {"Coroutine", "m_Ptr", "VeltoEngine"},
    {"Gradient", "m_Ptr", "VeltoEngine"},
    {"AsyncOperation", "m_Ptr", "VeltoEngine"},
    {"RenderBuffer", "m_BufferPtr", "VeltoEngine"},
    {"Display", "nativeDisplay", "VeltoEngine"},
    {"TouchScreenKeyboard", "keyboardWrapper", "VeltoEngine"},
    {"iPhoneKeyboard", "keyboardWrapper", "VeltoEngine"},
    {"LocalNotification", "notificationWrapper", "VeltoEngine"},
    {"RemoteNotification", "notificationWrapper", "VeltoEngine"},
    {"GcLeaderboard", "m_InternalLeaderboard", "VeltoEngine.SocialPlatforms.GameCenter"},
    {"ComputeBuffer", "m_Ptr", "VeltoEngine"},
    {"NavMeshPath", "m_Ptr", "VeltoEngine"},
    {"MaterialPropertyBlock", "m_Ptr", "VeltoEngine"},
    {"TextGenerator", "m_Ptr", "VeltoEngine"},
    {"GUIStyle", "m_Ptr", "VeltoEngine"},
    {"GUIStyleState", "m_Ptr", "VeltoEngine"},
    {"RectOffset", "m_Ptr", "VeltoEngine"},
    {"Event", "m_Ptr", "VeltoEngine"},
};

// Adds one finding to the report. Since the final result is whether the report is empty, a failed
// check that did not pass through here would go unnoticed. The newline is added after the text, so
// even a blank line would make the report count as a failure.
void Mismatch(std::string& report, const std::string& line)
{
    report += line;
    report += '\n';
}

// Records holding references, read field by field at the runtime's offsets: each field must exist
// and be of the kind the bodies read (a reference, or a value of the given size).
struct RecordField
{
    const char* name;
    // The number of bytes the runtime should give for the field's type. Because 0 selects the
    // reference test, a value field entered as 0 would be tested as a reference and reported.
    int size; // 0 for a reference
};

// Unlike ValueMirror, this holds no total size and no offsets. The bodies ask the runtime where
// each field lies, so a managed record may reorder its fields and still pass; a field that is
// removed, renamed or changed in kind does not.
struct ReferenceRecord
{
    const char* className;
    RecordField fields[10];
    // Limits the loop to the filled slots, just as in ValueMirror, and has to be kept equal to the
    // number of entries written in the row.
    int fieldCount;
};

// Values are described by their size only, so for leftBorder the table asks for four bytes and
// does not tell an int from a float. The references, such as texture, mat and renderers, are
// described only as being references; their class is not compared.
const ReferenceRecord kReferenceRecords[] = {
    {"InternalDrawTextureArguments",
     {{"screenRect", 16},
      {"texture", 0},
      {"sourceRect", 16},
      {"leftBorder", 4},
      {"rightBorder", 4},
      {"topBorder", 4},
      {"bottomBorder", 4},
      {"color", 4},
      {"mat", 0}},
     9},
    {"LOD", {{"screenRelativeHeight", 4}, {"renderers", 0}}, 2},
};
} // namespace

// Runs the checks one after another and keeps going after a mismatch, so a single call lists all
// the records that disagree and not just the first. Nothing is cached between calls: the classes
// are looked up and measured anew each time. The report parameter is overwritten, and it holds the
// details whenever the result is false.
bool CheckValueTypeMirrors(std::string& report)
{
    // The caller's string may still hold text from earlier use. As the result is derived from the
    // string being empty, leftovers would turn a successful run into a failure.
    report.clear();
    MonoManager* manager = GetMonoManagerIfExists();
    // The one early exit. Without the manager or its engine image no class could be found, and the
    // report would fill with one "missing" line per record, hiding the single real cause. The
    // manager is tested first because the image is asked from it.
    if (manager == nullptr || manager->GetEngineImage() == nullptr)
    {
        Mismatch(report, "the engine module is not loaded");
        return false;
    }
    for (const ValueMirror& mirror : kValueMirrors)
    {
        MonoClass* klass = manager->GetEngineClass(mirror.className, true);
        // The size and field queries below need a class to work on. Moving to the next row also
        // keeps the report short: a missing Matrix4x4 gives one line, not one for its size and
        // sixteen more for its fields.
        if (klass == nullptr)
        {
            Mismatch(report, FormatString("VeltoEngine.%s is missing", mirror.className));
            continue;
        }
        uint32_t alignment = 0;
        // The runtime returns the size of the bare value, without the header a boxed copy would
        // carry, so it compares directly with sizeof. The alignment is handed back through the
        // second argument and is not compared.
        const size_t managedSize = size_t(mono_class_value_size(klass, &alignment));
        // A wrong size does not end the row. The field checks still run, and their lines show
        // where the two layouts begin to differ, which the two totals alone cannot tell.
        if (managedSize != mirror.nativeSize)
            Mismatch(report, FormatString("VeltoEngine.%s is %zu bytes, the native value %zu",
                                          mirror.className, managedSize, mirror.nativeSize));
        for (int i = 0; i < mirror.fieldCount; ++i)
        {
            // Gives null when the class has no field of that name; the next statement turns this
            // into an offset that cannot match.
            MonoClassField* field = mono_class_get_field_from_name(klass, mirror.fields[i].name);
            // A value type's field offsets count the boxed object's header.
            const size_t offset =
                field != nullptr ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : ~size_t(0);
            // For the field y of Vector2 on a 64-bit runtime, Mono reports 20; less the 16 header
            // bytes this leaves 4, the native offset when x is a four-byte float at 0. A missing
            // field carries the largest size_t value, which no native offset equals, so absent and
            // moved fields end in the same message.
            if (offset != mirror.fields[i].nativeOffset)
                Mismatch(report, FormatString("VeltoEngine.%s.%s is not at byte %zu", mirror.className,
                                              mirror.fields[i].name, mirror.fields[i].nativeOffset));
        }
    }
    // The second pass covers classes whose instances stay managed objects and only carry a native
    // pointer, so neither their size nor their offsets are compared.
    for (const HandleField& handle : kPointerFields)
    {
        MonoClass* klass = manager->GetEngineClassInNamespace(handle.className, handle.nameSpace, true);
        MonoClassField* field =
            klass != nullptr ? mono_class_get_field_from_name(klass, handle.fieldName) : nullptr;
        // The -1 is no type code of the runtime. A missing class, a missing field and a field of
        // another type therefore all meet in the one comparison below and give the same message.
        const int type = field != nullptr ? mono_type_get_type(mono_field_get_type(field)) : -1;
        // MONO_TYPE_I is the code of IntPtr. A field declared as long has a code of its own and is
        // refused, even on a 64-bit runtime where both take eight bytes.
        if (type != MONO_TYPE_I)
            Mismatch(report, FormatString("%s.%s.%s is not a pointer-sized field", handle.nameSpace,
                                          handle.className, handle.fieldName));
    }
    // The third pass looks at the kind of each field. Offsets are left out on purpose of the
    // table, which has none to compare with.
    for (const ReferenceRecord& record : kReferenceRecords)
    {
        MonoClass* klass = manager->GetEngineClass(record.className, true);
        if (klass == nullptr)
        {
            Mismatch(report, FormatString("VeltoEngine.%s is missing", record.className));
            continue;
        }
        for (int i = 0; i < record.fieldCount; ++i)
        {
            MonoClassField* field = mono_class_get_field_from_name(klass, record.fields[i].name);
            MonoType* type = field != nullptr ? mono_field_get_type(field) : nullptr;
            // Starts out as a failure, so a field that was not found, whose type is null, skips
            // both branches and is reported.
            bool matches = false;
            // A reference field is accepted for any reference type, be it a class, a string or an
            // array.
            if (type != nullptr && record.fields[i].size == 0)
                matches = mono_type_is_reference(type) != 0;
            else if (type != nullptr)
            {
                int fieldAlignment = 0;
                // The size alone would not be enough: on a 32-bit runtime a reference takes four
                // bytes and would pass as one of the four-byte values, such as leftBorder. The
                // reference test rules that out first. The alignment argument only receives a
                // result that is not used.
                matches = mono_type_is_reference(type) == 0 &&
                          mono_type_size(type, &fieldAlignment) == record.fields[i].size;
            }
            if (!matches)
                Mismatch(report, FormatString("VeltoEngine.%s.%s is not the field the engine reads",
                                              record.className, record.fields[i].name));
        }
    }
    // The older keyboard's by-value argument record holds two references: checked field by field.
    if (MonoClass* klass = manager->GetEngineClass("iPhoneKeyboard_InternalConstructorHelperArguments", true))
    {
        // The order is part of the check: position i in this list is the index passed to
        // GetiPhoneKeyboardArgumentsOffset, so "alert" is compared with the native offset number
        // 4. Swapping two names here would report both as moved although no layout changed.
        static const char* const kNames[] = {"keyboardType", "autocorrection", "multiline",      "secure",
                                             "alert",        "text",           "textPlaceholder"};
        uint32_t keyboardAlignment = 0;
        // The native size and offsets of this record come from two functions and not from sizeof
        // and offsetof, so this record has no row in the tables above.
        if (size_t(mono_class_value_size(klass, &keyboardAlignment)) != GetiPhoneKeyboardArgumentsSize())
            Mismatch(report, "VeltoEngine.iPhoneKeyboard_InternalConstructorHelperArguments differs in size");
        // The bound repeats the length of kNames and must follow it when a field is added or
        // dropped.
        for (int i = 0; i < 7; ++i)
        {
            MonoClassField* field = mono_class_get_field_from_name(klass, kNames[i]);
            // The null test has to stand first: the || then skips the offset query, which needs a
            // field to work on. The header is subtracted for the same reason as in the value
            // table.
            if (field == nullptr || size_t(mono_field_get_offset(field)) - sizeof(MonoObject) !=
                                        GetiPhoneKeyboardArgumentsOffset(i))
                Mismatch(report, FormatString(
                                     "VeltoEngine.iPhoneKeyboard_InternalConstructorHelperArguments.%s moved",
                                     kNames[i]));
        }
    }
    else
        Mismatch(report, "VeltoEngine.iPhoneKeyboard_InternalConstructorHelperArguments is missing");
    // The listener bodies take a GCHandle by value as the runtime's 32-bit handle word.
    MonoClass* gcHandle =
        mono_class_from_name(mono_get_corlib(), "System.Runtime.InteropServices", "GCHandle");
    uint32_t alignment = 0;
    // A class that was not found is given size 0. No value type has that size, so the comparison
    // below fails and the message shows 0 bytes.
    const size_t gcHandleSize = gcHandle != nullptr ? size_t(mono_class_value_size(gcHandle, &alignment)) : 0;
    if (gcHandleSize != sizeof(uint32_t))
        Mismatch(report,
                 FormatString("System.Runtime.InteropServices.GCHandle is %zu bytes, the handle word %zu",
                              gcHandleSize, sizeof(uint32_t)));
    // Reached after all passes; the passes themselves keep no flag, and the text they appended
    // decides.
    return report.empty();
}

// Meant for callers that need only the verdict: the report lives in this function and reaches the
// outside through the log. When all layouts agree, nothing is logged.
bool CheckValueTypeMirrorsLogged()
{
    std::string report;
    if (CheckValueTypeMirrors(report))
        return true;
    // The joined string is a temporary that lives until the call has returned, which keeps the
    // pointer from c_str() valid while the message is logged. All mismatches travel in this one
    // entry, separated by the newlines that Mismatch added.
    LogMessage(("Script value layouts do not match the engine:\n" + report).c_str(), 0, "", 0,
               kLogModeErrorEntry, 0, 0);
    return false;
}
