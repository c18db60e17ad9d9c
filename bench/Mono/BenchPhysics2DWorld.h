#pragma once
// The 2D physics settings manager and world that the benchmarks' 2D scenes live in, made by the
// first benchmark of the binary that needs them.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"

inline void EnsurePhysics2DWorld()
{
    if (GetPhysics2DSettingsOrNull() == nullptr)
    {
        Object* settings = Object::CreateByClassID(kClassIDPhysics2DSettings);
        settings->Reset();
        SetGameManagerByIndex(kPhysics2DSettingsSlot, settings);
    }
    if (GetPhysics2DWorld() == nullptr)
        CreatePhysics2DModule();
}
