/*
 * Sets up the object classes, creates controllers and moves them to and from bytes in memory.
 * RegisterFuzzControllerClasses has to run before NewFuzzController, which creates its object by
 * class ID. Writing and reading both go through the controller's TransferEntry, so the seeds have
 * the form the fuzz target reads.
 */
#pragma once
// The controller byte form the fuzz target reads: the AnimatorController's binary transfer from
// the start of the input, as a serialized file hands an object's bytes over.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/AnimatorController.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

inline void RegisterFuzzControllerClasses()
{
    // The initializer of a function's static runs once, so repeated calls do not register the
    // classes again.
    static const bool s_Registered = []
    {
        RegisterPlayerClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

inline AnimatorController* NewFuzzController()
{
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
    controller->Reset();
    return controller;
}

inline DynamicArray<uint8_t> WriteControllerBytes(AnimatorController& controller)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    controller.TransferEntry(transfer);
    // Finishes the cached writing before bytes is returned, while the cacher that fills it still
    // exists.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

inline void ReadControllerBytes(AnimatorController& controller, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    // The range to read is the whole input, from 0 to its size.
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    controller.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}
