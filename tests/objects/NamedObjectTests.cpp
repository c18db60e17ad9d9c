#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/objects/GameObjectTestSupport.h"

using namespace objects_test;

namespace
{
class NamedObjectTest : public GameObjectTest
{
protected:
    TestAsset* NewAsset()
    {
        return Loose(static_cast<TestAsset*>(Object::CreateByClassID(kClassIDTestAsset)));
    }
};

TEST_F(NamedObjectTest, NamesAreSharedWhenCommonAndCopiedOtherwise)
{
    EXPECT_EQ(nullptr, Object::CreateByClassID(kClassIDNamedObject));
    TestAsset* asset = NewAsset();
    ASSERT_NE(nullptr, asset);
    EXPECT_STREQ("", asset->GetName());
    EXPECT_EQ(GetConstantStringPool()->GetEmpty(), asset->GetName());

    asset->SetName("TextMesh");
    EXPECT_EQ(GetConstantStringPool()->Find("TextMesh"), asset->GetName());

    asset->SetName("Rock");
    const char* copy = asset->GetName();
    EXPECT_STREQ("Rock", copy);
    char sameText[] = "Rock";
    asset->SetName(sameText);
    EXPECT_EQ(copy, asset->GetName());

    asset->SetName("Stone");
    EXPECT_STREQ("Stone", asset->GetName());
}

TEST_F(NamedObjectTest, NameTransfersAsAnAlignedString)
{
    TestAsset* asset = NewAsset();
    asset->SetName("Rock");
    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(*asset, buffer);
    ASSERT_EQ(8u, buffer.Size());
    int32_t length = 0;
    std::memcpy(&length, buffer.Data(), 4);
    EXPECT_EQ(4, length);
    EXPECT_EQ(0, std::memcmp(buffer.Data() + 4, "Rock", 4));

    asset->SetName("Rocks");
    WriteObjectToBuffer(*asset, buffer);
    EXPECT_EQ(12u, buffer.Size());

    TestAsset* copy = NewAsset();
    copy->SetName("Old");
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_STREQ("Rocks", copy->GetName());

    // An empty name reads back as the shared empty text.
    TestAsset* empty = NewAsset();
    WriteObjectToBuffer(*empty, buffer);
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_EQ(GetConstantStringPool()->GetEmpty(), copy->GetName());

    TypeTree tree;
    GenerateTypeTree(*asset, tree);
    // The test class keeps the named object's transfer.
    EXPECT_EQ("NamedObject", tree.m_Type);
    ASSERT_EQ(1u, tree.m_Children.size());
    const TypeTreeNode& name = tree.m_Children.front();
    EXPECT_EQ("m_Name", name.m_Name);
    EXPECT_EQ("string", name.m_Type);
    EXPECT_EQ(1, name.m_MetaFlag & 1);
    const TypeTreeNode* data = FindTypeTreeChild(tree, "m_Name.Array.data");
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("char", data->m_Type);
    EXPECT_EQ(1, data->m_ByteSize);
}
} // namespace
