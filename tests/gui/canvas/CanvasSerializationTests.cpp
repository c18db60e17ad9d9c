// The serialized forms of the canvas classes: their type trees and a binary round trip.
#include <vector>

#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "tests/gui/canvas/CanvasTestSupport.h"

namespace
{
// Checks how the canvas classes are serialized, in two ways. ExpectNodes generates an object's
// type tree and looks up a list of dotted paths in it, comparing type names and required flag
// bits. The round trip instead writes components of one game object to a memory buffer, reads them
// into another object's components and compares through the getters. Both tests take a single game
// object with a rect transform, Canvas and CanvasGroup as the source of all three classes.
struct ExpectedNode
{
    const char* path;
    const char* type;
    int flags;
};

// A version below 0, the default, skips the version check. A missing node ends this helper through
// ASSERT, so later nodes in the list go unchecked, but the calling test carries on.
void ExpectNodes(Object& object, const char* typeName, const std::vector<ExpectedNode>& nodes,
                 int version = -1)
{
    TypeTree tree;
    GenerateTypeTree(object, tree);
    EXPECT_EQ(typeName, tree.m_Type);
    if (version >= 0)
    {
        EXPECT_EQ(version, tree.m_Version);
    }
    for (const ExpectedNode& node : nodes)
    {
        SCOPED_TRACE(node.path);
        // The path may step into a field, as m_SizeDelta.y does.
        const TypeTreeNode* found = FindTypeTreeChild(tree, node.path);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(node.type, found->m_Type);
        // Only the requested bits are compared, so a node may carry others as well. With flags 0
        // both sides are 0 and the check always holds.
        EXPECT_EQ(node.flags, found->m_MetaFlag & node.flags);
    }
}

class CanvasSerializationTest : public CanvasTest
{
};

TEST_F(CanvasSerializationTest, TypeTreesNameEveryField)
{
    Velto::GameObject* gameObject = NewObject("Canvas", nullptr, "Canvas", "CanvasGroup");
    ExpectNodes(*RectOf(gameObject), "RectTransform",
                {{"m_LocalPosition", "Vector3f", 0x800},
                 {"m_AnchorMin", "Vector2f", 0x200000},
                 {"m_AnchorMax", "Vector2f", 0x200000},
                 {"m_AnchoredPosition", "Vector2f", 0x200000},
                 {"m_SizeDelta.y", "float", 0},
                 {"m_Pivot", "Vector2f", 0x200000}});
    ExpectNodes(*Get<Canvas>(gameObject), "Canvas",
                {{"m_Enabled", "UInt8", 0},
                 {"m_RenderMode", "int", 0},
                 {"m_Camera", "PPtr<Camera>", 0x800},
                 {"m_Camera.m_PathID", "int", 0x1},
                 {"m_PlaneDistance", "float", 0},
                 {"m_OverridePixelPerfect", "bool", 0},
                 {"m_SortingLayerID", "unsigned int", 0x1},
                 {"m_SortingOrder", "SInt16", 0x1}},
                2);
    ExpectNodes(*Get<CanvasGroup>(gameObject), "CanvasGroup",
                {{"m_Alpha", "float", 0x800}, {"m_IgnoreParentGroups", "bool", 0x800}});
}

TEST_F(CanvasSerializationTest, ValuesSurviveABinaryRoundTrip)
{
    Velto::GameObject* source = NewObject("Source", nullptr, "Canvas", "CanvasGroup");
    Velto::GameObject* target = NewObject("Target", nullptr, "Canvas", "CanvasGroup");
    Canvas* canvas = Get<Canvas>(source);
    // No camera is assigned, which decides the effective mode expected after the copy.
    canvas->SetRenderMode(kCanvasScreenSpaceCamera);
    canvas->SetPlaneDistance(42.0F);
    canvas->SetPixelPerfect(true);
    canvas->SetSortingOrder(-7);
    CanvasGroup* group = Get<CanvasGroup>(source);
    group->SetAlpha(0.25F);
    group->SetBlocksRaycasts(false);
    RectTransform* rect = RectOf(source);
    rect->SetPivot(Vector2f(0.25F, 0.75F));
    rect->SetSizeDelta(Vector2f(30.0F, 40.0F));

    // Copies in memory: a file read would also hand the target's components the source's game
    // object, and that game object's destruction leaves components it does not own alone.
    DynamicArray<uint8_t> buffer;
    // One buffer serves all three copies, so each read has to come before the next write. Reader
    // and writer pass the same flags, because these affect which fields are transferred.
    WriteObjectToBuffer(*canvas, buffer, kInMemoryObjectCopy);
    ReadObjectFromBuffer(*Get<Canvas>(target), buffer, kInMemoryObjectCopy);
    WriteObjectToBuffer(*group, buffer, kInMemoryObjectCopy);
    ReadObjectFromBuffer(*Get<CanvasGroup>(target), buffer, kInMemoryObjectCopy);
    WriteObjectToBuffer(*rect, buffer, kInMemoryObjectCopy);
    ReadObjectFromBuffer(*RectOf(target), buffer, kInMemoryObjectCopy);

    Canvas* read = Get<Canvas>(target);
    // Exact comparison is fine: a binary copy keeps the bits of the float.
    EXPECT_EQ(42.0F, read->GetPlaneDistance());
    EXPECT_TRUE(read->GetPixelPerfect());
    // A negative order also shows that the sign survives the 16-bit field.
    EXPECT_EQ(-7, read->GetSortingOrder());
    // Without a camera a camera-space canvas reads as an overlay.
    EXPECT_EQ(kCanvasScreenSpaceOverlay, read->GetEffectiveRenderMode());
    EXPECT_EQ(0.25F, Get<CanvasGroup>(target)->GetAlpha());
    EXPECT_FALSE(Get<CanvasGroup>(target)->GetBlocksRaycasts());
    EXPECT_EQ(Vector2f(0.25F, 0.75F), RectOf(target)->GetPivot());
    EXPECT_EQ(Vector2f(30.0F, 40.0F), RectOf(target)->GetSizeDelta());
}
} // namespace
