#pragma once
// The procedural-texture kit: links packages (ProceduralPackage.h) into linked data and computes
// the outputs of linked data on the calling thread. Every call returns 0 on success or an error
// code. Hooks receive the context's callback data first.
#include <cstddef>
#include <cstdint>

struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

enum SubstanceKitError
{
    kSubstanceOK = 0,
    kSubstanceInvalidArgument = 1,
    kSubstanceBadData = 2,
    kSubstanceUnknownUID = 3,
    kSubstanceOutOfRange = 4,
    kSubstanceOutOfMemory = 5,
    kSubstanceBadVersion = 6,
};

enum SubstanceHookSlot
{
    kSubstanceHookOutputComputed = 2, // (data, handle, output index)
    kSubstanceHookBudgetRequest = 3,  // (data)
    kSubstanceHookLinkerUID = 4,      // linker: (data, kind 0 output or 1 input, old UID, new UID)
    kSubstanceHookMalloc = 5,         // (data, size, alignment) -> pointer
    kSubstanceHookFree = 6,           // (data, pointer)
    kSubstanceHookInputImageLock = 9, // (data, input index, 24-byte texture-input description)
    kSubstanceHookInputImageUnlock = 10,
};

typedef void (*SubstanceOutputComputedHook)(void* data, SubstanceHandle* handle, unsigned outputIndex);
typedef void (*SubstanceBudgetHook)(void* data);
typedef void (*SubstanceLinkerUIDHook)(void* data, unsigned kind, uint32_t oldUID, uint32_t newUID);
typedef void* (*SubstanceMallocHook)(void* data, size_t size, size_t alignment);
typedef void (*SubstanceFreeHook)(void* data, void* pointer);
typedef void (*SubstanceInputImageHook)(void* data, unsigned inputIndex, void* description);

// The 12 bytes the kit delivers per computed output. format[2] is the mip count (0: full chain).
struct SubstanceOutputRecord
{
    void* pixels;
    uint16_t width, height;
    uint8_t format[4];
};

struct SubstanceOutputDesc
{
    uint32_t uid;
    int format;
    int width, height;
};

struct SubstanceInputDesc
{
    uint32_t uid;
    int type;
    float minimum, maximum;
    const char* name; // owned by the handle
};

// The texture-input description of an image input: 24 bytes (what the kit asks for, then what
// the engine answers).
// Answer part first (written by the engine), then the request part (written by the kit). The
// pointer is native-sized, so the record is 24 bytes with 32-bit pointers and 32 with 64-bit ones.
struct SubstanceTextureInputDesc
{
    void* pixels;
    uint16_t width, height;
    uint8_t format;
    uint8_t byte9, byte10;
    uint8_t unused11;
    uint32_t requestedWidth, requestedHeight;
    uint8_t requestedFormat, requestedExtra;
    uint8_t unused22[2];
};

enum
{
    kSubstanceResourceBytes = 88,
    kSubstanceProcessorSlots = 32,
    kSubstanceResourceProcessorOffset = 4,
    kSubstanceResourceMemoryOffset = 68,
    kSubstanceQueueHint = 0x800,
    kSubstanceByUID = 2,
};

int substanceEngineContextCreate(SubstanceContext** out, void* callbackData, unsigned version,
                                 unsigned flags);
int substanceEngineContextDestroy(SubstanceContext* context);
int substanceEngineContextSetHook(SubstanceContext* context, int slot, void* function);

int substanceHandleInit(SubstanceHandle** out, SubstanceContext* context, const void* linkedData, size_t size,
                        int reserved);
int substanceHandleDestroy(SubstanceHandle* handle);
int substanceHandleQueueInput(SubstanceHandle* handle, unsigned flags, unsigned inputIndex, int type,
                              const void* value, int reserved);
int substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned flags, const uint32_t* uids, unsigned count,
                                int reserved);
int substanceHandleRun(SubstanceHandle* handle, int reserved);
int substanceHandleEndQueue(SubstanceHandle* handle);
int substanceHandleSetResources(SubstanceHandle* handle, int reserved, const uint8_t* record, void* unused,
                                int reserved2);
int substanceHandleDescribeOutput(SubstanceHandle* handle, unsigned index, SubstanceOutputDesc* out);
int substanceHandleTakeOutputs(SubstanceHandle* handle, unsigned flags, uint32_t uid, unsigned count,
                               SubstanceOutputRecord* out);
int substanceHandleDescribeInput(SubstanceHandle* handle, unsigned index, SubstanceInputDesc* out);

int substanceLinkerContextCreate(SubstanceLinkerContext** out, unsigned version, int target);
int substanceLinkerContextSetHook(SubstanceLinkerContext* context, int slot, void* function,
                                  void* callbackData);
int substanceLinkerContextDestroy(SubstanceLinkerContext* context);
int substanceLinkerHandleCreate(SubstanceLinkerHandle** out, SubstanceLinkerContext* context);
int substanceLinkerHandleDestroy(SubstanceLinkerHandle* handle);
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size);
// records: four 16-byte channel records (destination order) then the 32-bit levels flag.
int substanceLinkerHandleAddShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* outUID, int format,
                                           int mipCount, int constant, const void* records);
int substanceLinkerHandleConstifyInput(SubstanceLinkerHandle* handle, uint32_t uid, const int values[4]);
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t uid);
// The data stays owned by the handle until it is destroyed.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);

// What the stand-in remembers, for tests and tools.
struct SubstanceKitRecord
{
    int assembliesPushed;        // pushes into all linker handles since the last reset
    uint8_t lastResources[88];   // the last resource record sent to any handle
    uint8_t lastShuffle[68];     // the last channel records and levels flag given to the linker
    int runs;                    // substanceHandleRun calls that computed something
    int inputHints, outputHints; // hint requests (inputs, and output lists) since the last reset
    int links;                   // substanceLinkerHandleLink calls that made data
};
SubstanceKitRecord& GetSubstanceKitRecord();
void ResetSubstanceKitRecord();
