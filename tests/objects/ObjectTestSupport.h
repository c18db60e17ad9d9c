#pragma once
// Shared by the object-model tests: the class list and the registration phases run once per
// process, as engine start-up does. Tests never run the clean-up phase in the shared process.
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"

inline void EnsureObjectClassesRegistered()
{
    static const bool s_Registered = []
    {
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Object::InitializeAllClasses();
        return true;
    }();
    (void)s_Registered;
}
