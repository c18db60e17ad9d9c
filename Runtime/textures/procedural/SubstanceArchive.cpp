/*
 * Stores the bytes of a procedural package and, per graph name, a block of data linked from them.
 * SaveLinkedData copies a block in, the getters lend it out by pointer, and LinkedBlock's
 * destructor frees it. The class hooks create and destroy the substance system, and a dying
 * archive withdraws from that system first.
 */
#include "Runtime/textures/procedural/SubstanceArchive.h"

#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

SubstanceArchive::SubstanceArchive(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

SubstanceArchive::~SubstanceArchive()
{
    // Its materials leave the system before the bytes they link from go. The object table's lock,
    // held while destructors run, is dropped meanwhile: the worker may need it to finish.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        UnlockObjectTable();
        system->RemoveArchive(this);
        LockObjectTable();
    }
}

void SubstanceArchive::PostInitializeClass()
{
    CreateSubstanceSystem();
}

void SubstanceArchive::CleanupClass()
{
    DestroySubstanceSystem();
}

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the package bytes are serialized here; linked blocks are not, so a loaded archive needs
    // them saved again.
    transfer.Transfer(m_PackageData, "m_PackageData", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

void SubstanceArchive::SetPackageData(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // A null pointer with size 16 becomes an empty range, which clears the package instead of
    // reading from null.
    if (bytes == nullptr)
        size = 0;
    m_PackageData.assign(bytes, bytes + size);
}

bool SubstanceArchive::HasLinkedData(const std::string& prototype) const
{
    return m_LinkedData.count(prototype) != 0;
}

const void* SubstanceArchive::GetLinkedData(const std::string& prototype) const
{
    auto it = m_LinkedData.find(prototype);
    // The archive keeps ownership, so callers must not free the pointer.
    return it != m_LinkedData.end() ? it->second.data : nullptr;
}

size_t SubstanceArchive::GetLinkedSize(const std::string& prototype) const
{
    auto it = m_LinkedData.find(prototype);
    return it != m_LinkedData.end() ? it->second.size : 0;
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototype, const void* data, size_t size)
{
    // The first save wins: a stored block is not overwritten, so pointers already lent out stay
    // valid.
    if (HasLinkedData(prototype))
    {
        LogMessage("Trying to save linked substance data to a package that already has it", 0, "", __LINE__,
                   512);
        return false;
    }
    void* block =
        MallocWithLabel(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block == nullptr)
    {
        LogMessage("Could not allocate memory for a Substance package linked data", 0, "", __LINE__, 512);
        return false;
    }
    // A size of 0 copies nothing, yet the entry below is still made and HasLinkedData then returns
    // true.
    if (size != 0)
        memcpy(block, data, size);
    // The entry is added only once allocation has succeeded, so a failed save leaves the graph
    // unlinked and can be retried.
    LinkedBlock& entry = m_LinkedData[prototype];
    entry.data = block;
    entry.size = size;
    return true;
}

SubstanceArchive::LinkedBlock::~LinkedBlock()
{
    if (data != nullptr)
        FreeWithLabel(data, kMemSubstance);
}

SubstanceArchive* CreateSubstanceArchive(const std::string& name, const void* data, size_t size)
{
    SubstanceArchive* archive =
        static_cast<SubstanceArchive*>(Object::CreateByClassID(SubstanceArchive::GetClassIDStatic()));
    if (archive == nullptr)
        return nullptr;
    archive->Reset();
    archive->SetName(name.c_str());
    archive->SetPackageData(data, size);
    return archive;
}

void DestroySubstanceArchive(SubstanceArchive* archive)
{
    if (archive != nullptr)
        DeleteObject(archive);
}
