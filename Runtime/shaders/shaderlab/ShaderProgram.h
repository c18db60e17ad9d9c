#pragma once
// A program stage of a pass: the variants of one program text compiled for different keyword
// sets (the sub-programs), and the choice of the variant that best fits the keywords in force.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/SubProgram.h"
#include "Runtime/gfx/ThreadSharedObject.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"

class GpuProgram;
class GpuProgramParameters;
struct PropertyNamesSet;

namespace ShaderLab
{
class PropertySheet;

// Earlier variant choices by wanted keyword set. Open addressing with linear probing; the
// all-ones set marks an empty bucket. Entries are never removed while the program lives.
class KeywordMatchCache
{
public:
    enum : uint64_t
    {
        kEmptyKey = ~uint64_t(0),
    };
    enum
    {
        kMinBuckets = 32,
    };

    KeywordMatchCache();
    ~KeywordMatchCache();
    KeywordMatchCache(const KeywordMatchCache&) = delete;
    KeywordMatchCache& operator=(const KeywordMatchCache&) = delete;

    // Null when the set was never entered.
    SubProgram* Find(uint64_t keywords) const;
    // The all-ones set cannot be stored (it marks empty buckets) and is not entered.
    void Insert(uint64_t keywords, SubProgram* subProgram);

    uint32_t GetEntryCount() const { return m_Entries; }
    uint32_t GetBucketCount() const { return m_BucketCount; }

private:
    struct Bucket
    {
        uint64_t keywords;
        SubProgram* subProgram;
    };

    bool Rehash(uint32_t bucketCount);
    uint32_t Probe(uint64_t keywords) const;

    Bucket* m_Buckets;
    uint32_t m_BucketCount;
    uint32_t m_Entries;
};

class Program : public ThreadSharedObject
{
public:
    // stage: the pass's program kind 0-5 (1 vertex, 2 fragment).
    Program(int expectedSubProgramCount, int stage);
    // Hands each sub-program to the device's DestroySubProgram.
    ~Program() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    // Keeps the sub-program when its GPU program exists and is supported (or the device accepts
    // every program); otherwise destroys it and remembers that a variant was dropped. Null is ignored.
    void AddSubProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords);
    // Some variant was offered (or the pass names a GPU program) and none was dropped.
    bool IsSupported() const;
    // The variant that best fits the wanted keywords: each wanted keyword it has counts 1, each
    // keyword it has that is not wanted costs 16; the earliest wins a tie. Null without variants.
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& wanted);
    // Union of the vertex channels the variants read; also refreshes HasShadowVariants.
    uint32_t ComputeChannels();
    bool HasShadowVariants() const { return m_UsesShadowVariants != 0; }
    // For a pass with a fragment program only: every texture parameter i of every variant adds the
    // channels its texture coordinate generation needs (the normal for modes 1, 4 and 5, nothing for
    // mode 2, texture coordinates into set i otherwise).
    void AddTextureChannels(VertexChannelBindings& bindings, const PropertySheet* sheet) const;

    int GetSubProgramCount() const { return int(m_SubPrograms.Size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
    uint64_t GetSubProgramKeywords(int index) const { return m_KeywordSets[index]; }
    void SetGpuProgramID(int gpuProgramID) { m_GpuProgramID = gpuProgramID; }
    bool HasSubPrograms() const { return m_HasSubPrograms != 0; }
    bool HadUnsupported() const { return m_HadUnsupported != 0; }
    const KeywordMatchCache& GetMatchCache() const { return m_MatchCache; }

private:
    DynamicArray<SubProgram*> m_SubPrograms; // owned, in the order they were added
    DynamicArray<uint64_t> m_KeywordSets;    // keyword set of each sub-program, same index
    KeywordMatchCache m_MatchCache;
    int32_t m_GpuProgramID; // -1 none; a program with an id counts as present without variants
    int32_t m_Stage;
    uint8_t m_HasSubPrograms;
    uint8_t m_HadUnsupported;
    uint8_t m_UsesShadowVariants;
};

// Score of a variant with keyword set variant for the wanted set: matches minus 16 per keyword
// the variant needs that is not wanted.
int ScoreKeywordMatch(uint64_t wanted, uint64_t variant);
} // namespace ShaderLab
