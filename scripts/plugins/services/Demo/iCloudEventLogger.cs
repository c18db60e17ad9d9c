using System.Collections.Generic;
using VeltoEngine;

// Writes log lines for every iCloud event while enabled.
public class iCloudEventLogger : MonoBehaviour
{
    private void OnEnable()
    {
        iCloudManager.onKeyValueStoreDidChange += keyValueStoreDidChange;
        iCloudManager.onUbiquityIdentityDidChange += ubiquityIdentityDidChange;
        iCloudManager.onEntitlementsMissing += entitlementsMissing;
        iCloudManager.onDocumentStoreUpdated += documentStoreUpdated;
    }

    private void OnDisable()
    {
        iCloudManager.onKeyValueStoreDidChange -= keyValueStoreDidChange;
        iCloudManager.onUbiquityIdentityDidChange -= ubiquityIdentityDidChange;
        iCloudManager.onEntitlementsMissing -= entitlementsMissing;
        iCloudManager.onDocumentStoreUpdated -= documentStoreUpdated;
    }

    private void keyValueStoreDidChange(IList<object> keys)
    {
        Debug.Log("keyValueStoreDidChange: changed keys:");
        if (keys == null)
            return;
        foreach (object key in keys)
            Debug.Log(key == null ? "null" : key.ToString());
    }

    private void ubiquityIdentityDidChange()
    {
        Debug.Log("ubiquityIdentityDidChange");
    }

    private void entitlementsMissing()
    {
        Debug.Log("entitlementsMissing: the application lacks the key-value store entitlement");
    }

    private void documentStoreUpdated(List<iCloudDocument> documents)
    {
        foreach (iCloudDocument document in documents)
            Debug.Log(document.ToString());
    }
}
