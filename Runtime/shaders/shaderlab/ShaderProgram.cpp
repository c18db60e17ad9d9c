/*
 * Holds the variants of a program stage and picks one for a keyword mask. AddSubProgram fills two
 * parallel arrays, and GetMatchingSubProgram scores all variants for a mask and remembers the
 * winner in a hash table. Adding a variant does not clear remembered winners, so all variants
 * should be added before the first match. The cache only borrows its pointers; the Program owns
 * the sub-programs and gives them up in its destructor.
 */
#include "Runtime/shaders/shaderlab/ShaderProgram.h"

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace ShaderLab
{
namespace
{
// The renderer that accepts every program text.
const int kRendererAcceptingEveryProgram = 4;

void* AllocateShaderObject(size_t size)
{
    return MallocWithLabel(size, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

// Sub-programs go back through the device while there is one; after it is gone they are deleted
// directly.
void DestroySubProgram(SubProgram* subProgram)
{
    if (GfxDeviceExists())
        GetGfxDevice().DestroySubProgram(subProgram);
    else
        delete subProgram;
}

inline int PopCount64(uint64_t bits)
{
    return __builtin_popcount(uint32_t(bits)) + __builtin_popcount(uint32_t(bits >> 32));
}

// Mixes all 64 bits into the low ones: keyword sets differ mostly in a few high or low bits.
inline uint64_t HashKeywords(uint64_t keywords)
{
    keywords ^= keywords >> 33;
    // The multiplier is odd, so the product can be undone and distinct sets still have distinct
    // 64-bit hashes; they can collide only once Probe masks them.
    keywords *= 0xff51afd7ed558ccdull;
    keywords ^= keywords >> 33;
    return keywords;
}
} // namespace

int ScoreKeywordMatch(uint64_t wanted, uint64_t variant)
{
    // With bits 0 and 6 wanted, a variant with bit 0 scores 1, one with both scores 2, and one
    // with 0, 6 and 13 scores 2 - 16 = -14, below the 0 of a variant without keywords.
    return PopCount64(wanted & variant) - 16 * PopCount64(variant & ~wanted);
}

// KeywordMatchCache

KeywordMatchCache::KeywordMatchCache() : m_Buckets(nullptr), m_BucketCount(0), m_Entries(0)
{
    // If this allocation fails, m_Buckets stays null; Find then misses and Insert does nothing, so
    // matching still works, only without the cache.
    Rehash(kMinBuckets);
}

KeywordMatchCache::~KeywordMatchCache()
{
    FreeWithLabel(m_Buckets, kMemShader);
}

// The count must be a power of two, because Probe wraps with a mask. The new array is obtained
// before the old one is touched, so a failure leaves the table usable as it was.
bool KeywordMatchCache::Rehash(uint32_t bucketCount)
{
    Bucket* buckets =
        static_cast<Bucket*>(MallocWithLabel(sizeof(Bucket) * bucketCount, alignof(Bucket), kMemShader,
                                             kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (buckets == nullptr)
        return false;
    for (uint32_t i = 0; i < bucketCount; ++i)
        buckets[i] = {kEmptyKey, nullptr};

    Bucket* old = m_Buckets;
    const uint32_t oldCount = m_BucketCount;
    // Switched before the entries move, because Probe reads these members to find each new place.
    // The number of entries stays the same.
    m_Buckets = buckets;
    m_BucketCount = bucketCount;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        if (old[i].keywords != kEmptyKey)
            m_Buckets[Probe(old[i].keywords)] = old[i];
    }
    FreeWithLabel(old, kMemShader);
    return true;
}

// The bucket holding the set, or the empty bucket where it would go. The table is never full.
uint32_t KeywordMatchCache::Probe(uint64_t keywords) const
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t i = uint32_t(HashKeywords(keywords)) & mask;
    // Ends because at least half the buckets stay empty. With 32 buckets the mask is 31, so the
    // step after bucket 31 goes to 0.
    while (m_Buckets[i].keywords != keywords && m_Buckets[i].keywords != kEmptyKey)
        i = (i + 1) & mask;
    return i;
}

SubProgram* KeywordMatchCache::Find(uint64_t keywords) const
{
    if (keywords == kEmptyKey || m_Buckets == nullptr)
        return nullptr;
    const Bucket& bucket = m_Buckets[Probe(keywords)];
    // Probe may have stopped at an empty bucket, so the key has to be compared again.
    return bucket.keywords == keywords ? bucket.subProgram : nullptr;
}

void KeywordMatchCache::Insert(uint64_t keywords, SubProgram* subProgram)
{
    if (keywords == kEmptyKey || m_Buckets == nullptr)
        return;
    uint32_t index = Probe(keywords);
    if (m_Buckets[index].keywords == keywords)
    {
        m_Buckets[index].subProgram = subProgram;
        return;
    }
    // Double while the entries would exceed half the buckets; without room the set is simply
    // not remembered.
    if (2 * (m_Entries + 1) > m_BucketCount)
    {
        if (!Rehash(m_BucketCount * 2))
            return;
        // The mask has changed, so the bucket found before the rehash no longer applies.
        index = Probe(keywords);
    }
    m_Buckets[index] = {keywords, subProgram};
    ++m_Entries;
}

// Program

Program::Program(int expectedSubProgramCount, int stage)
    : m_SubPrograms(kMemShader), m_KeywordSets(kMemShader), m_GpuProgramID(-1), m_Stage(stage),
      m_HasSubPrograms(0), m_HadUnsupported(0), m_UsesShadowVariants(0)
{
    // Also keeps a negative count from turning into a huge unsigned reservation.
    if (expectedSubProgramCount > 0)
    {
        m_SubPrograms.Reserve(uint32_t(expectedSubProgramCount));
        m_KeywordSets.Reserve(uint32_t(expectedSubProgramCount));
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroySubProgram(subProgram);
    m_SubPrograms.Clear();
}

// Being noexcept, a null result makes the new-expression yield null without running the
// constructor.
void* Program::operator new(size_t size) noexcept
{
    return AllocateShaderObject(size);
}

void Program::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemShader);
}

// Takes ownership in every case: the sub-program is either stored or destroyed before the return,
// so the caller must not use a dropped one.
void Program::AddSubProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords)
{
    if (subProgram == nullptr)
        return;
    // Set before the support test, so a dropped variant counts as offered too.
    m_HasSubPrograms = 1;

    const bool acceptsEverything =
        GfxDeviceExists() && GetGfxDevice().GetRenderer() == kRendererAcceptingEveryProgram;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    if (acceptsEverything || (gpuProgram != nullptr && gpuProgram->IsSupported()))
    {
        // If the first append fails, the second is not tried and the lengths still agree; if only
        // the second fails, the sub-program array is one longer and is cut back. Either way the
        // variant then counts as unsupported.
        if (m_SubPrograms.PushBack(subProgram) && m_KeywordSets.PushBack(keywords.GetMask()))
            return;
        // Out of memory: keep both arrays the same length and drop the variant.
        if (m_SubPrograms.Size() > m_KeywordSets.Size())
            m_SubPrograms.PopBack();
    }
    m_HadUnsupported = 1;
    DestroySubProgram(subProgram);
}

bool Program::IsSupported() const
{
    // One dropped variant is enough for false, even though GetMatchingSubProgram can still return
    // the others.
    return (m_HasSubPrograms != 0 || m_GpuProgramID != -1) && m_HadUnsupported == 0;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& wanted)
{
    const uint32_t count = m_SubPrograms.Size();
    if (count == 0)
        return nullptr;

    const uint64_t wantedMask = wanted.GetMask();
    // Null can only mean a miss, since AddSubProgram never stores a null sub-program. The all-ones
    // mask is scored anew on each call.
    if (SubProgram* cached = m_MatchCache.Find(wantedMask))
        return cached;

    // Starting from the first variant instead of a fixed low score ensures a result even when all
    // scores are negative.
    uint32_t best = 0;
    int bestScore = ScoreKeywordMatch(wantedMask, m_KeywordSets[0]);
    for (uint32_t i = 1; i < count; ++i)
    {
        const int score = ScoreKeywordMatch(wantedMask, m_KeywordSets[i]);
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    m_MatchCache.Insert(wantedMask, m_SubPrograms[best]);
    return m_SubPrograms[best];
}

uint32_t Program::ComputeChannels()
{
    // Built-in keywords: their indices never change while the table exists.
    static const uint64_t kShadowMask = (uint64_t(1) << GetShaderKeywordIndex("SHADOWS_DEPTH")) |
                                        (uint64_t(1) << GetShaderKeywordIndex("SHADOWS_SCREEN")) |
                                        (uint64_t(1) << GetShaderKeywordIndex("SHADOWS_CUBE"));
    // Recomputed from zero on each call, so call this again after adding variants. The mask covers
    // indices 6, 7 and 8, that is 0x1C0; a variant with only SHADOWS_OFF or SHADOWS_SOFT does not
    // set the flag.
    m_UsesShadowVariants = 0;
    uint32_t channels = 0;
    for (uint32_t i = 0; i < m_SubPrograms.Size(); ++i)
    {
        if (m_KeywordSets[i] & kShadowMask)
            m_UsesShadowVariants = 1;
        channels |= m_SubPrograms[i]->GetChannels().GetSourceMask();
    }
    return channels;
}

void Program::AddTextureChannels(VertexChannelBindings& bindings, const PropertySheet* sheet) const
{
    for (SubProgram* subProgram : m_SubPrograms)
    {
        const GpuProgramParameters* params = subProgram->GetParams(0);
        if (params == nullptr)
            continue;
        const GpuProgramParameters::TextureParameterList& textures = params->GetTextureParams();
        // The index counts all texture parameters of the variant, including those that bind the
        // normal or nothing: parameter 2 uses set 2 whatever 0 and 1 needed.
        for (size_t i = 0; i < textures.size(); ++i)
        {
            // The environment's own texgen mode, whether or not a texture is bound to it: a
            // binding lookup would fall back to the default environment and lose the mode.
            FastPropertyName name;
            name.index = textures[i].nameID;
            int dimension = -1;
            // If the lookup leaves this at -1, the default case below binds a texture coordinate
            // set.
            int texGenMode = -1;
            GetTextureInfoValue(sheet, name, dimension, texGenMode);
            switch (texGenMode)
            {
            case 1:
            case 4:
            case 5:
                bindings.Bind(kShaderChannelNormal, kVertexCompNormal);
                break;
            case 2:
                break;
            default:
                // Texture coordinate sets stop at 7; a later parameter has no set of its own.
                if (kVertexCompTexCoord0 + int(i) <= kVertexCompTexCoord7)
                    bindings.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + int(i));
                break;
            }
        }
    }
}
} // namespace ShaderLab
