using System.Collections.Generic;
using System.IO;
using VeltoEngine;

// On-screen buttons for the Twitter facade.
public class TwitterFacadeDemo : DemoGuiBase
{
    // The application's consumer credentials: set by the app at run time, never kept in source
    // control and never logged.
    public static string consumerKey = string.Empty;
    public static string consumerSecret = string.Empty;
    public static string screenshotFilename = "someScreenshot.png";

    private const string kNextScene = "DemoMenu";

    public static bool haveCredentials()
    {
        if (!string.IsNullOrEmpty(consumerKey) && !string.IsNullOrEmpty(consumerSecret))
            return true;
        Debug.LogError("Twitter: TwitterFacadeDemo.consumerKey and consumerSecret are not set; not initialised");
        return false;
    }

    public static string screenshotPath()
    {
        return Path.Combine(Application.persistentDataPath, screenshotFilename);
    }

    public static Dictionary<string, string> requestParameters()
    {
        return new Dictionary<string, string> { { "screen_name", "example" } };
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Initialize (enter your credentials)") && haveCredentials())
            TwitterFacade.init(consumerKey, consumerSecret);
        if (button("Login"))
            TwitterFacade.showLoginDialog();
        if (button("Logout"))
            TwitterFacade.logout();
        if (button("Is Logged In?"))
            Debug.Log("Twitter logged in: " + TwitterFacade.isLoggedIn());
        if (button("Logged In Username"))
            Debug.Log("Twitter user name: " + TwitterFacade.loggedInUsername());

        beginRightColumn();

        if (button("Post Status Update"))
            TwitterFacade.postStatusUpdate("Posted from the demo at " + Time.time);
        if (button("Post Status Update + Image"))
            TwitterFacade.postStatusUpdate("A picture from the demo", screenshotPath());
        if (button("Custom Request"))
            TwitterFacade.performRequest("GET", "1.1/users/show.json", requestParameters());
        if (button("Next Scene"))
            Application.LoadLevel(kNextScene);

        endColumn();
    }
}
