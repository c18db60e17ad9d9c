// Class registry, class-callbacks table and the derivation bit table.
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Object.h"

ClassDerivationTable g_ClassDerivationTable;

namespace
{
// Owns the text that entry.className points to, so a filled one must stay where it is; the map
// node holding it gives that.
struct StoredClassEntry
{
    ClassRegistryEntry entry;
    core::string name;
};

// Orders names by their text; the default comparison of const char* keys would compare addresses.
// Neither side may be null.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// Ascending class id: every walk of the registry relies on it.
typedef std::map<int, StoredClassEntry> ClassEntryMap;
// The keys are borrowed from StoredClassEntry::name and stay valid as long as that entry does.
typedef std::map<const char*, int, CStringLess> ClassNameMap;

// Built on the first call, so a registration made during static initialisation finds a constructed
// map whatever order the source files are initialised in.
ClassEntryMap& GetClassEntries()
{
    static ClassEntryMap s_Entries;
    return s_Entries;
}

// Class id -> entry for the ids below kIndexedClassIDs: every object created from a file looks its
// class up, and a tree walk per object showed in load profiles. Entries live in the map's nodes,
// which never move; larger ids are found in the map.
const int kIndexedClassIDs = 1 << 16;

std::vector<const ClassRegistryEntry*>& GetClassIndex()
{
    static std::vector<const ClassRegistryEntry*> s_Index;
    return s_Index;
}

// The index's storage as plain words, set after each change of the index: lookups read them
// without the guard of the index's first use.
const ClassRegistryEntry* const* s_IndexEntries = nullptr;
// Still 0 before the first registration, which makes FindClassInfo return null without touching
// the null pointer beside it.
size_t s_IndexSize = 0;

ClassNameMap& GetClassNames()
{
    static ClassNameMap s_Names;
    return s_Names;
}

// A row's index is its class id. A null function means the class has nothing to do in that phase.
struct ClassCallbacksRow
{
    ClassCallbackFunction registerClass;
    ClassCallbackFunction initialize;
    ClassCallbackFunction postInitialize;
    ClassCallbackFunction cleanup;
};

// Created by the first RegisterClassCallbacks, freed by Object::CleanupAllClasses.
DynamicArray<ClassCallbacksRow>* s_ClassCallbacks = nullptr;

const char* const kEmptyClassName = "";
} // namespace

// Builds the new array completely before releasing the old one, so a failed allocation leaves the
// vector with its former words and counts.
void BitVector::Resize(uint32_t count, bool value)
{
    if (count == 0)
    {
        Free();
        return;
    }
    // Rounds up to whole words: 40 bits give (40 + 31) / 32 = 2.
    const uint32_t newWordCount = (count + 31) / 32;
    uint32_t* newWords = static_cast<uint32_t*>(MallocWithLabel(
        newWordCount * sizeof(uint32_t), alignof(uint32_t), kMemBaseObject, 0, __FILE__, __LINE__));
    if (newWords == nullptr)
        return;
    const uint32_t keptWords = wordCount < newWordCount ? wordCount : newWordCount;
    if (keptWords > 0)
        memcpy(newWords, words, keptWords * sizeof(uint32_t));
    // Covers only the added words. The last kept word may also hold new bits: growing from 5 bits
    // with value true sets bits 5 to 31 of word 0 in the step below.
    for (uint32_t i = keptWords; i < newWordCount; ++i)
        newWords[i] = value ? 0xFFFFFFFFu : 0u;
    // Bits between the old count and the old word's end take the value as well.
    if (value && bitCount < count && keptWords > 0 && (bitCount & 31) != 0)
        newWords[bitCount >> 5] |= ~((1u << (bitCount & 31)) - 1u);
    // With 40 bits the last word uses 8, so it is masked with 0xFF. A count that is a multiple of
    // 32 fills its last word and needs no mask.
    if ((count & 31) != 0)
        newWords[newWordCount - 1] &= (1u << (count & 31)) - 1u;
    if (words != nullptr)
        FreeWithLabel(words, kMemBaseObject);
    words = newWords;
    bitCount = count;
    wordCount = newWordCount;
}

// An index past the end is ignored. That also covers a vector without words, whose bitCount is 0.
void BitVector::SetBit(uint32_t index, bool value)
{
    if (index >= bitCount)
        return;
    if (value)
        words[index >> 5] |= 1u << (index & 31);
    else
        words[index >> 5] &= ~(1u << (index & 31));
}

void BitVector::Free()
{
    if (words != nullptr)
        FreeWithLabel(words, kMemBaseObject);
    words = nullptr;
    bitCount = 0;
    wordCount = 0;
}

// The first registration of an id wins; later ones return without changing anything. A base has to
// be registered before its derived classes, because the link is resolved here once and stays null
// if the base is not found.
void Object::RegisterClassInfo(int classID, int baseClassID, const char* name, int nativeSize,
                               ObjectFactoryFunction factory, bool isAbstract)
{
    ClassEntryMap& entries = GetClassEntries();
    if (entries.find(classID) != entries.end() || name == nullptr)
        return;
    // Looked up before the new entry is inserted, so a class that names itself as its base gets a
    // null link and not a chain that never ends.
    ClassEntryMap::iterator baseIt = entries.find(baseClassID);
    StoredClassEntry& stored = entries[classID];
    stored.name = name;
    stored.entry.base = baseIt != entries.end() ? &baseIt->second.entry : nullptr;
    stored.entry.factory = isAbstract ? nullptr : factory;
    stored.entry.classID = classID;
    // Points into the stored copy, so the caller's text need not outlive the call.
    stored.entry.className = stored.name.c_str();
    stored.entry.nativeSize = nativeSize;
    stored.entry.isAbstract = isAbstract;
    // When two ids share a name, the lookup by name gives the one registered last.
    GetClassNames()[stored.entry.className] = classID;
    if (classID >= 0 && classID < kIndexedClassIDs)
    {
        std::vector<const ClassRegistryEntry*>& index = GetClassIndex();
        // Ids in between stay null: registering 114 with 50 slots present grows the index to 115.
        // Growing may move the storage, which is why the plain pointer and size are refreshed
        // afterwards.
        if (index.size() <= size_t(classID))
            index.resize(size_t(classID) + 1, nullptr);
        index[size_t(classID)] = &stored.entry;
        s_IndexEntries = index.data();
        s_IndexSize = index.size();
    }
}

// Ids from 0 to 65535 are answered by the index alone, where a gap or an id past its end means
// unregistered. Negative and larger ids go to the map.
const ClassRegistryEntry* Object::FindClassInfo(int classID)
{
    if (classID >= 0 && classID < kIndexedClassIDs)
        return size_t(classID) < s_IndexSize ? s_IndexEntries[size_t(classID)] : nullptr;
    ClassEntryMap& entries = GetClassEntries();
    ClassEntryMap::const_iterator it = entries.find(classID);
    return it != entries.end() ? &it->second.entry : nullptr;
}

// An unknown id gives an empty text, never null, so callers can print the result unchecked.
const char* Object::GetClassNameByID(int classID)
{
    const ClassRegistryEntry* entry = FindClassInfo(classID);
    return entry != nullptr ? entry->className : kEmptyClassName;
}

const char* Object::GetClassName() const
{
    return GetClassNameByID(GetClassID());
}

int Object::FindClassIDByName(const char* name)
{
    // The map's comparison would pass a null name to strcmp.
    if (name == nullptr)
        return -1;
    ClassNameMap& names = GetClassNames();
    ClassNameMap::const_iterator it = names.find(name);
    return it != names.end() ? it->second : -1;
}

int Object::FindClassIDByName(const core::string& name)
{
    return FindClassIDByName(name.c_str());
}

// Returns 0 for an unknown id as well as for a class without a base.
int Object::GetSuperClassID(int classID)
{
    const ClassRegistryEntry* entry = FindClassInfo(classID);
    return entry != nullptr && entry->base != nullptr ? entry->base->classID : 0;
}

// Appends in ascending class id and leaves what the array already holds.
void Object::CollectDerivedClassIDs(int baseClassID, DynamicArray<int>& classIDs, bool onlyNonAbstract)
{
    for (const ClassEntryMap::value_type& item : GetClassEntries())
    {
        const ClassRegistryEntry& entry = item.second.entry;
        if (!IsDerivedFromClassID(entry.classID, baseClassID))
            continue;
        if (onlyNonAbstract && entry.isAbstract)
            continue;
        classIDs.PushBack(entry.classID);
    }
}

// Negative ids are ignored, since the id is the row index. A row that already has a function is
// reported and then overwritten, unlike RegisterClassInfo, which keeps the first entry.
void RegisterClassCallbacks(int classID, ClassCallbackFunction registerClass,
                            ClassCallbackFunction initialize, ClassCallbackFunction postInitialize,
                            ClassCallbackFunction cleanup)
{
    if (classID < 0)
        return;
    if (s_ClassCallbacks == nullptr)
    {
        void* storage =
            MallocWithLabel(sizeof(DynamicArray<ClassCallbacksRow>), alignof(DynamicArray<ClassCallbacksRow>),
                            kMemBaseObject, 0, __FILE__, __LINE__);
        if (storage == nullptr)
            return;
        s_ClassCallbacks = new (storage) DynamicArray<ClassCallbacksRow>(kMemBaseObject);
    }
    DynamicArray<ClassCallbacksRow>& rows = *s_ClassCallbacks;
    // Fills skipped ids with null rows, which the phases pass over. If the table cannot grow, this
    // registration is dropped.
    if (rows.Size() < static_cast<size_t>(classID) + 1)
    {
        const ClassCallbacksRow empty = {nullptr, nullptr, nullptr, nullptr};
        if (!rows.ResizeFill(static_cast<uint32_t>(classID) + 1, empty))
            return;
    }
    ClassCallbacksRow& row = rows[classID];
    if (row.registerClass != nullptr || row.initialize != nullptr || row.postInitialize != nullptr ||
        row.cleanup != nullptr)
    {
        const std::string message =
            FormatString("ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, 0x8011);
    }
    row.registerClass = registerClass;
    row.initialize = initialize;
    row.postInitialize = postInitialize;
    row.cleanup = cleanup;
}

namespace
{
enum ClassPhase
{
    kPhaseRegister,
    kPhaseInitialize,
    kPhasePostInitialize,
    kPhaseCleanup,
};

// Re-reads the table on every step: a register function may grow it.
void RunClassPhase(ClassPhase phase)
{
    for (size_t i = 0; s_ClassCallbacks != nullptr && i < s_ClassCallbacks->Size(); ++i)
    {
        const ClassCallbacksRow& row = (*s_ClassCallbacks)[i];
        // Copied out of the row before the call: a function that registers callbacks may move the
        // rows, and the reference must not be used after that.
        ClassCallbackFunction function = phase == kPhaseRegister         ? row.registerClass
                                         : phase == kPhaseInitialize     ? row.initialize
                                         : phase == kPhasePostInitialize ? row.postInitialize
                                                                         : row.cleanup;
        if (function != nullptr)
            function();
    }
}

void BuildDerivationTable()
{
    const int count = ClassDerivationTable::kClassCount;
    ClassDerivationTable& table = g_ClassDerivationTable;
    // Resize keeps existing bits, so the old words are freed first to start a rebuild from all
    // zeros.
    table.derivesFrom.Free();
    table.registered.Free();
    table.derivesFrom.Resize(static_cast<uint32_t>(count * count), false);
    table.registered.Resize(static_cast<uint32_t>(count), false);
    if (table.derivesFrom.words == nullptr || table.registered.words == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        table.registered.SetBit(static_cast<uint32_t>(i), Object::FindClassInfo(i) != nullptr);
    for (int i = 0; i < count; ++i)
    {
        const ClassRegistryEntry* entry = Object::FindClassInfo(i);
        if (entry == nullptr)
            continue;
        // Sets one bit for the class itself and one per ancestor. For class 8 with base 2, whose
        // base is 0, row 8 gets columns 8, 2 and 0. An ancestor outside the range has no column,
        // but the walk continues through it to its own bases.
        for (const ClassRegistryEntry* walk = entry; walk != nullptr; walk = walk->base)
        {
            if (walk->classID >= 0 && walk->classID < count)
                table.derivesFrom.SetBit(static_cast<uint32_t>(i * count + walk->classID), true);
        }
    }
}
} // namespace

// The table is a snapshot taken after the register phase. A class added later is found by
// FindClassInfo but is missing from the table until this runs again.
void Object::RegisterAllClasses()
{
    RunClassPhase(kPhaseRegister);
    BuildDerivationTable();
}

void Object::InitializeAllClasses()
{
    RunClassPhase(kPhaseInitialize);
}

void Object::PostInitializeAllClasses()
{
    RunClassPhase(kPhasePostInitialize);
}

// Cleanup functions run in ascending class id, the same order as initialisation. Only the callback
// table is freed; the registry entries and the derivation table stay readable.
void Object::CleanupAllClasses()
{
    RunClassPhase(kPhaseCleanup);
    if (s_ClassCallbacks != nullptr)
    {
        // The array was constructed in labelled storage, so it is destroyed by hand and its memory
        // returned under the same label. The null pointer lets a later RegisterClassCallbacks
        // start a new table.
        s_ClassCallbacks->~DynamicArray<ClassCallbacksRow>();
        FreeWithLabel(s_ClassCallbacks, kMemBaseObject);
        s_ClassCallbacks = nullptr;
    }
}
