// Any bytes as an asset bundle held in memory: the header and directory parsers, the entry-name
// checks, registration of the files that pass, the bundle object with its compatibility check,
// name lookups over its container, and unloading with all objects. The assets themselves are not
// loaded: damaged game-object and transform data is the serialized-file target's ground.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/AssetBundleFile.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializeClasses.h"

namespace
{
// Corrupt inputs log on nearly every run; printing them would be most of the work.
int SwallowConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RegisterSerializeClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
    SetConsolePrintCallback(&SwallowConsole);
    InitPersistentManager().InitInstanceIDCounters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fixed fields and the level table as the file reader parses them.
    AssetBundleHeader header;
    if (ParseAssetBundleFixedFields(data, size, header) && AssetBundleHeaderSizeFits(header, size) &&
        ParseAssetBundleLevelTable(data, header.headerSize, header) &&
        uint64_t(header.headerSize) + header.directorySize <= size)
    {
        BundleFileEntryList entries;
        if (ParseAssetBundleDirectory(data + header.headerSize, header.directorySize, header.headerSize, size,
                                      entries))
        {
            for (const BundleFileEntry& entry : entries)
                (void)IsValidAssetBundleEntryName(entry.name);
        }
    }

    // Odd sizes skip the compatibility check, so that bundles without their own object open too.
    AssetBundle* bundle = CreateAssetBundleFromMemoryImmediate(data, size, (size & 1) == 0);
    if (bundle == nullptr)
        return 0;
    for (const AssetBundle::AssetMap::value_type& entry : bundle->m_Container)
        (void)bundle->Contains(entry.first);
    UnloadAssetBundle(bundle, true);
    return 0;
}
