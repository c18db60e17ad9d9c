// Orientation helpers, the controllers' autorotation answers and the per-frame orientation request
// of the view hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Classes/AppEvents.h"
#include "Classes/OrientationSupport.h"
#include "Classes/ScreenManager.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Classes/VeltoViewController.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/Views.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// Checks how an orientation request ends up as a turned view. The helper tests compare fixed
// tables and transforms, while the fixture builds a window, a VeltoView and a root controller and
// passes them to CheckOrientationRequest as one hierarchy. A request goes into the screen manager,
// CheckOrientationRequest brings the view and its controller into line with it, and the tests read
// the result from the view, the controller, the view system state and the posted notifications.
// These services and the system version flags are shared by the whole process, so SetUp and
// TearDown put them back around each fixture test.
void ExpectTransform(const AffineTransform& t, float a, float b, float c, float d)
{
    EXPECT_NEAR(a, t.a, 1e-6f);
    EXPECT_NEAR(b, t.b, 1e-6f);
    EXPECT_NEAR(c, t.c, 1e-6f);
    EXPECT_NEAR(d, t.d, 1e-6f);
}

TEST(OrientationHelpersTest, InterfaceOrientationsAsEngineOrientationsAndMasks)
{
    // The index is the interface orientation. The values 0 and 5 lie outside 1 to 4 and are
    // answered like 1, with orientation 1 and mask 1. Inside the range the mask is 1 <<
    // (orientation - 1), so 3 gives 4; the controllers' masks further down are shifted one place
    // more.
    const int masks[] = {1, 1, 2, 4, 8, 1};
    const int orientations[] = {1, 1, 2, 3, 4, 1};
    for (int interfaceOrientation = 0; interfaceOrientation <= 5; ++interfaceOrientation)
    {
        // Cleared on each pass, so that a mask left from the previous orientation cannot pass for
        // an answer.
        int mask = 0;
        EXPECT_EQ(orientations[interfaceOrientation],
                  EngineOrientationAndMaskOf(interfaceOrientation, &mask));
        EXPECT_EQ(masks[interfaceOrientation], mask);
        EXPECT_EQ(orientations[interfaceOrientation], EngineOrientationOf(interfaceOrientation));
    }
}

TEST(OrientationHelpersTest, RotationsPerOrientation)
{
    ExpectTransform(RotationForOrientation(1), 1, 0, 0, 1);
    ExpectTransform(RotationForOrientation(2), -1, 0, 0, -1);
    // Orientations 3 and 4 are opposite quarter turns: b and c swap their signs between them.
    ExpectTransform(RotationForOrientation(3), 0, 1, -1, 0);
    ExpectTransform(RotationForOrientation(4), 0, -1, 1, 0);
    // A number that is no orientation gives the identity, not an error.
    ExpectTransform(RotationForOrientation(9), 1, 0, 0, 1);
    // From landscape left to landscape right is half a turn.
    ExpectTransform(RotationBetweenOrientations(3, 4), -1, 0, 0, -1);
    ExpectTransform(RotationBetweenOrientations(2, 2), 1, 0, 0, 1);
}

TEST(OrientationHelpersTest, RotatingAViewSwapsItsBoundsOnAQuarterTurn)
{
    SetSystemVersionFlags("8.1");
    ViewController controller;
    View view(MakeRect(0, 0, 40, 60));
    // A quarter turn swaps the sides, so 40 x 60 becomes 60 x 40, and the transform is the one for
    // orientation 3.
    RotateViewTo(&controller, &view, 3);
    EXPECT_FLOAT_EQ(60.0f, view.GetBounds().width);
    EXPECT_FLOAT_EQ(40.0f, view.GetBounds().height);
    ExpectTransform(view.GetTransform(), 0, 1, -1, 0);
    // Half a turn further keeps the shape; back upright restores it.
    RotateViewTo(&controller, &view, 4);
    EXPECT_FLOAT_EQ(60.0f, view.GetBounds().width);
    RotateViewTo(&controller, &view, 1);
    EXPECT_FLOAT_EQ(40.0f, view.GetBounds().width);
    EXPECT_TRUE(view.GetTransform().IsIdentity());

    // Before iOS 8.0 the rotation does not depend on the interface's orientation.
    SetSystemVersionFlags("7.1");
    RotateViewTo(&controller, &view, 2);
    ExpectTransform(view.GetTransform(), -1, 0, 0, -1);
    // The version flags outlive the test, so the value set at its start is put back for whatever
    // runs next.
    SetSystemVersionFlags("8.1");
}

// Owns the window, the view and whichever root controller is current. CheckOrientationRequest may
// replace the controller, so m_Hierarchy.rootController is the pointer to trust after a call, not
// one saved before it.
class ControllerOrientationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSystemVersionFlags("8.1");
        ReleaseScreenManager();
        InitScreenManager();
        ResetViewSystemStateForTests();
        ResetControllerClassMethodsForTests();
        ResetAutorotationAppliedForTests();
        ResetShellFlagsForTests();
        AddDefaultControllerMethods("VeltoDefaultViewController");
        // Requested before the view and the controller exist, so each test starts from a Portrait
        // request and a 40 x 60 view; a landscape turn then shows as a width of 60.
        GetScreenManager().RequestOrientation(Portrait);
        m_Window.reset(new Window(MakeRect(0, 0, 40, 60)));
        m_View = new VeltoView(MakeRect(0, 0, 40, 60));
        m_Hierarchy.veltoView = m_View;
        m_Hierarchy.window = m_Window.get();
        m_Hierarchy.rootView = m_View;
        m_Hierarchy.rootController = CreateRootViewController(m_View);
        m_Hierarchy.rootController->SetView(m_View);
        m_Window->SetRootViewController(m_Hierarchy.rootController);
        m_Window->MakeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window lets go of the controller before it is deleted, so it never holds a pointer
        // to a dead object. The controller goes before the view it was created for.
        m_Window->SetRootViewController(nullptr);
        delete m_Hierarchy.rootController;
        delete m_View;
        m_Window.reset();
        ReleaseScreenManager();
        ResetViewSystemStateForTests();
        ResetControllerClassMethodsForTests();
        // Observers registered by a test capture its local variables by reference, so none may
        // live on into the next test.
        NotificationCenter::Default().RemoveAllObservers();
    }

    std::unique_ptr<Window> m_Window;
    // Deleted by hand in TearDown. The hierarchy's veltoView and rootView both point to this one
    // object.
    VeltoView* m_View = nullptr;
    VeltoViewHierarchy m_Hierarchy;
};

TEST_F(ControllerOrientationTest, FixedRequestOrientsTheViewOnce)
{
    int rotations = 0;
    // Counts the turns: the first check must turn the view once, and the two repeated checks with
    // the same request must leave the count at 1.
    NotificationCenter::Default().AddObserver(kVeltoViewWillRotate, m_View,
                                              [&](const Notification&) { ++rotations; });
    GetScreenManager().RequestOrientation(LandscapeLeft);
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ(LandscapeLeft, m_View->ContentOrientation());
    ViewController* root = m_Hierarchy.rootController;
    ASSERT_NE(nullptr, dynamic_cast<VeltoLandscapeLeftOnlyViewController*>(root));
    // A new controller has to be known in three places, the hierarchy, the window and the view. If
    // one kept the old pointer, it would answer for the wrong orientation.
    EXPECT_EQ(root, m_Window->GetRootViewController());
    EXPECT_EQ(root, m_View->GetViewController());
    // The locked controller turns the interface: the root view takes the landscape shape.
    EXPECT_FLOAT_EQ(60.0f, m_View->GetBounds().width);
    EXPECT_EQ(LandscapeLeft, GetViewSystemState().statusBarOrientation);
    EXPECT_EQ(1, rotations);

    CheckOrientationRequest(m_Hierarchy);
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ(root, m_Hierarchy.rootController);
    EXPECT_EQ(1, rotations);
    EXPECT_FALSE(IsAutorotationApplied());
    NotificationCenter::Default().RemoveAllObservers();
}

// A script turning back while the view turns (its frames run inside the turn) is followed in the
// same step: the view never stays at the older request.
TEST_F(ControllerOrientationTest, ARequestMadeWhileTheViewTurnsIsTakenInTheSameStep)
{
    std::vector<int> turns;
    NotificationCenter::Default().AddObserver(kVeltoViewWillRotate, m_View,
                                              [&](const Notification&)
                                              {
                                                  // The view already reports its new orientation when
                                                  // this notification arrives, so the list records
                                                  // where each turn leads and not where it came from.
                                                  turns.push_back(m_View->ContentOrientation());
                                                  // Only the first turn makes a new request.
                                                  // LandscapeLeft is recorded, Portrait is requested
                                                  // from inside that turn, and the same
                                                  // CheckOrientationRequest call then records Portrait
                                                  // as its second turn.
                                                  if (turns.size() == 1)
                                                      GetScreenManager().RequestOrientation(Portrait);
                                              });
    GetScreenManager().RequestOrientation(LandscapeLeft);
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ(Portrait, m_View->ContentOrientation());
    EXPECT_FALSE(OrientationRequestPending(m_Hierarchy));
    EXPECT_FLOAT_EQ(40.0f, m_View->GetBounds().width);
    EXPECT_EQ((std::vector<int>{LandscapeLeft, Portrait}), turns);

    // Turning on every turn is followed three turns a step, then waits for the next step.
    turns.clear();
    // The first observer writes to the same list; left in place it would record every turn twice
    // and spoil the count of three.
    NotificationCenter::Default().RemoveAllObservers();
    NotificationCenter::Default().AddObserver(kVeltoViewWillRotate, m_View,
                                              [&](const Notification&)
                                              {
                                                  turns.push_back(m_View->ContentOrientation());
                                                  GetScreenManager().RequestOrientation(
                                                      m_View->ContentOrientation() == Portrait ? LandscapeLeft
                                                                                               : Portrait);
                                              });
    // Starting from Portrait, the turns are LandscapeLeft, Portrait, LandscapeLeft. The third one
    // asks for Portrait again, and that request is still pending when the call returns. Without
    // the bound, a script like this would keep the step from ending.
    GetScreenManager().RequestOrientation(LandscapeLeft);
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ(3u, turns.size());
    EXPECT_TRUE(OrientationRequestPending(m_Hierarchy));
    NotificationCenter::Default().RemoveAllObservers();
}

TEST_F(ControllerOrientationTest, SwitchingToAutoRotationRebuildsTheControllerOnce)
{
    GetScreenManager().RequestOrientation(LandscapeLeft);
    CheckOrientationRequest(m_Hierarchy);
    ViewController* locked = m_Hierarchy.rootController;
    const int attempts = GetViewSystemState().rotationAttempts;

    GetScreenManager().SetIsOrientationEnabled(kAutorotateToPortrait | kAutorotateToLandscapeLeft, true);
    GetScreenManager().RequestOrientation(AutoRotation);
    // Read again because enabling orientations and requesting AutoRotation have already raised the
    // counter. Only from this value can the check below be held to exactly one further attempt.
    const int attemptsBefore = GetViewSystemState().rotationAttempts;
    EXPECT_GT(attemptsBefore, attempts);
    CheckOrientationRequest(m_Hierarchy);
    ViewController* free = m_Hierarchy.rootController;
    // The old controller is compared by address only; it must not be used once the hierarchy has
    // moved on to another.
    EXPECT_NE(locked, free);
    EXPECT_NE(nullptr, dynamic_cast<VeltoDefaultViewController*>(free));
    EXPECT_EQ(attemptsBefore + 1, GetViewSystemState().rotationAttempts);
    EXPECT_TRUE(IsAutorotationApplied());

    // With the free controller in place a second check finds nothing to do: same controller, no
    // further rotation attempt.
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ(free, m_Hierarchy.rootController);
    EXPECT_EQ(attemptsBefore + 1, GetViewSystemState().rotationAttempts);
}

TEST_F(ControllerOrientationTest, NoRequestLeavesTheViewAlone)
{
    // Written straight into the state to stand for no request at all. CheckOrientationRequest must
    // then keep both the controller and the orientation as they are.
    GetIPhoneScreenState().requestedOrientation = 0;
    ViewController* root = m_Hierarchy.rootController;
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ(root, m_Hierarchy.rootController);
    EXPECT_EQ(Portrait, m_View->ContentOrientation());
}

TEST_F(ControllerOrientationTest, BeforeIOS8TheFreeControllerEnforcesTheRequest)
{
    SetSystemVersionFlags("7.1");
    GetScreenManager().RequestOrientation(LandscapeRight);
    // A second controller for the same view, owned here and never put into the hierarchy, so
    // TearDown does not delete it. Under 7.1 a fixed request yields the free controller class,
    // where the 8.1 tests get a locked one.
    std::unique_ptr<ViewController> controller(CreateRootViewController(m_View));
    ASSERT_NE(nullptr, dynamic_cast<VeltoDefaultViewController*>(controller.get()));
    EXPECT_EQ(1u << LandscapeRight, controller->SupportedInterfaceOrientations());
    EXPECT_TRUE(controller->ShouldAutorotateToInterfaceOrientation(LandscapeRight));
    EXPECT_FALSE(controller->ShouldAutorotateToInterfaceOrientation(Portrait));
}

TEST_F(ControllerOrientationTest, DefaultAnswersFollowTheRequest)
{
    GetScreenManager().SetIsOrientationEnabled(kAutorotateToPortrait | kAutorotateToLandscapeLeft, true);
    GetScreenManager().RequestOrientation(AutoRotation);
    // Each orientation is the bit 1 << orientation: Portrait gives 2 and LandscapeLeft gives 8,
    // together 10.
    EXPECT_EQ(10u, DefaultSupportedInterfaceOrientations());
    EXPECT_TRUE(DefaultShouldAutorotateToInterfaceOrientation(LandscapeLeft));
    EXPECT_FALSE(DefaultShouldAutorotateToInterfaceOrientation(LandscapeRight));
    EXPECT_TRUE(DefaultShouldAutorotate());

    // A fixed request overrides the enabled set: PortraitUpsideDown was not enabled above, yet the
    // answer is its bit alone, 4. With no request the answer falls back to Portrait's bit, 2.
    GetScreenManager().RequestOrientation(PortraitUpsideDown);
    EXPECT_EQ(4u, DefaultSupportedInterfaceOrientations());
    GetIPhoneScreenState().requestedOrientation = 0;
    EXPECT_EQ(2u, DefaultSupportedInterfaceOrientations());
}

TEST_F(ControllerOrientationTest, LockedControllersAndABadRequest)
{
    const unsigned masks[] = {2, 4, 8, 16};
    for (int orientation = 1; orientation <= 4; ++orientation)
    {
        std::unique_ptr<ViewController> controller(
            CreateVeltoViewControllerForOrientation(orientation, m_View));
        ASSERT_NE(nullptr, controller);
        EXPECT_EQ(masks[orientation - 1], controller->SupportedInterfaceOrientations());
        EXPECT_EQ(m_View, static_cast<VeltoViewControllerBase*>(controller.get())->GetVeltoView());
    }
    LogCapture log;
    // Five is the first number past the valid range. Unlike the rotation helper, which falls back
    // to upright, the factory returns null and logs the reason, so a caller has to check the
    // result.
    EXPECT_EQ(nullptr, CreateVeltoViewControllerForOrientation(5, m_View));
    EXPECT_TRUE(log.Contains("bad ScreenOrientation provided"));
}

TEST_F(ControllerOrientationTest, AppearancePostsTheMainViewNotifications)
{
    std::vector<std::string> posted;
    for (const char* name : {kVeltoMainViewWillAppear, kVeltoMainViewDidAppear, kVeltoMainViewWillDisappear,
                             kVeltoMainViewDidDisappear})
        NotificationCenter::Default().AddObserver(
            name, nullptr, [&posted](const Notification& n) { posted.push_back(n.name); });
    // Leaving Portrait for a locked landscape replaces the root controller, so one view disappears
    // and another appears. Both "will" notifications come before either "did", with the
    // disappearing side first in each pair.
    GetScreenManager().RequestOrientation(LandscapeRight);
    CheckOrientationRequest(m_Hierarchy);
    EXPECT_EQ((std::vector<std::string>{"kVeltoMainViewWillDisappear", "kVeltoMainViewWillAppear",
                                        "kVeltoMainViewDidDisappear", "kVeltoMainViewDidAppear"}),
              posted);
    // The observers write to a local vector. TearDown takes the controller from the window before
    // it removes observers, so one left here could be called after the vector is gone.
    NotificationCenter::Default().RemoveAllObservers();
}
} // namespace
