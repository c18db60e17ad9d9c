using System.Collections.Generic;

// One call per Facebook operation whatever the platform; the binding decides whether the native
// side is reached.
public static class FacebookFacade
{
    public static void init() { FacebookBinding.init(); }
    public static string getAppLaunchUrl() { return FacebookBinding.getAppLaunchUrl(); }
    public static void login() { FacebookBinding.loginWithRequestedPermissions(new string[0]); }

    public static void loginWithRequestedPermissions(string[] permissions)
    {
        FacebookBinding.loginWithRequestedPermissions(permissions);
    }

    public static void reauthorizeWithReadPermissions(string[] permissions)
    {
        FacebookBinding.reauthorizeWithReadPermissions(permissions);
    }

    public static void reauthorizeWithPublishPermissions(string[] permissions,
                                                         FacebookBinding.DefaultAudience defaultAudience)
    {
        FacebookBinding.reauthorizeWithPublishPermissions(permissions, defaultAudience);
    }

    public static bool isLoggedIn() { return FacebookBinding.isLoggedIn(); }
    public static string getAccessToken() { return FacebookBinding.getAccessToken(); }
    public static List<object> getSessionPermissions() { return FacebookBinding.getSessionPermissions(); }
    public static void logout() { FacebookBinding.logout(); }

    public static void showDialog(string dialogType, Dictionary<string, object> parameters)
    {
        FacebookBinding.showDialog(dialogType, parameters);
    }

    public static void showFacebookShareDialog(Dictionary<string, object> parameters)
    {
        FacebookBinding.showFacebookShareDialog(parameters);
    }

    public static void setAppVersion(string version) { FacebookBinding.setAppVersion(version); }

    public static void logEvent(string eventName, Dictionary<string, object> parameters)
    {
        FacebookBinding.logEvent(eventName, parameters);
    }

    public static void logEvent(string eventName, double valueToSum, Dictionary<string, object> parameters)
    {
        FacebookBinding.logEvent(eventName, valueToSum, parameters);
    }
}
