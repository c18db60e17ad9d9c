/*
 * Supplies one live particle system and the two calls that turn its state into bytes and back.
 * FuzzSystem builds the system on first use; WriteRecord and ReadRecord then run the same
 * TransferEntry with the same flag, so what one writes has the layout the other expects.
 */
#pragma once
// The particle-system record as the fuzz target reads it: the system's binary transfer without its
// owner reference (the in-memory copy form), read into one live system on a game object.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/support/EngineClasses.h"

namespace particle_fuzz
{
inline ParticleSystem& FuzzSystem()
{
    // The initializer runs once per process, so every caller shares this system, and whatever
    // state one call leaves is there for the next.
    static ParticleSystem* s_System = []
    {
        test_support::InitializePlayerClasses();
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Fuzzed", "Transform", nullptr);
        core::string error;
        return static_cast<ParticleSystem*>(
            AddComponent(*gameObject, kClassIDParticleSystem, nullptr, &error));
    }();
    return *s_System;
}

inline DynamicArray<uint8_t> WriteRecord(ParticleSystem& system)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetFlags(kInMemoryObjectCopy);
    transfer.GetCachedWriter().Init(&cacher);
    system.TransferEntry(transfer);
    // The writer has to complete before the array is returned, since its output goes through the
    // cacher into bytes.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

inline void ReadRecord(ParticleSystem& system, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.SetFlags(kInMemoryObjectCopy);
    // The array's size bounds the read.
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    system.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}
} // namespace particle_fuzz
