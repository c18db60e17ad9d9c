using System;
using System.Collections.Generic;
using System.IO;
using VeltoEngine;

// On-screen buttons for the Facebook binding itself and the graph client, in three columns.
public class FacebookBindingDemo : DemoGuiBase
{
    public static string screenshotFilename = "someScreenshot.png";

    private const string kNextScene = "DemoMenu";
    private const string kStreamPermission = "publish_stream";
    private const string kActionsPermission = "publish_actions";
    private const string kSampleLink = "http://example.com";
    private const string kSamplePicture = "http://example.com/picture.png";
    private const string kSampleUser = "me";
    private static readonly string[] kReadPermissions = { "email" };
    private static readonly string[] kPublishPermissions = { kActionsPermission, kStreamPermission };

    private Action<string, object> completionHandler;
    private bool canUseComposer;
    private bool hasStreamPermission;
    private bool hasActionsPermission;

    private void Start()
    {
        FacebookManager.onGraphRequestCompleted += graphRequestCompleted;
        FacebookManager.onSessionOpened += updatePermissions;
        FacebookManager.onReauthorizationSucceeded += updatePermissions;
        completionHandler = completed;
        canUseComposer = FacebookBinding.canUserUseFacebookComposer();
        Application.CaptureScreenshot(screenshotFilename);
    }

    protected override void OnDestroy()
    {
        FacebookManager.onGraphRequestCompleted -= graphRequestCompleted;
        FacebookManager.onSessionOpened -= updatePermissions;
        FacebookManager.onReauthorizationSucceeded -= updatePermissions;
        base.OnDestroy();
    }

    private void updatePermissions()
    {
        List<object> permissions = FacebookBinding.getSessionPermissions();
        hasStreamPermission = permissions.Contains(kStreamPermission);
        hasActionsPermission = permissions.Contains(kActionsPermission);
        Debug.Log("Facebook: " + kStreamPermission + " held: " + hasStreamPermission + ", " + kActionsPermission +
                  " held: " + hasActionsPermission);
    }

    private void graphRequestCompleted(object result)
    {
        Debug.Log("graph request completed");
        KitUtilities.logValue(result);
    }

    private void completed(string error, object result)
    {
        if (error != null)
            Debug.LogError("Facebook request failed: " + error);
        else
            KitUtilities.logValue(result);
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Initialize Facebook"))
            FacebookBinding.init();
        if (button("Login"))
            FacebookBinding.loginWithRequestedPermissions(kReadPermissions);
        if (button("Reauth with Publish Permissions"))
            FacebookBinding.reauthorizeWithPublishPermissions(kPublishPermissions, FacebookBinding.DefaultAudience.Everyone);
        if (button("Logout"))
            FacebookBinding.logout();
        if (button("Is Session Valid?"))
        {
            Debug.Log("Is session valid?: " + FacebookBinding.isLoggedIn());
            FacebookGraphClient.instance.checkSessionValidityOnServer(valid => Debug.Log("Session valid on the server: " + valid));
        }
        if (button("Get Access Token"))
            Debug.Log("access token: " + FacebookFacadeDemo.maskedToken(FacebookBinding.getAccessToken()));
        if (button("Get Session Permissions"))
        {
            foreach (object permission in FacebookBinding.getSessionPermissions())
                Debug.Log("permission: " + permission);
        }
        if (button("Log App Event"))
            FacebookBinding.logEvent("demo_event", new Dictionary<string, object> { { "level", 3 }, { "mode", "demo" } });
        if (button("Next Scene"))
            Application.LoadLevel(kNextScene);

        beginRightColumn();

        if (hasStreamPermission)
        {
            if (button("Post Image"))
            {
                byte[] bytes = FacebookFacadeDemo.screenshotBytes(screenshotFilename);
                if (bytes != null)
                    FacebookGraphClient.instance.postImage(bytes, "My first image post from the demo", completionHandler);
            }
            if (button("Post Message"))
                FacebookGraphClient.instance.postMessage("Posted from the demo at " + Time.time, completionHandler);
            if (button("Post Message & Extras"))
                FacebookGraphClient.instance.postMessageWithLinkAndLinkToImage("A link post from the demo", kSampleLink,
                    "Example link", kSamplePicture, "A caption for the link", completionHandler);
        }
        else
        {
            GUILayout.Label("Reauthorize with publish permissions to show the posting buttons");
        }
        if (button("Get Me"))
            FacebookGraphClient.instance.getMe((error, me) => Debug.Log(error != null ? "Facebook me failed: " + error : "me: " + me));
        if (button("Show stream.publish Dialog"))
            FacebookBinding.showDialog("stream.publish", new Dictionary<string, object>
                { { "link", kSampleLink }, { "picture", kSamplePicture }, { "name", "Example link" } });
        if (button("Show apprequests Dialog"))
            FacebookBinding.showDialog("apprequests", new Dictionary<string, object>
                { { "message", "Come and play the demo" }, { "title", "Invite" } });
        if (button("Get Friends"))
            FacebookGraphClient.instance.getFriends((error, friends) =>
                Debug.Log(error != null ? "Facebook friends failed: " + error : "friends: " + friends));
        if (canUseComposer)
        {
            if (button("Show Facebook Composer"))
                FacebookBinding.showFacebookComposer("Posted from the demo's composer",
                    Path.Combine(Application.persistentDataPath, screenshotFilename), kSampleLink);
        }
        if (button("Show Share Dialog"))
            FacebookBinding.showFacebookShareDialog(new Dictionary<string, object>
                { { "link", kSampleLink }, { "picture", kSamplePicture }, { "name", "Example link" },
                  { "caption", "A caption for the link" }, { "description", "Shared from the demo" } });

        graphButtons();
        endColumn();
    }

    // The generic graph calls go on below the others in the right column.
    private void graphButtons()
    {
        if (button("Graph: me"))
            FacebookBinding.graphRequest("me", "GET", new Dictionary<string, object> { { "fields", "name" } });
        if (button("Graph: me/friends"))
            FacebookBinding.graphRequest("me/friends", "GET", new Dictionary<string, object> { { "limit", "5" } });
        if (button("Graph: me/feed"))
            FacebookBinding.graphRequest("me/feed", "POST", new Dictionary<string, object> { { "message", "Hello from the demo" } });
        if (button("GET me/likes"))
            FacebookGraphClient.instance.graphRequest("me/likes", RequestVerb.Get, completionHandler);
        if (button("Get Scores"))
            FacebookGraphClient.instance.getScores(kSampleUser, completionHandler);
        if (button("Get Profile Picture"))
            FacebookGraphClient.instance.fetchProfileImageForUserId(kSampleUser, FacebookFacadeDemo.showPicture);
    }
}
