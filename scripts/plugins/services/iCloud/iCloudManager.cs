using System;
using System.Collections.Generic;
using VeltoEngine;

// Receives the iCloud bridge's callbacks (posted to the object "iCloudManager") and raises one
// static event per callback.
public class iCloudManager : ServiceManagerBase
{
    public static event Action<IList<object>> onKeyValueStoreDidChange;
    public static event Action onUbiquityIdentityDidChange;
    public static event Action onEntitlementsMissing;
    public static event Action<List<iCloudDocument>> onDocumentStoreUpdated;

    static iCloudManager()
    {
        ensureManager(typeof(iCloudManager));
    }

    public void keyValueStoreDidChange(string text)
    {
        Action<IList<object>> handlers = onKeyValueStoreDidChange;
        if (handlers != null)
            handlers(text.textToList());
    }

    public void ubiquityIdentityDidChange(string text)
    {
        fire(onUbiquityIdentityDidChange);
    }

    public void entitlementsMissing(string text)
    {
        Action handlers = onEntitlementsMissing;
        if (handlers != null)
            handlers();
    }

    public void documentStoreUpdated(string text)
    {
        Action<List<iCloudDocument>> handlers = onDocumentStoreUpdated;
        if (handlers != null)
            handlers(iCloudDocument.parseList(text));
    }
}
