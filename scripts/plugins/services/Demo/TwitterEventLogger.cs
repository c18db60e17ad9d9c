using VeltoEngine;

// Writes log lines for every Twitter event while enabled.
public class TwitterEventLogger : MonoBehaviour
{
    private void OnEnable()
    {
        TwitterManager.onLoginSucceeded += loginSucceeded;
        TwitterManager.onLoginFailed += loginFailed;
        TwitterManager.onRequestSucceeded += requestSucceeded;
        TwitterManager.onRequestFailed += requestFailed;
        TwitterManager.onTweetSheetCompleted += tweetSheetCompleted;
    }

    private void OnDisable()
    {
        TwitterManager.onLoginSucceeded -= loginSucceeded;
        TwitterManager.onLoginFailed -= loginFailed;
        TwitterManager.onRequestSucceeded -= requestSucceeded;
        TwitterManager.onRequestFailed -= requestFailed;
        TwitterManager.onTweetSheetCompleted -= tweetSheetCompleted;
    }

    private void loginSucceeded(string username)
    {
        Debug.Log("Successfully logged in to Twitter: " + username);
    }

    private void loginFailed(string error)
    {
        Debug.Log("Twitter login failed: " + error);
    }

    private void requestSucceeded(object result)
    {
        Debug.Log("requestSucceeded");
        KitUtilities.logValue(result);
    }

    private void requestFailed(string error)
    {
        Debug.Log("requestFailed: " + error);
    }

    // Not subscribed: kept for a screen that wants to log a finished post by hand.
    private void statusPosted()
    {
        Debug.Log("Twitter status posted");
    }

    private void tweetSheetCompleted(bool didSucceed)
    {
        Debug.Log("tweetSheetCompleted did succeed: " + didSucceed);
    }
}
