using System;
using System.IO;
using VeltoEngine;

// On-screen buttons for the share sheet; the popover points at the touch that pressed the button.
public class SharingDemo : DemoGuiBase
{
    public static string screenshotFilename = "someScreenshot.png";

    private const string kNextScene = "DemoMenu";
    private const string kSampleText = "Shared from the demo";
    private const string kSampleLink = "http://example.com";

    private Action<string> finishedHandler;
    private Action cancelledHandler;

    private void Start()
    {
        finishedHandler = activityType => Debug.Log("sharing finished with activity type: " + activityType);
        cancelledHandler = () => Debug.Log("sharing cancelled");
        SharingManager.onSharingFinishedWithActivityType += finishedHandler;
        SharingManager.onSharingCancelled += cancelledHandler;
        Application.CaptureScreenshot(screenshotFilename);
    }

    protected override void OnDestroy()
    {
        SharingManager.onSharingFinishedWithActivityType -= finishedHandler;
        SharingManager.onSharingCancelled -= cancelledHandler;
        base.OnDestroy();
    }

    // The popover point for a touch at (x, y) in pixels from the bottom left.
    public static Vector2 popoverPoint(float touchX, float touchY, float screenHeight)
    {
        return new Vector2(touchX / 2f, (screenHeight - touchY) / 2f);
    }

    // Points the popover at the first touch; false (with an error logged) when no touch is down.
    protected static bool placePopover()
    {
        if (Input.touchCount == 0)
        {
            Debug.LogError("Sharing: no touch is down to place the share sheet at; nothing is shared");
            return false;
        }
        Vector2 touch = Input.GetTouch(0).position;
        Vector2 point = popoverPoint(touch.x, touch.y, Screen.height);
        SharingBinding.setPopoverPosition(point.x, point.y);
        return true;
    }

    private static string screenshotPath()
    {
        return Path.Combine(Application.persistentDataPath, screenshotFilename);
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Share Text and Link") && placePopover())
            SharingBinding.shareItems(new[] { kSampleText, kSampleLink });
        if (button("Share Screenshot") && placePopover())
            SharingBinding.shareItems(new[] { screenshotPath() });
        if (button("Share Screenshot and Text") && placePopover())
            SharingBinding.shareItems(new[] { screenshotPath(), kSampleText });

        beginRightColumn();

        if (button("Next Scene"))
            Application.LoadLevel(kNextScene);

        endColumn();
    }
}
