using System;

// Receives the Twitter bridge's callbacks (posted to the object "TwitterManager") and raises one
// static event per callback, invoked directly.
public class TwitterManager : ServiceManagerBase
{
    public static event Action<string> onLoginSucceeded;
    public static event Action<string> onLoginFailed;
    public static event Action<object> onRequestSucceeded;
    public static event Action<string> onRequestFailed;
    public static event Action<bool> onTweetSheetCompleted;

    static TwitterManager()
    {
        ensureManager(typeof(TwitterManager));
    }

    // Touching the class runs its static initialisation, which creates the receiver.
    public static void noop() {}

    public void loginSucceeded(string username)
    {
        Action<string> handlers = onLoginSucceeded;
        if (handlers != null)
            handlers(username);
    }

    public void loginFailed(string text)
    {
        Action<string> handlers = onLoginFailed;
        if (handlers != null)
            handlers(text);
    }

    public void requestSucceeded(string response)
    {
        Action<object> handlers = onRequestSucceeded;
        if (handlers != null)
            handlers(JsonCodec.readValue(response));
    }

    public void requestFailed(string text)
    {
        Action<string> handlers = onRequestFailed;
        if (handlers != null)
            handlers(text);
    }

    public void tweetSheetCompleted(string text)
    {
        Action<bool> handlers = onTweetSheetCompleted;
        if (handlers != null)
            handlers(text == "1");
    }
}
