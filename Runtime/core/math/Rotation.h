#pragma once
// Euler angles, matrix and quaternion conversions, interpolation and direction rotations.
// Euler angles (x, y, z) rotate about z, then x, then y: q = qY * qX * qZ. All angles are radians.
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
// Angles in [0, 2*pi) up to a 0.0001 margin; false at the gimbal poles, where z is reported 0.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);

// Spherical interpolation along the shorter arc; t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
float QuaternionAngle(const Quaternionf& q1, const Quaternionf& q2);

// +z of the result is view, +y is up made perpendicular to it. On a degenerate input m becomes the identity
// and false is returned.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& m);
// On failure q is left unchanged, so callers that need a rotation preset it.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q);

// Rotation turning direction from into direction to; identity when either is near zero.
Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to);

// Gram-Schmidt in place.
void OrthoNormalize(Vector3f& a, Vector3f& b);
void OrthoNormalize(Vector3f& a, Vector3f& b, Vector3f& c);

// Turns the direction by at most maxRadians and changes the length by at most maxMagnitude.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude);
// Interpolates direction by angle and length linearly.
Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t);
