#pragma once
// Stand-ins for the managers of the subsystems above this layer, for the programs that link the
// object layer without them (the lower layers' own test binaries): each has its class id, its
// base and an empty transfer, so that the manager table can hold it, a file can name it and the
// loaders can create it from code. Each subsystem's own manager replaces it where that subsystem
// is linked (and turns its class-table row back into a placeholder it attaches to). Where the
// class table expects class hooks, they do nothing.
#include "Runtime/objects/GameManager.h"

#define VELTO_PLACEHOLDER_MANAGER_BODY(Name, BaseType)                                                       \
    DECLARE_OBJECT_CLASS(Name, BaseType)                                                                     \
    DECLARE_OBJECT_SERIALIZE()                                                                               \
public:                                                                                                      \
    Name(int memLabel, int creationMode) : Super(memLabel, creationMode) {}                                  \
    ~Name() override {}

#define VELTO_PLACEHOLDER_MANAGER(Name, BaseType)                                                            \
    class Name : public BaseType                                                                             \
    {                                                                                                        \
        VELTO_PLACEHOLDER_MANAGER_BODY(Name, BaseType)                                                       \
    };

// With the initialise and clean-up hooks the class table expects of the real class.
#define VELTO_PLACEHOLDER_MANAGER_WITH_HOOKS(Name, BaseType)                                                 \
    class Name : public BaseType                                                                             \
    {                                                                                                        \
        VELTO_PLACEHOLDER_MANAGER_BODY(Name, BaseType)                                                       \
        static void InitializeClass() {}                                                                     \
        static void CleanupClass() {}                                                                        \
    };

// And the post-initialise hook as well.
#define VELTO_PLACEHOLDER_MANAGER_WITH_ALL_HOOKS(Name, BaseType)                                             \
    class Name : public BaseType                                                                             \
    {                                                                                                        \
        VELTO_PLACEHOLDER_MANAGER_BODY(Name, BaseType)                                                       \
        static void InitializeClass() {}                                                                     \
        static void PostInitializeClass() {}                                                                 \
        static void CleanupClass() {}                                                                        \
    };

// Global managers. The physics manager's stand-in has a namespace of its own: the 3D physics
// library brings the real class of that name and attaches it over the row when it is linked.
namespace standin
{
VELTO_PLACEHOLDER_MANAGER_WITH_HOOKS(PhysicsManager, GlobalGameManager)
}
// The navigation library attaches the real layer table and settings over these rows.
namespace standin
{
VELTO_PLACEHOLDER_MANAGER(NavMeshLayers, GlobalGameManager)
}

// Level managers. The halo manager's stand-in serves until the camera library attaches its own.
namespace standin
{
VELTO_PLACEHOLDER_MANAGER(HaloManager, LevelGameManager)
}
namespace standin
{
VELTO_PLACEHOLDER_MANAGER_WITH_HOOKS(NavMeshSettings, LevelGameManager)
}

#undef VELTO_PLACEHOLDER_MANAGER_WITH_ALL_HOOKS
#undef VELTO_PLACEHOLDER_MANAGER_WITH_HOOKS
#undef VELTO_PLACEHOLDER_MANAGER
#undef VELTO_PLACEHOLDER_MANAGER_BODY
