#pragma once
// One-word immutable string: either points at a shared text owned elsewhere (a pool entry or a
// literal) or, with bit 0 set, at a reference-counted heap copy.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class ConstantString
{
public:
    ConstantString() : m_Word(0) {}
    ConstantString(const ConstantString& other) : m_Word(0) { CopyFrom(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~ConstantString() { Clear(); }

    // Points at the pooled text when there is one, else makes a copy under the label.
    void Assign(const char* text, int label);
    void CopyFrom(const ConstantString& other);
    // Points at the pool's empty text.
    void SetEmpty();
    // Drops this reference; the word becomes 0.
    void Clear();

    // Never null: the word 0 reads as "".
    const char* c_str() const;
    bool IsHeapCopy() const { return (m_Word & 1) != 0; }

private:
    void Release(uintptr_t word);

    uintptr_t m_Word;
};

// Process-wide texts that ConstantString shares instead of copying; lives between its start-up
// and clean-up functions, and a ConstantString holding a pooled text must not outlive it.
class ConstantStringPool
{
public:
    ConstantStringPool();
    ~ConstantStringPool();
    ConstantStringPool(const ConstantStringPool&) = delete;
    ConstantStringPool& operator=(const ConstantStringPool&) = delete;

    // Appends a copy of the text; returns it, or null when no memory was left.
    const char* Add(const char* text);
    const char* Find(const char* text) const;
    // The first entry, "".
    const char* GetEmpty() const { return m_Texts.Empty() ? "" : m_Texts[0]; }
    uint32_t Size() const { return m_Texts.Size(); }

private:
    DynamicArray<char*> m_Texts;
};

// Null outside the pool's lifetime.
ConstantStringPool* GetConstantStringPool();
// The pool's start-up and clean-up functions; each does nothing when already done.
void InitializeConstantStringPool();
void CleanupConstantStringPool();
