// Render delegates and their array, and the listeners of the application-event notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AppEvents.h"
#include "Classes/GLESHelper.h"
#include "Classes/RenderPlugin.h"
#include "Host/app/NotificationCenter.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// A render delegate that answers only the messages it is given and records what it receives.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    // The answer list is fixed here, so one class can stand in for delegates that implement
    // different subsets of the messages.
    explicit RecordingDelegate(std::vector<PluginMessage> answers) : m_Answers(answers) {}
    bool RespondsTo(PluginMessage message) const override
    {
        for (PluginMessage answer : m_Answers)
            if (answer == message)
                return true;
        return false;
    }
    void Perform(PluginMessage message, const void* argument) override
    {
        // Recorded before the base class acts, so the list keeps the order of arrival, and a
        // message delivered twice appears twice.
        received.push_back(message);
        // Only the orientation message is read as an int. The others carry a surface or no
        // argument, so the cast has to stay behind this check.
        if (message == kPluginOnOrientationChange)
            orientation = *static_cast<const int*>(argument);
        // Nothing in this class sets mainDisplaySurface or registers for life-cycle notifications,
        // so the tests that check those depend on this call.
        RenderPluginDelegate::Perform(message, argument);
    }
    std::vector<PluginMessage> received;
    int orientation = 0;

private:
    std::vector<PluginMessage> m_Answers;
};

// Claims to answer every message but derives from PluginListener, not RenderPluginDelegate, so
// only its type can be the reason it is passed over.
class NotADelegate : public PluginListener
{
public:
    bool RespondsTo(PluginMessage) const override { return true; }
    void Perform(PluginMessage, const void*) override { ++calls; }
    int calls = 0;
};

class RenderPluginTest : public ::testing::Test
{
protected:
    // The default center outlives each test while the listeners are locals of the test bodies.
    // Clearing it keeps a later post from reaching a listener that has been destroyed, for
    // instance a delegate that registered itself on kPluginMainDisplayInited.
    void TearDown() override { NotificationCenter::Default().RemoveAllObservers(); }
};

TEST_F(RenderPluginTest, ArrayForwardsOnlyWhatEachDelegateAnswers)
{
    RecordingDelegate initedOnly({kPluginMainDisplayInited});
    RecordingDelegate everything({kPluginMainDisplayInited, kPluginOnOrientationChange,
                                  kPluginOnFrameResolved, kPluginOnAfterMainDisplaySurfaceRecreate});
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&initedOnly, &everything});

    // Only the address of the surface is compared, so its contents can stay zeroed.
    VeltoRenderingSurface surface = {};
    SendPluginMessage(&array, kPluginMainDisplayInited, &surface);
    SendPluginMessage(&array, kPluginOnAfterMainDisplaySurfaceRecreate);
    // Differs from the delegate's initial 0, so the check below can pass only if the argument came
    // through the array.
    const int orientation = 3;
    SendPluginMessage(&array, kPluginOnOrientationChange, &orientation);
    SendPluginMessage(&array, kPluginOnFrameResolved);

    // The array keeps the surface itself as well as passing it on to its elements.
    EXPECT_EQ(&surface, array.mainDisplaySurface);
    EXPECT_EQ(std::vector<PluginMessage>{kPluginMainDisplayInited}, initedOnly.received);
    EXPECT_EQ(&surface, initedOnly.mainDisplaySurface);
    // Four messages were sent: this delegate gets all four in sending order, while initedOnly gets
    // just the first.
    EXPECT_EQ((std::vector<PluginMessage>{kPluginMainDisplayInited, kPluginOnAfterMainDisplaySurfaceRecreate,
                                          kPluginOnOrientationChange, kPluginOnFrameResolved}),
              everything.received);
    EXPECT_EQ(3, everything.orientation);
}

TEST_F(RenderPluginTest, ArrayRefusesElementsThatAreNotRenderDelegates)
{
    NotADelegate stranger;
    RecordingDelegate delegate({kPluginOnFrameResolved});
    RenderPluginArrayDelegate array;
    // The stranger comes first, so the delegate behind it is reached only if a refused element is
    // skipped and the rest of the array is kept.
    array.setDelegateArray({&stranger, &delegate});
    // Capturing starts after setDelegateArray, so the expected message has to be logged while
    // OnFrameResolved forwards.
    LogCapture log;
    array.OnFrameResolved();
    EXPECT_TRUE(log.Contains("only render delegates can be added to RenderPluginArrayDelegate"));
    EXPECT_EQ(0, stranger.calls);
    EXPECT_EQ(std::vector<PluginMessage>{kPluginOnFrameResolved}, delegate.received);
}

TEST_F(RenderPluginTest, MainDisplayInitedRegistersForLifeCycleNotifications)
{
    RecordingDelegate delegate({kPluginMainDisplayInited, kPluginWillResignActive});
    VeltoRenderingSurface surface = {};
    SendPluginMessage(&delegate, kPluginMainDisplayInited, &surface);
    // The repeat is deliberate: a second registration would deliver the resign message below
    // twice. The expected list has two inited messages but one kPluginWillResignActive, and
    // nothing for the did-become-active post, which the delegate does not answer.
    SendPluginMessage(&delegate, kPluginMainDisplayInited, &surface);
    NotificationCenter::Default().Post(kApplicationWillResignActiveNotification, nullptr);
    NotificationCenter::Default().Post(kApplicationDidBecomeActiveNotification, nullptr);
    // Registered once, and only for what it answers.
    EXPECT_EQ((std::vector<PluginMessage>{kPluginMainDisplayInited, kPluginMainDisplayInited,
                                          kPluginWillResignActive}),
              delegate.received);
    UnregisterLifeCycleListener(&delegate);
}

// Answers viewDidDisappear: and viewWillAppear: only.
class PartialMainViewListener : public PluginListener
{
public:
    bool RespondsTo(PluginMessage message) const override
    {
        return message == kPluginViewDidDisappear || message == kPluginViewWillAppear;
    }
    void Perform(PluginMessage message, const void*) override { received.push_back(message); }
    std::vector<PluginMessage> received;
};

TEST_F(RenderPluginTest, MainViewListenerHearsOnlyItsMessages)
{
    PartialMainViewListener listener;
    ListenToMainViewEvents(&listener);
    // All four notifications are posted in this order and the listener answers the first and the
    // last, so two messages are expected, with kPluginViewWillAppear ahead of
    // kPluginViewDidDisappear.
    for (const char* name : {kVeltoMainViewWillAppear, kVeltoMainViewDidAppear, kVeltoMainViewWillDisappear,
                             kVeltoMainViewDidDisappear})
        PostViewControllerNotification(name);
    EXPECT_EQ((std::vector<PluginMessage>{kPluginViewWillAppear, kPluginViewDidDisappear}),
              listener.received);

    StopListeningToMainViewEvents(&listener);
    PostViewControllerNotification(kVeltoMainViewWillAppear);
    // Still the two from before: a message the listener does answer no longer reaches it.
    EXPECT_EQ(2u, listener.received.size());
}

// An application-event listener that keeps the user info of the URLs it is asked to open.
class URLListener : public LifeCycleListener
{
public:
    bool RespondsTo(PluginMessage message) const override
    {
        return message == kPluginOnOpenURL || message == kPluginDidEnterBackground;
    }
    void Perform(PluginMessage message, const void* argument) override
    {
        received.push_back(message);
        // Only this message's argument is read as a Notification. The map is copied, so the test
        // can look at it after the post has returned.
        if (message == kPluginOnOpenURL)
            userInfo = static_cast<const Notification*>(argument)->userInfo;
    }
    std::vector<PluginMessage> received;
    std::map<std::string, std::string> userInfo;
};

TEST_F(RenderPluginTest, AppEventListenerGetsOpenedURLsAndLifeCycle)
{
    URLListener listener;
    ListenToAppEvents(&listener);
    Notification open;
    open.name = kVeltoOnOpenURL;
    open.userInfo["url"] = "velto://level/2";
    NotificationCenter::Default().Post(open);
    NotificationCenter::Default().Post(kApplicationDidEnterBackgroundNotification, nullptr);
    // Posted although the listener does not answer it; the expected list shows that it is filtered
    // out.
    NotificationCenter::Default().Post(kVeltoDidReceiveLocalNotification, nullptr);
    EXPECT_EQ((std::vector<PluginMessage>{kPluginOnOpenURL, kPluginDidEnterBackground}), listener.received);
    // Checked before the lookup below, because operator[] on a map adds a missing key and would
    // change the size.
    EXPECT_EQ(1u, listener.userInfo.size());
    EXPECT_EQ("velto://level/2", listener.userInfo["url"]);

    StopListeningToAppEvents(&listener);
    // The same notification that was delivered earlier, so an unchanged count of 2 comes from the
    // listener's removal and not from the message.
    NotificationCenter::Default().Post(open);
    EXPECT_EQ(2u, listener.received.size());
}
} // namespace
