#pragma once
// Optional modules add themselves here; the engine's class registration walks the list.

typedef void (*ModuleRegisterClassesFunction)(void* argument);
typedef void (*ModuleSecondFunction)();

struct ModuleRegistration
{
    ModuleRegisterClassesFunction registerClasses;
    ModuleSecondFunction second;
};

class ModuleRegistrationList
{
public:
    enum
    {
        kMaxEntries = 10,
    };

    constexpr ModuleRegistrationList() : m_Count(0), m_Entries() {}

    // False when the list is full; the entry is then dropped.
    bool Add(const ModuleRegistration& registration);
    // The argument is passed along to every module's class registration.
    void RegisterClasses(void* argument);
    void RunSecondCallbacks();
    int Count() const { return m_Count; }

private:
    int m_Count;
    ModuleRegistration m_Entries[kMaxEntries];
};

void AddModuleRegistration(const ModuleRegistration& registration);
// Called by the engine's class registration after the core classes.
void RegisterModuleClasses(void* argument);
// Called after the script bindings are registered.
void RunModuleSecondCallbacks();
