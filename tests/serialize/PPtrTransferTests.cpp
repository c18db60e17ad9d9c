/*
 * Checks how a PPtr travels through the transfer classes: as eight bytes in memory or file form,
 * as type-tree nodes, and as ids handed to a remapping functor. Holder and Outer supply nested
 * references with different meta flags, and one Transfer routine serves both the tree and the
 * remap walk. The file form depends on a resolver installed globally, which is in place while a
 * FakeResolver is alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/SerializeMacros.h"
#include "tests/serialize/TransferTestUtility.h"

namespace
{
struct Holder
{
    PPtr<Object> weak;
    PPtr<Object> strong;
    std::vector<PPtr<Object>> list;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weak, "weak");
        // The one field with a flag of its own, 0x40, so the tests can tell inherited flags from
        // added ones.
        transfer.Transfer(strong, "strong", kStrongReferenceMask);
        transfer.Transfer(list, "list");
    }
};

struct Outer
{
    Holder holder;
    static const char* GetTypeString() { return "Outer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // A flag on the whole struct, to show that it reaches the references inside Holder.
        transfer.Transfer(holder, "holder", 0x10000);
    }
};

struct RecordingFunctor : GenerateIDFunctor
{
    std::vector<std::pair<int32_t, int>> calls;
    int32_t GenerateInstanceID(int32_t id, int metaFlags) override
    {
        calls.push_back({id, metaFlags});
        // The shift by 100 makes a written-back id distinguishable from an untouched one.
        return id + 100;
    }
};

int32_t WordAt(const DynamicArray<uint8_t>& bytes, size_t offset)
{
    int32_t word;
    std::memcpy(&word, bytes.Data() + offset, 4);
    return word;
}
} // namespace

TEST(PPtrTransfer, InMemoryFormIsInstanceIDThenZero)
{
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(-12);
    DynamicArray<uint8_t> bytes = WriteToBytes(reference);
    ASSERT_EQ(bytes.Size(), 8u);
    EXPECT_EQ(WordAt(bytes, 0), -12);
    EXPECT_EQ(WordAt(bytes, 4), 0);
    PPtr<Object> back;
    EXPECT_EQ(ReadFromBytes(back, bytes), 8u);
    EXPECT_EQ(back.GetInstanceID(), -12);
}

TEST(PPtrTransfer, FileFormGoesThroughTheResolver)
{
    // Without a resolver nothing is in any file.
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(20);
    DynamicArray<uint8_t> unresolved = WriteToBytes(reference, kNeedsInstanceIDRemapping);
    EXPECT_EQ(WordAt(unresolved, 0), 0);
    EXPECT_EQ(WordAt(unresolved, 4), 0);

    // Installs itself in its constructor and stays in force to the end of the test. Id 20 becomes
    // file 1, path 20 / 2 = 10, and reading gives 10 * 2 = 20 again.
    FakeResolver resolver;
    DynamicArray<uint8_t> bytes = WriteToBytes(reference, kNeedsInstanceIDRemapping);
    EXPECT_EQ(WordAt(bytes, 0), 1);
    EXPECT_EQ(WordAt(bytes, 4), 10);
    PPtr<Object> back;
    ReadFromBytes(back, bytes, kNeedsInstanceIDRemapping);
    EXPECT_EQ(back.GetInstanceID(), 20);
    EXPECT_EQ(resolver.lastFileID, 1);

    // Id 0 is (0, 0); path id 0 is no object whatever the file id says.
    PPtr<Object> null;
    // The resolver would answer file 1 even for id 0, so a zero file id shows that its answer is
    // not used here.
    DynamicArray<uint8_t> nullBytes = WriteToBytes(null, kNeedsInstanceIDRemapping);
    EXPECT_EQ(WordAt(nullBytes, 0), 0);
    EXPECT_EQ(WordAt(nullBytes, 4), 0);
    DynamicArray<uint8_t> fileOnly = BytesOf({5, 0, 0, 0, 0, 0, 0, 0});
    // Starts from a non-zero id so that the 0 expected below must come from the read; resetting
    // lastFileID likewise shows whether the resolver was called.
    back = PPtr<Object>::FromInstanceID(8);
    resolver.lastFileID = -1;
    ReadFromBytes(back, fileOnly, kNeedsInstanceIDRemapping);
    EXPECT_EQ(back.GetInstanceID(), 0);
    EXPECT_EQ(resolver.lastFileID, -1);
}

TEST(PPtrTransfer, TypeTreeNodes)
{
    Holder holder;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    // The tree itself becomes the holder node, so the lookup paths below start at its fields.
    transfer.Transfer(holder, "holder");
    const TypeTreeNode* weak = FindTypeTreeChild(tree, "weak");
    ASSERT_NE(weak, nullptr);
    EXPECT_EQ(weak->m_Type, "PPtr<Object>");
    EXPECT_EQ(weak->m_ByteSize, 8);
    ASSERT_EQ(weak->m_Children.size(), 2u);
    for (const TypeTreeNode& child : weak->m_Children)
    {
        EXPECT_EQ(child.m_Type, "int");
        EXPECT_EQ(child.m_ByteSize, 4);
        EXPECT_EQ(child.m_MetaFlag, 1);
    }
    EXPECT_EQ(weak->m_Children.front().m_Name, "m_FileID");
    EXPECT_EQ(weak->m_Children.back().m_Name, "m_PathID");
    // The child's own 0x1 combined with the 0x40 inherited from the strong field.
    EXPECT_EQ(FindTypeTreeChild(tree, "strong.m_PathID")->m_MetaFlag, 0x41);
    EXPECT_EQ(FindTypeTreeChild(tree, "list.Array.data")->m_Type, "PPtr<Object>");
}

TEST(ReferenceRemapTransfer, MetaFlagsAccumulateDownTheNesting)
{
    Outer outer;
    outer.holder.weak.SetInstanceID(2);
    outer.holder.strong.SetInstanceID(4);
    outer.holder.list = {PPtr<Object>::FromInstanceID(6), PPtr<Object>::FromInstanceID(8)};
    RecordingFunctor functor;
    ReferenceRemapTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(outer, "outer");
    ASSERT_EQ(functor.calls.size(), 4u);
    // Calls arrive in field order, with the flags of the enclosing levels or-ed together: 0x10000
    // from Outer, plus 0x40 for the strong field. The list's elements get a call each.
    EXPECT_EQ(functor.calls[0], std::make_pair(2, 0x10000));
    EXPECT_EQ(functor.calls[1], std::make_pair(4, 0x10040));
    EXPECT_EQ(functor.calls[2], std::make_pair(6, 0x10000));
    EXPECT_EQ(functor.calls[3], std::make_pair(8, 0x10000));
    EXPECT_EQ(remap.GetMetaFlags(), 0);
    // Without write-back nothing changes.
    EXPECT_EQ(outer.holder.strong.GetInstanceID(), 4);
    EXPECT_EQ(outer.holder.list[1].GetInstanceID(), 8);

    ReferenceRemapTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&functor);
    // The first walk left the ids alone, so this one starts from 2 and 8 and gives 102 and 108. A
    // first walk that had stored its results would lead to 202 and 208.
    writeBack.Transfer(outer, "outer");
    EXPECT_EQ(outer.holder.weak.GetInstanceID(), 102);
    EXPECT_EQ(outer.holder.list[1].GetInstanceID(), 108);
}

TEST(ReferenceRemapTransfer, StackKeepsItsBottomEntry)
{
    ReferenceRemapTransfer remap;
    // An entry holds its flag or-ed with the one below, so the top is the full set: 0, then 0x40,
    // then 0x41. Popping needs no recomputation.
    remap.PushMetaFlag(0x40);
    remap.PushMetaFlag(0x1);
    EXPECT_EQ(remap.GetMetaFlags(), 0x41);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0x40);
    remap.PopMetaFlag();
    remap.PopMetaFlag(); // one too many
    EXPECT_EQ(remap.GetMetaFlags(), 0);
    // Shows that the surplus pop left the bottom 0 in place for the next push to build on.
    remap.PushMetaFlag(0x2);
    EXPECT_EQ(remap.GetMetaFlags(), 0x2);
}
