#pragma once
// Shader keywords select among the compiled variants of a program. Each keyword gets an index
// from one process-wide table (at most 64), and a set of keywords is a 64-bit mask.
#include <cstdint>

#include "Runtime/core/strings/String.h"

enum
{
    kMaxShaderKeywords = 64,
    kBuiltinShaderKeywordCount = 19,
};

// Bit i set: keyword index i is on. Indices of 64 and above (a full table) are no keyword, so
// further new keywords are inert instead of failing.
class ShaderKeywordSet
{
public:
    ShaderKeywordSet() : m_Words{0, 0} {}

    void Enable(int index)
    {
        if (unsigned(index) < kMaxShaderKeywords)
            m_Words[index >> 5] |= 1u << (index & 31);
    }
    void Disable(int index)
    {
        if (unsigned(index) < kMaxShaderKeywords)
            m_Words[index >> 5] &= ~(1u << (index & 31));
    }
    bool IsEnabled(int index) const
    {
        return unsigned(index) < kMaxShaderKeywords && (m_Words[index >> 5] & (1u << (index & 31))) != 0;
    }
    void Reset()
    {
        m_Words[0] = 0;
        m_Words[1] = 0;
    }

    uint64_t GetMask() const { return uint64_t(m_Words[0]) | (uint64_t(m_Words[1]) << 32); }
    void SetMask(uint64_t mask)
    {
        m_Words[0] = uint32_t(mask);
        m_Words[1] = uint32_t(mask >> 32);
    }
    // Stored low word first.
    uint32_t GetWord(int word) const { return m_Words[word & 1]; }

    bool operator==(const ShaderKeywordSet& other) const
    {
        return m_Words[0] == other.m_Words[0] && m_Words[1] == other.m_Words[1];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

private:
    uint32_t m_Words[2];
};

// Index 0 to 63 of the keyword; 64 when it is new and the table is full. A fresh table holds
// the 19 built-in keywords ("SPOT" 0 to "HDR_LIGHT_PREPASS_ON" 18).
int GetShaderKeywordIndex(const char* keyword);
inline int GetShaderKeywordIndex(const core::string& keyword)
{
    return GetShaderKeywordIndex(keyword.c_str());
}
// Frees the table; the next lookup starts again from the built-in order.
void CleanupShaderKeywordTable();

// Keywords switched on by the render loops and scripts; a material adds its own while one of
// its passes is set up.
extern ShaderKeywordSet GlobalShaderKeywords;
