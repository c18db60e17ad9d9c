using System.Collections.Generic;
using VeltoEngine;

// Writes log lines for every Facebook event while enabled (session opening excepted).
public class FacebookEventLogger : MonoBehaviour
{
    private void OnEnable()
    {
        FacebookManager.onSessionOpened += sessionOpened;
        FacebookManager.onLoginFailed += loginFailed;
        FacebookManager.onDialogCompletedWithUrl += dialogCompletedWithUrl;
        FacebookManager.onDialogFailedWithError += dialogFailedWithError;
        FacebookManager.onGraphRequestCompleted += graphRequestCompleted;
        FacebookManager.onGraphRequestFailed += graphRequestFailed;
        FacebookManager.onFacebookComposerCompleted += facebookComposerCompleted;
        FacebookManager.onReauthorizationSucceeded += reauthorizationSucceeded;
        FacebookManager.onReauthorizationFailed += reauthorizationFailed;
        FacebookManager.onShareDialogSucceeded += shareDialogSucceeded;
        FacebookManager.onShareDialogFailed += shareDialogFailed;
    }

    private void OnDisable()
    {
        FacebookManager.onSessionOpened -= sessionOpened;
        FacebookManager.onLoginFailed -= loginFailed;
        FacebookManager.onDialogCompletedWithUrl -= dialogCompletedWithUrl;
        FacebookManager.onDialogFailedWithError -= dialogFailedWithError;
        FacebookManager.onGraphRequestCompleted -= graphRequestCompleted;
        FacebookManager.onGraphRequestFailed -= graphRequestFailed;
        FacebookManager.onFacebookComposerCompleted -= facebookComposerCompleted;
        FacebookManager.onReauthorizationSucceeded -= reauthorizationSucceeded;
        FacebookManager.onReauthorizationFailed -= reauthorizationFailed;
        FacebookManager.onShareDialogSucceeded -= shareDialogSucceeded;
        FacebookManager.onShareDialogFailed -= shareDialogFailed;
    }

    private void sessionOpened()
    {
        Debug.Log("Successfully logged in to Facebook");
    }

    // Not subscribed: the session-opening event comes before every login and says little.
    private void preLoginSucceeded()
    {
        Debug.Log("Facebook session opening");
    }

    private void loginFailed(ServiceError error)
    {
        Debug.Log("Facebook login failed: " + error);
    }

    private void dialogCompletedWithUrl(string url)
    {
        Debug.Log("dialogCompletedWithUrl: " + url);
    }

    private void dialogFailedWithError(ServiceError error)
    {
        Debug.Log("dialogFailedWithError: " + error);
    }

    private void graphRequestCompleted(object result)
    {
        Debug.Log("graphRequestCompleted");
        KitUtilities.logValue(result);
    }

    private void graphRequestFailed(ServiceError error)
    {
        Debug.Log("graphRequestFailed: " + error);
    }

    private void facebookComposerCompleted(bool didSucceed)
    {
        Debug.Log("facebookComposerCompleted did succeed: " + didSucceed);
    }

    private void reauthorizationSucceeded()
    {
        Debug.Log("reauthorizationSucceeded");
    }

    private void reauthorizationFailed(ServiceError error)
    {
        Debug.Log("reauthorizationFailed: " + error);
    }

    private void shareDialogSucceeded(IDictionary<string, object> result)
    {
        Debug.Log("shareDialogSucceeded");
        KitUtilities.logValue(result);
    }

    private void shareDialogFailed(ServiceError error)
    {
        Debug.Log("shareDialogFailed: " + error);
    }
}
