using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using VeltoEngine;

// The social network's session, dialogs, graph requests, composer and app events: each operation
// calls one native of the service bridge on the iPhone player and does nothing elsewhere. Outcomes
// arrive as FacebookManager's events.
public static class FacebookBinding
{
    private const RuntimePlatform kBridgePlatform = (RuntimePlatform)8;
    private const string kStreamPublishPermission = "publish_stream";
    private const int kPublishAudience = 30;

    public enum LoginBehavior
    {
        LoginWithFallbackToWebView = 0,
        LoginWithNoFallbackToWebView = 1,
        LoginForcingWebView = 2,
        LoginUseSystemAccountIfPresent = 3,
    }

    public enum DefaultAudience
    {
        None = 0,
        OnlyMe = 10,
        Friends = 20,
        Everyone = 30,
    }

    [DllImport("__Internal")] private static extern void _facebookInit();
    [DllImport("__Internal")] private static extern string _facebookGetAppLaunchUrl();
    [DllImport("__Internal")] private static extern void _facebookSetSessionLoginBehavior(int behavior);
    [DllImport("__Internal")] private static extern void _facebookEnableFrictionlessRequests();
    [DllImport("__Internal")] private static extern void _facebookRenewCredentialsForAllFacebookAccounts();
    [DllImport("__Internal")] private static extern bool _facebookIsLoggedIn();
    [DllImport("__Internal")] private static extern string _facebookGetFacebookAccessToken();
    [DllImport("__Internal")] private static extern string _facebookGetSessionPermissions();
    [DllImport("__Internal")]
    private static extern void _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(
        string permissions, string urlSchemeSuffix);
    [DllImport("__Internal")]
    private static extern void _facebookLoginWithRequestedPermissions(string permissions, string urlSchemeSuffix);
    [DllImport("__Internal")] private static extern void _facebookReauthorizeWithReadPermissions(string permissions);
    [DllImport("__Internal")]
    private static extern void _facebookReauthorizeWithPublishPermissions(string permissions, int defaultAudience);
    [DllImport("__Internal")] private static extern void _facebookLogout();
    [DllImport("__Internal")] private static extern void _facebookShowDialog(string dialogType, string parameters);
    [DllImport("__Internal")]
    private static extern void _facebookGraphRequest(string graphPath, string httpMethod, string parameters);
    [DllImport("__Internal")] private static extern bool _facebookCanUserUseFacebookComposer();
    [DllImport("__Internal")]
    private static extern void _facebookShowFacebookComposer(string message, string imagePath, string link);
    [DllImport("__Internal")] private static extern void _facebookShowFacebookShareDialog(string parameters);
    [DllImport("__Internal")] private static extern void _facebookSetAppVersion(string version);
    [DllImport("__Internal")] private static extern void _facebookLogEvent(string eventName);
    [DllImport("__Internal")]
    private static extern void _facebookLogEventWithParameters(string eventName, string parameters);
    [DllImport("__Internal")] private static extern void _facebookLogEventAndValueToSum(string eventName, double value);
    [DllImport("__Internal")]
    private static extern void _facebookLogEventAndValueToSumWithParameters(string eventName, double value,
                                                                           string parameters);

    private static readonly Action s_TokenHandler;

    static FacebookBinding()
    {
        s_TokenHandler = () => FacebookGraphClient.instance.accessToken = getAccessToken();
        FacebookManager.onSessionOpening += s_TokenHandler;
    }

    private static bool onDevice
    {
        get { return Application.platform == kBridgePlatform; }
    }

    private static string joined(string[] permissions, string operation)
    {
        if (permissions == null)
        {
            Debug.LogError("FacebookBinding." + operation + ": the permission list is null; nothing is requested");
            return null;
        }
        return string.Join(",", permissions);
    }

    public static void init()
    {
        if (onDevice)
            _facebookInit();
        FacebookGraphClient.instance.accessToken = getAccessToken();
    }

    public static string getAppLaunchUrl()
    {
        return onDevice ? _facebookGetAppLaunchUrl() : string.Empty;
    }

    public static void setSessionLoginBehavior(LoginBehavior behavior)
    {
        if (onDevice)
            _facebookSetSessionLoginBehavior((int)behavior);
    }

    public static void enableFrictionlessRequests()
    {
        if (onDevice)
            _facebookEnableFrictionlessRequests();
    }

    public static void renewCredentialsForAllFacebookAccounts()
    {
        if (onDevice)
            _facebookRenewCredentialsForAllFacebookAccounts();
    }

    public static bool isLoggedIn()
    {
        return onDevice && _facebookIsLoggedIn();
    }

    public static string getAccessToken()
    {
        return onDevice ? _facebookGetFacebookAccessToken() : string.Empty;
    }

    public static List<object> getSessionPermissions()
    {
        if (!onDevice)
            return new List<object>();
        IList<object> list = _facebookGetSessionPermissions().textToList();
        return list == null ? null : list as List<object> ?? new List<object>(list);
    }

    public static void loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(string[] permissions)
    {
        loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(permissions, null);
    }

    public static void loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(string[] permissions,
                                                                                    string urlSchemeSuffix)
    {
        if (!onDevice)
            return;
        string text = joined(permissions, "loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions");
        if (text != null)
            _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(text, urlSchemeSuffix);
    }

    public static void login()
    {
        loginWithRequestedPermissions(new string[0]);
    }

    public static void loginWithRequestedPermissions(string[] permissions)
    {
        loginWithRequestedPermissions(permissions, null);
    }

    public static void loginWithRequestedPermissions(string[] permissions, string urlSchemeSuffix)
    {
        if (onDevice)
            _facebookLoginWithRequestedPermissions(permissions == null ? string.Empty : string.Join(",", permissions),
                                                   urlSchemeSuffix);
    }

    public static void reauthorizeWithReadPermissions(string[] permissions)
    {
        if (!onDevice)
            return;
        string text = joined(permissions, "reauthorizeWithReadPermissions");
        if (text != null)
            _facebookReauthorizeWithReadPermissions(text);
    }

    public static void reauthorizeWithPublishPermissions(string[] permissions, DefaultAudience defaultAudience)
    {
        if (!onDevice)
            return;
        string text = joined(permissions, "reauthorizeWithPublishPermissions");
        if (text != null)
            _facebookReauthorizeWithPublishPermissions(text, (int)defaultAudience);
    }

    public static void logout()
    {
        if (onDevice)
            _facebookLogout();
        FacebookGraphClient.instance.accessToken = string.Empty;
    }

    public static void showDialog(string dialogType, Dictionary<string, object> parameters)
    {
        if (!onDevice)
            return;
        Action send = () => _facebookShowDialog(dialogType, parameters.mapToText());
        if (!isLoggedIn())
            runAfterLogin(false, send);
        else
            send();
    }

    public static void graphRequest(string graphPath, string httpMethod, Dictionary<string, object> parameters)
    {
        if (!onDevice)
            return;
        string json = parameters.mapToText();
        if (json == null)
            return;
        Action send = () => _facebookGraphRequest(graphPath, httpMethod, json);
        if (!isLoggedIn())
            runAfterLogin(true, send);
        else
            send();
    }

    public static bool canUserUseFacebookComposer()
    {
        return onDevice && _facebookCanUserUseFacebookComposer();
    }

    public static void showFacebookComposer(string message)
    {
        showFacebookComposer(message, null, null);
    }

    public static void showFacebookComposer(string message, string imagePath, string link)
    {
        if (onDevice)
            _facebookShowFacebookComposer(message, imagePath, link);
    }

    public static void showFacebookShareDialog(Dictionary<string, object> parameters)
    {
        if (onDevice)
            _facebookShowFacebookShareDialog(parameters.mapToText());
    }

    public static void setAppVersion(string version)
    {
        if (onDevice)
            _facebookSetAppVersion(version);
    }

    public static void logEvent(string eventName, Dictionary<string, object> parameters)
    {
        if (!onDevice)
            return;
        if (parameters != null)
            _facebookLogEventWithParameters(eventName, parameters.mapToText());
        else
            _facebookLogEvent(eventName);
    }

    public static void logEvent(string eventName, double valueToSum, Dictionary<string, object> parameters)
    {
        if (!onDevice)
            return;
        if (parameters != null)
            _facebookLogEventAndValueToSumWithParameters(eventName, valueToSum, parameters.mapToText());
        else
            _facebookLogEventAndValueToSum(eventName, valueToSum);
    }

    // Reached by name from the graph client.
    internal static void runAfterLogin(bool requiresPublish, Action continuation)
    {
        new LoginContinuation(requiresPublish, continuation).start();
    }

    // Logs in, asks for the publish permission when the work needs it, then runs the work; a
    // failed login or reauthorization drops it.
    public class LoginContinuation
    {
        public static LoginContinuation current;

        private Action continuation;
        private bool requiresPublish;

        public LoginContinuation(bool requiresPublish, Action continuation)
        {
            this.continuation = continuation;
            this.requiresPublish = requiresPublish;
            current = this;
            FacebookManager.onSessionOpened += sessionOpened;
            FacebookManager.onLoginFailed += failed;
            if (requiresPublish)
            {
                FacebookManager.onReauthorizationSucceeded += reauthorized;
                FacebookManager.onReauthorizationFailed += failed;
            }
        }

        public void start()
        {
            login();
        }

        private void sessionOpened()
        {
            if (requiresPublish)
            {
                List<object> granted = getSessionPermissions();
                if (granted == null || !granted.Contains(kStreamPublishPermission))
                {
                    reauthorizeWithPublishPermissions(new[] { "publish_actions", kStreamPublishPermission },
                                                      (DefaultAudience)kPublishAudience);
                    return;
                }
            }
            run();
        }

        private void reauthorized()
        {
            run();
        }

        private void failed(ServiceError error)
        {
            cleanUp();
        }

        private void run()
        {
            Action work = continuation;
            cleanUp();
            if (work != null)
                work();
        }

        private void cleanUp()
        {
            if (continuation != null)
            {
                FacebookManager.onSessionOpened -= sessionOpened;
                FacebookManager.onLoginFailed -= failed;
                if (requiresPublish)
                {
                    FacebookManager.onReauthorizationSucceeded -= reauthorized;
                    FacebookManager.onReauthorizationFailed -= failed;
                }
                continuation = null;
            }
            if (current == this)
                current = null;
        }
    }
}
