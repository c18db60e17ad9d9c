/*
 * Runs the math value types through the transfer kinds: binary write, binary read, type tree and
 * reference remapping. Most checks go through one helper, which writes a value, reads it into a
 * new object and writes that again to compare bytes, then builds the type tree and counts reported
 * references. Further tests pin what a round trip cannot show, such as element order, names,
 * versions, padding and the handling of bad stored data. Byte sizes and tree sizes are checked
 * separately because padding and variable-length arrays make them differ.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "tests/serialize/TransferTestUtility.h"

namespace
{
// Counts how often the remapper asks for an id. The returned id differs from the one passed in, so
// a reference that was found would also be changed.
struct CountingFunctor : GenerateIDFunctor
{
    int calls = 0;
    int32_t GenerateInstanceID(int32_t id, int) override
    {
        ++calls;
        return id + 2;
    }
};

// The value itself becomes the root of the tree, so its members are the direct children and paths
// such as "m_Curve.Array.data" start below it.
template <class T> TypeTree TreeOf(T& value)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    transfer.Transfer(value, "value");
    return tree;
}

// Walks the child list from its start and checks no bounds; the index must be below the number of
// children.
const TypeTreeNode& Child(const TypeTreeNode& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

// Every kind on one value: the write has the expected size, the read gives the same bytes back,
// the type tree names the type with the same fixed size, and the remap kind finds no reference.
template <class T> void CheckAllKinds(T& value, size_t expectedBytes, const char* typeName, int32_t treeSize)
{
    DynamicArray<uint8_t> bytes = WriteToBytes(value);
    ASSERT_EQ(bytes.Size(), expectedBytes) << typeName;
    T back;
    EXPECT_EQ(ReadFromBytes(back, bytes), expectedBytes) << typeName;
    // The second write allows a comparison of bytes, so T needs no equality operator. It also
    // catches a field that is written but not read back, provided its value differs from the
    // default.
    DynamicArray<uint8_t> again = WriteToBytes(back);
    ASSERT_EQ(again.Size(), bytes.Size());
    EXPECT_EQ(std::memcmp(again.Data(), bytes.Data(), bytes.Size()), 0) << typeName;

    TypeTree tree = TreeOf(value);
    EXPECT_EQ(tree.m_Type, typeName);
    EXPECT_EQ(tree.m_ByteSize, treeSize) << typeName;

    CountingFunctor functor;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // The value is offered with the strong reference mask, so any reference inside would count.
    // The flags must be 0 again afterwards, or they would affect the next transfer.
    remap.Transfer(value, "value", kStrongReferenceMask);
    EXPECT_EQ(functor.calls, 0);
    EXPECT_EQ(remap.GetMetaFlags(), 0);
}
} // namespace

TEST(MathTransfer, FixedSizeValuesInEveryKind)
{
    Vector2f v2(1, 2);
    Vector3f v3(1, 2, 3);
    Vector4f v4(1, 2, 3, 4);
    Quaternionf q(0.5F, 0.5F, 0.5F, 0.5F);
    ColorRGBAf color(0.1F, 0.2F, 0.3F, 0.4F);
    ColorRGBAByte colorByte(1, 2, 3, 4);
    Rectf rect(1, 2, 3, 4);
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    CheckAllKinds(v2, 8, "Vector2f", 8);
    CheckAllKinds(v3, 12, "Vector3f", 12);
    CheckAllKinds(v4, 16, "Vector4f", 16);
    CheckAllKinds(q, 16, "Quaternionf", 16);
    // Both colour types carry the type name "ColorRGBA"; the float form takes 16 bytes and the
    // byte form 4, so the name alone does not identify the layout.
    CheckAllKinds(color, 16, "ColorRGBA", 16);
    CheckAllKinds(colorByte, 4, "ColorRGBA", 4);
    CheckAllKinds(rect, 16, "Rectf", 16);
    CheckAllKinds(box, 24, "AABB", 24);
    CheckAllKinds(matrix, 64, "Matrix4x4f", 64);
}

TEST(MathTransfer, MatrixIsWrittenRowByRow)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i); // column-major storage
    // Storage index is column * 4 + row, while the stream goes along rows. Element e01 therefore
    // sits at index 4 in memory but second in the stream, and e10 at index 1 comes fifth.
    DynamicArray<uint8_t> bytes = WriteToBytes(matrix);
    float written[16];
    std::memcpy(written, bytes.Data(), sizeof(written));
    EXPECT_EQ(written[0], 0.0F); // e00
    EXPECT_EQ(written[1], 4.0F); // e01 = row 0, column 1
    EXPECT_EQ(written[4], 1.0F); // e10
    TypeTree tree = TreeOf(matrix);
    EXPECT_EQ(Child(tree, 1).m_Name, "e01");
    EXPECT_EQ(Child(tree, 15).m_Name, "e33");
}

TEST(MathTransfer, ColorByteIsOneVersionedWord)
{
    ColorRGBAByte color(0x11, 0x22, 0x33, 0x44);
    DynamicArray<uint8_t> bytes = WriteToBytes(color);
    ASSERT_EQ(bytes.Size(), 4u);
    // The four channels are stored as one unsigned int whose first byte is the first channel, here
    // 0x11. The tree shows a single child for the word and none for the channels.
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    TypeTree tree = TreeOf(color);
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(Child(tree, 0).m_Name, "rgba");
    EXPECT_EQ(Child(tree, 0).m_Type, "unsigned int");
    Rectf rect;
    EXPECT_EQ(TreeOf(rect).m_Version, 2);
}

TEST(MathTransfer, GradientLayoutAndRepairOnRead)
{
    GradientNEW gradient;
    // Eight 4-byte colours, sixteen 2-byte times and two 1-byte counts make 66 bytes, which is the
    // tree size. The align flag on the last count pads the stream to 68.
    CheckAllKinds(gradient, 68, "GradientNEW", 66);
    TypeTree tree = TreeOf(gradient);
    ASSERT_EQ(tree.m_Children.size(), 26u);
    EXPECT_EQ(Child(tree, 0).m_Name, "key0");
    EXPECT_EQ(Child(tree, 0).m_Type, "ColorRGBA");
    EXPECT_EQ(Child(tree, 8).m_Name, "ctime0");
    EXPECT_EQ(Child(tree, 8).m_Type, "UInt16");
    EXPECT_EQ(Child(tree, 25).m_Name, "m_NumAlphaKeys");
    EXPECT_EQ(Child(tree, 25).m_Type, "UInt8");
    EXPECT_NE(Child(tree, 25).m_MetaFlag & kAlignBytesFlag, 0);
    EXPECT_EQ(Child(tree, 25).m_MetaFlag & 1, 1);

    // Stored counts below 2 are repaired while reading.
    gradient.numColorKeys = 1;
    gradient.numAlphaKeys = 0;
    DynamicArray<uint8_t> bytes = WriteToBytes(gradient);
    GradientNEW back;
    // The counts 1 and 0 are stored as they are, and both come back as 2. The second colour time
    // becomes 65535, the largest 16-bit value, so the added key lies at the far end.
    ReadFromBytes(back, bytes);
    EXPECT_EQ(back.numColorKeys, 2);
    EXPECT_EQ(back.numAlphaKeys, 2);
    EXPECT_EQ(back.ctime[1], 65535);
}

TEST(MathTransfer, AnimationCurvesInEveryKind)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0F, 1.0F));
    curve.AddKey(Keyframe(1.0F, 3.0F));
    curve.AddKey(Keyframe(2.0F, -1.0F));
    curve.SetPostInfinity(AnimationCurve::kScriptLoop);
    DynamicArray<uint8_t> bytes = WriteToBytes(curve);
    ASSERT_EQ(bytes.Size(), 4u + 3 * 16 + 4 + 4);
    float secondValue;
    // Skips the 4-byte key count, the first 16-byte key and the 4-byte time of the second key, so
    // offset 24 holds the second key's value.
    std::memcpy(&secondValue, bytes.Data() + 4 + 16 + 4, 4);
    EXPECT_EQ(secondValue, 3.0F);

    AnimationCurve back;
    EXPECT_EQ(ReadFromBytes(back, bytes), bytes.Size());
    ASSERT_EQ(back.GetKeyCount(), 3);
    EXPECT_EQ(back.GetKey(2).value, -1.0F);
    EXPECT_EQ(back.GetPostInfinity(), curve.GetPostInfinity());
    EXPECT_EQ(back.Evaluate(0.5F), curve.Evaluate(0.5F));

    TypeTree tree = TreeOf(curve);
    EXPECT_EQ(tree.m_Type, "AnimationCurve");
    EXPECT_EQ(tree.m_Version, 2);
    const TypeTreeNode* key = FindTypeTreeChild(tree, "m_Curve.Array.data");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_Type, "Keyframe");
    EXPECT_EQ(key->m_ByteSize, 16);
    EXPECT_EQ(FindTypeTreeChild(tree, "m_Curve")->m_Type, "vector");
    EXPECT_EQ(FindTypeTreeChild(tree, "m_PostInfinity")->m_Type, "int");

    AnimationCurveVec3 vectors;
    vectors.AddKey(AnimationCurveVec3::Keyframe(1.0F, Vector3f(1, 2, 3)));
    DynamicArray<uint8_t> vectorBytes = WriteToBytes(vectors);
    // A key takes 4 bytes for its time and three times the size of its value: 16 for a float, 4 +
    // 3 * 12 = 40 for a vector, 4 + 3 * 16 = 52 for a quaternion. Around the keys stand the 4-byte
    // count and 8 bytes of trailing fields.
    EXPECT_EQ(vectorBytes.Size(), 4u + 40 + 8);
    AnimationCurveVec3 vectorsBack;
    EXPECT_EQ(ReadFromBytes(vectorsBack, vectorBytes), vectorBytes.Size());
    EXPECT_EQ(vectorsBack.GetKey(0).value, Vector3f(1, 2, 3));
    // The tree is a temporary and the found node points into it, so the node must be used within
    // this same expression.
    EXPECT_EQ(FindTypeTreeChild(TreeOf(vectors), "m_Curve.Array.data.value")->m_Type, "Vector3f");

    AnimationCurveQuat rotations;
    rotations.AddKey(AnimationCurveQuat::Keyframe(0.0F, Quaternionf(0, 0, 0, 1)));
    // A curve holds an array of varying length, so its tree node has the size -1 instead of a byte
    // count.
    CheckAllKinds(rotations, 4 + 52 + 8, "AnimationCurve", -1);
}

TEST(MathTransfer, TruncatedCurveKeysAreRejected)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0F, 1.0F));
    curve.AddKey(Keyframe(1.0F, 2.0F));
    DynamicArray<uint8_t> bytes = WriteToBytes(curve);
    // The 20 bytes left are the 4-byte count and 16 bytes of key data, while the count still
    // promises two keys, or 32 bytes.
    bytes.ResizeFill(20, 0); // count 2, one key and a piece
    TransferLogCapture log;
    AnimationCurve back;
    // The target starts with a key of its own, so a count of 0 afterwards shows that the old
    // contents were dropped too and no partial curve was kept.
    back.AddKey(Keyframe(5.0F, 5.0F));
    ReadFromBytes(back, bytes);
    EXPECT_EQ(back.GetKeyCount(), 0);
    EXPECT_FALSE(log.messages().empty());
}
