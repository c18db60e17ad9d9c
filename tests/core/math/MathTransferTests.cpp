/*
 * Checks how the math types describe themselves to a transfer object: type name, version, meta
 * flags, and the order, names and bits of their fields. Each test hands a RecordingTransfer to a
 * value's Transfer method, which calls back once per field; the recorder logs the field and, while
 * its feed lasts, overwrites it. An empty feed therefore acts as writing, and a feed filled with
 * recorded bits acts as reading. A recorder keeps its child list between calls and uses the length
 * as its position, so every pass needs a fresh one.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

namespace
{
// Records the children a type's transfer visits, in order; in reading mode it feeds values in.
struct RecordingTransfer
{
    struct Child
    {
        std::string name;
        std::string type;
        uint32_t bits;
    };

    // Stays 1 unless the type calls SetVersion, so an expected version of 1 also covers a type
    // that never sets one.
    int version = 1;
    std::vector<Child> children;
    std::vector<uint32_t> feed; // values handed to the type, one per child, when not empty

    void SetVersion(int v) { version = v; }

    void Transfer(float& value, const char* name)
    {
        uint32_t bits;
        // Copying the raw bytes keeps the exact bit pattern, so a float survives the round trip
        // unchanged.
        std::memcpy(&bits, &value, sizeof(bits));
        // Logged before the feed is applied, so in reading mode children holds the values from
        // before the read.
        children.push_back({name, "float", bits});
        // The child is already in the list, so its feed index is size() - 1. A feed shorter than
        // the field list leaves the remaining fields as they were.
        if (children.size() <= feed.size())
            std::memcpy(&value, &feed[children.size() - 1], sizeof(value));
    }
    void Transfer(uint32_t& value, const char* name)
    {
        children.push_back({name, "unsigned int", value});
        if (children.size() <= feed.size())
            value = feed[children.size() - 1];
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Child& c : children)
            names.push_back(c.name + ":" + c.type);
        return names;
    }
};

// Must be called with an int such as 0: that prefers this overload over the variadic one. When T
// has no kTransferMetaFlags the return type cannot be formed, this overload drops out, and the
// fallback yields 0.
template <class T> constexpr auto MetaFlags(int) -> decltype(T::kTransferMetaFlags)
{
    return T::kTransferMetaFlags;
}
template <class T> constexpr int MetaFlags(...)
{
    return 0;
}

struct Expected
{
    const char* typeName;
    int version;
    int metaFlags;
    std::vector<std::string> children;
};

template <class T> void ExpectTransfer(const Expected& expected)
{
    T value{};
    RecordingTransfer transfer;
    value.Transfer(transfer);
    SCOPED_TRACE(expected.typeName);
    EXPECT_STREQ(expected.typeName, T::GetTypeString());
    // Read only after Transfer has run, because the type reports its version from inside that
    // call.
    EXPECT_EQ(expected.version, transfer.version);
    EXPECT_EQ(expected.metaFlags, MetaFlags<T>(0));
    EXPECT_EQ(expected.children, transfer.Names());
}

float FloatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}
} // namespace

TEST(MathTransfer, TypeNamesVersionsFlagsAndChildren)
{
    const std::vector<std::string> xyzw = {"x:float", "y:float", "z:float", "w:float"};
    ExpectTransfer<Vector2f>({"Vector2f", 1, 0x200000, {"x:float", "y:float"}});
    ExpectTransfer<Vector3f>({"Vector3f", 1, 0x200000, {"x:float", "y:float", "z:float"}});
    ExpectTransfer<Vector4f>({"Vector4f", 1, 0x200000, xyzw});
    ExpectTransfer<Quaternionf>({"Quaternionf", 1, 0x200000, xyzw});
    ExpectTransfer<Rectf>({"Rectf", 2, 0, {"x:float", "y:float", "width:float", "height:float"}});
    ExpectTransfer<ColorRGBAf>({"ColorRGBA", 1, 0x200000, {"r:float", "g:float", "b:float", "a:float"}});
    ExpectTransfer<ColorRGBAByte>({"ColorRGBA", 2, 0, {"rgba:unsigned int"}});

    std::vector<std::string> matrixChildren;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrixChildren.push_back("e" + std::to_string(r) + std::to_string(c) + ":float");
    ExpectTransfer<Matrix4x4f>({"Matrix4x4f", 1, 0, matrixChildren});
}

TEST(MathTransfer, MatrixIsWrittenRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    RecordingTransfer transfer;
    m.Transfer(transfer);
    ASSERT_EQ(16U, transfer.children.size());
    // Memory index 4 is row 0, column 1.
    EXPECT_EQ("e01", transfer.children[1].name);
    EXPECT_EQ(4.0F, FloatFromBits(transfer.children[1].bits));
    EXPECT_EQ("e10", transfer.children[4].name);
    EXPECT_EQ(1.0F, FloatFromBits(transfer.children[4].bits));
    // Child i is row i / 4, column i % 4, while memory index is row + 4 * column. Child 11 is row
    // 2, column 3, so it holds element 2 + 12 = 14.
    EXPECT_EQ("e23", transfer.children[11].name);
    EXPECT_EQ(14.0F, FloatFromBits(transfer.children[11].bits)); // translation z

    // Reading the values back in serialized order restores the memory order.
    RecordingTransfer reader;
    for (const RecordingTransfer::Child& c : transfer.children)
        reader.feed.push_back(c.bits);
    Matrix4x4f loaded;
    loaded.Transfer(reader);
    EXPECT_EQ(0, std::memcmp(&m, &loaded, sizeof(m)));
}

TEST(MathTransfer, ByteColourIsOneWord)
{
    ColorRGBAByte c(0x11, 0x22, 0x33, 0x44);
    RecordingTransfer transfer;
    c.Transfer(transfer);
    ASSERT_EQ(1U, transfer.children.size());
    EXPECT_EQ(0x44332211U, transfer.children[0].bits); // r in the lowest byte, a in the highest

    RecordingTransfer reader;
    // From the lowest byte up this is r = 0xFF, g = 0, b = 0, a = 0xFF.
    reader.feed = {0xFF0000FFU};
    ColorRGBAByte loaded;
    loaded.Transfer(reader);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), loaded);
}
