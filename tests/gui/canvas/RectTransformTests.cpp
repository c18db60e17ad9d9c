// Rect transforms place a rectangle in their parent's; canvas groups fold their alphas down a branch.
#include "tests/gui/canvas/CanvasTestSupport.h"

namespace
{
class RectTransformTest : public CanvasTest
{
protected:
    // A root whose rect is (-100, -50, 200, 100).
    RectTransform* NewParent(const char* name = "Parent")
    {
        // The tests that read DimensionsChangeLog give a CanvasGroup to each object they build,
        // this parent included.
        RectTransform* parent = RectOf(NewObject(name, nullptr, "CanvasGroup"));
        // The expected rect puts the pivot at the centre: x is -0.5 * 200 = -100 and y is -0.5 *
        // 100 = -50.
        parent->SetSizeDelta(Vector2f(200.0F, 100.0F));
        return parent;
    }
};

// A rect's size is the parent's size times the anchor span, plus the size delta. Its origin is
// minus the pivot times that size, so the rect is measured from its own pivot, and the place in
// the parent shows up in the local position instead.
TEST_F(RectTransformTest, TheRectFollowsAnchorsSizeDeltaAndPivot)
{
    struct Case
    {
        Vector2f anchorMin, anchorMax, sizeDelta, pivot, anchored;
        Vector2f localPosition;
        Rectf rect;
    };
    // Row one spans the parent: 200 * 1 + 0 = 200 wide. Row two anchors at the parent's centre,
    // which is (0, 0) in its space, so the local position equals the anchored (10, 20), while
    // pivot 0 starts the rect at (0, 0). Row three anchors at the parent's corner (-100, -50), and
    // pivot 1 puts the whole 20 by 10 rect left of and below it.
    const Case cases[] = {
        {{0, 0}, {1, 1}, {0, 0}, {0.5F, 0.5F}, {0, 0}, {0, 0}, Rectf(-100, -50, 200, 100)},
        {{0.5F, 0.5F}, {0.5F, 0.5F}, {100, 100}, {0, 0}, {10, 20}, {10, 20}, Rectf(0, 0, 100, 100)},
        {{0, 0}, {0, 0}, {20, 10}, {1, 1}, {0, 0}, {-100, -50}, Rectf(-20, -10, 20, 10)},
    };
    RectTransform* parent = NewParent();
    EXPECT_EQ(Rectf(-100, -50, 200, 100), parent->GetRect());
    for (const Case& c : cases)
    {
        RectTransform* rect = RectOf(NewObject("Child", parent));
        rect->SetAnchorMin(c.anchorMin);
        rect->SetAnchorMax(c.anchorMax);
        rect->SetSizeDelta(c.sizeDelta);
        rect->SetPivot(c.pivot);
        rect->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(c.rect, rect->GetRect());
        EXPECT_FLOAT_EQ(c.localPosition.x, rect->GetLocalPosition().x);
        EXPECT_FLOAT_EQ(c.localPosition.y, rect->GetLocalPosition().y);
    }
}

TEST_F(RectTransformTest, ChangesWithinTheToleranceSendNoMessage)
{
    RectTransform* rect = NewParent("Probe");
    // Creating and sizing the probe may already have logged entries, so the log is emptied before
    // the step under test.
    DimensionsChangeLog().clear();
    // Floats near 200 lie about 0.000015 apart, so this is a different value from 200, and it is
    // the tolerance that drops it, not rounding.
    rect->SetSizeDelta(Vector2f(200.00005F, 100.0F));
    EXPECT_TRUE(DimensionsChangeLog().empty());
    // The exact comparison shows that the dropped value is not stored either.
    EXPECT_EQ(200.0F, rect->GetSizeDelta().x);
    rect->SetSizeDelta(Vector2f(201.0F, 100.0F));
    EXPECT_EQ(std::vector<std::string>{"Probe"}, DimensionsChangeLog());
    // The tolerance grows with the magnitude: a gap of 0.5 passes at a million, while a gap of
    // 0.0001 is too much at 1.
    EXPECT_TRUE(RectTransformValuesApproximatelyEqual(Vector2f(1000000.0F, 0), Vector2f(1000000.5F, 0)));
    EXPECT_FALSE(RectTransformValuesApproximatelyEqual(Vector2f(1.0F, 0), Vector2f(1.0001F, 0)));
}

TEST_F(RectTransformTest, AParentResizeTellsTheDeepestDescendantsFirst)
{
    RectTransform* parent = NewParent("Parent");
    RectTransform* child = RectOf(NewObject("Child", parent, "CanvasGroup"));
    RectTransform* grandchild = RectOf(NewObject("Grandchild", child, "CanvasGroup"));
    RectTransform* fixed = RectOf(NewObject("Fixed", parent, "CanvasGroup"));
    // Anchors from 0 to 1 with no size delta make a rect as large as its parent, so a new parent
    // width passes through Child to Grandchild.
    for (RectTransform* stretched : {child, grandchild})
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
        stretched->SetSizeDelta(Vector2f(0, 0));
    }
    (void)fixed;
    DimensionsChangeLog().clear();
    parent->SetSizeDelta(Vector2f(300.0F, 100.0F));
    // Fixed is missing because its anchors were left as created and its size does not depend on
    // the parent's. The exact vector also shows that nobody is told twice.
    EXPECT_EQ((std::vector<std::string>{"Grandchild", "Child", "Parent"}), DimensionsChangeLog());
    EXPECT_EQ(300.0F, grandchild->GetRect().width);
}

TEST_F(RectTransformTest, MovingThroughTheTransformMovesTheAnchoredPosition)
{
    RectTransform* parent = NewParent();
    RectTransform* rect = RectOf(NewObject("Child", parent));
    rect->SetAnchoredPosition(Vector2f(10.0F, 20.0F));
    // The move is made relative to the current position, so the test need not know where the
    // anchors lie.
    const Vector3f position = rect->GetLocalPosition();
    rect->SetLocalPosition(position + Vector3f(5.0F, -7.0F, 3.0F));
    // The change in x and y is carried over to the anchored position: 10 + 5 = 15 and 20 - 7 = 13.
    // The depth has no anchored counterpart here and is checked on the local position.
    EXPECT_FLOAT_EQ(15.0F, rect->GetAnchoredPosition().x);
    EXPECT_FLOAT_EQ(13.0F, rect->GetAnchoredPosition().y);
    EXPECT_FLOAT_EQ(position.z + 3.0F, rect->GetLocalPosition().z);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldRectangle)
{
    RectTransform* parent = NewParent();
    RectTransform* rect = RectOf(NewObject("Loose", nullptr));
    rect->SetLocalPosition(Vector3f(30.0F, 40.0F, 0.0F));
    const Vector3f world = rect->GetPosition();
    ASSERT_TRUE(rect->SetParent(parent, kSetParentKeepWorldPose));
    // No size is set in this test, so 100 is the width a new rect starts with, and the new parent
    // must not stretch it.
    EXPECT_EQ(100.0F, rect->GetRect().width);
    // The position is recomputed in the parent's space, so a small rounding error is allowed.
    EXPECT_NEAR(world.x, rect->GetPosition().x, 0.001F);
    EXPECT_NEAR(world.y, rect->GetPosition().y, 0.001F);
    // Loose was created as a root and is a child now, so its id must leave the fixture's list of
    // roots.
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), rect->GetGameObject()->GetInstanceID()),
                  m_Roots.end());
}

class CanvasGroupTest : public CanvasTest
{
};

// The fold starts at a leaf without a group of its own and climbs through its ancestors,
// multiplying their alphas into the start value.
TEST_F(CanvasGroupTest, GroupAlphasFoldDownTheBranch)
{
    struct Case
    {
        float outer, inner;
        bool innerIgnoresParents, outerEnabled;
        float expected;
    };
    // Row one multiplies: 0.5 * 0.5 = 0.25. In row two the inner group ignores its parents, so its
    // 0.8 stands alone. In row three the outer group is disabled and counts for nothing, which
    // again leaves 0.8.
    const Case cases[] = {
        {0.5F, 0.5F, false, true, 0.25F},
        {0.5F, 0.8F, true, true, 0.8F},
        {0.5F, 0.8F, false, false, 0.8F},
    };
    for (const Case& c : cases)
    {
        Velto::GameObject* outer = NewObject("Outer", nullptr, "CanvasGroup");
        Velto::GameObject* inner = NewObject("Inner", outer->GetTransform(), "CanvasGroup");
        Velto::GameObject* leaf = NewObject("Leaf", inner->GetTransform());
        Get<CanvasGroup>(outer)->SetAlpha(c.outer);
        Get<CanvasGroup>(outer)->SetEnabled(c.outerEnabled);
        Get<CanvasGroup>(inner)->SetAlpha(c.inner);
        Get<CanvasGroup>(inner)->SetIgnoreParentGroups(c.innerIgnoresParents);
        EXPECT_FLOAT_EQ(c.expected, GetAccumulatedGroupAlpha(leaf->GetTransform(), nullptr, 1.0F));
        // A canvas below an ignoring group drops its parent canvas's alpha too.
        EXPECT_FLOAT_EQ(c.innerIgnoresParents ? c.expected : c.expected * 0.5F,
                        GetAccumulatedGroupAlpha(leaf->GetTransform(), nullptr, 0.5F));
    }
}

// SetAlpha keeps whatever it is given; CheckConsistency then clamps to the range 0 to 1. Both ends
// are tried.
TEST_F(CanvasGroupTest, AlphaIsStoredUncheckedUntilTheConsistencyCheck)
{
    CanvasGroup* group = Get<CanvasGroup>(NewObject("Group", nullptr, "CanvasGroup"));
    group->SetAlpha(1.5F);
    EXPECT_EQ(1.5F, group->GetAlpha());
    group->CheckConsistency();
    EXPECT_EQ(1.0F, group->GetAlpha());
    group->SetAlpha(-0.5F);
    group->CheckConsistency();
    EXPECT_EQ(0.0F, group->GetAlpha());
}

TEST_F(CanvasGroupTest, ChangesReachTheRenderersBelowOnlyWhenTheValueDiffers)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    Velto::GameObject* group = NewObject("Group", canvas->GetGameObject()->GetTransform(), "CanvasGroup");
    CanvasRenderer* renderer = NewRenderer("Image", group->GetTransform(), 7, 0, 0, 10, 10);
    // The first update consumes the flags a new renderer starts with; without it the next checks
    // could not tell old flags from new ones.
    canvas->UpdateBatches();
    EXPECT_EQ(0, renderer->GetDirtyFlags());
    // The group's alpha is 1 already, so setting it again must not mark the renderer.
    Get<CanvasGroup>(group)->SetAlpha(1.0F);
    EXPECT_EQ(0, renderer->GetDirtyFlags());
    Get<CanvasGroup>(group)->SetAlpha(0.5F);
    // The mask leaves room for other flags that the change may raise as well.
    EXPECT_EQ(kCanvasDirtyGroupAlpha, renderer->GetDirtyFlags() & kCanvasDirtyGroupAlpha);
    canvas->UpdateBatches();
    // The flag is only a request: the new alpha reaches the renderer's element in the next update.
    EXPECT_FLOAT_EQ(0.5F, renderer->GetMainSlot().GetElement()->groupAlpha);
}
} // namespace
