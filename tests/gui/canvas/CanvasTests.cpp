// Canvases: their properties, nesting and sorting, the manager's list, the batches they queue for
// cameras, and the hit test and pixel snapping of their elements.
#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/gui/canvas/RectTransformUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TagManager.h"
#include "tests/gui/canvas/CanvasTestSupport.h"

namespace
{
// Drives canvases through their public calls and checks the values, list positions and queued
// batches that result. Tests build canvases with the CanvasTest helpers, and those about cameras
// add one with NewCamera and read the sort keys queued on it through QueuedOrders. The canvas
// manager is shared by all canvases, so list positions depend on every canvas alive at that
// moment. The pixel-snapping tests at the end reuse the same helpers and depend on the window
// size, which has to be set before the canvas is laid out.
class CanvasComponentTest : public CanvasTest
{
protected:
    Transform* TransformOf(Canvas* canvas) { return canvas->GetGameObject()->GetTransform(); }
    Camera* NewCamera(const char* name)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Camera", nullptr);
        // Recorded even if a test later moves the camera under a canvas; TearDown looks ids up and
        // skips objects already gone.
        m_Roots.push_back(gameObject->GetInstanceID());
        return Get<Camera>(gameObject);
    }
    // The sorting orders of the camera's one-frame renderers, in list order.
    static std::vector<int> QueuedOrders(Camera& camera)
    {
        std::vector<int> orders;
        const IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (int i = 0; i < list.GetCount(); ++i)
            orders.push_back(list.GetNodes()[i].renderer->GetSubsortKey());
        return orders;
    }
};

TEST_F(CanvasComponentTest, ScaleFactorsHaveAFloorAndTheConsistencyCheckAHigherOne)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    struct Case
    {
        float set, stored, afterCheck;
    };
    // Setting raises values to at least 0.0001, and CheckConsistency to at least 0.001. So 0.0005
    // is stored as given and raised only by the check, while -4 goes to the floor and does not
    // become 4.
    const Case cases[] = {
        {0.0F, 0.0001F, 0.001F}, {0.0005F, 0.0005F, 0.001F}, {2.0F, 2.0F, 2.0F}, {-4.0F, 0.0001F, 0.001F}};
    for (const Case& c : cases)
    {
        canvas->SetScaleFactor(c.set);
        EXPECT_FLOAT_EQ(c.stored, canvas->GetScaleFactor()) << c.set;
        canvas->CheckConsistency();
        EXPECT_FLOAT_EQ(c.afterCheck, canvas->GetScaleFactor()) << c.set;
    }
    canvas->SetScaleFactor(std::nanf(""));
    // The value left by the last case stays: NaN is neither stored nor turned into the 0.0001
    // floor.
    EXPECT_FLOAT_EQ(0.001F, canvas->GetScaleFactor());
    // An overlay canvas spans the screen in canvas units.
    canvas->SetScaleFactor(2.0F);
    // 1024 / 2 by 768 / 2 gives 512 x 384, and the centred origin puts the corner at minus half of
    // that.
    EXPECT_EQ(Rectf(-256.0F, -192.0F, 512.0F, 384.0F), canvas->GetRectTransform()->GetRect());
    EXPECT_EQ(2.0F, canvas->GetRectTransform()->GetLocalScale().x);
}

TEST_F(CanvasComponentTest, OverlayCanvasesKeepTheDefaultSortingLayer)
{
    TagManager* tags = DynamicObjectCast<TagManager>(Object::CreateByClassID(kClassIDTagManager));
    ASSERT_NE(nullptr, tags);
    m_Roots.push_back(tags->GetInstanceID());
    tags->ResetSortingLayers();
    // The getter returns a const list, so the cast is needed to add a second layer, with id 88,
    // behind the default one.
    const_cast<TagManager::SortingLayers&>(tags->GetSortingLayers())
        .push_back(SortingLayerEntry("Front", 1, 88));
    SetGameManagerByIndex(kTagManagerSlot, tags);

    // World space, because an overlay canvas would refuse the layer, as the end of this test
    // shows.
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasWorldSpace);
    canvas->SetSortingLayerID(88);
    EXPECT_EQ(88u, canvas->GetSortingLayerID());
    EXPECT_EQ(1, canvas->GetSortingLayerOrder());
    canvas->SetSortingLayerID(12345);
    // An id that no layer has falls back to the default layer 0.
    EXPECT_EQ(0u, canvas->GetSortingLayerID());
    canvas->SetSortingLayerName("Front");
    canvas->SetRenderMode(kCanvasScreenSpaceOverlay);
    // Changing to overlay drops the layer already chosen, and the call below shows that a new one
    // is not accepted either.
    EXPECT_EQ(0u, canvas->GetSortingLayerID());
    EXPECT_EQ("Default", std::string(canvas->GetSortingLayerName().c_str()));
    canvas->SetSortingLayerID(88);
    EXPECT_EQ(0u, canvas->GetSortingLayerID());
    // Empties the slot before TearDown destroys the manager, so no pointer to a dead object stays
    // behind.
    SetGameManagerByIndex(kTagManagerSlot, nullptr);
}

TEST_F(CanvasComponentTest, OverlayCanvasesAreListedBySortingOrder)
{
    // Created in the opposite order to their sorting orders, so creation order alone cannot pass
    // the test.
    Canvas* five = NewCanvas("Five", nullptr, kCanvasScreenSpaceOverlay);
    five->SetSortingOrder(5);
    Canvas* one = NewCanvas("One", nullptr, kCanvasScreenSpaceOverlay);
    one->SetSortingOrder(1);
    EXPECT_LT(one->GetRenderOrder(), five->GetRenderOrder());
    Canvas* three = NewCanvas("Three", nullptr, kCanvasWorldSpace);
    three->SetSortingOrder(3);
    // The sorting order was set while in world space; the change of mode has to put the canvas
    // between the other two.
    three->SetRenderMode(kCanvasScreenSpaceOverlay);
    EXPECT_LT(one->GetRenderOrder(), three->GetRenderOrder());
    EXPECT_LT(three->GetRenderOrder(), five->GetRenderOrder());
}

TEST_F(CanvasComponentTest, ANestedCanvasOverridingSortingIsListedByItself)
{
    Canvas* root = NewCanvas("Root", nullptr, kCanvasScreenSpaceOverlay);
    Canvas* nested = NewCanvas("Nested", TransformOf(root), kCanvasScreenSpaceOverlay);
    EXPECT_EQ(root, nested->GetParentCanvas());
    EXPECT_FALSE(nested->IsRootCanvas());
    const int listed = int(GetCanvasManager().GetCanvases().size());
    // A render order equal to the size of the list is one past the last index and means that the
    // canvas is not listed itself.
    EXPECT_EQ(listed, nested->GetRenderOrder());
    EXPECT_EQ(1u, root->GetChildCanvases().size());
    // Nested canvases read the root's values.
    root->SetScaleFactor(3.0F);
    EXPECT_EQ(3.0F, nested->GetScaleFactor());
    EXPECT_EQ(kCanvasScreenSpaceOverlay, nested->GetRenderMode());

    nested->SetOverrideSorting(true);
    // Now a real index in the list. The canvas leaves its parent's child list at the same time, so
    // it is held in one place or the other.
    EXPECT_LT(nested->GetRenderOrder(), int(GetCanvasManager().GetCanvases().size()));
    EXPECT_TRUE(root->GetChildCanvases().empty());
    EXPECT_EQ(nested, nested->GetSortingOwner());
    nested->SetOverrideSorting(false);
    EXPECT_EQ(1u, root->GetChildCanvases().size());
    EXPECT_EQ(root, nested->GetSortingOwner());
}

TEST_F(CanvasComponentTest, NestedCanvasesForgetAParentCanvasThatGoes)
{
    Canvas* root = NewCanvas("Root", nullptr, kCanvasScreenSpaceOverlay);
    Canvas* nested = NewCanvas("Nested", TransformOf(root), kCanvasScreenSpaceOverlay);
    Canvas* sorted = NewCanvas("Sorted", TransformOf(root), kCanvasScreenSpaceOverlay);
    sorted->SetOverrideSorting(true);
    NewRenderer("Inner", TransformOf(nested), 21, 0, 0, 10, 10);
    EXPECT_TRUE(root->UpdateBatches());
    // Disabling drops the batches but keeps the nested canvas linked to its parent; only
    // destroying the component, further down, breaks the link.
    root->SetEnabled(false);
    EXPECT_EQ(root, nested->GetParentCanvas());
    EXPECT_EQ(0, root->GetBatchCount());
    root->SetEnabled(true);
    EXPECT_TRUE(root->UpdateBatches());
    DestroyObjectChecked(root);
    EXPECT_EQ(nullptr, nested->GetParentCanvas());
    EXPECT_EQ(nullptr, sorted->GetParentCanvas());
    // With its parent gone the nested canvas builds its batches on its own.
    EXPECT_TRUE(nested->UpdateBatches());
    // NewCanvas sets no mode on a canvas with a parent, so the root's overlay mode was only
    // inherited and is lost with the root.
    EXPECT_EQ(kCanvasWorldSpace, sorted->GetEffectiveRenderMode());
}

TEST_F(CanvasComponentTest, QueuedBatchesAreNumberedAcrossThePass)
{
    Camera* camera = NewCamera("Camera");
    Canvas* first = NewCanvas("First", nullptr, kCanvasScreenSpaceCamera);
    first->SetWorldCamera(camera);
    NewRenderer("A", TransformOf(first), 21, 0, 0, 10, 10);
    NewRenderer("B", TransformOf(first), 22, 20, 0, 30, 10);
    Canvas* second = NewCanvas("Second", nullptr, kCanvasScreenSpaceCamera);
    second->SetWorldCamera(camera);
    NewRenderer("C", TransformOf(second), 21, 0, 0, 10, 10);
    EXPECT_EQ(kCanvasScreenSpaceCamera, first->GetEffectiveRenderMode());
    GetCanvasManager().EmitCameraCanvases();
    // Two batches from the first canvas and one from the second: the numbering carries on across
    // canvases instead of starting again at 1.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), QueuedOrders(*camera));
    EXPECT_EQ(3, GetCanvasManager().GetLastCameraDrawCount());
    // A rebuild before the camera draws takes the old mesh from the queued renderers.
    const MeshIntermediateRenderer* queued = static_cast<const MeshIntermediateRenderer*>(
        camera->GetIntermediateRenderers().GetNodes()[0].renderer);
    EXPECT_NE(nullptr, queued->GetMesh());
    for (Canvas* canvas : {first, second})
    {
        // Nothing in the canvases has changed, so they must be marked dirty for UpdateBatches to
        // rebuild them.
        canvas->SetBatchesDirty();
        canvas->UpdateBatches();
    }
    // The queued renderer itself still exists in the camera's list, but no longer refers to the
    // replaced mesh or its properties.
    EXPECT_EQ(nullptr, queued->GetMesh());
    EXPECT_EQ(nullptr, queued->GetCustomProperties());
    // Leaves the list empty, so the next check sees only the batches queued after it.
    camera->GetIntermediateRenderers().Clear();

    // The counter is 32 bits: past 32767 batches the numbers go on growing.
    int32_t counter = 32767;
    first->QueueBatches(camera, counter);
    // The counter is raised before use, so 32767 gives 32768 and 32769. A signed 16-bit key would
    // have wrapped to negative numbers here.
    EXPECT_EQ((std::vector<int>{32768, 32769}), QueuedOrders(*camera));
    camera->GetIntermediateRenderers().Clear();

    // Without its camera a camera-space canvas is an overlay one.
    first->SetWorldCamera(nullptr);
    EXPECT_EQ(kCanvasScreenSpaceOverlay, first->GetEffectiveRenderMode());
}

TEST_F(CanvasComponentTest, AGroupAlphaOfZeroBuildsNoBatchesUnlessAChildIgnoresItsParents)
{
    Canvas* root = NewCanvas("Root", nullptr, kCanvasScreenSpaceOverlay);
    root->GetGameObject()->AddComponentInternal(
        static_cast<Velto::Component*>(Object::CreateByClassID(kClassIDCanvasGroup)));
    CanvasGroup* group = Get<CanvasGroup>(root->GetGameObject());
    ASSERT_NE(nullptr, group);
    group->SetAlpha(0.0F);
    NewRenderer("Image", TransformOf(root), 21, 0, 0, 10, 10);
    EXPECT_FALSE(root->UpdateBatches());
    EXPECT_EQ(0, root->GetBatchCount());

    Canvas* child = NewCanvas("Child", TransformOf(root), kCanvasScreenSpaceOverlay);
    NewRenderer("Inner", TransformOf(child), 22, 0, 0, 10, 10);
    // The child has no group yet and takes the alpha of 0 from the root's group.
    EXPECT_EQ(0.0F, child->GetCanvasAlpha());
    EXPECT_FALSE(child->UpdateBatches());
    child->GetGameObject()->AddComponentInternal(
        static_cast<Velto::Component*>(Object::CreateByClassID(kClassIDCanvasGroup)));
    Get<CanvasGroup>(child->GetGameObject())->SetIgnoreParentGroups(true);
    // The child was last updated with alpha 0, so it is marked dirty to be built again with its
    // new alpha.
    child->SetBatchesDirty();
    EXPECT_EQ(1.0F, child->GetCanvasAlpha());
    EXPECT_TRUE(child->UpdateBatches());
}

TEST_F(CanvasComponentTest, ACameraInsideItsCanvasDoesNotMoveIt)
{
    Camera* outside = NewCamera("Outside");
    outside->GetGameObject()->GetTransform()->SetPosition(Vector3f(1.0F, 2.0F, 3.0F));
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceCamera);
    canvas->SetPlaneDistance(10.0F);
    canvas->SetWorldCamera(outside);
    GetCanvasManager().PlaceCameraCanvases();
    const Vector3f placed = TransformOf(canvas)->GetPosition();
    EXPECT_NEAR(1.0F, placed.x, 0.0001F);
    // The camera is at z 3 and unrotated, so a plane distance of 10 puts the canvas at z 13.
    EXPECT_NEAR(13.0F, placed.z, 0.0001F);

    Camera* inside = NewCamera("Inside");
    // A canvas that followed this camera would move the camera along with itself and so never
    // settle.
    inside->GetGameObject()->GetTransform()->SetParent(TransformOf(canvas));
    canvas->SetWorldCamera(inside);
    const Vector3f before = TransformOf(canvas)->GetPosition();
    // The result 0 goes with a canvas left in place; its position is then compared exactly, not
    // within a tolerance.
    EXPECT_EQ(0, canvas->PlaceCamera());
    EXPECT_EQ(before, TransformOf(canvas)->GetPosition());
}

class PixelSnapTest : public CanvasComponentTest
{
};

TEST_F(PixelSnapTest, PointsSnapToWholePixelsFromTheCanvasEdge)
{
    struct Case
    {
        float screenWidth;
        int mode;
        float expected;
    };
    // At width 1024 the left edge is at -512, a whole number, so 10.3 snaps to 10. At 1023 it is
    // at -511.5: 10.3 lies 521.8 from the edge, which rounds to 522 and gives 10.5. In world space
    // the point is unchanged.
    const Case cases[] = {
        {1024.0F, kCanvasScreenSpaceOverlay, 10.0F},
        {1023.0F, kCanvasScreenSpaceOverlay, 10.5F},
        {1024.0F, kCanvasWorldSpace, 10.3F},
    };
    for (const Case& c : cases)
    {
        SetWindow(c.screenWidth, 768.0F);
        Canvas* canvas = NewCanvas("Canvas", nullptr, c.mode);
        // Lays the canvas out for the window size set above, which the snap is measured from.
        canvas->UpdateCanvasRectTransform(false);
        Velto::GameObject* element = NewObject("Element", TransformOf(canvas));
        const Vector2f snapped =
            RectTransformUtility::PixelAdjustPoint(Vector2f(10.3F, 0.0F), element->GetTransform(), canvas);
        EXPECT_NEAR(c.expected, snapped.x, 0.0001F) << c.screenWidth << " " << c.mode;
    }
}

TEST_F(PixelSnapTest, ParentsOffTheGridShiftTheSnap)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    Velto::GameObject* parent = NewObject("Parent", TransformOf(canvas));
    RectOf(parent)->SetAnchoredPosition(Vector2f(0.6F, 0.0F));
    Velto::GameObject* element = NewObject("Element", parent->GetTransform());
    const Vector3f offset =
        RectTransformUtility::GetParentRoundingOffset(element->GetTransform(), TransformOf(canvas), 1.0F);
    // The parent at 0.6 would round to 1, and the missing 0.4 is the offset.
    EXPECT_NEAR(0.4F, offset.x, 0.0001F);
    EXPECT_EQ(0.0F, offset.z);
    // Nothing lies between this object and the canvas, so there is no offset; its own 0.6 does not
    // count.
    EXPECT_EQ(Vector3f(0, 0, 0), RectTransformUtility::GetParentRoundingOffset(parent->GetTransform(),
                                                                               TransformOf(canvas), 1.0F));

    const Rectf snapped = RectTransformUtility::PixelAdjustRect(RectOf(element), canvas);
    // The left edge is at -50 in the element's own space and -49.4 on the canvas. That rounds to
    // -49, and taking off the parent's 0.6 gives -49.6.
    EXPECT_NEAR(-49.6F, snapped.x, 0.0001F);
    EXPECT_NEAR(100.0F, snapped.width, 0.0001F);
    EXPECT_EQ(Rectf(0, 0, 0, 0), RectTransformUtility::PixelAdjustRect(nullptr, canvas));
}

TEST_F(PixelSnapTest, HitTestsCountTheEdgeAsInside)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    canvas->UpdateCanvasRectTransform(false);
    RectTransform* element = RectOf(NewObject("Element", TransformOf(canvas)));
    // Centred on the 1024 x 768 screen: 100 pixels from (462, 334).
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // The element covers x 462 to 562 and y 334 to 434. Points exactly on a border, such as (562,
    // 400) and (500, 434), are inside, while 562.01 and 461.9 are just out.
    const Case cases[] = {{{512, 384}, true},      {{462, 334}, true},     {{562, 400}, true},
                          {{562.01F, 400}, false}, {{461.9F, 384}, false}, {{500, 434}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, RectTransformUtility::RectangleContainsScreenPoint(element, c.point, nullptr))
            << c.point.x << ", " << c.point.y;
    // Without a rect there is nothing to limit the hit, so even a point off the screen counts as
    // inside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2f(-5, -5), nullptr));
}
} // namespace
