using VeltoEngine;

// On-screen buttons for the Twitter binding itself; the credentials are TwitterFacadeDemo's
// settings.
public class TwitterBindingDemo : DemoGuiBase
{
    private const string kNextScene = "DemoMenu";

    private void Start()
    {
        Debug.Log("Twitter: tweet sheet supported: " + TwitterBinding.isTweetSheetSupported() +
                  ", can tweet: " + TwitterBinding.canUserTweet());
        Application.CaptureScreenshot(TwitterFacadeDemo.screenshotFilename);
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Initialize (enter your credentials)") && TwitterFacadeDemo.haveCredentials())
            TwitterBinding.init(TwitterFacadeDemo.consumerKey, TwitterFacadeDemo.consumerSecret);
        if (button("Login"))
            TwitterBinding.showLoginDialog();
        if (button("Logout"))
            TwitterBinding.logout();
        if (button("Is Logged In?"))
            Debug.Log("Twitter logged in: " + TwitterBinding.isLoggedIn());
        if (button("Logged In Username"))
            Debug.Log("Twitter user name: " + TwitterBinding.loggedInUsername());

        beginRightColumn();

        if (button("Post Status Update"))
            TwitterBinding.postStatusUpdate("Posted from the demo at " + Time.time);
        if (button("Post Status Update + Image"))
            TwitterBinding.postStatusUpdate("A picture from the demo", TwitterFacadeDemo.screenshotPath());
        if (button("Custom Request"))
            TwitterBinding.performRequest("GET", "1.1/users/show.json", TwitterFacadeDemo.requestParameters());
        if (button("Next Scene"))
            Application.LoadLevel(kNextScene);

        endColumn();
    }
}
