using System;
using System.Collections.Generic;

// Receives the Facebook bridge's callbacks (posted to the object "FacebookManager") and raises one
// static event per outcome.
public class FacebookManager : ServiceManagerBase
{
    public static event Action onSessionOpened;
    public static event Action onSessionOpening;
    public static event Action<ServiceError> onLoginFailed;
    public static event Action<string> onDialogCompletedWithUrl;
    public static event Action<ServiceError> onDialogFailedWithError;
    public static event Action<object> onGraphRequestCompleted;
    public static event Action<ServiceError> onGraphRequestFailed;
    public static event Action<bool> onFacebookComposerCompleted;
    public static event Action onReauthorizationSucceeded;
    public static event Action<ServiceError> onReauthorizationFailed;
    public static event Action<IDictionary<string, object>> onShareDialogSucceeded;
    public static event Action<ServiceError> onShareDialogFailed;

    static FacebookManager()
    {
        ensureManager(typeof(FacebookManager));
    }

    // The binding's handler goes first and copies the native token; the callback's own token is
    // the one left in place.
    public void sessionOpened(string accessToken)
    {
        fire(onSessionOpening);
        FacebookGraphClient.instance.accessToken = accessToken;
        fire(onSessionOpened);
    }

    public void loginFailed(string text)
    {
        fire(onLoginFailed, ServiceError.CreateFromText(text));
    }

    public void dialogCompletedWithUrl(string url)
    {
        fire(onDialogCompletedWithUrl, url);
    }

    public void dialogFailedWithError(string text)
    {
        fire(onDialogFailedWithError, ServiceError.CreateFromText(text));
    }

    public void graphRequestCompleted(string json)
    {
        if (onGraphRequestCompleted == null)
            return;
        fire(onGraphRequestCompleted, JsonCodec.readValue(json));
    }

    public void graphRequestFailed(string text)
    {
        fire(onGraphRequestFailed, ServiceError.CreateFromText(text));
    }

    public void facebookComposerCompleted(string text)
    {
        fire(onFacebookComposerCompleted, text == "1");
    }

    public void reauthorizationSucceeded(string text)
    {
        fire(onReauthorizationSucceeded);
    }

    public void reauthorizationFailed(string text)
    {
        fire(onReauthorizationFailed, ServiceError.CreateFromText(text));
    }

    public void shareDialogSucceeded(string json)
    {
        fire(onShareDialogSucceeded, json.textToMap());
    }

    public void shareDialogFailed(string text)
    {
        fire(onShareDialogFailed, ServiceError.CreateFromText(text));
    }
}
