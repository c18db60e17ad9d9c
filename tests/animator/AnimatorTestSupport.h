/*
 * Prepares the engine for the animator tests and cleans up the objects they create. EnsureEngine
 * has to run before engine objects are made or log text is checked; AnimatorTest does this in
 * SetUp, while a plain TEST calls it itself. WriteEntry and ReadEntry send an object through the
 * same TransferEntry in opposite directions, with a byte array between them that WordAt can
 * inspect and Bytes can build by hand. BlobBuilder places linked records in an allocator that the
 * caller owns.
 */
#pragma once
// The player's classes registered once, a log recorder, stream helpers for objects, and small
// builders of controller constants inside a chained allocator.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/animator/AnimatorController.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/support/EngineClasses.h"

namespace animator_test
{
using test_support::LogText;
using test_support::RecordLog;

inline void EnsureEngine()
{
    // The static initializer runs once per process. Adding the listener again for each test could
    // record a message twice and upset tests that count messages.
    static const bool s_Ready = []
    {
        test_support::InitializePlayerClasses();
        AddLogListener(&RecordLog);
        return true;
    }();
    (void)s_Ready;
}

template <class Entry> DynamicArray<uint8_t> WriteEntry(Entry& object)
{
    DynamicArray<uint8_t> data;
    MemoryCacheWriter out(data);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Init(&out);
    object.TransferEntry(write);
    // The writer is cached, so it has to be completed before the array is returned, or the last
    // bytes could be absent.
    write.GetCachedWriter().CompleteWriting();
    return data;
}

template <class Entry> void ReadEntry(Entry& object, DynamicArray<uint8_t>& data)
{
    MemoryCacheReader in(data);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(&in, 0, data.Size());
    object.TransferEntry(read);
}

// The caller makes sure that four bytes exist at the offset. Copying them avoids an unaligned
// read.
inline uint32_t WordAt(const DynamicArray<uint8_t>& data, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, data.begin() + offset, 4);
    return word;
}

inline DynamicArray<uint8_t> Bytes(const std::vector<uint8_t>& bytes)
{
    DynamicArray<uint8_t> data;
    for (uint8_t b : bytes)
        data.PushBack(b);
    return data;
}

// Records placed in one allocator, as the tool that compiles controllers places them.
class BlobBuilder
{
public:
    explicit BlobBuilder(tarvel::memory::Allocator& allocator) : m_Allocator(allocator) {}

    template <class T> T* New()
    {
        return new (m_Allocator.Allocate(sizeof(T), alignof(T) < 4 ? 4 : alignof(T))) T();
    }
    // The count and link passed in should be the record's own fields, as the link is set relative
    // to where it lies. An empty list gives count 0 and a null link.
    template <class T> void Array(uint32_t& count, tarvel::OffsetPtr<T>& data, const std::vector<T>& values)
    {
        count = uint32_t(values.size());
        T* elements = static_cast<T*>(m_Allocator.Allocate(values.size() * sizeof(T), alignof(T)));
        for (size_t i = 0; i < values.size(); ++i)
            elements[i] = values[i];
        data.Set(values.empty() ? nullptr : elements);
    }
    // An array of pointers to records (null elements allowed).
    template <class T>
    void Pointers(uint32_t& count, tarvel::OffsetPtr<tarvel::OffsetPtr<T>>& data,
                  const std::vector<T*>& records)
    {
        count = uint32_t(records.size());
        auto* elements = static_cast<tarvel::OffsetPtr<T>*>(
            m_Allocator.Allocate(records.size() * sizeof(tarvel::OffsetPtr<T>), 4));
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Each link is constructed in its final place before Set, because its offset depends
            // on its own address.
            new (&elements[i]) tarvel::OffsetPtr<T>();
            elements[i].Set(records[i]);
        }
        data.Set(records.empty() ? nullptr : elements);
    }

private:
    tarvel::memory::Allocator& m_Allocator;
};

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        LogText().clear();
    }
    void TearDown() override
    {
        // IDs are kept instead of pointers so that an object the test has already destroyed is
        // skipped.
        for (int id : m_Objects)
            if (Object::IDToPointer(id) != nullptr)
                DestroyObjectByInstanceID(id);
        m_Objects.clear();
    }

    AnimatorController& MakeController(const char* name)
    {
        AnimatorController* controller =
            static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
        controller->Reset();
        controller->SetName(name);
        m_Objects.push_back(controller->GetInstanceID());
        return *controller;
    }

    std::vector<int> m_Objects;
};
} // namespace animator_test
