#pragma once
// SubstanceArchive (184): a procedural package asset, its bytes as imported, handed to the kit's
// linker; it keeps linked data per graph name. Initialising the class starts the one
// procedural-texture system and its cleanup stops it.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/objects/NamedObject.h"

class SubstanceArchive : public NamedObject
{
    DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    SubstanceArchive(int memLabel, int creationMode);
    ~SubstanceArchive() override;

    static void PostInitializeClass();
    static void CleanupClass();

    void SetPackageData(const void* data, size_t size);
    const uint8_t* GetPackageData() const { return m_PackageData.data(); }
    size_t GetPackageSize() const { return m_PackageData.size(); }
    bool HasLinkedData(const std::string& prototype) const;
    const void* GetLinkedData(const std::string& prototype) const;
    size_t GetLinkedSize(const std::string& prototype) const;
    bool SaveLinkedData(const std::string& prototype, const void* data, size_t size);

    // Linking-pass state (worker thread, under the system's linking mutex); never stored.
    bool m_Pushed = false;
    std::set<std::string> m_PushedPrototypes;

private:
    // A linked-data copy in its own block under the Substance label, freed with the package.
    struct LinkedBlock
    {
        LinkedBlock() = default;
        LinkedBlock(const LinkedBlock&) = delete;
        LinkedBlock& operator=(const LinkedBlock&) = delete;
        ~LinkedBlock();
        void* data = nullptr;
        size_t size = 0;
    };

    std::vector<uint8_t> m_PackageData;
    std::map<std::string, LinkedBlock> m_LinkedData;
};

// A new package object holding a copy of the bytes, named; destroy it with DestroySubstanceArchive.
SubstanceArchive* CreateSubstanceArchive(const std::string& name, const void* data, size_t size);
void DestroySubstanceArchive(SubstanceArchive* archive);
