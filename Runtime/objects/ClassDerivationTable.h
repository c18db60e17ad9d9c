#pragma once
// Constant-time is-a test over the fixed class-id range: one bit per (class, base) pair.
#include <cstdint>

#include "Runtime/objects/ClassIDs.h"

// {words, bit count, word count}. Storage is labelled "BaseObject".
struct BitVector
{
    uint32_t* words = nullptr;
    uint32_t bitCount = 0;
    uint32_t wordCount = 0;

    // New bits take the value; the unused bits of the last word are cleared; 0 frees the words.
    void Resize(uint32_t count, bool value);
    void SetBit(uint32_t index, bool value);
    bool GetBit(uint32_t index) const { return (words[index >> 5] >> (index & 31)) & 1u; }
    void Free();
};

struct ClassDerivationTable
{
    static constexpr int kClassCount = kClassIDRangeCount;

    // Bit (c * kClassCount + b): class c is class b or derives from it.
    BitVector derivesFrom;
    BitVector registered;

    // False for ids outside the range and before the table is built.
    bool IsDerivedFrom(int classID, int baseClassID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(kClassCount) ||
            static_cast<unsigned>(baseClassID) >= static_cast<unsigned>(kClassCount) ||
            derivesFrom.words == nullptr)
            return false;
        return derivesFrom.GetBit(static_cast<uint32_t>(classID * kClassCount + baseClassID));
    }
    bool IsRegistered(int classID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(kClassCount) ||
            registered.words == nullptr)
            return false;
        return registered.GetBit(static_cast<uint32_t>(classID));
    }
};

// Constant-initialised (all null) and filled by Object::RegisterAllClasses; read inline.
extern ClassDerivationTable g_ClassDerivationTable;
