/*
 * Defines the module interfaces' virtual destructors outside the class bodies.
 */
#include "Runtime/physics/IPhysics.h"

IPhysics::~IPhysics() {}
IRaycast::~IRaycast() {}
IPhysics2D::~IPhysics2D() {}
