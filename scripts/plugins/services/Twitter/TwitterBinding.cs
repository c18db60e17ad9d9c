using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using VeltoEngine;

// The microblogging service: login, posts and API requests, carried out by the native side with
// the application's consumer credentials; each operation calls one native on the iPhone player and
// does nothing elsewhere. Outcomes arrive as TwitterManager's events. The consumer key and secret
// are the caller's to supply at run time; they do not belong in source control.
public static class TwitterBinding
{
    private const RuntimePlatform kBridgePlatform = (RuntimePlatform)8;
    private const string kStatusUpdatePath = "1.1/statuses/update.json";
    private const string kHomeTimelinePath = "1.1/statuses/home_timeline.json";

    [DllImport("__Internal")] private static extern void _twitterInit(string consumerKey, string consumerSecret);
    [DllImport("__Internal")] private static extern bool _twitterIsLoggedIn();
    [DllImport("__Internal")] private static extern string _twitterLoggedInUsername();
    [DllImport("__Internal")] private static extern void _twitterShowOauthLoginDialog();
    [DllImport("__Internal")] private static extern void _twitterLogout();
    [DllImport("__Internal")]
    private static extern void _twitterPostStatusUpdateWithImage(string status, string imagePath);
    [DllImport("__Internal")]
    private static extern void _twitterPostStatusUpdateWithRawImage(string status, byte[] image, int length);
    [DllImport("__Internal")]
    private static extern void _twitterPerformRequest(string methodType, string path, string parameters);
    [DllImport("__Internal")] private static extern bool _twitterIsTweetSheetSupported();
    [DllImport("__Internal")] private static extern bool _twitterCanUserTweet();
    [DllImport("__Internal")]
    private static extern void _twitterShowTweetComposer(string message, string imagePath, string link);

    static TwitterBinding()
    {
        TwitterManager.noop();
    }

    private static bool onDevice
    {
        get { return Application.platform == kBridgePlatform; }
    }

    public static void init(string consumerKey, string consumerSecret)
    {
        if (onDevice)
            _twitterInit(consumerKey, consumerSecret);
    }

    public static bool isLoggedIn()
    {
        return onDevice && _twitterIsLoggedIn();
    }

    public static string loggedInUsername()
    {
        return onDevice ? _twitterLoggedInUsername() : string.Empty;
    }

    public static void showLoginDialog()
    {
        if (onDevice)
            _twitterShowOauthLoginDialog();
    }

    public static void logout()
    {
        if (onDevice)
            _twitterLogout();
    }

    public static void postStatusUpdate(string status)
    {
        if (onDevice)
            performRequest("POST", kStatusUpdatePath, new Dictionary<string, string> { { "status", status } });
    }

    public static void postStatusUpdate(string status, string pathToImage)
    {
        if (onDevice)
            _twitterPostStatusUpdateWithImage(status, pathToImage);
    }

    public static void postStatusUpdate(string status, byte[] image)
    {
        if (!onDevice)
            return;
        if (image == null)
        {
            Debug.LogError("TwitterBinding.postStatusUpdate: the image bytes are null; nothing is posted");
            return;
        }
        _twitterPostStatusUpdateWithRawImage(status, image, image.Length);
    }

    public static void getHomeTimeline()
    {
        if (onDevice)
            performRequest("GET", kHomeTimelinePath, null);
    }

    public static void performRequest(string methodType, string path, Dictionary<string, string> parameters)
    {
        if (!onDevice)
            return;
        string json = null;
        if (parameters != null)
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            foreach (KeyValuePair<string, string> pair in parameters)
                map[pair.Key] = pair.Value;
            json = map.mapToText();
        }
        _twitterPerformRequest(methodType, path, json);
    }

    public static bool isTweetSheetSupported()
    {
        return onDevice && _twitterIsTweetSheetSupported();
    }

    public static bool canUserTweet()
    {
        return onDevice && _twitterCanUserTweet();
    }

    public static void showTweetComposer(string message)
    {
        showTweetComposer(message, null, null);
    }

    public static void showTweetComposer(string message, string imagePath)
    {
        showTweetComposer(message, imagePath, null);
    }

    public static void showTweetComposer(string message, string imagePath, string link)
    {
        if (onDevice)
            _twitterShowTweetComposer(message, imagePath, link);
    }
}
