// The registration table: every group of the manifest, joined in manifest order, handed to the
// runtime once at start-up before any script module loads.

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DeviceBindingServices.h"
#include "bindings/FontBindings.h"
#include "bindings/GameCenterBindings.h"
#include "bindings/NativeMessageHooks.h"
#include "bindings/NetworkViewBindings.h"
#include "bindings/Physics2DBindings.h"
#include "bindings/PhysicsBindings.h"
#include "bindings/ValueTypeMirrors.h"

const InternalCallEntry* GetInternalCallTable(int& count)
{
    typedef const InternalCallEntry* (*TableFunction)(int&);
#define VELTO_ICALL_GROUP_TABLE(Group) &Get##Group##InternalCalls,
    static const TableFunction kTables[] = {VELTO_ICALL_GROUPS(VELTO_ICALL_GROUP_TABLE)};
#undef VELTO_ICALL_GROUP_TABLE
    static const std::vector<InternalCallEntry> s_Joined = []
    {
        std::vector<InternalCallEntry> joined;
        for (TableFunction table : kTables)
        {
            int tableCount = 0;
            const InternalCallEntry* entries = table(tableCount);
            joined.insert(joined.end(), entries, entries + tableCount);
        }
        return joined;
    }();
    count = static_cast<int>(s_Joined.size());
    return s_Joined.data();
}

void RaiseInternalCallOffMainThread(int index)
{
    int count = 0;
    const InternalCallManifestEntry* manifest = GetInternalCallManifest(count);
    RaiseVeltoException("%s can only be called from the main thread.",
                        index >= 0 && index < count ? manifest[index].scriptName : "This function");
}

void RegisterInternalCalls()
{
    int count = 0;
    const InternalCallEntry* entries = GetInternalCallTable(count);
    for (int i = 0; i < count; ++i)
        RegisterInternalCallBody(entries[i].scriptName, entries[i].body);
    // The bodies copy these value types whole: their managed layout is checked once the engine
    // module is loaded.
    SetManagedLayoutCheck(&CheckValueTypeMirrorsLogged);
    // 2D collision messages hand scripts a Collision2D built from the native contact record.
    SetScriptCollision2DObjectFactory(&CreateScriptCollision2D);
    // 3D collision and controller-hit messages hand scripts records built from the native ones.
    InstallPhysicsBindingHooks();
    // Game Center signals and the emulated service's completions run at the end of each frame.
    InstallGameCenterBindings();
    // Ads and movies reach the native events and the shell's pause entry.
    InstallDeviceBindingHooks();
    // Messages the service bridges post reach the named game object's behaviours.
    InstallNativeMessageHooks();
    // Rebuilt dynamic-font textures tell the fonts' script handlers.
    InstallFontBindingHooks();
    // Network views reach the script behaviours' RPC methods and OnSerializeNetworkView.
    InstallNetworkViewBindingHooks();
}
