/*
 * Builds type trees from small structs and checks the nodes, then covers tree comparison, copying,
 * path lookup and the field rename registry. MakeTree opens a root node, runs the struct's
 * Transfer routine inside it and closes it; sizes and alignment marks spread from children to
 * fathers, while other flags pass down. The Child helpers then pick nodes by position. The structs
 * are shaped so that a test can isolate one property of the layout.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"

namespace
{
// Runs a value's routine inside a root node, as a class's type-tree entry does.
template <class T> TypeTree MakeTree(T& value, uint32_t options = 0, const char* rootType = "Test")
{
    TypeTree tree;
    // The value's address and size let the transfer turn field addresses into byte offsets within
    // the struct.
    TypeTreeTransfer transfer(tree, options, &value, sizeof(T));
    transfer.BeginTransfer("Base", rootType, &value, 0);
    // Calls the routine directly, since the root is already open and named. Going through
    // transfer.Transfer would start a further node and need a type name from T.
    value.Transfer(transfer);
    transfer.EndTransfer();
    return tree;
}

const TypeTreeNode& Child(const TypeTreeNode& node, size_t index)
{
    // Steps through the list without a bounds check, so index must be below the child count;
    // several tests assert that count first.
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}
TypeTreeNode& Child(TypeTreeNode& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

struct NoFields
{
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

struct StringThenInt
{
    core::string m_Name;
    int32_t m_Count = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// Packs several cases into one routine: a version, a flagged field, an alignment after a field,
// and a nested struct with an inheritable flag.
struct Fixed
{
    int32_t a = 0;
    uint8_t b = 0;
    Vector3f v;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Applies to the node now open, which is the root under MakeTree, not to the field that
        // follows.
        transfer.SetVersion(3);
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b", 0x1000);
        // Marks the field just transferred, b, and adds no node of its own: v is still the third
        // child.
        transfer.Align();
        transfer.Transfer(v, "v", 0x40);
    }
};

// The two switches change one property each, the type of second or its alignment mark, while names
// and field count stay the same. A failed comparison can then be put down to that property.
template <bool kIsBool, bool kAlign> struct Variant
{
    int32_t first = 0;
    std::conditional_t<kIsBool, bool, uint8_t> second = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        if (kAlign)
            transfer.Align();
    }
};

struct Typeless
{
    std::vector<uint8_t> blob;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        unsigned size = unsigned(blob.size());
        // The first half of a pair: the blob counts as pending until TransferTypelessData is
        // called, so nothing should be transferred in between.
        transfer.TransferTypeless(&size, "m_Blob");
        transfer.TransferTypelessData(size, blob.data());
    }
};
} // namespace

TEST(TypeTree, NoFieldsGivesAnEmptyRoot)
{
    NoFields value;
    TypeTree tree = MakeTree(value, 0, "GameObject");
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "GameObject");
    // A closed root without children has size 0; -1 is reserved for variable size.
    EXPECT_EQ(tree.m_ByteSize, 0);
    EXPECT_TRUE(tree.m_Children.empty());
    EXPECT_EQ(tree.m_Father, nullptr);
    EXPECT_EQ(tree.m_Index, 0);
    EXPECT_EQ(tree.m_Version, 1);
}

TEST(TypeTree, StringShapeSpreadsVariableSizeAndAlignmentUpward)
{
    StringThenInt value;
    TypeTree tree = MakeTree(value);
    // One child of variable size is enough: -1 passes from Array to m_Name to the root, although
    // m_Count has a fixed 4 bytes.
    EXPECT_EQ(tree.m_ByteSize, -1);
    EXPECT_NE(tree.m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0);
    ASSERT_EQ(tree.m_Children.size(), 2u);

    const TypeTreeNode& name = Child(tree, 0);
    EXPECT_EQ(name.m_Type, "string");
    EXPECT_EQ(name.m_ByteSize, -1);
    EXPECT_NE(name.m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0);
    EXPECT_EQ(name.m_Father, &tree);
    ASSERT_EQ(name.m_Children.size(), 1u);
    const TypeTreeNode& array = Child(name, 0);
    EXPECT_EQ(array.m_Name, "Array");
    EXPECT_EQ(array.m_Type, "Array");
    EXPECT_EQ(array.m_IsArray, 1);
    EXPECT_EQ(array.m_ByteSize, -1);
    // The node that aligns carries kAlignBytesFlag itself, while its ancestors get
    // kAnyChildUsesAlignBytesFlag.
    EXPECT_NE(array.m_MetaFlag & kAlignBytesFlag, 0);
    ASSERT_EQ(array.m_Children.size(), 2u);
    EXPECT_EQ(Child(array, 0).m_Name, "size");
    EXPECT_EQ(Child(array, 0).m_Type, "int");
    EXPECT_EQ(Child(array, 0).m_ByteSize, 4);
    EXPECT_EQ(Child(array, 1).m_Name, "data");
    EXPECT_EQ(Child(array, 1).m_Type, "char");
    EXPECT_EQ(Child(array, 1).m_ByteSize, 1);

    const TypeTreeNode& count = Child(tree, 1);
    EXPECT_EQ(count.m_Type, "int");
    EXPECT_EQ(count.m_ByteSize, 4);
    EXPECT_EQ(count.m_Index, 5); // Base, m_Name, Array, size, data, m_Count
    // The offset is the field's place in the C++ struct, so it stays known even after a string,
    // where no fixed stream position exists.
    EXPECT_EQ(count.m_ByteOffset, int32_t(offsetof(StringThenInt, m_Count)));
}

TEST(TypeTree, FixedFieldsSumSizesInheritFlagsAndVersion)
{
    Fixed value;
    TypeTree tree = MakeTree(value);
    EXPECT_EQ(tree.m_Version, 3);
    // The sum of the field sizes, 17; the alignment after b is recorded as a flag and adds
    // nothing.
    EXPECT_EQ(tree.m_ByteSize, 4 + 1 + 12);
    const TypeTreeNode& b = Child(tree, 1);
    EXPECT_EQ(b.m_Type, "UInt8");
    EXPECT_NE(b.m_MetaFlag & kAlignBytesFlag, 0);
    EXPECT_NE(tree.m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0);
    const TypeTreeNode& v = Child(tree, 2);
    EXPECT_EQ(v.m_Type, "Vector3f");
    EXPECT_EQ(v.m_ByteSize, 12);
    ASSERT_EQ(v.m_Children.size(), 3u);
    // Children inherit the father's flags, but not "some child aligns".
    EXPECT_EQ(Child(v, 0).m_MetaFlag, 0x40);
    EXPECT_EQ(Child(v, 2).m_Name, "z");
    EXPECT_EQ(v.m_ByteOffset, int32_t(offsetof(Fixed, v)));
    EXPECT_EQ(Child(v, 1).m_ByteOffset, int32_t(offsetof(Fixed, v) + 4));
}

TEST(TypeTree, FlaggedNodesGetNoIndexWhenAsked)
{
    Fixed value;
    TypeTree numbered = MakeTree(value);
    EXPECT_EQ(Child(numbered, 1).m_Index, 2);
    EXPECT_EQ(Child(numbered, 2).m_Index, 3);

    // With the option set, b is flagged 0x1000 and takes no number: a is 1, v moves from 3 to 2,
    // and v's first child follows with 3.
    TypeTree skipped = MakeTree(value, kIgnoreFlaggedNodesForIndex);
    EXPECT_EQ(Child(skipped, 0).m_Index, 1);
    EXPECT_EQ(Child(skipped, 1).m_Index, -1);
    EXPECT_EQ(Child(skipped, 2).m_Index, 2); // the number "b" would have had
    EXPECT_EQ(Child(Child(skipped, 2), 0).m_Index, 3);
}

TEST(TypeTree, TypelessBlobShape)
{
    Typeless value;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    // Driven by hand instead of through MakeTree so that the pending state can be looked at
    // between the two typeless calls.
    transfer.BeginTransfer("Base", "Test", nullptr, 0);
    unsigned size = 0;
    transfer.TransferTypeless(&size, "m_Blob");
    EXPECT_TRUE(transfer.IsTypelessDataPending());
    transfer.TransferTypelessData(0, nullptr);
    EXPECT_FALSE(transfer.IsTypelessDataPending());
    transfer.EndTransfer();

    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTreeNode& blob = Child(tree, 0);
    EXPECT_EQ(blob.m_Type, "TypelessData");
    // The blob node is the array itself, with size and data directly below it. A string has a
    // separate Array node in between.
    EXPECT_EQ(blob.m_IsArray, 1);
    EXPECT_EQ(blob.m_ByteSize, -1);
    EXPECT_NE(blob.m_MetaFlag & kAlignBytesFlag, 0);
    ASSERT_EQ(blob.m_Children.size(), 2u);
    EXPECT_EQ(Child(blob, 1).m_Name, "data");
    EXPECT_EQ(Child(blob, 1).m_Type, "UInt8");
    EXPECT_EQ(Child(blob, 1).m_ByteSize, 1);
    TypeTree viaRoutine = MakeTree(value);
    // The first tree was built without an object address and the second with one; they compare
    // equal because byte offsets are left out.
    EXPECT_TRUE(TypeTreesEqual(tree, viaRoutine));
}

TEST(TypeTree, EqualityComparesLayoutOnly)
{
    Variant<false, false> plain;
    Variant<true, false> asBool;
    Variant<false, true> aligned;
    TypeTree a = MakeTree(plain);
    // A second tree from the same value, so that the edits below leave a as the untouched
    // reference.
    TypeTree b = MakeTree(plain);
    EXPECT_TRUE(TypeTreesEqual(a, b));

    // Index and isArray are not compared.
    Child(b, 0).m_Index = 42;
    Child(b, 1).m_IsArray = 1;
    Child(b, 1).m_ByteOffset = 7;
    // Of the meta flags, 0x40 makes no difference here, whereas the alignment bit further down
    // does.
    Child(b, 1).m_MetaFlag |= 0x40;
    EXPECT_TRUE(TypeTreesEqual(a, b));

    EXPECT_FALSE(TypeTreesEqual(a, MakeTree(asBool)));  // type
    EXPECT_FALSE(TypeTreesEqual(a, MakeTree(aligned))); // alignment bit
    TypeTree versioned = MakeTree(plain);
    versioned.m_Version = 2;
    EXPECT_FALSE(TypeTreesEqual(a, versioned));
    TypeTree renamed = MakeTree(plain);
    // Differs from "first" in the case of one letter, so names are compared case-sensitively.
    Child(renamed, 0).m_Name = "firsT";
    EXPECT_FALSE(TypeTreesEqual(a, renamed));
    TypeTree shorter = MakeTree(plain);
    // The remaining child still matches its counterpart, so the difference in count has to be
    // noticed by itself.
    shorter.m_Children.pop_back();
    EXPECT_FALSE(TypeTreesEqual(a, shorter));
}

TEST(TypeTree, CopiesKeepFatherLinksInsideTheCopy)
{
    StringThenInt value;
    TypeTree original = MakeTree(value);
    TypeTree copy = original;
    EXPECT_TRUE(TypeTreesEqual(original, copy));
    const TypeTreeNode& name = Child(copy, 0);
    // Fathers are linked by address. A memberwise copy would leave the children pointing into the
    // original, and dangling once that is gone.
    EXPECT_EQ(name.m_Father, &copy);
    EXPECT_EQ(Child(name, 0).m_Father, &name);
    TypeTree moved = std::move(copy);
    // Moving changes the root's address even if the child nodes are taken over as they are, so the
    // first level needs relinking.
    EXPECT_EQ(Child(moved, 0).m_Father, &moved);
    moved.Reset();
    EXPECT_TRUE(moved.m_Children.empty());
    // Reset goes back to the unknown size -1, not to the 0 of a finished empty root.
    EXPECT_EQ(moved.m_ByteSize, -1);
}

TEST(TypeTree, FindChildFollowsDottedPaths)
{
    Fixed value;
    TypeTree tree = MakeTree(value);
    // One name per level, starting below the root: v is found first, then z among its children.
    const TypeTreeNode* z = FindTypeTreeChild(tree, "v.z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->m_Type, "float");
    // The result points at the node inside the tree, not at a copy, so it is valid only while that
    // node exists.
    EXPECT_EQ(FindTypeTreeChild(tree, "a"), &Child(tree, 0));
    EXPECT_EQ(FindTypeTreeChild(tree, "v.w"), nullptr);
    // The trailing dot leaves an empty last name, which matches no child; the lookup does not fall
    // back to v.
    EXPECT_EQ(FindTypeTreeChild(tree, "v."), nullptr);
    EXPECT_EQ(FindTypeTreeChild(tree, "vv"), nullptr);
    EXPECT_EQ(FindTypeTreeChild(tree, "v.zz"), nullptr); // same prefix, other length
    // An empty path yields null rather than the root.
    EXPECT_EQ(FindTypeTreeChild(tree, ""), nullptr);
}

TEST(FieldRenameRegistry, KeepsOneEntryPerTripleAndSortsOldNames)
{
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_Ortho", "m_Orthographic");
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    const FieldOldNames* names = FindFieldRenames("Projector", "m_Orthographic");
    ASSERT_NE(names, nullptr);
    // Three registrations for this class and new name leave two old names, because the repeated
    // triple is stored once. They are ordered by text, not by registration: "m_I" sorts before
    // "m_O".
    ASSERT_EQ(names->size(), 2u);
    EXPECT_STREQ(*names->begin(), "m_IsOrthoGraphic");
    EXPECT_STREQ(*names->rbegin(), "m_Ortho");
    ASSERT_NE(FindFieldRenames("MeshFilter", "m_Mesh"), nullptr);
    // Class and new name must both match; the name registered for Projector is not found under
    // MeshFilter.
    EXPECT_EQ(FindFieldRenames("MeshFilter", "m_Orthographic"), nullptr);
    // The registry outlives the test's locals, so the entries made here would otherwise still be
    // found by later tests in the same process.
    CleanupFieldRenameRegistry();
    EXPECT_EQ(FindFieldRenames("MeshFilter", "m_Mesh"), nullptr);
}
