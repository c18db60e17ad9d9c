using System;
using System.Collections.Generic;
using System.IO;
using VeltoEngine;

// On-screen buttons for the Facebook facade (left) and the graph client (right).
public class FacebookFacadeDemo : DemoGuiBase
{
    public static string screenshotFilename = "someScreenshot.png";

    private const string kMenuScene = "DemoMenu";
    private const string kSampleLink = "http://example.com";
    private const string kSampleLinkName = "Example link";
    private const string kSamplePicture = "http://example.com/picture.png";
    private const string kSampleCaption = "A caption for the link";
    private const string kPictureObject = "Photo";
    private static readonly string[] kReadPermissions = { "email" };
    private static readonly string[] kPublishPermissions = { "publish_actions", "publish_stream" };

    private Action<string, object> completionHandler;

    private void Start()
    {
        FacebookManager.onGraphRequestCompleted += graphRequestCompleted;
        completionHandler = completed;
        Application.CaptureScreenshot(screenshotFilename);
    }

    protected override void OnDestroy()
    {
        FacebookManager.onGraphRequestCompleted -= graphRequestCompleted;
        base.OnDestroy();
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

    public static Dictionary<string, object> feedParameters()
    {
        return new Dictionary<string, object>
            { { "link", kSampleLink }, { "name", kSampleLinkName }, { "picture", kSamplePicture },
              { "caption", kSampleCaption } };
    }

    // The token is a credential and the log shows on screen: only its length and a few leading
    // characters of a long one.
    public static string maskedToken(string token)
    {
        if (string.IsNullOrEmpty(token))
            return "none";
        return token.Substring(0, token.Length / 8) + "... (" + token.Length + " characters)";
    }

    // The bytes of the screenshot, or null (with an error logged) while it is not written yet.
    public static byte[] screenshotBytes(string filename)
    {
        string path = Path.Combine(Application.persistentDataPath, filename);
        if (!File.Exists(path))
        {
            Debug.LogError("The screenshot " + path + " does not exist yet; nothing is posted");
            return null;
        }
        try
        {
            return File.ReadAllBytes(path);
        }
        catch (Exception error)
        {
            Debug.LogError("The screenshot " + path + " could not be read: " + error.Message);
            return null;
        }
    }

    public static void showPicture(Texture2D texture)
    {
        if (texture == null)
            return;
        GameObject target = GameObject.Find(kPictureObject);
        if (target != null && target.renderer != null)
            target.renderer.material.mainTexture = texture;
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Initialize Facebook"))
            FacebookFacade.init();
        if (button("Login"))
            FacebookFacade.loginWithRequestedPermissions(kReadPermissions);
        if (button("Reauth with Publish Permissions"))
            FacebookFacade.reauthorizeWithPublishPermissions(kPublishPermissions, FacebookBinding.DefaultAudience.Everyone);
        if (button("Logout"))
            FacebookFacade.logout();
        if (button("Is Session Valid?"))
        {
            Debug.Log("Is session valid?: " + FacebookFacade.isLoggedIn());
            FacebookGraphClient.instance.checkSessionValidityOnServer(valid => Debug.Log("Session valid on the server: " + valid));
        }
        if (button("Get Access Token"))
            Debug.Log("access token: " + maskedToken(FacebookFacade.getAccessToken()));
        if (button("Get Session Permissions"))
        {
            foreach (object permission in FacebookFacade.getSessionPermissions())
                Debug.Log("permission: " + permission);
            FacebookGraphClient.instance.getSessionPermissionsOnServer((error, permissions) =>
            {
                if (error != null)
                    Debug.LogError("Facebook permissions failed: " + error);
                else
                    KitUtilities.logValue(permissions);
            });
        }
        if (button("Show Feed Dialog"))
            FacebookFacade.showDialog("feed", feedParameters());

        beginRightColumn();

        if (button("Post Image"))
        {
            byte[] bytes = screenshotBytes(screenshotFilename);
            if (bytes != null)
                FacebookGraphClient.instance.postImage(bytes, "My first image post from the demo", completionHandler);
        }
        if (button("Post Message"))
            FacebookGraphClient.instance.postMessage("Posted from the demo at " + Time.time, completionHandler);
        if (button("Post Message & Extras"))
            FacebookGraphClient.instance.postMessageWithLinkAndLinkToImage("A link post from the demo", kSampleLink,
                kSampleLinkName, kSamplePicture, kSampleCaption, completionHandler);
        if (button("Post Score"))
            FacebookGraphClient.instance.postScore(randomScore(), posted => Debug.Log("score posted: " + posted));
        if (button("Show Dialog with Options"))
            FacebookFacade.showDialog("stream.publish", feedParameters());
        if (button("Get Friends"))
            FacebookGraphClient.instance.getFriends((error, friends) =>
            {
                if (error != null)
                    Debug.LogError("Facebook friends failed: " + error);
                else
                    Debug.Log("friends: " + friends);
            });
        if (button("Get Me"))
            FacebookGraphClient.instance.getMe((error, me) =>
            {
                if (error != null)
                    Debug.LogError("Facebook me failed: " + error);
                else
                    Debug.Log("me: " + me);
            });
        if (button("Get Profile Picture"))
            FacebookGraphClient.instance.fetchProfileImageForUserId("me", showPicture);

        endColumn();

        if (bottomCenterButton("Back", 340f))
            Application.LoadLevelAsync(kMenuScene);
    }

    public static int randomScore()
    {
        return VeltoEngine.Random.Range(1, 10000);
    }
}
