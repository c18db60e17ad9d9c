#pragma once
// Shared by the object-model tests: the class list and the registration phase run once per
// process, as engine start-up does. The initialize phase is left to the suites that need it (it
// belongs after the message numbering); no test runs the clean-up phase in the shared process.
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"

inline void EnsureObjectClassesRegistered()
{
    static const bool s_Registered = []
    {
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}
