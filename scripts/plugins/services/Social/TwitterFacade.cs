using System;
using System.Collections.Generic;

// One call per Twitter operation whatever the platform; remembers the name of the last login seen
// in this run.
public static class TwitterFacade
{
    public static string lastLoggedInUsername;
    private static readonly Action<string> s_LoginHandler;

    static TwitterFacade()
    {
        s_LoginHandler = username => lastLoggedInUsername = username;
        TwitterManager.onLoginSucceeded += s_LoginHandler;
    }

    public static void init(string consumerKey, string consumerSecret)
    {
        TwitterBinding.init(consumerKey, consumerSecret);
    }

    public static bool isLoggedIn() { return TwitterBinding.isLoggedIn(); }

    // The name of the last login event, not the native query: null until one came.
    public static string loggedInUsername() { return lastLoggedInUsername; }

    public static void showLoginDialog() { TwitterBinding.showLoginDialog(); }

    // The remembered name is kept.
    public static void logout() { TwitterBinding.logout(); }

    public static void postStatusUpdate(string status) { TwitterBinding.postStatusUpdate(status); }

    public static void postStatusUpdate(string status, string pathToImage)
    {
        TwitterBinding.postStatusUpdate(status, pathToImage);
    }

    public static void performRequest(string methodType, string path, Dictionary<string, string> parameters)
    {
        TwitterBinding.performRequest(methodType, path, parameters);
    }
}
