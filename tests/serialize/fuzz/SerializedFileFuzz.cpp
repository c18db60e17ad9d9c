// Any bytes as a serialized file held in memory: header and metadata parsing, the table queries,
// and reading every available object (up to a few dozen) into a new object, which is then deleted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
const uint32_t kMaxObjectsPerInput = 32;
// File objects' ids; each object is deleted before the next one is read.
const int kInstanceID = 20002;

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
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
    SetConsolePrintCallback(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes mutable block pointers; the blocks are a copy of the input.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += kSerializedFileMemoryBlockSize)
        blocks.push_back(bytes.data() + offset);
    if (blocks.empty())
        blocks.push_back(bytes.data());

    // Odd sizes open as a built-in resource file, which skips the version check.
    const uint32_t options = (size & 1) != 0 ? uint32_t(kIsBuiltinResourcesFile) : 0u;
    SerializedFile file;
    if (!file.InitializeFromMemory("fuzz.assets", blocks.data(), bytes.size(), 0, options))
        return 0;

    DynamicArray<int32_t> localIDs;
    file.GetAllLocalIDs(localIDs);
    (void)file.GetHighestLocalID();
    for (uint32_t i = 0; i < localIDs.Size() && i < kMaxObjectsPerInput; ++i)
    {
        if (!file.IsAvailable(localIDs[i]) || file.GetClassID(localIDs[i]) < 0)
            continue;
        Object* object = nullptr;
        file.ReadObject(localIDs[i], kInstanceID, kReadObjectOnMainThread, true, object);
        DeleteObject(object);
    }
    if (!localIDs.Empty())
        file.MarkObjectDestroyed(localIDs[0] + 1);
    return 0;
}
