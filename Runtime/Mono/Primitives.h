#pragma once
// Ready-made primitive game objects (sphere, capsule, cylinder, cube, plane, quad): a mesh filter
// with the built-in mesh, a fitted collider and a mesh renderer with the default material.
namespace Velto
{
class GameObject;
}

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// Null, and nothing made, for a value outside 0 to 5.
Velto::GameObject* CreatePrimitive(int type);
